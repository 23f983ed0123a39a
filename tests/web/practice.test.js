'use strict';
// A practice round in the browser: ./?practice starts one from the history in IndexedDB, its
// answers are kept marked as practice, and when nothing is due and nothing is new the page and
// the title say so. report.html and the manifest lead to it.

const assert = require('node:assert/strict');
const test = require('node:test');
const {
  READY_TIMEOUT_MS, Player, withBrowser, collectErrors, gameTags, solve, playLayer, childByTag,
} = require('./helpers.js');

function keypadKey(dump, tag) {
  const keypad = dump.scene.children.find((c) => c.type === 'RekenKeyLayer');
  return keypad ? childByTag(keypad, tag) : null;
}

// Types every exercise's right answer on the keypad until the completion overlay shows.
async function playRoundOnTheKeypad(player) {
  const {TAG_PROGRESS, TAG_QUESTION} = await gameTags(player.page);
  const {TAG_FIRST_KEY, KEY_OK} = await player.page.evaluate(() => window.rekenConstants());
  const questions = [];
  for (;;) {
    const state = await player.waitFor('an exercise or the completion overlay', (dump) => {
      const layer = playLayer(dump);
      if (!layer) {
        return null;
      }
      const proceed = JSON.stringify(layer).includes('"score.png"');
      if (proceed) {
        return {done: true};
      }
      const progress = childByTag(layer, TAG_PROGRESS);
      const question = childByTag(layer, TAG_QUESTION);
      if (!progress || !question || /^\.+$/.test(progress.text) || questions.some((q) => q.progress === progress.text)) {
        return null;
      }
      return {progress: progress.text, question: question.text};
    });
    if (state.done) {
      return questions;
    }
    questions.push(state);
    const answer = solve(state.question);
    await player.waitForSettled('the keypad', (dump) => keypadKey(dump, TAG_FIRST_KEY + KEY_OK));
    for (const digit of String(answer)) {
      await player.tap(await player.waitForSettled(`key ${digit}`, (dump) => keypadKey(dump, TAG_FIRST_KEY + Number(digit))));
    }
    await player.tap(await player.waitForSettled('OK', (dump) => keypadKey(dump, TAG_FIRST_KEY + KEY_OK)));
  }
}

// The progress item's values but the launch count (the reload is a launch) and the checksum.
function progressValues(text) {
  const values = {};
  for (const line of (text || '').split('\n')) {
    const [key, value] = line.split('=');
    if (value !== undefined && !key.startsWith('#') && key !== 'status.aantalkeergestart') {
      values[key] = value;
    }
  }
  return values;
}

test('?practice plays a round from the history, then says when nothing is left', {timeout: 240000}, async () => {
  await withBrowser(async (site, browser) => {
    const context = await browser.newContext({viewport: {width: 360, height: 640}, locale: 'en-GB'});
    const page = await context.newPage();
    const errors = collectErrors(page);
    const player = new Player(page);

    // No history yet: the round is level 1's ten facts, on the play screen straight away.
    await page.goto(site.url + '?practice');
    await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
    const questions = await playRoundOnTheKeypad(player);
    assert.equal(questions.length, 10);
    const practised = await page.evaluate(async () => {
      for (let i = 0; i < 100; ++i) {
        const answers = (await RekenHistoryStore.readAll()).answers;
        if (answers.length >= 10) {
          return answers;
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      return (await RekenHistoryStore.readAll()).answers;
    });
    assert.equal(practised.length, 10);
    practised.forEach((row) => {
      assert.equal(row.practice, 1);
      assert.equal(row.level, 0);
      assert.equal(row.input, 'keypad');
      assert.equal(row.is_right, 1);
    });
    const progress = await page.evaluate(() => localStorage.getItem('rekeneiland.settings'));

    // All ten answered right and fast: none is due before tomorrow, and level 1 has no more.
    await page.goto(site.url + '?practice');
    await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
    await page.waitForFunction(() => window.rekenLastNotice !== undefined, null, {timeout: READY_TIMEOUT_MS});
    assert.equal(await page.evaluate(() => window.rekenLastNotice), 'Nothing to practise now');
    assert.equal(await page.$eval('#notice', (n) => n.textContent), 'Nothing to practise now');
    const title = await player.waitFor('the title', (dump) =>
      dump.scene.children.some((c) => c.type === 'RekenIntro') ? dump : null);
    assert.ok(JSON.stringify(title).includes('Nothing to practise now'), 'the notice stands over the title too');
    const after = progressValues(await page.evaluate(() => localStorage.getItem('rekeneiland.settings')));
    const before = progressValues(progress);
    for (const key of new Set([...Object.keys(before), ...Object.keys(after)])) {
      assert.equal(after[key] || '0', before[key] || '0', `${key}: the levels' progress is as it was`);
    }

    // report.html beside the game offers the round, and counts the one played.
    const report = await context.newPage();
    await report.goto(site.url + 'report.html');
    await report.waitForFunction(() => window.rekenReportDrawn === true, null, {timeout: READY_TIMEOUT_MS});
    assert.equal(await report.$eval('#practise-now-box', (p) => p.hidden), false);
    assert.equal(await report.$eval('#practise-now', (a) => a.getAttribute('href')), './?practice');
    assert.match(await report.$eval('#practice-summary', (p) => p.textContent), /^1 round in the last 30 days/);
    assert.ok(await report.$$eval('g.cell[data-box="2"]', (cells) => cells.length) === 10, 'each fact is in box 2');

    // The installed app's long-press shortcut opens the same page.
    const manifest = await (await page.request.get(site.url + 'manifest.webmanifest')).json();
    const shortcut = manifest.shortcuts.find((s) => s.name === 'Practise');
    assert.ok(shortcut, JSON.stringify(manifest.shortcuts));
    assert.equal(new URL(shortcut.url, site.url).href, site.url + '?practice');
    assert.deepEqual(errors, []);
  });
});
