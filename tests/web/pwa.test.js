'use strict';
// The bundle a parent puts on a static web host: served by python3's http.server from a
// sub-path, Chromium finds it installable; after the first visit it starts and plays with the
// network gone; it downloads one density; a new build replaces the old one whole.
//
// REKEN_WEB_BUNDLE: the folder scripts/package-web wrote (rekeneiland-web). Its parent is served.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const {chromium} = require('playwright-core');
const {
  READY_TIMEOUT_MS, STEP_TIMEOUT_MS, Player, imageNode, levelTile, onScreen, collectErrors, answerLevel, screenOf,
  findChromium, QUIET_FLAGS, servePlainStatic, temporaryFolder, servedFiles, writeBuild,
} = require('./helpers.js');
const {touchLockdown, tryToMovePage, pinchAboveCanvas} = require('./touch.js');

const BUNDLE = process.env.REKEN_WEB_BUNDLE;
const SUB_PATH = BUNDLE ? path.basename(BUNDLE) + '/' : '';
const PHONE = {viewport: {width: 360, height: 640}, deviceScaleFactor: 3, hasTouch: true, isMobile: true};

async function launchPersistent(profile, options) {
  return chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    args: QUIET_FLAGS,
    ...options,
  });
}

async function openGame(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
}

// The caches the page's origin holds, each with the paths of the files in it (relative to the
// game's folder).
function cachesOf(page) {
  return page.evaluate(async () => {
    const base = new URL('.', window.location.href).href;
    const result = {};
    for (const name of await caches.keys()) {
      const requests = await (await caches.open(name)).keys();
      result[name] = requests.map((request) => request.url.substring(base.length)).sort();
    }
    return result;
  });
}

