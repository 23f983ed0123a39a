'use strict';
// The browser's practice history: a level played in the web build is kept in IndexedDB, and
// report.html beside the game shows its ten answers.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const {
  SHOTS, READY_TIMEOUT_MS, allNodes, screenOf, Player, imageNode, levelTile, onScreen, withBrowser, collectErrors,
} = require('./helpers.js');

const TAG_PROGRESS = 2001;
const TAG_QUESTION = 2002;
const TAG_FIRST_CHOICE = 2003;
const WRONG_AT = ['2/10', '5/10'];

function solve(question) {
  const match = /^(\d+) ([-+x:]) (\d+) = \?$/.exec(question);
  assert.ok(match, `unexpected question "${question}"`);
  const a = Number(match[1]);
  const b = Number(match[3]);
  return {'+': a + b, '-': a - b, 'x': a * b, ':': a / b}[match[2]];
}

function playLayer(dump) {
  return screenOf(dump) === 'RekenTafelLayer' ? dump.scene.children.find((c) => c.type === 'RekenTafelLayer') : null;
}

// Answers level 1 with buttons, wrong at the exercises in WRONG_AT; returns the questions.
async function playLevel(player) {
  const questions = [];
  for (;;) {
    const state = await player.waitFor('an exercise or the completion overlay', (dump) => {
      const layer = playLayer(dump);
      if (!layer) {
        return null;
      }
      if (allNodes({scene: layer}).find((n) => n.type === 'ImageMenuItem' && n.image === 'score.png')) {
        return {done: true};
      }
      const progress = layer.children.find((c) => c.tag === TAG_PROGRESS);
      const question = layer.children.find((c) => c.tag === TAG_QUESTION);
      if (!progress || !question || /^\.+$/.test(progress.text) || questions.some((q) => q.progress === progress.text)) {
        return null;
      }
      return {progress: progress.text, question: question.text};
    });
    if (state.done) {
      return questions;
    }
    const right = !WRONG_AT.includes(state.progress);
    const correct = solve(state.question);
    const choice = await player.waitForSettled('a choice', (dump) => {
      const layer = playLayer(dump);
      for (let i = 0; layer && i < 3; ++i) {
        const label = layer.children.find((c) => c.tag === TAG_FIRST_CHOICE + i);
        if (label && label.visible && (label.text === String(correct)) === right) {
          return label;
        }
      }
      return null;
    });
    questions.push({...state, right, given: Number(choice.text)});
    await player.tap(choice);
  }
}

