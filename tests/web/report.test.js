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

async function openFixturePage(run, viewport) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'reken-report-'));
  const file = path.join(folder, 'report.html');
  execFileSync(FIXTURE_PROGRAM, [file]);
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

// The relative luminance contrast of two "rgb(r, g, b)" colours.
function contrastOf(foreground, background) {
  const luminance = (colour) => {
    const [r, g, b] = colour.match(/\d+(\.\d+)?/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(foreground), luminance(background)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

// What a parent sees on a phone: every text's size as drawn (SVG text scaled with its picture),
// the tiles' colours, where the sections are.
function phoneLayout(page) {
  return page.evaluate(() => {
    const small = [];
    const walker = document.createTreeWalker(document.querySelector('main'), NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const element = node.parentElement;
      // The learning box's corner mark is a tag beside the fact's own numbers, not counted here.
      if (!node.textContent.trim() || element.closest('title') || element.closest('.box') ||
          element.getClientRects().length === 0) {
        continue;
      }
      let size = parseFloat(getComputedStyle(element).fontSize);
      if (element instanceof SVGElement) {
        size *= element.getScreenCTM().a;
      }
      if (size < 11.9) { // drawn at 12 px, give or take rounding
        small.push(`${node.textContent.trim()} ${size.toFixed(1)} px`);
      }
    }
    const tileColours = (selector) => {
      const tile = document.querySelector(selector);
      const stars = [...tile.querySelectorAll('.stars span')].filter((star) => star.getClientRects().length > 0);
      return {
        background: getComputedStyle(tile).backgroundColor,
        texts: [getComputedStyle(tile).color, ...stars.map((star) => getComputedStyle(star).color)],
        opacity: getComputedStyle(tile).opacity,
      };
    };
    const top = (selector) => document.querySelector(selector).closest('section').getBoundingClientRect().top;
    return {
      overflow: document.documentElement.scrollWidth - window.innerWidth,
      small,
      played: tileColours('.tile:not(.unplayed)'),
      unplayed: tileColours('.tile.unplayed'),
      factsTop: top('#grids'),
      practiseTop: top('#practise'),
      levelsTop: top('#levels'),
      levelsHeight: document.getElementById('levels').getBoundingClientRect().height,
    };
  });
}

const SHOTS_WEB = process.env.REKEN_REPORT_SHOTS;

test('the report on a 320 px phone: no sideways scrolling, readable, facts first, compact levels', async () => {
  await openFixturePage(async (page) => {
    const layout = await phoneLayout(page);
    assert.ok(layout.overflow <= 0, `no sideways scrolling (${layout.overflow} px too wide)`);
    assert.deepEqual(layout.small, [], 'no text under 12 px');
    assert.ok(layout.factsTop < layout.levelsTop && layout.practiseTop < layout.levelsTop, 'the facts before the levels');
    assert.ok(layout.levelsHeight < 1000, `the levels take ${layout.levelsHeight} px`);
    for (const tile of [layout.played, layout.unplayed]) {
      assert.equal(tile.opacity, '1');
      for (const text of tile.texts) {
        const contrast = contrastOf(text, tile.background);
        assert.ok(contrast >= 4.5, `${text} on ${tile.background}: ${contrast.toFixed(2)}`);
      }
    }
    if (SHOTS_WEB) {
      fs.mkdirSync(SHOTS_WEB, {recursive: true});
      await page.screenshot({path: path.join(SHOTS_WEB, 'report-320.png'), fullPage: true});
    }
  }, {width: 320, height: 640});
});

test('the report at 768 px keeps the levels before the facts', async () => {
  await openFixturePage(async (page) => {
    const layout = await phoneLayout(page);
    assert.ok(layout.overflow <= 0, `no sideways scrolling (${layout.overflow} px too wide)`);
    assert.deepEqual(layout.small, [], 'no text under 12 px');
    assert.ok(layout.levelsTop < layout.factsTop, 'the levels first, with room for them');
    if (SHOTS_WEB) {
      await page.screenshot({path: path.join(SHOTS_WEB, 'report-768.png'), fullPage: true});
    }
  }, {width: 768, height: 1024});
});
