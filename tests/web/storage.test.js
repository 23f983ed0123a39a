'use strict';
// The progress in local storage: every save replaces one item holding the whole generation with
// its checksum; a full or disabled storage is reported and the game plays on; a damaged item is
// kept aside and never loaded; the items of earlier versions (one per key) are read once and
// replaced.
//
// REKEN_WEB_SITE: the folder with index.html, game.js, game.wasm and game.data.

const assert = require('node:assert/strict');
const test = require('node:test');
const {READY_TIMEOUT_MS, Player, imageNode, levelTile, screenOf, withBrowser} = require('./helpers.js');

const ITEM = 'rekeneiland.settings';

// The pairs of a stored generation, after checking that it ends in a checksum line.
function valuesOf(text) {
  assert.ok(text !== null, 'the item is there');
  assert.match(text, /\n#checksum=[0-9a-f]{16}\n$/);
  const values = {};
  for (const line of text.split('\n').slice(0, -2)) {
    const split = line.indexOf('=');
    values[line.substring(0, split)] = Number(line.substring(split + 1));
  }
  return values;
}

const storedItem = (page) => page.evaluate((key) => localStorage.getItem(key), ITEM);

// Runs fn(arg) in a page of the site's origin where the game does not run (its script shown as
// text), so that nothing saves over what is read or written there.
async function atTheOrigin(context, site, fn, arg) {
  const page = await context.newPage();
  try {
    await page.goto(`${site.url}game.js`);
    return await page.evaluate(fn, arg);
  } finally {
    await page.close();
  }
}
const itemAtTheOrigin = (context, site, key = ITEM) =>
  atTheOrigin(context, site, (name) => localStorage.getItem(name), key);

// A page of the game, its console lines collected, once the title screen is up. An exception
// on the page fails the test where it happens.
async function launch(context, site, lines) {
  const page = await context.newPage();
  page.on('console', (message) => lines.push(message.text()));
  page.on('pageerror', (error) => lines.push(`uncaught: ${error.message}`));
  await page.goto(site.url);
  await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
  return page;
}

// The game plays on: start leads to the level selection with level 1 on it.
async function reachLevelSelection(page) {
  const player = new Player(page);
  await player.tap(await player.waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem')));
  await player.waitForSettled('level 1', levelTile(1));
  assert.equal(screenOf(await player.dump()), 'RekenSelectLevel');
  return player;
}

async function inFreshContext(browser, run) {
  const context = await browser.newContext({viewport: {width: 360, height: 640}, locale: 'nl-NL'});
  try {
    await run(context);
  } finally {
    await context.close();
  }
}

test('local storage holds each generation whole and survives full, disabled and damaged storage', {timeout: 240000}, async (t) => {
  await withBrowser(async (site, browser) => {
    await t.test('each launch replaces the one item, checksum included', async () => {
      await inFreshContext(browser, async (context) => {
        const lines = [];
        const page = await launch(context, site, lines);
        assert.equal(valuesOf(await storedItem(page))['status.aantalkeergestart'], 1);
        await page.reload();
        await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
        assert.equal(valuesOf(await storedItem(page))['status.aantalkeergestart'], 2);
        const keys = await page.evaluate(() => Object.keys(localStorage));
        assert.deepEqual(keys, [ITEM]);
        assert.deepEqual(lines.filter((line) => /^(Settings|uncaught)/.test(line)), [], 'nothing to report');
      });
    });

    await t.test('a full storage is reported, the game plays on and the last generation stays', async () => {
      await inFreshContext(browser, async (context) => {
        const lines = [];
        await (await launch(context, site, lines)).close();
        const before = await itemAtTheOrigin(context, site);
        assert.equal(valuesOf(before)['status.aantalkeergestart'], 1);

        // What the browser throws once the origin's quota is used up.
        await context.addInitScript(() => {
          Storage.prototype.setItem = function() {
            throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
          };
        });
        const full = await launch(context, site, lines);
        await reachLevelSelection(full);
        // Where the progress went: IndexedDB's copy.
        assert.ok(lines.includes('Settings: local storage is full; its copy of the progress is not updated'),
          lines.join('\n'));
        assert.ok(lines.includes('Settings: the progress is saved in IndexedDB only'), lines.join('\n'));
        assert.ok(!lines.some((line) => /progress is not saved/.test(line)), lines.join('\n'));
        assert.ok(!lines.some((line) => line.startsWith('uncaught')), lines.join('\n'));
        await full.close();
        assert.equal(await itemAtTheOrigin(context, site), before, 'the generation before is untouched');
      });
    });

    await t.test('a disabled storage is reported and the game plays from nothing', async () => {
      await inFreshContext(browser, async (context) => {
        await context.addInitScript(() => {
          Object.defineProperty(window, 'localStorage', {
            get() {
              throw new DOMException('The operation is insecure.', 'SecurityError');
            },
          });
        });
        const lines = [];
        const page = await launch(context, site, lines);
        await reachLevelSelection(page);
        assert.ok(lines.includes('Settings: local storage cannot be read; progress lives in memory only'), lines.join('\n'));
        assert.ok(lines.includes('Settings: local storage cannot be used; its copy of the progress is not updated'),
          lines.join('\n'));
        assert.ok(lines.includes('Settings: the progress is saved in IndexedDB only'), lines.join('\n'));
        assert.ok(!lines.some((line) => line.startsWith('uncaught')), lines.join('\n'));
      });
    });

    await t.test('a damaged or cut item is kept aside and never loaded', async () => {
      await inFreshContext(browser, async (context) => {
        const lines = [];
        await (await launch(context, site, lines)).close();
        await (await launch(context, site, lines)).close();
        const good = await itemAtTheOrigin(context, site);
        assert.equal(valuesOf(good)['status.aantalkeergestart'], 2);
        const damaged = [
          good.replace('status.aantalkeergestart=2', 'status.aantalkeergestart=7'),
          good.substring(0, Math.floor(good.length / 2)),
        ];
        for (const [index, text] of damaged.entries()) {
          await atTheOrigin(context, site, ([key, value]) => localStorage.setItem(key, value), [ITEM, text]);
          const page = await launch(context, site, lines);
          const aside = `${ITEM}.damaged-${index + 1}`;
          assert.equal(await page.evaluate((key) => localStorage.getItem(key), aside), text);
          assert.equal(valuesOf(await storedItem(page))['status.aantalkeergestart'], 1, 'started from nothing');
          assert.ok(lines.includes(`Settings: local storage item ${ITEM} is damaged, kept aside as ${aside}`), lines.join('\n'));
          await reachLevelSelection(page);
          await page.close();
        }
      });
    });

    await t.test('items of an earlier version, one per key, are read once and replaced', async () => {
      await inFreshContext(browser, async (context) => {
        await atTheOrigin(context, site, () => {
          localStorage.setItem('rekeneiland.unlocklevel', '2');
          localStorage.setItem('rekeneiland.status.aantalkeergestart', '4');
          localStorage.setItem('rekeneiland.highscore0', '250');
          localStorage.setItem('rekeneiland.starsperlevel0', '3');
          localStorage.setItem('rekeneiland.highscore5', 'x12');
        });
        const page = await launch(context, site, []);
        const values = valuesOf(await storedItem(page));
        assert.equal(values['status.aantalkeergestart'], 5);
        assert.equal(values.unlocklevel, 2);
        assert.equal(values.highscore0, 250);
        assert.equal(values.starsperlevel0, 3);
        assert.equal(values.highscore5, undefined, 'a value that is not a number is skipped');
        assert.deepEqual(await page.evaluate(() => Object.keys(localStorage)), [ITEM]);
        const player = await reachLevelSelection(page);
        const tile = await player.waitForSettled('level 2', levelTile(2));
        assert.equal(tile.image, 'levelschild.png', 'level 2 is still unlocked');
      });
    });
  });
});
