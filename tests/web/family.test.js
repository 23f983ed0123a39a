'use strict';
// Children in the browser: the Children page's four actions under the native name rule, the
// picker played by a tap and by keys, each child's own progress item, the round sign-in button
// back to the picker, and the achievements panel closing on Escape.
//
// REKEN_WEB_SITE: the folder with index.html, children.html and the game.

const assert = require('node:assert/strict');
const test = require('node:test');
const {READY_TIMEOUT_MS, Player, allNodes, imageNode, screenOf, withBrowser} = require('./helpers.js');

const SHOTS = process.env.REKEN_FAMILY_SHOTS || '';

async function openChildrenPage(context, site) {
  const page = await context.newPage();
  await page.goto(`${site.url}children.html`);
  return page;
}

async function addChild(page, name) {
  await page.fill('#name', name);
  await page.click('#add button');
  return (await page.textContent('#problem')).trim();
}

const listed = (page) => page.$$eval('#children .name', (names) => names.map((n) => n.textContent));

async function launch(context, site) {
  const page = await context.newPage();
  await page.goto(site.url);
  await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
  return page;
}

const labels = (dump, type) =>
  allNodes(dump).filter((n) => n.type === 'BitmapFontLabel' && n.ancestors.includes(type)).map((n) => n.text);
const childButton = (index) => (dump) =>
  screenOf(dump) === 'RekenKiesKind' &&
  allNodes(dump).filter((n) => n.type === 'ImageMenuItem' && n.ancestors.includes('RekenKiesKind'))[index];
const hasPanel = (dump) => allNodes(dump).some((n) => n.type === 'RekenPaneel');

test('the Children page adds, refuses, renames and removes under the native name rule', async () => {
  await withBrowser(async (site, browser) => {
    const context = await browser.newContext();
    const page = await openChildrenPage(context, site);
    assert.equal(await addChild(page, 'Anna'), '');
    assert.equal(await addChild(page, 'Bram José'), '');
    const refusals = [
      ['anna', 'there is already a child named Anna'],
      ['', 'a name cannot be empty'],
      ['a/b', 'a name cannot hold a slash'],
      ['Anna-Sofie Maria1', "'Anna-Sofie Maria1' is longer than 16 characters"],
    ];
    for (const [name, problem] of refusals) {
      assert.equal(await addChild(page, name), problem, name);
    }
    assert.equal(await addChild(page, 'Kim'), '');
    assert.deepEqual(await listed(page), ['Anna', 'Bram José', 'Kim']);

    page.once('dialog', (dialog) => dialog.accept('Bas'));
    await page.click('#children li:nth-child(2) button:text("Rename")');
    page.once('dialog', (dialog) => dialog.accept());
    await page.click('#children li:nth-child(3) button:text("Remove")');
    assert.deepEqual(await listed(page), ['Anna', 'Bas']);
    const index = JSON.parse(await page.evaluate(() => localStorage.getItem('rekeneiland-children')));
    assert.deepEqual(index.children, [{name: 'Anna', id: 0}, {name: 'Bas', id: 1}]);
    assert.equal(index.removed[0].name, 'Kim'); // kept aside, with its data
    await context.close();
  });
});

test('the picker chooses by a tap and by keys; each child keeps its own progress', async () => {
  await withBrowser(async (site, browser) => {
    const context = await browser.newContext({viewport: {width: 480, height: 720}});
    const setup = await openChildrenPage(context, site);
    // The child who played before there were names keeps the progress where it was.
    await setup.evaluate(() => localStorage.setItem('rekeneiland.settings.before', 'kept'));
    await addChild(setup, 'Anna');
    await addChild(setup, 'Bram');
    await setup.close();

    const page = await launch(context, site);
    const player = new Player(page);
    await player.waitForSettled('the second child', childButton(1));
    const picker = await player.dump();
    assert.deepEqual(labels(picker, 'RekenKiesKind'), ['Who is playing?', 'Anna', 'Bram']);
    if (SHOTS) {
      await page.screenshot({path: `${SHOTS}/browser-picker.png`});
    }
    await player.tap(await player.waitForSettled('Bram', childButton(1)));
    const start = await player.waitForSettled('the title', imageNode('startselectlevel.png', 'ImageMenuItem'));
    assert.equal(screenOf(await player.dump()), 'RekenIntro');
    await player.tap(start);
    await player.waitFor('the level selection', (dump) => screenOf(dump) === 'RekenSelectLevel');

    // Back to the title, then the round sign-in button asks again; the keys choose Anna.
    await page.keyboard.press('Escape');
    const signIn = await player.waitForSettled('sign-in', imageNode('androidsignin.png', 'ImageMenuItem'));
    await player.tap(signIn);
    await player.waitForSettled('the picker', childButton(0));
    // Bram's progress was saved on the way out, under Bram's own name.
    assert.notEqual(await page.evaluate(() => localStorage.getItem('rekeneiland-child-1.settings')), null);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await player.waitFor('the title', (dump) => screenOf(dump) === 'RekenIntro');

    // Anna's achievements: the title seen, first start not yet; Escape closes the panel.
    await player.tap(await player.waitForSettled('achievements',
                                                 imageNode('androidachievement.png', 'ImageMenuItem')));
    const panel = await player.waitFor('the panel', (dump) => hasPanel(dump) && dump);
    const texts = labels(panel, 'RekenPaneel');
    assert.equal(texts[0], 'Achievements');
    assert.equal(texts[1], 'Title screen seen');
    assert.match(texts[2], /^unlocked on \d{4}-\d\d-\d\d$/);
    assert.deepEqual(texts.slice(3, 5), ['First start', 'not unlocked yet']);
    if (SHOTS) {
      await page.screenshot({path: `${SHOTS}/browser-achievements.png`});
    }
    await page.keyboard.press('Escape');
    await player.waitFor('the panel to close', (dump) => !hasPanel(dump));
    await player.tap(await player.waitForSettled('leaderboards',
                                                 imageNode('androidleaderboard.png', 'ImageMenuItem')));
    const board = await player.waitFor('the board', (dump) => hasPanel(dump) && dump);
    assert.deepEqual(labels(board, 'RekenPaneel').slice(0, 5),
                     ['Leaderboard', 'Anna', 'level 1, 0 points', 'Bram', 'level 1, 0 points']);
    if (SHOTS) {
      await page.screenshot({path: `${SHOTS}/browser-board.png`});
    }
    assert.equal(await page.evaluate(() => localStorage.getItem('rekeneiland.settings.before')), 'kept');
    await context.close();
  });
});
