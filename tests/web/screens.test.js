'use strict';
// The browser draws what the native renderer draws: the title screen and the level selection of
// a fresh start, at the same tick, in Chromium's WebGL and in the headless host's offscreen GL,
// compared pixel by pixel within a tolerance for the two software rasterisers.
//
// REKEN_HEADLESS: the native headless host (built with GL). Both screens use no random draws of
// the game, and the engine's own effects replay the same for the same ticks.

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const {
  SHOTS, READY_TIMEOUT_MS, STEP_TIMEOUT_MS, Player, imageNode, withBrowser, collectErrors,
} = require('./helpers.js');

const HEADLESS = process.env.REKEN_HEADLESS;
const TITLE_TICK = 120;
// After the start tap: the fade (0.5 s) and the tiles' spring into place (0.5 s) are over.
const SELECTION_TICKS_AFTER_TAP = 150;
// Two software rasterisers may round texture filtering and blending a little differently (seen
// here: a mean of 0.03 and no pixel off by more than 32). A picture six ticks late already
// differs by a mean of 1.9, with 3% of its pixels changed.
const MAX_MEAN_DIFFERENCE = 0.5;
const MAX_SHARE_OF_CHANGED_PIXELS = 0.005;
const CHANGED_PIXEL_THRESHOLD = 32;

// Holds the game's clock and moves it on to an exact tick, drawn.
async function stepTo(page, player, tick) {
  const now = (await player.dump()).frame;
  assert.ok(now <= tick, `the game is already at tick ${now}, past ${tick}`);
  await page.evaluate((ticks) => window.rekenStep(ticks), tick - now);
  await player.waitFor(`tick ${tick}`, (dump) => dump.frame === tick, STEP_TIMEOUT_MS);
  // The frame that ran the ticks also drew them; one more animation frame puts it on screen.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
}

function nativeScreens(folder, startButton) {
  const script = [
    `wait ${TITLE_TICK}`,
    `screenshot ${path.join(folder, 'native-title.png')}`,
    `tap ${startButton.x} ${startButton.y}`,
    `wait ${SELECTION_TICKS_AFTER_TAP}`,
    `screenshot ${path.join(folder, 'native-level-selection.png')}`,
    'quit',
  ].join('\n');
  const scriptFile = path.join(folder, 'screens.script');
  fs.writeFileSync(scriptFile, script + '\n');
  execFileSync(HEADLESS, ['--frame', '640x960', '--lang', 'en', '--data-dir', path.join(folder, 'data'),
    '--script', scriptFile], {stdio: ['ignore', 'ignore', 'inherit']});
}

// Compares two PNG files in a blank page: both drawn to a 2D canvas and read back.
async function difference(browser, fileA, fileB) {
  const page = await browser.newPage();
  try {
    const urls = [fileA, fileB].map((file) => 'data:image/png;base64,' + fs.readFileSync(file).toString('base64'));
    return await page.evaluate(async ({urls, threshold}) => {
      const pixels = await Promise.all(urls.map(async (url) => {
        const image = new Image();
        image.src = url;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return {width: image.width, height: image.height, data: context.getImageData(0, 0, image.width, image.height).data};
      }));
      const [a, b] = pixels;
      if (a.width !== b.width || a.height !== b.height) {
        return {sizes: [[a.width, a.height], [b.width, b.height]]};
      }
      let total = 0;
      let changed = 0;
      for (let i = 0; i < a.data.length; i += 4) {
        let largest = 0;
        for (let c = 0; c < 3; ++c) {
          const d = Math.abs(a.data[i + c] - b.data[i + c]);
          total += d;
          largest = Math.max(largest, d);
        }
        changed += largest > threshold ? 1 : 0;
      }
      const count = a.data.length / 4;
      return {sizes: [[a.width, a.height]], mean: total / (count * 3), changedShare: changed / count};
    }, {urls, threshold: CHANGED_PIXEL_THRESHOLD});
  } finally {
    await page.close();
  }
}

test('the browser draws the title and the level selection as the native renderer does', {timeout: 180000},
  async (t) => {
    if (!HEADLESS || !fs.existsSync(HEADLESS)) {
      t.skip('REKEN_HEADLESS names no headless host');
      return;
    }
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'reken-web-screens-'));
    try {
      await withBrowser(async (site, browser) => {
        // 320 x 480 CSS pixels at twice the density: a canvas of 640 x 960, as the native frame.
        const context = await browser.newContext({viewport: {width: 320, height: 480}, deviceScaleFactor: 2, locale: 'en-US'});
        const page = await context.newPage();
        const errors = collectErrors(page);
        const player = new Player(page);
        await page.goto(site.url);
        await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
        await page.evaluate(() => window.rekenHold(true));

        await stepTo(page, player, TITLE_TICK);
        const start = imageNode('startselectlevel.png', 'ImageMenuItem')(await player.dump());
        assert.ok(start, 'the start button is on the title screen');
        const [x, y, width, height] = start.box;
        const startButton = {x: x + width / 2, y: y + height / 2};
        const webTitle = path.join(folder, 'web-title.png');
        await page.locator('#canvas').screenshot({path: webTitle});

        // A tap as the headless host taps: down, one tick, up.
        const point = await player.pointOf(start);
        await page.mouse.move(point.x, point.y);
        await page.mouse.down();
        await stepTo(page, player, TITLE_TICK + 1);
        await page.mouse.up();
        await stepTo(page, player, TITLE_TICK + 1 + SELECTION_TICKS_AFTER_TAP);
        const webSelection = path.join(folder, 'web-level-selection.png');
        await page.locator('#canvas').screenshot({path: webSelection});
        assert.deepEqual(errors, [], 'no errors on the page');
        await context.close();

        nativeScreens(folder, startButton);
        for (const screen of ['title', 'level-selection']) {
          const web = path.join(folder, `web-${screen}.png`);
          const native = path.join(folder, `native-${screen}.png`);
          fs.mkdirSync(SHOTS, {recursive: true});
          fs.copyFileSync(web, path.join(SHOTS, `compare-web-${screen}.png`));
          fs.copyFileSync(native, path.join(SHOTS, `compare-native-${screen}.png`));
          const result = await difference(browser, web, native);
          assert.equal(result.sizes.length, 1, `${screen}: sizes differ: ${JSON.stringify(result.sizes)}`);
          assert.deepEqual(result.sizes[0], [640, 960]);
          t.diagnostic(`${screen}: mean difference ${result.mean.toFixed(3)} of 255, ` +
            `${(100 * result.changedShare).toFixed(3)}% of the pixels differ by more than ${CHANGED_PIXEL_THRESHOLD}`);
          assert.ok(result.mean < MAX_MEAN_DIFFERENCE, `${screen}: mean difference ${result.mean}`);
          assert.ok(result.changedShare < MAX_SHARE_OF_CHANGED_PIXELS, `${screen}: ${result.changedShare} changed`);
        }
      });
    } finally {
      fs.rmSync(folder, {recursive: true, force: true});
    }
  });
