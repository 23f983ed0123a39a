'use strict';
// Plays the web build in Debian's Chromium as a child would, reading the screen through
// window.rekenDump() and tapping the canvas: title, level selection, level 1 to the end, the
// completion overlay, the results list, and after a reload level 2 unlocked.
//
// REKEN_WEB_SITE: the folder with index.html, game.js, game.wasm and game.data.
// REKEN_WEB_SHOTS: where the screenshots go. CHROMIUM: the browser (default: chromium on PATH).

const assert = require('node:assert/strict');
const path = require('node:path');
const test = require('node:test');
const {
  SHOTS, READY_TIMEOUT_MS, STEP_TIMEOUT_MS,
  allNodes, screenOf, Player, imageNode, levelTile, onScreen, withBrowser, collectErrors, answerLevel, tileSummary,
  gameTags, solve, playLayer, childByTag,
} = require('./helpers.js');

// The game's tags, read from the page (the build's own headers), set once the page is up.
let TAG_PROGRESS;
let TAG_QUESTION;
let TAG_FIRST_CHOICE;

async function readConstants(page) {
  ({TAG_PROGRESS, TAG_QUESTION, TAG_FIRST_CHOICE} = await gameTags(page));
}

// A stored value: local storage holds the whole generation as one item of key=value lines.
async function storedValue(page, key) {
  const text = await page.evaluate(() => localStorage.getItem('rekeneiland.settings'));
  const line = (text || '').split('\n').find((each) => each.startsWith(`${key}=`));
  return line === undefined ? null : line.substring(key.length + 1);
}

