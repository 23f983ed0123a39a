'use strict';
// Measures the bundle in this machine's Chromium: the bytes a cold first visit transfers for
// each density on three hosts (a plain static server, one that gzips on the fly, one that sends
// the package's compressed copies), and the time from navigation to the first drawn frame, cold (first visit: the service
// worker installs first) and warm (started again from the worker's cache). Prints figures; it
// passes or fails on nothing. The server is on loopback, so the cold times hold no network
// transfer time.
//
//   REKEN_WEB_BUNDLE=dist/rekeneiland-web node bench.js [RUNS]

const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');
const {chromium} = require('playwright-core');
const {READY_TIMEOUT_MS, QUIET_FLAGS, findChromium, servePlainStatic, serveCleanUrls} = require('./helpers.js');
const {serve} = require('./server.js');

const BUNDLE = process.env.REKEN_WEB_BUNDLE;
const RUNS = Number(process.argv[2] || 5);
// The screens the game picks each density for: a frame at least 480 pixels high is "hd".
const DEVICES = [
  {density: 'sd', viewport: {width: 320, height: 470}, deviceScaleFactor: 1},
  {density: 'hd', viewport: {width: 360, height: 640}, deviceScaleFactor: 3},
];
// The hosts: plain, compressing on the fly, and sending the package's compressed copies.
const SERVERS = [
  {name: 'plain (python3 -m http.server)', start: servePlainStatic},
  {name: 'gzip on the fly (npm serve)', start: serveCleanUrls},
  {name: 'the .br/.gz copies', start: (folder) => serve(folder, {compress: true})},
];

// A loopback proxy in front of a server that counts the bytes it passes to the browser.
function countingProxy(target) {
  const {port: targetPort} = new URL(target);
  let sent = 0;
  const sockets = new Set();
  const proxy = net.createServer((client) => {
    const upstream = net.connect(Number(targetPort), '127.0.0.1');
    sockets.add(client).add(upstream);
    upstream.on('data', (chunk) => {
      sent += chunk.length;
    });
    client.pipe(upstream).pipe(client);
    const end = () => {
      client.destroy();
      upstream.destroy();
    };
    client.on('error', end).on('close', end);
    upstream.on('error', end).on('close', end);
  });
  return new Promise((resolve) => proxy.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${proxy.address().port}/${path.basename(BUNDLE)}/`,
    sent: () => sent,
    close: () => new Promise((done) => {
      for (const socket of sockets) {
        socket.destroy();
      }
      proxy.close(done);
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
  console.log('density  server                           cold first visit   first frame cold   first frame warm');
  try {
    for (const host of SERVERS) {
      const origin = await host.start(folder);
      const server = await countingProxy(origin.url);
      try {
        for (const device of DEVICES) {
          const runs = [];
          for (let i = 0; i < RUNS; ++i) {
            runs.push(await visit(browser, server, device));
          }
          console.log(`${device.density.padEnd(9)}${host.name.padEnd(33)}` +
            `${kilobytes(median(runs.map((r) => r.bytes))).padStart(16)}` +
            `${(median(runs.map((r) => r.cold)).toFixed(0) + ' ms').padStart(19)}` +
            `${(median(runs.map((r) => r.warm)).toFixed(0) + ' ms').padStart(19)}`);
        }
      } finally {
        await server.close();
        await origin.close();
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
