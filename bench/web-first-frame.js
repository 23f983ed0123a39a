'use strict';
// The browser's first frame after navigation (the page's own performance.now() at the game's
// first frame), cold in a new browser profile and warm when the same profile loads the page
// again, with the files served cacheably from loopback. Prints the medians as figure lines
// for scripts/bench:  name value unit reference
//   NODE_PATH=tests/web/node_modules node bench/web-first-frame.js SITE_FOLDER

const path = require('node:path');
const {chromium} = require('playwright-core');
const {serve} = require(path.join(__dirname, '..', 'tests', 'web', 'server.js'));

const ROUNDS = 5;
const READY_TIMEOUT_MS = 30000;

async function firstFrameMs(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
  return page.evaluate(() => window.rekenFirstFrameMs);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 2)];
}

async function main() {
  const site = await serve(process.argv[2], {cacheSeconds: 3600});
  const launch = () => chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-quic', '--no-first-run'],
  });
  try {
    const cold = [];
    const warm = [];
    for (let round = 0; round < ROUNDS; ++round) {
      const browser = await launch();
      try {
        const page = await (await browser.newContext()).newPage();
        cold.push(await firstFrameMs(page, site.url));
        warm.push(await firstFrameMs(page, site.url));
      } finally {
        await browser.close();
      }
    }
    console.log(`browser_first_frame_cold ${median(cold).toFixed(1)} ms -`);
    console.log(`browser_first_frame_warm ${median(warm).toFixed(1)} ms -`);
  } finally {
    await site.close();
  }
}

main().catch((error) => {
  console.error(`web-first-frame: ${error.message}`);
  process.exit(1);
});