test('the web build plays level 1 and keeps the progress over a reload', {timeout: 240000}, async (t) => {
  await withBrowser(async (site, browser) => {
    // A Dutch phone-sized screen at twice the density.
    const context = await browser.newContext({viewport: {width: 360, height: 640}, deviceScaleFactor: 2, locale: 'nl-NL'});
    const page = await context.newPage();
    const errors = collectErrors(page);
    const player = new Player(page);
    const metrics = {};

    await t.test('the title screen appears, sized 2:3 and crisp, in Dutch', async () => {
      await page.goto(site.url);
      await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
      await readConstants(page);
      metrics.firstFrameMs = await page.evaluate(() => window.rekenFirstFrameMs);
      const layout = await page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        const rect = canvas.getBoundingClientRect();
        return {
          cssWidth: rect.width, cssHeight: rect.height, width: canvas.width, height: canvas.height,
          scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight,
          message: document.getElementById('message').hidden,
        };
      });
      assert.equal(layout.cssWidth, 360);
      assert.equal(layout.cssHeight, 540);
      assert.deepEqual([layout.width, layout.height], [720, 1080]);
      assert.ok(layout.scrollWidth <= 360 && layout.scrollHeight <= 640, 'no scroll bars');
      assert.equal(layout.message, true, 'the loading message is gone');
      await player.waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem'));
      assert.ok(imageNode('titel_nl.png', 'Sprite')(await player.dump()), 'the Dutch title from navigator.language');
      const audio = await page.evaluate(() => window.rekenAudioState());
      assert.equal(audio.context, 'none', 'no sound before the first tap');
      assert.match(audio.wantedMusic, /\/tafels3\.mp3$/);
      await player.screenshot('title');
    });

    await t.test('a first tap anywhere starts the title music asked for before it', async () => {
      // Bare sand at the bottom left: nothing there takes the tap.
      await player.tap({box: [10, 40, 20, 20]});
      await page.waitForFunction(() => {
        const state = window.rekenAudioState();
        return state.context === 'running' && /\/tafels3\.mp3$/.test(state.playingMusic);
      }, null, {timeout: STEP_TIMEOUT_MS});
      assert.equal(screenOf(await player.dump()), 'RekenIntro');
    });

    await t.test('start opens the level selection', async () => {
      await player.tap(await player.waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem')));
      await player.waitForSettled('level 1', (dump) => {
        const tile = levelTile(1)(dump);
        return tile && onScreen(tile) ? tile : null;
      });
      const locked = levelTile(2)(await player.dump());
      assert.ok(!locked || locked.image === 'levelschildzwart.png', 'level 2 is locked on a fresh start');
      await player.screenshot('level-selection');

      await page.evaluate(() => window.rekenResetFrameStats());
      const intervals = await page.evaluate(() => new Promise((resolve) => {
        const times = [];
        const step = (time) => {
          times.push(time);
          if (times.length < 121) {
            requestAnimationFrame(step);
          } else {
            resolve(times.slice(1).map((time, i) => time - times[i]));
          }
        };
        requestAnimationFrame(step);
      }));
      metrics.levelSelection = await page.evaluate(() => window.rekenFrameStats());
      const elapsed = intervals.reduce((a, b) => a + b, 0);
      metrics.levelSelection.meanIntervalMs = elapsed / intervals.length;
      // The game runs at 60 ticks a second of real time, whatever the animation frame rate.
      const expectedTicks = elapsed / (1000 / 60);
      assert.ok(Math.abs(metrics.levelSelection.ticks - expectedTicks) < 0.15 * expectedTicks,
        `${metrics.levelSelection.ticks} ticks in ${elapsed.toFixed(0)} ms`);
    });

    await t.test('a stalled tab catches up only a few ticks', async () => {
      const ticks = await page.evaluate(() => new Promise((resolve) => {
        const frameOf = () => JSON.parse(window.rekenDump()).frame;
        requestAnimationFrame(() => {
          const before = frameOf();
          const until = performance.now() + 600;
          while (performance.now() < until) {
            // the tab is busy for 36 ticks' worth of time
          }
          requestAnimationFrame(() => requestAnimationFrame(() => resolve(frameOf() - before)));
        });
      }));
      assert.ok(ticks >= 1 && ticks <= 8, `${ticks} ticks after a 600 ms stall`);
    });

    await t.test('a hidden page saves and stops; a visible one goes on', async () => {
      const setHidden = (hidden) => page.evaluate((value) => {
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => value});
        Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (value ? 'hidden' : 'visible')});
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await page.evaluate(() => localStorage.removeItem('rekeneiland.settings'));
      await setHidden(true);
      assert.equal(await storedValue(page, 'highscore0'), '0', 'saved when hidden');
      const stopped = (await player.dump()).frame;
      await page.waitForTimeout(300);
      assert.equal((await player.dump()).frame, stopped, 'no ticks while hidden');
      assert.equal((await page.evaluate(() => window.rekenAudioState())).context, 'suspended');
      await setHidden(false);
      await player.waitFor('ticks again', (dump) => dump.frame > stopped + 5);
      assert.equal((await page.evaluate(() => window.rekenAudioState())).context, 'running');
    });

    await t.test('the canvas follows a resize, and taps land on the new size', async () => {
      await page.setViewportSize({width: 480, height: 800});
      await page.waitForFunction(() => document.getElementById('canvas').width === 960, null, {timeout: STEP_TIMEOUT_MS});
      assert.equal(await page.evaluate(() => document.getElementById('canvas').height), 1440);
    });

    // Taps here go through the resized frame: the answer buttons lie 48 units apart, so a
    // touch converted with the old frame size would miss them.
    await t.test('level 1 is played to the end by tapping the right answers', async () => {
      await player.tap(await player.waitForSettled('level 1', levelTile(1)));
      const answered = await answerLevel(player, t);
      assert.equal(answered.length, 10);
      assert.equal(answered[9], '10/10');
      await player.waitForSettled('the completion overlay', imageNode('score.png', 'ImageMenuItem'));
      await player.screenshot('level-complete');
    });

    await t.test('the results list follows, and leads back to the level selection', async () => {
      await player.tap(await player.waitForSettled('the continue button', imageNode('score.png', 'ImageMenuItem')));
      const back = await player.waitForSettled('the results list', (dump) =>
        screenOf(dump) === 'RekenResult' && imageNode('startselectlevel.png', 'ImageMenuItem')(dump));
      const dump = await player.dump();
      assert.ok(allNodes(dump).some((n) => n.type === 'TableView'), 'the results are a table');
      assert.ok(allNodes(dump).some((n) => n.type === 'BitmapFontLabel' && /=/.test(n.text)), 'the exercises are listed');
      await player.screenshot('results');
      await player.tap(back);
      metrics.levelOneTile = tileSummary(await player.waitForSettled('level 1', levelTile(1)));
      assert.ok(metrics.levelOneTile.stars >= 1, 'a faultless level answered within seconds earns stars');
    });

    await t.test('after a reload level 2 is unlocked', async () => {
      assert.equal(await storedValue(page, 'unlocklevel'), '2');
      // An item of the one-item-per-key layout is not read while the generation is there.
      await page.evaluate(() => localStorage.setItem('rekeneiland.highscore5', 'x12'));
      await page.reload();
      await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
      await player.tap(await player.waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem')));
      const tile = await player.waitForSettled('level 2', (dump) => {
        const found = levelTile(2)(dump);
        return found && onScreen(found) ? found : null;
      });
      assert.equal(tile.image, 'levelschild.png');
      assert.deepEqual(tileSummary(await player.waitForSettled('level 1', levelTile(1))), metrics.levelOneTile,
        'level 1 keeps its stars and high score');
      assert.equal(await page.evaluate(() => localStorage.getItem('rekeneiland.highscore5')), null, 'and goes at the next save');
      assert.equal(await storedValue(page, 'highscore5'), '0');
      assert.equal(await storedValue(page, 'status.aantalkeergestart'), '2');
      await player.screenshot('level-2-unlocked');
    });

    assert.deepEqual(errors, [], 'no errors on the page');
    t.diagnostic(`first title frame ${metrics.firstFrameMs.toFixed(0)} ms after navigation`);
    if (metrics.levelSelection) {
      const stats = metrics.levelSelection;
      t.diagnostic(`level selection: ${stats.meanMs.toFixed(2)} ms mean work per frame, ${stats.maxMs.toFixed(2)} ms ` +
        `at most, over ${stats.frames} frames; ${stats.meanIntervalMs.toFixed(2)} ms between animation frames`);
    }
    await context.close();
  });
});

