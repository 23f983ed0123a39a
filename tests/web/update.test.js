'use strict';
// Ten updates in a row (build 1 to build 11), each met with reloads at the awkward moments: while
// the new build is still being fetched, as soon as it waits, and right after it took over, and
// the game closed and started again. Every load reaches the first frame, every page runs files of
// one build, a new build serves the page by the end of each round, and the progress and the
// history stay.
//
// REKEN_WEB_BUNDLE: the folder scripts/package-web wrote (rekeneiland-web).

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const {chromium} = require('playwright-core');
const {
  READY_TIMEOUT_MS, Player, imageNode, levelTile, answerLevel, screenOf, collectErrors, findChromium, QUIET_FLAGS,
  servePlainStatic, temporaryFolder, writeBuild, durableValue,
} = require('./helpers.js');

const BUNDLE = process.env.REKEN_WEB_BUNDLE;
const ROUNDS = 10;
// The files that differ from one build to the next.
const CHANGED = ['game.js', 'index.html', 'service-worker.js'];

// The build the page runs: its page and its game.js must be of the same one.
async function buildOf(page) {
  const marks = await page.evaluate(() => [window.rekenPageMark, window.rekenBuildMark]);
  assert.equal(marks[0], marks[1], `the page of build ${marks[0]} runs game.js of build ${marks[1]}`);
  return marks[0];
}

async function untilReady(page, what) {
  await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS})
    .catch((error) => {
      throw new Error(`${what}: no first frame (${error.message.split('\n')[0]})`);
    });
  return buildOf(page);
}

// The state of the update under way: 'waiting' once the new build is installed and waits,
// 'installing' while it is fetched, 'none' without one.
function updateState(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    if (registration.waiting) {
      return 'waiting';
    }
    return registration.installing ? 'installing' : 'none';
  });
}

async function untilWaiting(page) {
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    for (let i = 0; i < 200 && !registration.waiting; ++i) {
      if (!registration.installing) {
        await registration.update().catch(() => {});
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  });
  assert.equal(await updateState(page), 'waiting', 'the new build was fetched and waits');
}

// The answers kept in the history's IndexedDB.
function historyAnswers(page) {
  return page.evaluate(() => RekenHistoryStore.readAll().then((history) => history.answers.length));
}

test(`${ROUNDS} updates, reloaded at the awkward moments, never hang or mix builds`, {timeout: 420000}, async (t) => {
  assert.ok(BUNDLE && fs.existsSync(path.join(BUNDLE, 'index.html')), 'REKEN_WEB_BUNDLE must hold the bundle');
  const root = temporaryFolder('updates');
  const served = path.join(root, 'site', 'rekeneiland-web');
  for (let build = 1; build <= ROUNDS + 1; ++build) {
    writeBuild(BUNDLE, path.join(root, `build-${build}`, 'rekeneiland-web'), String(build));
  }
  fs.cpSync(path.join(root, 'build-1', 'rekeneiland-web'), served, {recursive: true});
  // An upload over the old files. Their times are set well after the old ones', as an upload
  // some seconds later gives them: the server's If-Modified-Since check counts whole seconds.
  let uploads = 0;
  const upload = (build) => {
    const time = Date.now() / 1000 + 60 * ++uploads;
    for (const name of CHANGED) {
      const target = path.join(served, name);
      fs.copyFileSync(path.join(root, `build-${build}`, 'rekeneiland-web', name), target);
      fs.utimesSync(target, time, time);
    }
  };
  const server = await servePlainStatic(path.dirname(served));
  const url = server.url + 'rekeneiland-web/';
  const browser = await chromium.launch({executablePath: findChromium(), args: QUIET_FLAGS});
  const context = await browser.newContext({viewport: {width: 320, height: 480}});
  const errors = [];
  const open = async () => {
    const page = await context.newPage();
    errors.push(collectErrors(page));
    return page;
  };
  let page = await open();
  const reload = async (what) => {
    await page.reload();
    return untilReady(page, what);
  };
  try {
    await page.goto(url);
    assert.equal(await untilReady(page, 'the first visit'), '1');
    // Progress and history to keep: level 1 played.
    const player = new Player(page);
    await player.tap(await player.waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem')));
    await player.tap(await player.waitForSettled('level 1', levelTile(1)));
    await answerLevel(player);
    await player.tap(await player.waitForSettled('the continue button', imageNode('score.png', 'ImageMenuItem')));
    await player.waitFor('the results list', (dump) => screenOf(dump) === 'RekenResult');
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
    const unlocked = await durableValue(page, 'unlocklevel');
    const answers = await historyAnswers(page);
    assert.ok(unlocked === '2' && answers >= 10, `progress ${unlocked}, ${answers} answers`);

    for (let round = 1; round <= ROUNDS; ++round) {
      const before = String(round);
      const next = String(round + 1);
      await t.test(`update ${round}: build ${before} to ${next}`, async () => {
        upload(round + 1);
        // Reloaded as the update is found: the old build plays while the new one is fetched.
        assert.equal(await reload('a reload as the update is found'), before);
        if (round % 2 === 0) {
          // Reloaded again at once, the new build perhaps still on its way: one build or the other.
          assert.ok([before, next].includes(await reload('a reload while it is fetched')));
        }
        if (await buildOf(page) === before) {
          await untilWaiting(page);
          if (round % 3 === 0) {
            // The game closed and started again.
            await page.close();
            page = await open();
            await page.goto(url);
            assert.equal(await untilReady(page, 'a new start with the new build waiting'), next);
          } else {
            assert.equal(await reload('a reload with the new build waiting'), next);
          }
        }
        assert.equal(await reload('a reload right after the change of build'), next);
        assert.equal(await reload('one more reload'), next);
        assert.equal(await durableValue(page, 'unlocklevel'), unlocked, 'the progress stays');
        assert.equal(await historyAnswers(page), answers, 'the history stays');
        const caches = await page.evaluate(async () => (await caches.keys()).length);
        assert.equal(caches, 1, 'only the new build\'s cache is left');
      });
    }
    assert.deepEqual(errors.flat(), [], 'no errors on the pages');
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(root, {recursive: true, force: true});
  }
});
