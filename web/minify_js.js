'use strict';
// Minifies JavaScript files in place with terser (Debian's node-terser): the game's loader and
// the asset packages' loaders, which emscripten leaves with their local names and spacing.
// Only local names are shortened; properties, which the page and the libraries share, keep theirs.
//
//   NODE_PATH=/usr/share/nodejs node minify_js.js FILE...

const fs = require('fs');
const {minify} = require('terser');

async function main(files) {
  if (files.length === 0) {
    throw new Error('usage: minify_js.js FILE...');
  }
  for (const file of files) {
    const result = await minify(fs.readFileSync(file, 'utf8'), {compress: {passes: 2}, mangle: true});
    fs.writeFileSync(file, result.code);
  }
}

main(process.argv.slice(2)).catch((error) => {
  console.error(`minify_js: ${error.message}`);
  process.exit(1);
});