function servedPaths(server) {
  return server.paths.filter((entry) => entry.status === 200).map((entry) => entry.path.replace(/^\/[^/]+\//, ''));
}

test('the bundle from a sub-path is installable, and plays offline on a phone by touch', {timeout: 300000}, async (t) => {
  assert.ok(BUNDLE && fs.existsSync(path.join(BUNDLE, 'index.html')), 'REKEN_WEB_BUNDLE must hold the bundle');
  const server = await servePlainStatic(path.dirname(BUNDLE));
  const url = server.url + SUB_PATH;
  const profile = temporaryFolder('pwa');
  const context = await launchPersistent(profile, {...PHONE, locale: 'nl-NL'});
  try {
    await context.addInitScript(() => {
      window.rekenPersistAsked = 0;
      const persist = navigator.storage.persist.bind(navigator.storage);
      navigator.storage.persist = () => {
        window.rekenPersistAsked += 1;
        return persist();
      };
    });
    const page = context.pages()[0] || await context.newPage();
    const errors = collectErrors(page);

    await t.test('Chromium reports no installability errors', async () => {
      await openGame(page, url);
      const session = await context.newCDPSession(page);
      const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const {url: manifestUrl, data} = await session.send('Page.getAppManifest');
      assert.equal(manifestUrl, url + 'manifest.webmanifest');
      const manifest = JSON.parse(data);
      assert.equal(manifest.name, 'Rekeneiland');
      assert.ok(manifest.short_name);
      // Relative to the page, so the site works from any folder.
      assert.equal(manifest.start_url, './');
      assert.equal(manifest.scope, './');
      assert.ok(['standalone', 'fullscreen'].includes(manifest.display));
      assert.equal(manifest.orientation, 'portrait');
      assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
      assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
      // Every icon the manifest and the page name is a PNG of the size it claims.
      const icons = manifest.icons.map((icon) => ({src: icon.src, sizes: icon.sizes, purpose: icon.purpose || 'any'}))
        .concat([{src: 'icons/apple-touch-icon.png', sizes: '180x180'}, {src: 'icons/favicon-32.png', sizes: '32x32'}]);
      for (const icon of icons) {
        const size = await page.evaluate(async (src) => {
          const image = new Image();
          image.src = src;
          await image.decode();
          return `${image.naturalWidth}x${image.naturalHeight}`;
        }, icon.src);
        assert.equal(size, icon.sizes, icon.src);
      }
      // The report from the installed app: a shortcut, and a link on the page beside the canvas.
      const report = manifest.shortcuts.find((shortcut) => shortcut.name === 'Report');
      assert.equal(report && new URL(report.url, url).href, url + 'report.html', JSON.stringify(manifest.shortcuts));
      const link = await page.evaluate(() => {
        const box = (element) => element.getBoundingClientRect();
        const [a, canvas] = [box(document.getElementById('report-link')), box(document.getElementById('canvas'))];
        return {href: document.getElementById('report-link').href, clear: a.top >= canvas.bottom, height: a.height,
          size: parseFloat(getComputedStyle(document.getElementById('report-link')).fontSize)};
      });
      assert.deepEqual(link, {href: url + 'report.html', clear: true, height: 24, size: 14});
      const purposes = manifest.icons.map((icon) => `${icon.sizes} ${icon.purpose || 'any'}`);
      for (const wanted of ['192x192 any', '512x512 any', '512x512 maskable']) {
        assert.ok(purposes.includes(wanted), `an icon ${wanted}`);
      }
      await session.detach();
    });

    await t.test('the first visit fetches each file once, one density, and keeps them in one cache', async () => {
      const files = servedFiles(BUNDLE);
      const fetched = servedPaths(server);
      const counts = {};
      for (const name of fetched) {
        counts[name] = (counts[name] || 0) + 1;
      }
      // The large files come once; the page, its manifest and the favicon are fetched by the
      // browser before the worker runs, and again by the worker.
      for (const name of ['game.js', 'game.wasm', 'hd.js', 'hd.data']) {
        assert.equal(counts[name], 1, `${name} fetched ${counts[name]} times`);
      }
      assert.equal(await page.evaluate(() => window.rekenDensity), 'hd');
      assert.ok(fetched.includes('hd.data'));
      assert.ok(!fetched.includes('sd.data'), 'the other density is not downloaded');
      const cached = await cachesOf(page);
      const names = Object.keys(cached);
      assert.equal(names.length, 1, `one cache: ${names}`);
      assert.match(names[0], /^rekeneiland http:\/\/127\.0\.0\.1:\d+\/[^ ]+\/ [0-9a-f]{16}$/);
      const kept = cached[names[0]];
      for (const name of ['index.html', 'manifest.webmanifest', 'game.js', 'game.wasm', 'hd.js', 'hd.data']) {
        assert.ok(kept.includes(name), `${name} is kept`);
      }
      assert.ok(!kept.includes('sd.js') && !kept.includes('sd.data'), 'the other density is not kept');
      assert.deepEqual(kept.filter((name) => !files.includes(name)), [], 'only files of the bundle');
      assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'the worker serves the page');
      assert.ok(await page.evaluate(() => window.rekenPersistAsked) >= 1, 'persistent storage was asked for');
    });

    await t.test('with no network at all the game starts, and level 1 is played by touch', async () => {
      await server.close();
      await context.setOffline(true);
      await page.reload();
      await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
      assert.deepEqual(await touchLockdown(page), [], 'the page forbids the browser\'s own gestures');
      const player = new Player(page, {touch: true});
      await player.tap(await player.waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem')));
      await player.tap(await player.waitForSettled('level 1', levelTile(1)));
      const answered = await answerLevel(player, t);
      assert.equal(answered.length, 10);
      await player.tap(await player.waitForSettled('the continue button', imageNode('score.png', 'ImageMenuItem')));
      await player.waitFor('the results list', (dump) => screenOf(dump) === 'RekenResult');
      const session = await context.newCDPSession(page);
      assert.deepEqual(await tryToMovePage(page, session), {scrollX: 0, scrollY: 0, scale: 1, reloaded: false});
      // Outside the canvas two fingers zoom the page, for those who need it.
      const scale = await pinchAboveCanvas(page, session);
      assert.ok(scale > 1.2, `the page zoomed to ${scale}`);
      await session.detach();
    });

    await t.test('started again offline, level 2 is unlocked', async () => {
      await page.close();
      const again = await context.newPage();
      const moreErrors = collectErrors(again);
      await openGame(again, url);
      const player = new Player(again, {touch: true});
      await player.tap(await player.waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem')));
      const tile = await player.waitForSettled('level 2', (dump) => {
        const found = levelTile(2)(dump);
        return found && onScreen(found) ? found : null;
      });
      assert.equal(tile.image, 'levelschild.png');
      assert.deepEqual(moreErrors, []);
    });
    assert.deepEqual(errors, [], 'no errors on the page');
  } finally {
    await context.close();
    await server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
});

// The game's rule: a frame at least 480 pixels high uses "hd"; the page fetches what the game
// then picks, and nothing else.
test('the page downloads the one density the game picks for the canvas', {timeout: 120000}, async () => {
  const server = await servePlainStatic(path.dirname(BUNDLE));
  const browser = await chromium.launch({executablePath: findChromium(), args: QUIET_FLAGS});
  try {
    const cases = [
      {viewport: {width: 320, height: 480}, deviceScaleFactor: 1, density: 'hd', frame: [320, 480]},
      {viewport: {width: 320, height: 479}, deviceScaleFactor: 1, density: 'sd', frame: [319, 479]},
      {viewport: {width: 480, height: 320}, deviceScaleFactor: 2, density: 'hd', frame: [427, 640]},
      {viewport: {width: 300, height: 400}, deviceScaleFactor: 1, density: 'sd', frame: [267, 400]},
    ];
    for (const wanted of cases) {
      const context = await browser.newContext({viewport: wanted.viewport, deviceScaleFactor: wanted.deviceScaleFactor});
      const page = await context.newPage();
      const logLines = [];
      page.on('console', (message) => logLines.push(message.text()));
      const before = server.paths.length;
      await openGame(page, server.url + SUB_PATH + '?log=all');
      const what = `${wanted.viewport.width}x${wanted.viewport.height} at ${wanted.deviceScaleFactor}`;
      const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
      assert.deepEqual(canvas, wanted.frame, what);
      const fetched = server.paths.slice(before).map((entry) => entry.path);
      const other = wanted.density === 'hd' ? 'sd' : 'hd';
      assert.ok(fetched.some((p) => p.endsWith(`/${wanted.density}.data`)), `${what}: ${wanted.density}.data fetched`);
      assert.ok(!fetched.some((p) => p.endsWith(`/${other}.data`)), `${what}: ${other}.data not fetched`);
      assert.ok(logLines.includes(wanted.density.toUpperCase()), `${what}: the game picked ${wanted.density}`);
      await context.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
});

// A start after the first, served by the worker: the game loads at once, its package read once
// (the page's preload is what the package's loader gets) and drawn into the context the page
// made with the game's attributes.
test('a start after the first reads the package once and draws into the page\'s context', {timeout: 60000}, async () => {
  const server = await servePlainStatic(path.dirname(BUNDLE));
  const browser = await chromium.launch({executablePath: findChromium(), args: QUIET_FLAGS});
  try {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    const errors = collectErrors(page);
    const warnings = [];
    page.on('console', (message) => message.type() === 'warning' && warnings.push(message.text()));
    await openGame(page, server.url + SUB_PATH);
    await openGame(page, server.url + SUB_PATH);
    const start = await page.evaluate(() => ({
      controlled: navigator.serviceWorker.controller !== null,
      packageReads: performance.getEntriesByType('resource').filter((entry) => /\/hd\.data$/.test(entry.name)).length,
      visible: getComputedStyle(document.getElementById('canvas')).visibility,
    }));
    assert.deepEqual(start, {controlled: true, packageReads: 1, visible: 'visible'});
    assert.deepEqual(warnings.filter((text) => /WebHost|preload/.test(text)), []);
    assert.deepEqual(errors, [], 'no errors on the page');
  } finally {
    await browser.close();
    await server.close();
  }
});

// The canvas may change between the page's choice of the package and the game's start (a phone
// turned while loading): the game still picks the folder that was downloaded, then follows the
// canvas.
test('a canvas that grows while the game loads keeps the density downloaded', {timeout: 60000}, async () => {
  const server = await servePlainStatic(path.dirname(BUNDLE));
  const browser = await chromium.launch({executablePath: findChromium(), args: QUIET_FLAGS});
  try {
    const context = await browser.newContext({viewport: {width: 320, height: 400}, serviceWorkers: 'block'});
    const page = await context.newPage();
    const errors = collectErrors(page);
    const logLines = [];
    page.on('console', (message) => logLines.push(message.text()));
    let release;
    const held = new Promise((resolve) => {
      release = resolve;
    });
    let asked;
    const wasmAsked = new Promise((resolve) => {
      asked = resolve;
    });
    await page.route('**/game.wasm', async (route) => {
      asked();
      await held;
      await route.continue();
    });
    const opened = openGame(page, server.url + SUB_PATH + '?log=all');
    await wasmAsked;
    await page.setViewportSize({width: 360, height: 640});
    release();
    await opened;
    assert.equal(await page.evaluate(() => window.rekenDensity), 'sd');
    assert.ok(logLines.includes('SD'), 'the game picked the folder the page downloaded');
    await page.waitForFunction(() => document.getElementById('canvas').height === 540, null, {timeout: STEP_TIMEOUT_MS});
    await new Player(page).waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem'));
    assert.deepEqual(errors, [], 'no errors on the page');
  } finally {
    await browser.close();
    await server.close();
  }
});

test('a new build replaces the old one whole, at the next start', {timeout: 180000}, async (t) => {
  const root = temporaryFolder('update');
  const served = path.join(root, 'site', 'rekeneiland-web');
  const next = path.join(root, 'next', 'rekeneiland-web');
  fs.mkdirSync(path.dirname(served), {recursive: true});
  fs.cpSync(BUNDLE, served, {recursive: true});
  writeBuild(BUNDLE, next, 'next');
  const server = await servePlainStatic(path.dirname(served));
  const url = server.url + 'rekeneiland-web/';
  const browser = await chromium.launch({executablePath: findChromium(), args: QUIET_FLAGS});
  const context = await browser.newContext({viewport: {width: 320, height: 480}});
  let page = await context.newPage();
  const errors = collectErrors(page);
  const runningBuild = () => page.evaluate(async () => ((await (await fetch('game.js')).text()).includes('rekenBuildMark = \'next\'') ? 'next' : 'first'));
  // Waits for the update checks under way (a navigation starts one), then asks for one more:
  // 'failed' when it found a new worker that did not install, 'waiting' when one is installed
  // and waits, 'none' when there was nothing new.
  const settle = () => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const installed = async () => {
      while (registration.installing) {
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    };
    await installed();
    await registration.update().catch(() => {});
    const found = registration.installing;
    await installed();
    if (registration.waiting) {
      return 'waiting';
    }
    return found && found.state === 'redundant' ? 'failed' : 'none';
  });
  // A file uploaded over the old one. Its time is set well after the old one's, as an upload
  // some seconds later gives it: the server's If-Modified-Since check counts whole seconds.
  let uploads = 0;
  const upload = (name) => {
    const target = path.join(served, name);
    fs.copyFileSync(path.join(next, name), target);
    const time = Date.now() / 1000 + 60 * ++uploads;
    fs.utimesSync(target, time, time);
  };
  try {
    await openGame(page, url);
    const first = Object.keys(await cachesOf(page));
    assert.equal(first.length, 1);

    await t.test('half uploaded (the new worker, the old game.js), the old build goes on whole', async () => {
      upload('service-worker.js');
      assert.equal(await settle(), 'failed', 'the new worker does not install over files of another build');
      await openGame(page, url);
      assert.equal(await runningBuild(), 'first');
      assert.deepEqual(Object.keys(await cachesOf(page)), first);
    });

    await t.test('fully uploaded, the running page keeps its build; the next start runs the new one', async () => {
      upload('game.js');
      upload('index.html');
      assert.equal(await settle(), 'waiting');
      assert.equal(await runningBuild(), 'first', 'a running page never gets files of the new build');
      // The game closed and started again.
      await page.close();
      page = await context.newPage();
      const laterErrors = collectErrors(page);
      await openGame(page, url);
      assert.equal(await runningBuild(), 'next');
      const now = Object.keys(await cachesOf(page));
      assert.equal(now.length, 1, 'the old cache is deleted');
      assert.notDeepEqual(now, first);
      await new Player(page).waitForSettled('the start button', imageNode('startselectlevel.png', 'ImageMenuItem'));
      assert.deepEqual(laterErrors, [], 'no errors on the new build\'s page');
    });
    assert.deepEqual(errors, [], 'no errors on the page');
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(root, {recursive: true, force: true});
  }
});