async function startLevelOne(page, player) {
  await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
  await player.tap(await player.waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem')));
  await player.tap(await player.waitForSettled('level 1', (dump) => {
    const tile = levelTile(1)(dump);
    return tile && onScreen(tile) ? tile : null;
  }));
}

// The history's answers once at least `count` are committed (they land just after each answer).
function committedAnswers(page, count) {
  return page.evaluate(async (count) => {
    for (let i = 0; i < 100; ++i) {
      const history = await RekenHistoryStore.readAll();
      if (history.answers.length >= count) {
        return history.answers;
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return (await RekenHistoryStore.readAll()).answers;
  }, count);
}

test('a level played in the browser shows its ten answers in report.html', {timeout: 180000}, async () => {
  await withBrowser(async (site, browser) => {
    const context = await browser.newContext({viewport: {width: 360, height: 640}, locale: 'en-GB', acceptDownloads: true});
    const page = await context.newPage();
    const errors = collectErrors(page);
    const player = new Player(page);
    await page.goto(site.url);
    await startLevelOne(page, player);
    const questions = await playLevel(player);
    assert.equal(questions.length, 10);

    const stored = await committedAnswers(page, 10);
    assert.equal(stored.length, 10);
    stored.forEach((row, i) => {
      assert.equal(row.level, 1);
      assert.equal(row.exercise, i + 1);
      assert.equal(row.operation, 'addition');
      assert.equal(`${row.first_operand} + ${row.second_operand} = ?`, questions[i].question);
      assert.equal(row.is_right, questions[i].right ? 1 : 0);
      assert.equal(row.given_answer, questions[i].given);
      assert.equal(row.input, 'buttons');
      assert.ok(row.seconds > 0 && row.seconds < 30, `seconds ${row.seconds}`);
      assert.ok(Math.abs(row.answered_at - Date.now()) < 120000, 'stamped with the browser clock');
    });

    const report = await context.newPage();
    const reportErrors = collectErrors(report);
    await report.goto(site.url + 'report.html');
    await report.waitForFunction(() => window.rekenReportDrawn === true, null, {timeout: READY_TIMEOUT_MS});
    assert.equal(await report.$eval('#failure', (p) => p.hidden), true, 'the history was read');
    const level1 = await report.$eval('.tile[data-level="1"]', (tile) => ({...tile.dataset, title: tile.title}));
    assert.equal(level1.plays, '1');
    assert.ok(Number(level1.highScore) > 0, 'the best score from the progress in local storage');
    assert.equal(level1.title, 'Level 1: 10 answers, 80% right');
    const attempts = await report.$$eval('figure[data-operation="addition"] g.cell',
      (cells) => cells.reduce((sum, cell) => sum + Number(cell.dataset.attempts), 0));
    assert.equal(attempts, 10, 'the addition grid holds the ten answers');
    const [download] = await Promise.all([report.waitForEvent('download'), report.click('#download')]);
    const rows = fs.readFileSync(await download.path(), 'utf8').trim().split('\r\n').slice(1);
    assert.equal(rows.length, 10);
    assert.equal(rows.filter((row) => row.split(',')[9] === '0').length, WRONG_AT.length);
    fs.mkdirSync(SHOTS, {recursive: true});
    await report.screenshot({path: path.join(SHOTS, 'report-in-browser.png'), fullPage: true});
    assert.deepEqual(errors, []);
    assert.deepEqual(reportErrors, []);
  });
});

test('a history the browser cannot open is kept as it is and a new one takes its place', {timeout: 180000}, async () => {
  await withBrowser(async (site, browser) => {
    const context = await browser.newContext({viewport: {width: 360, height: 640}, locale: 'en-GB'});
    const page = await context.newPage();
    const errors = collectErrors(page);
    const warnings = [];
    page.on('console', (message) => {
      if (message.type() === 'warning') {
        warnings.push(message.text());
      }
    });
    await page.goto(site.url);
    // A history of a later version (say, from a newer game) cannot be opened by this one.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('rekeneiland-history', 5);
      request.onupgradeneeded = () => request.result.createObjectStore('other');
      request.onsuccess = () => {
        request.result.close();
        resolve();
      };
      request.onerror = () => reject(request.error);
    }));
    const player = new Player(page);
    await startLevelOne(page, player);
    await playLevel(player);
    assert.equal((await committedAnswers(page, 10)).length, 10, 'the new history holds the level');
    assert.ok(warnings.some((text) => /History: the database rekeneiland-history cannot be used .*kept aside/.test(text)),
      warnings.join('\n'));
    const databases = await page.evaluate(async () => (await indexedDB.databases()).map((d) => `${d.name}@${d.version}`));
    assert.ok(databases.includes('rekeneiland-history@5'), `the old history stays: ${databases}`);
    const current = await page.evaluate(() => localStorage.getItem('rekeneiland-history.database'));
    assert.match(current, /^rekeneiland-history-\d+$/);
    assert.ok(databases.includes(`${current}@1`), `${databases}`);
    assert.ok(await page.evaluate(() => localStorage.getItem('rekeneiland.settings') !== null), 'the progress was saved');
    assert.deepEqual(errors, []);
  });
});

// Times no browser clock gives (a crafted or damaged history) still make a report, its dates
// held to four-digit years.
test('a history with times at Infinity or ±1e300 still makes a report with real dates', {timeout: 120000}, async () => {
  await withBrowser(async (site, browser) => {
    const context = await browser.newContext({viewport: {width: 360, height: 640}, locale: 'en-GB'});
    const page = await context.newPage();
    await page.goto(site.url + 'report.html');
    await page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('rekeneiland-history', 1);
      request.onupgradeneeded = () => {
        for (const store of ['answers', 'level_exits']) {
          request.result.createObjectStore(store, {keyPath: 'id', autoIncrement: true});
        }
      };
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const db = request.result;
        const transaction = db.transaction(['answers', 'level_exits'], 'readwrite');
        for (const at of [Infinity, 1e300, -1e300, -Infinity]) {
          transaction.objectStore('answers').add({answered_at: at, utc_offset_minutes: 60, level: 1, exercise: 1,
            operation: 'addition', first_operand: 1, second_operand: 2, correct_result: 3, given_answer: 3,
            is_right: 1, seconds: 1.5, input: 'buttons'});
        }
        transaction.objectStore('level_exits').add({left_at: -Infinity, utc_offset_minutes: 0, level: 1, answered: 0});
        transaction.oncomplete = () => {
          db.close();
          resolve();
        };
        transaction.onerror = () => reject(transaction.error);
      };
    }));
    const report = await context.newPage();
    const errors = collectErrors(report);
    await report.goto(site.url + 'report.html');
    await report.waitForFunction(() => window.rekenReportDrawn === true, null, {timeout: READY_TIMEOUT_MS});
    assert.equal(await report.$eval('#failure', (p) => p.hidden), true, 'the history was read');
    const summary = await report.$eval('#summary', (p) => p.textContent);
    assert.match(summary, /^Practised from 0000-01-01 to 9999-12-31\./);
    assert.deepEqual(errors, []);
  });
});