test('a finger on a touch screen starts the game and its sound', {timeout: 120000}, async () => {
  await withBrowser(async (site, browser) => {
    const context = await browser.newContext({
      viewport: {width: 400, height: 600}, deviceScaleFactor: 3, hasTouch: true, isMobile: true, locale: 'es-ES',
    });
    const page = await context.newPage();
    const errors = collectErrors(page);
    const player = new Player(page, {touch: true});
    await page.goto(site.url);
    await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
    assert.deepEqual(await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      return [canvas.width, canvas.height];
    }), [1200, 1800]);
    assert.ok(imageNode('titel_es.png', 'Sprite')(await player.dump()), 'the Spanish title from navigator.language');
    await player.tap(await player.waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem')));
    await player.waitForSettled('level 1', (dump) => {
      const tile = levelTile(1)(dump);
      return tile && onScreen(tile) ? tile : null;
    });
    await page.waitForFunction(() => /\/tafels3\.mp3$/.test(window.rekenAudioState().playingMusic), null,
      {timeout: STEP_TIMEOUT_MS});
    assert.equal((await page.evaluate(() => window.rekenAudioState())).context, 'running');
    await player.screenshot('touch-level-selection');
    assert.deepEqual(errors, [], 'no errors on the page');
    await context.close();
  });
});

// The game's own lines are debug and reach the console only with ?log=all; the engine's
// warnings always do. Told that textures reach only 1024 pixels, the renderer gives one.
test('the console shows warnings always and the game\'s own lines only with ?log=all', {timeout: 120000}, async () => {
  await withBrowser(async (site, browser) => {
    const context = await browser.newContext({viewport: {width: 320, height: 480}, locale: 'nl-NL'});
    await context.addInitScript(() => {
      const getParameter = WebGLRenderingContext.prototype.getParameter;
      WebGLRenderingContext.prototype.getParameter = function(name) {
        return name === this.MAX_TEXTURE_SIZE ? 1024 : getParameter.call(this, name);
      };
    });
    const consoleOf = async (url) => {
      const page = await context.newPage();
      const messages = [];
      page.on('console', (message) => messages.push({type: message.type(), text: message.text()}));
      await page.goto(url);
      await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
      await page.close();
      return messages;
    };
    const warning = {type: 'warning', text: 'GLRenderer: textures reach only 1024 pixels, every image gets a texture of its own'};
    const languageLine = (message) => /^Language string = \|nl/.test(message.text);

    const plain = await consoleOf(site.url);
    assert.deepEqual(plain.filter((m) => m.type === warning.type && m.text === warning.text), [warning]);
    assert.deepEqual(plain.filter((m) => m.type === 'log' || m.type === 'info' || m.type === 'debug'), [],
      'no chatter without ?log=all');

    const everything = await consoleOf(`${site.url}?log=all`);
    assert.deepEqual(everything.filter((m) => m.type === warning.type && m.text === warning.text), [warning]);
    const language = everything.filter(languageLine);
    assert.ok(language.length > 0, 'the game says which language it found');
    assert.deepEqual(language.map((m) => m.type), language.map(() => 'log'));
    assert.ok(everything.some((m) => m.type === 'log' && m.text === 'HD'), 'the game says which assets it picked');
    await context.close();
  });
});

test('a browser without WebGL gets a clear message instead of the game', {timeout: 60000}, async () => {
  await withBrowser(async (site, browser) => {
    const page = await browser.newPage();
    await page.goto(site.url);
    await page.waitForFunction(() => /WebGL/.test(document.getElementById('message').textContent), null,
      {timeout: READY_TIMEOUT_MS});
    const state = await page.evaluate(() => ({
      shown: !document.getElementById('message').hidden,
      text: document.getElementById('message').textContent,
      gameLoaded: typeof window.rekenDump === 'function',
    }));
    assert.equal(state.shown, true);
    assert.match(state.text, /WebGL is not available/);
    assert.equal(state.gameLoaded, false);
    await page.screenshot({path: path.join(SHOTS, 'no-webgl.png')});
  }, ['--disable-3d-apis']);
});

