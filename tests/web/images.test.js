'use strict';
// The browser decodes the images of the screens after the title while the title shows: opening
// the level selection and a level then decodes nothing with the game's own decoder, and what
// the browser decoded draws as the game's decoder draws it (screens.test.js compares pictures).
//
// REKEN_WEB_SITE: the folder with index.html, game.js, game.wasm and game.data.

const assert = require('node:assert/strict');
const test = require('node:test');
const {READY_TIMEOUT_MS, Player, imageNode, levelTile, onScreen, withBrowser, collectErrors} =
  require('./helpers.js');

const onDemand = (page) => page.evaluate(() => Module.ccall('rekenImagesDecodedOnDemand', 'number', [], []));

test('the screens after the title find their images decoded by the browser', async () => {
  await withBrowser(async (site, browser) => {
    const page = await (await browser.newContext({viewport: {width: 320, height: 480}})).newPage();
    const errors = collectErrors(page);
    const player = new Player(page);
    await page.goto(site.url);
    await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
    const start = await player.waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem'));
    const afterTitle = await onDemand(page);
    assert.ok(afterTitle > 0, 'the title itself is decoded by the game, at once');

    await player.tap(start);
    await player.tap(await player.waitForSettled('level 1', (dump) => {
      const tile = levelTile(1)(dump);
      return tile && onScreen(tile) ? tile : null;
    }));
    await player.waitForSettled('the keypad or the answer buttons', imageNode('keynumber.png', 'ImageMenuItem'));
    assert.equal(await onDemand(page), afterTitle, 'nothing more decoded by the game');
    assert.deepEqual(errors, []);
  });
});
