'use strict';
// The report page in Debian's Chromium: the page written for the fixture history
// (tests/host/ReportFixture.cpp, whose figures the C++ tests check) draws those figures.
//
// REKEN_REPORT_FIXTURE: the program that writes the fixture's page.

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const {chromium} = require('playwright-core');
const {SHOTS, collectErrors, findChromium} = require('./helpers.js');

const FIXTURE_PROGRAM = process.env.REKEN_REPORT_FIXTURE;

async function openFixturePage(run, viewport, language = 'en') {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'reken-report-'));
  const file = path.join(folder, 'report.html');
  execFileSync(FIXTURE_PROGRAM, [file, language]);
  const browser = await chromium.launch({executablePath: findChromium(), args: ['--disable-background-networking']});
  try {
    const page = await browser.newPage({viewport, acceptDownloads: true});
    const errors = collectErrors(page);
    await page.goto('file://' + file);
    await page.waitForFunction(() => window.rekenReportDrawn === true);
    await run(page);
    assert.deepEqual(errors, [], 'no console errors');
  } finally {
    await browser.close();
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

function cellValues(page, operation, row, column) {
  return page.evaluate(([operation, row, column]) => {
    const cell = document.querySelector(
      `figure[data-operation="${operation}"] g.cell[data-row="${row}"][data-column="${column}"]`);
    if (!cell) {
      return null;
    }
    const label = cell.querySelector('text');
    return {
      attempts: Number(cell.dataset.attempts), accuracy: cell.dataset.accuracy, median: cell.dataset.median,
      shown: label ? label.textContent : '', fill: cell.querySelector('rect').getAttribute('fill'),
      title: cell.querySelector('title').textContent,
    };
  }, [operation, row, column]);
}

test('the fixture report draws its grids, facts, levels and days', async () => {
  await openFixturePage(async (page) => {
    assert.deepEqual(await cellValues(page, 'multiplication', 7, 8), {
      attempts: 4, accuracy: '0.500', median: '4.00', shown: '4.0', fill: '#e8663d',
      title: '8 x 7 = 56: 4 attempts, 2 right, median 4.0 s, box 1',
    });
    assert.deepEqual(await cellValues(page, 'division', 7, 8), {
      attempts: 1, accuracy: '0.000', median: '4.00', shown: '4.0', fill: '#e8663d',
      title: '56 : 7 = 8: 1 attempt, 0 right, median 4.0 s, box 1',
    });
    const quick = await cellValues(page, 'multiplication', 4, 3);
    assert.equal(quick.fill, '#3cb44b');
    assert.equal(quick.shown, '1.3');
    const untried = await cellValues(page, 'addition', 19, 19);
    assert.equal(untried.attempts, 0);
    assert.equal(untried.shown, '');
    const counts = await page.evaluate(() => ['addition', 'subtraction', 'multiplication', 'division'].map(
      (op) => document.querySelectorAll(`figure[data-operation="${op}"] g.cell`).length));
    assert.deepEqual(counts, [19 * 19, 18 * 18, 100, 100]);

    // Tapping a square says how often it was tried.
    await page.click('figure[data-operation="multiplication"] g.cell[data-row="7"][data-column="8"]');
    assert.equal(await page.textContent('#detail'), '8 x 7 = 56: 4 attempts, 2 right, median 4.0 s, box 1');

    const facts = await page.$$eval('#practise li', (items) => items.map((li) => li.textContent));
    assert.deepEqual(facts, [
      '8 x 7 = 56 — wrong 2 of 4, median 4.0 s',
      '56 : 7 = 8 — wrong 1 of 1, median 4.0 s',
      '5 x 11 = 55 — wrong 1 of 1, median 3.0 s',
      '9 x 6 = 54 — wrong 0 of 3, median 7.0 s',
    ]);
    const level47 = await page.$eval('.tile[data-level="47"]', (tile) => ({...tile.dataset}));
    assert.deepEqual(level47, {level: '47', stars: '2', highScore: '250', plays: '3'});
    assert.equal(await page.$$eval('.tile', (tiles) => tiles.length), 90);
    const today = await page.$eval('rect.day[data-date="2026-12-20"]', (bar) => ({...bar.dataset}));
    assert.deepEqual(today, {date: '2026-12-20', answers: '4', minutes: '0.11'});

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    const csv = fs.readFileSync(await download.path(), 'utf8');
    assert.equal(csv.split('\r\n').length, 1 + 14 + 2 + 1);
    fs.mkdirSync(SHOTS, {recursive: true});
    await page.screenshot({path: path.join(SHOTS, 'report-desktop.png'), fullPage: true});
  }, {width: 1100, height: 900});
});

test('the report fits a phone and prints', async () => {
  await openFixturePage(async (page) => {
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `no sideways scrolling on a phone (${overflow} px too wide)`);
    await page.emulateMedia({media: 'print'});
    assert.equal(await page.$eval('#download', (b) => getComputedStyle(b.closest('section')).display), 'none');
    const pdf = await page.pdf({format: 'A4'});
    assert.ok(pdf.length > 1000);
    await page.emulateMedia({media: 'screen'});
    await page.screenshot({path: path.join(SHOTS, 'report-phone.png'), fullPage: true});
  }, {width: 375, height: 740});
});

test('the report is in the device language, its html lang to match', async () => {
  const cases = [
    ['nl-NL', 'nl', 'Rekeneiland: oefenverslag', 'Tafels', 'antwoorden', 'Downloaden als CSV'],
    ['es', 'es', 'Rekeneiland: informe de práctica', 'Tablas de multiplicar', 'respuestas', 'Descargar como CSV'],
    ['de', 'en', 'Rekeneiland: practice report', 'Times tables', 'answers', 'Download as CSV'],
  ];
  for (const [code, lang, title, times, answers, download] of cases) {
    await openFixturePage(async (page) => {
      const shown = await page.evaluate(() => ({
        lang: document.documentElement.lang,
        title: document.querySelector('h1').textContent,
        times: document.querySelector('figure[data-operation="multiplication"] h3').textContent,
        totals: document.getElementById('totals').textContent,
        download: document.getElementById('download').textContent,
        summary: document.getElementById('summary').textContent,
      }));
      assert.equal(shown.lang, lang, code);
      assert.equal(shown.title, title, code);
      assert.equal(shown.times, times, code);
      assert.ok(shown.totals.includes(answers), `${code}: ${shown.totals}`);
      assert.equal(shown.download, download, code);
      assert.ok(!/\{\d\}/.test(shown.summary), `${code}: every figure filled in: ${shown.summary}`);
    }, {width: 1000, height: 800}, code);
  }
  const written = fs.readFileSync(execFixture('es'), 'utf8');
  assert.ok(written.startsWith('<!doctype html>\n<html lang="es">'), 'the file itself says its language');
});

function execFixture(language) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'reken-report-')), 'report.html');
  execFileSync(FIXTURE_PROGRAM, [file, language]);
  return file;
}