// The keyboard alone, by the same mapping as the desktop window: the title, the level selection,
// level 1 answered by the digit keys and by the highlight, the completion and the results.
test('the keyboard alone plays level 1', {timeout: 180000}, async (t) => {
  await withBrowser(async (site, browser) => {
    const context = await browser.newContext({viewport: {width: 320, height: 480}, locale: 'en-GB'});
    const page = await context.newPage();
    const errors = collectErrors(page);
    const player = new Player(page);
    await page.goto(site.url);
    await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
    await readConstants(page);
    const highlightOn = (dump) => allNodes(dump).find((n) => n.type === 'FocusFrame' && n.visible);

    await player.waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem'));
    await page.keyboard.press('Enter');
    await player.waitForSettled('level 1', (dump) => {
      const tile = levelTile(1)(dump);
      return tile && onScreen(tile) ? tile : null;
    });
    await page.keyboard.press('ArrowDown');
    await player.waitFor('the highlight on level 1', highlightOn);
    await page.keyboard.press('Enter');

    for (let i = 0; i < 10; ++i) {
      const state = await player.waitForSettled(`exercise ${i + 1}`, (dump) => {
        const layer = playLayer(dump);
        const progress = layer && childByTag(layer, TAG_PROGRESS);
        return progress && progress.text === `${i + 1}/10` ? childByTag(layer, TAG_QUESTION) : null;
      });
      const layer = playLayer(await player.dump());
      const answer = String(solve(state.text));
      const button = [0, 1, 2].find((b) => childByTag(layer, TAG_FIRST_CHOICE + b).text === answer);
      assert.ok(button !== undefined, `the answer ${answer} is offered`);
      t.diagnostic(`${i + 1}/10: ${state.text} -> button ${button + 1}`);
      if (i === 0) {
        // Held down, the key answers once however long the browser repeats it.
        await page.keyboard.down(String(button + 1));
        await page.keyboard.down(String(button + 1));
        await page.keyboard.down(String(button + 1));
        await page.keyboard.up(String(button + 1));
      } else if (i % 2 === 1) {
        await page.keyboard.press(`Numpad${button + 1}`);
      } else {
        await page.keyboard.press('ArrowUp'); // shows the highlight on the top button, or moves it
        await page.keyboard.press('ArrowUp');
        for (let step = 0; step < button; ++step) {
          await page.keyboard.press('ArrowDown');
        }
        await page.keyboard.press('Enter');
      }
      if (i === 0) {
        await player.waitFor('the second exercise', (dump) => {
          const shown = playLayer(dump);
          return shown && childByTag(shown, TAG_PROGRESS).text === '2/10';
        });
        await page.waitForTimeout(300);
        assert.equal(childByTag(playLayer(await player.dump()), TAG_PROGRESS).text, '2/10', 'one answer for a held key');
      }
    }
    await player.waitForSettled('the completion overlay', imageNode('score.png', 'ImageMenuItem'));
    assert.ok(!highlightOn(await player.dump()), 'no highlight over the completion');
    await page.keyboard.press('Enter');
    await player.waitForSettled('the results list', (dump) =>
      screenOf(dump) === 'RekenResult' && imageNode('startselectlevel.png', 'ImageMenuItem')(dump));
    await player.screenshot('keyboard-results');
    // The wheel over the list and Page Up scroll it, as a drag does: the last row comes to the
    // view's bottom (its place in the content is 0), then the first back to the top.
    const rowAt = (y) => (dump) =>
      allNodes(dump).find((n) => n.type === 'TableViewCell' && n.box[1] === y);
    const list = allNodes(await player.dump()).find((n) => n.type === 'TableView');
    const middle = await player.pointOf(list);
    await page.mouse.move(middle.x, middle.y);
    await page.mouse.wheel(0, 1000);
    await player.waitFor('the last row at the bottom of the list', rowAt(60));
    await page.keyboard.press('PageUp');
    await player.waitFor('the first row at the top of the list', rowAt(378));
    await page.keyboard.press('Escape');
    await player.waitForSettled('level 2', (dump) => {
      const tile = levelTile(2)(dump);
      return tile && onScreen(tile) && tile.image === 'levelschild.png' ? tile : null;
    });
    assert.equal(await storedValue(page, 'unlocklevel'), '2');
    assert.deepEqual(errors, [], 'no errors on the page');
    await context.close();
  });
});
