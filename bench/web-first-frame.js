'use strict';
// The browser's first frame after navigation (the page's own performance.now() at the game's
// first frame), cold in a new browser profile and warm when the same profile loads the page
// again, with the files served cacheably from loopback. Two screens, taking turns:
//   - a phone (360 x 740 CSS pixels at 3 device pixels each, touch): a 1080 x 1620 canvas and
//     the "hd" package, what every real phone gets;
//   - a small window at 1 device pixel per CSS pixel (320 x 460): a 307 x 460 canvas and "sd".
// Prints the medians as figure lines for scripts/bench:  name value unit reference
//   NODE_PATH=tests/web/node_modules node bench/web-first-frame.js SITE_FOLDER

const path = require('node:path');
const {chromium} = require('playwright-core');
const {serve} = require(path.join(__dirname, '..', 'tests', 'web', 'server.js'));

const ROUNDS = 5;
const READY_TIMEOUT_MS = 30000;
const SCREENS = [
  {suffix: '', density: 'hd', frame: [1080, 1620],
    context: {viewport: {width: 360, height: 740}, deviceScaleFactor: 3, isMobile: true, hasTouch: true}},
  {suffix: '_sd', density: 'sd', frame: [307, 460],
    context: {viewport: {width: 320, height: 460}, deviceScaleFactor: 1}},
];

// Waits for the page's "rekenready" with one evaluation: polling for it (waitForFunction) would
// put Playwright's own script of some hundred kilobytes into the page while it loads, and its
// compilation on the page's thread into the figure.
function untilReady(page) {
  return page.evaluate((timeoutMs) => new Promise((resolve, reject) => {
    if (window.rekenReady === true) {
      resolve();
      return;
    }
    window.addEventListener('rekenready', () => resolve(), {once: true});
    setTimeout(() => reject(new Error(`no first frame in ${timeoutMs} ms`)), timeoutMs);
  }), READY_TIMEOUT_MS);
}

// The first frame's time, once the page shows that it drew the package and canvas expected.
async function firstFrameMs(page, url, screen) {
  await page.goto(url);
  await untilReady(page);
  const drawn = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    return {ms: window.rekenFirstFrameMs, density: window.rekenDensity, frame: [canvas.width, canvas.height]};
  });
  if (drawn.density !== screen.density || drawn.frame.join('x') !== screen.frame.join('x')) {
    throw new Error(`expected ${screen.density} at ${screen.frame.join('x')}, the page drew ` +
      `${drawn.density} at ${drawn.frame.join('x')}`);
  }
  return drawn.ms;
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
  const times = SCREENS.map(() => ({cold: [], warm: []}));
  try {
    for (let round = 0; round < ROUNDS; ++round) {
      for (const [index, screen] of SCREENS.entries()) {
        const browser = await launch();
        try {
          const page = await (await browser.newContext(screen.context)).newPage();
          times[index].cold.push(await firstFrameMs(page, site.url, screen));
          times[index].warm.push(await firstFrameMs(page, site.url, screen));
        } finally {
          await browser.close();
        }
      }
    }
    // hd beside sd: the ratio says how much later a phone's first frame comes.
    for (const [index, {suffix}] of SCREENS.entries()) {
      for (const start of ['cold', 'warm']) {
        const reference = suffix === '' ? `browser_first_frame_${start}_sd` : '-';
        console.log(`browser_first_frame_${start}${suffix} ${median(times[index][start]).toFixed(1)} ms ${reference}`);
      }
    }
  } finally {
    await site.close();
  }
}

main().catch((error) => {
  console.error(`web-first-frame: ${error.message}`);
  process.exit(1);
});
