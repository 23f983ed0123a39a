'use strict';
// The bundle on the static hosts parents have: npm's `serve` with its clean-URL redirects and
// python3's http.server. On each, the first visit plays, and so do the second and the third,
// online and then offline; the report and the address without its trailing slash open
// offline too.
//
// REKEN_WEB_BUNDLE: the folder scripts/package-web wrote (rekeneiland-web). Its parent is served.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const {chromium} = require('playwright-core');
const {
  READY_TIMEOUT_MS, Player, imageNode, collectErrors, findChromium, QUIET_FLAGS, servePlainStatic, serveCleanUrls,
  temporaryFolder,
} = require('./helpers.js');
const {serve} = require('./server.js');

const BUNDLE = process.env.REKEN_WEB_BUNDLE;
const FOLDER = BUNDLE ? path.basename(BUNDLE) : '';
const PHONE = {viewport: {width: 360, height: 640}, deviceScaleFactor: 3, hasTouch: true, isMobile: true};

// A visit in a new tab: the game reaches its title screen, with no error on the page.
async function playVisit(context, url) {
  const page = await context.newPage();
  const errors = collectErrors(page);
  try {
    await page.goto(url);
    await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
    await new Player(page).waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem'));
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'the worker serves the page');
    assert.deepEqual(errors, [], `no errors at ${url}`);
    return new URL(page.url()).pathname;
  } finally {
    await page.close();
  }
}

async function openReport(context, url) {
  const page = await context.newPage();
  try {
    await page.goto(url);
    await page.waitForFunction(() => window.rekenReportDrawn === true, null, {timeout: READY_TIMEOUT_MS});
    assert.equal(await page.$eval('#failure', (p) => p.hidden), true, `the report at ${url} read the history`);
    assert.equal(await page.$$eval('.tile', (tiles) => tiles.length), 90);
  } finally {
    await page.close();
  }
}

// The bare folder lies outside the worker's scope: offline it opens only where the host's answer
// to it may be kept by the browser (http.server's permanent redirect; serve's answer is the page
// itself, with nothing that lets it be kept).
const HOSTS = [
  {name: 'npm serve with clean URLs', start: serveCleanUrls, bareFolderOffline: false},
  {name: 'python3 -m http.server', start: servePlainStatic, bareFolderOffline: true},
];

for (const host of HOSTS) {
  test(`${host.name}: three visits online, then offline, with the report and the bare folder`, {timeout: 240000},
    async (t) => {
      assert.ok(BUNDLE && fs.existsSync(path.join(BUNDLE, 'index.html')), 'REKEN_WEB_BUNDLE must hold the bundle');
      const server = await host.start(path.dirname(BUNDLE));
      const url = `${server.url}${FOLDER}/`;
      const profile = temporaryFolder('hosts');
      const context = await chromium.launchPersistentContext(profile, {
        executablePath: findChromium(), args: QUIET_FLAGS, ...PHONE,
      });
      try {
        await t.test('online: the first, second and third visits play', async () => {
          for (let visit = 1; visit <= 3; ++visit) {
            await playVisit(context, url);
          }
          // The page's own name, as a link or a bookmark has it.
          await playVisit(context, url + 'index.html');
          assert.equal(await playVisit(context, url.replace(/\/$/, '')), `/${FOLDER}/`);
        });
        await t.test('online: the report opens by its name and by its clean address', async () => {
          await openReport(context, url + 'report.html');
          await openReport(context, url + 'report');
        });
        await t.test('offline: the game plays twice and the report opens', async () => {
          await context.setOffline(true);
          await playVisit(context, url);
          await playVisit(context, url);
          await openReport(context, url + 'report.html');
          await openReport(context, url + 'report');
          if (host.bareFolderOffline) {
            assert.equal(await playVisit(context, url.replace(/\/$/, '')), `/${FOLDER}/`);
          }
        });
      } finally {
        await context.close();
        await server.close();
        fs.rmSync(profile, {recursive: true, force: true});
      }
    });
}

// A slow link: the first visit shows a bar that fills as the bytes arrive, through the worker's
// install and the asset package's download.
test('the first visit on a slow link shows the bytes arriving', {timeout: 120000}, async () => {
  const server = await serve(path.dirname(BUNDLE), {trickleMs: 40});
  const browser = await chromium.launch({executablePath: findChromium(), args: QUIET_FLAGS});
  try {
    const context = await browser.newContext(PHONE);
    await context.addInitScript(() => {
      window.rekenBarValues = [];
      document.addEventListener('DOMContentLoaded', () => {
        const bar = document.getElementById('progress');
        new MutationObserver(() => window.rekenBarValues.push(Number(bar.getAttribute('aria-valuenow'))))
          .observe(bar, {attributes: true, attributeFilter: ['aria-valuenow']});
      });
    });
    const page = await context.newPage();
    await page.goto(`${server.url}${FOLDER}/`);
    await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
    const values = await page.evaluate(() => window.rekenBarValues);
    assert.ok(values.length >= 10, `the bar moved ${values.length} times: ${values}`);
    assert.deepEqual(values, [...values].sort((a, b) => a - b), 'it never goes back');
    assert.ok(values[0] < 20 && values[values.length - 1] >= 90, `from ${values[0]} to ${values[values.length - 1]}`);
    await context.close();
  } finally {
    await browser.close();
    await server.close();
  }
});
