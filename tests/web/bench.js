'use strict';
// Measures the bundle in this machine's Chromium: the bytes a cold first visit transfers for
// each density (as a plain static server sends the files, and gzip-compressed as most hosts
// do), and the time from navigation to the first drawn frame, cold (first visit: the service
// worker installs first) and warm (started again from the worker's cache). Prints figures; it
// passes or fails on nothing. The server is on loopback, so the cold times hold no network
// transfer time.
//
//   REKEN_WEB_BUNDLE=dist/rekeneiland-web node bench.js [RUNS]

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const {chromium} = require('playwright-core');
const {READY_TIMEOUT_MS, QUIET_FLAGS, findChromium} = require('./helpers.js');

const BUNDLE = process.env.REKEN_WEB_BUNDLE;
const RUNS = Number(process.argv[2] || 5);
const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};
const COMPRESSIBLE = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest']);
// The screens the game picks each density for: a frame at least 480 pixels high is "hd".
const DEVICES = [
  {density: 'sd', viewport: {width: 320, height: 470}, deviceScaleFactor: 1},
  {density: 'hd', viewport: {width: 360, height: 640}, deviceScaleFactor: 3},
];

// A static server of the bundle's folder that counts every byte it writes to the sockets.
function countingServer(folder, gzip) {
  const cache = new Map();
  let sent = 0;
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/\/$/, '/index.html');
    const file = path.join(folder, name);
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const type = path.extname(file);
    let body = fs.readFileSync(file);
    const headers = {'Content-Type': TYPES[type] || 'application/octet-stream', 'Cache-Control': 'no-cache'};
    if (gzip && COMPRESSIBLE.has(type) && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      if (!cache.has(file)) {
        cache.set(file, zlib.gzipSync(body, {level: 9}));
      }
      body = cache.get(file);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(body);
  });
  server.on('connection', (socket) => {
    const write = socket.write;
    socket.write = function(chunk, ...rest) {
      sent += typeof chunk === 'string' ? Buffer.byteLength(chunk) : chunk.length;
      return write.call(this, chunk, ...rest);
    };
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/${path.basename(BUNDLE)}/`,
    sent: () => sent,
    close: () => new Promise((done) => {
      server.closeAllConnections();
      server.close(done);
    }),
  })));
}

async function firstFrame(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
  return page.evaluate(() => window.rekenFirstFrameMs);
}

// A cold visit in a fresh profile, then a warm start in a new tab of it.
async function visit(browser, server, device) {
  const context = await browser.newContext({viewport: device.viewport, deviceScaleFactor: device.deviceScaleFactor});
  try {
    const before = server.sent();
    const page = await context.newPage();
    const cold = await firstFrame(page, server.url);
    const density = await page.evaluate(() => window.rekenDensity);
    if (density !== device.density) {
      throw new Error(`expected ${device.density}, the page chose ${density}`);
    }
    await page.waitForTimeout(300); // anything still on its way
    const bytes = server.sent() - before;
    await page.close();
    const again = await context.newPage();
    const warm = await firstFrame(again, server.url);
    return {bytes, cold, warm};
  } finally {
    await context.close();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kilobytes = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;

async function main() {
  if (!BUNDLE || !fs.existsSync(path.join(BUNDLE, 'index.html'))) {
    throw new Error('REKEN_WEB_BUNDLE must name the bundle (scripts/package-web writes dist/rekeneiland-web)');
  }
  const browser = await chromium.launch({executablePath: findChromium(), args: QUIET_FLAGS});
  const folder = path.resolve(path.dirname(BUNDLE));
  console.log(`Chromium ${browser.version()}, ${RUNS} runs each, medians`);
  console.log('density  server  cold first visit   first frame cold   first frame warm');
  try {
    for (const gzip of [false, true]) {
      const server = await countingServer(folder, gzip);
      try {
        for (const device of DEVICES) {
          const runs = [];
          for (let i = 0; i < RUNS; ++i) {
            runs.push(await visit(browser, server, device));
          }
          console.log(`${device.density.padEnd(9)}${(gzip ? 'gzip' : 'plain').padEnd(8)}` +
            `${kilobytes(median(runs.map((r) => r.bytes))).padStart(16)}` +
            `${(median(runs.map((r) => r.cold)).toFixed(0) + ' ms').padStart(19)}` +
            `${(median(runs.map((r) => r.warm)).toFixed(0) + ' ms').padStart(19)}`);
        }
      } finally {
        await server.close();
      }
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(`bench: ${error.message}`);
  process.exit(1);
});
