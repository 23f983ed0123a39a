'use strict';
// The progress survives a crash: on a tablet-sized touch screen level 1 is played by touch, and
// once the game has saved, the browser is killed (SIGKILL, no chance to write anything more)
// and started again on the same profile folder: level 2 is open and level 1 keeps its stars.
//
// REKEN_WEB_BUNDLE: the folder scripts/package-web wrote (rekeneiland-web). Its parent is served.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const {
  READY_TIMEOUT_MS, STEP_TIMEOUT_MS, Player, imageNode, levelTile, onScreen, collectErrors, answerLevel, screenOf,
  tileSummary, durableValue, servePlainStatic, startChromiumProcess, cdpTapper, temporaryFolder,
} = require('./helpers.js');
const {tryToMovePage} = require('./touch.js');

const BUNDLE = process.env.REKEN_WEB_BUNDLE;
const TABLET = {width: 768, height: 1024, deviceScaleFactor: 2, mobile: true};

// The game in the browser's first tab, on a tablet's screen with touch.
async function openOnTablet(browser, url) {
  const context = browser.contexts()[0];
  const page = context.pages()[0] || await context.newPage();
  const session = await context.newCDPSession(page);
  await session.send('Emulation.setDeviceMetricsOverride', TABLET);
  await session.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  const errors = collectErrors(page);
  await page.goto(url);
  await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
  return {page, session, errors, player: new Player(page, {tapAt: cdpTapper(session)})};
}

async function until(what, check, timeout = STEP_TIMEOUT_MS) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    if (await check()) {
      return;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`timed out waiting for ${what}`);
}

test('a level finished on a tablet by touch is still open after the browser was killed', {timeout: 300000}, async (t) => {
  assert.ok(BUNDLE && fs.existsSync(path.join(BUNDLE, 'index.html')), 'REKEN_WEB_BUNDLE must hold the bundle');
  const server = await servePlainStatic(path.dirname(BUNDLE));
  const url = server.url + path.basename(BUNDLE) + '/';
  const profile = temporaryFolder('profile');
  let chromium = null;
  try {
    chromium = await startChromiumProcess(profile);
    const summary = {};

    await t.test('level 1 is played by touch on a tablet, and the page stays put', async () => {
      const {page, session, errors, player} = await openOnTablet(chromium.browser, url);
      assert.deepEqual(await page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        return [canvas.width, canvas.height, window.rekenDensity];
      }), [1365, 2048, 'hd']);
      await player.tap(await player.waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem')));
      await player.tap(await player.waitForSettled('level 1', levelTile(1)));
      assert.equal((await answerLevel(player, t)).length, 10);
      await player.tap(await player.waitForSettled('the continue button', imageNode('score.png', 'ImageMenuItem')));
      const back = await player.waitForSettled('the results list', (dump) =>
        screenOf(dump) === 'RekenResult' && imageNode('startselectlevel.png', 'ImageMenuItem')(dump));
      assert.deepEqual(await tryToMovePage(page, session), {scrollX: 0, scrollY: 0, scale: 1, reloaded: false});
      await player.tap(back);
      summary.levelOne = tileSummary(await player.waitForSettled('level 1', levelTile(1)));
      assert.ok(summary.levelOne.stars >= 1);
      assert.deepEqual(errors, [], 'no errors on the page');
      // The save is complete once a transaction of its own reads it back.
      await until('the saved unlock level', async () => (await durableValue(page, 'unlocklevel')) === '2');
    });

    await t.test('killed and started again on the same profile, level 2 is open', async () => {
      await chromium.kill();
      chromium = await startChromiumProcess(profile);
      const {errors, player} = await openOnTablet(chromium.browser, url);
      await player.tap(await player.waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem')));
      const tile = await player.waitForSettled('level 2', (dump) => {
        const found = levelTile(2)(dump);
        return found && onScreen(found) ? found : null;
      });
      assert.equal(tile.image, 'levelschild.png');
      assert.deepEqual(tileSummary(await player.waitForSettled('level 1', levelTile(1))), summary.levelOne,
        'level 1 keeps its stars and high score');
      assert.deepEqual(errors, [], 'no errors on the page');
    });
  } finally {
    if (chromium) {
      await chromium.close();
    }
    await server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
});
