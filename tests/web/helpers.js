'use strict';
// What the browser tests share: the site and browser around a test, and a player that reads the
// screen through window.rekenDump() and taps the canvas.

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {chromium} = require('playwright-core');
const {serve} = require('./server.js');

const SITE = process.env.REKEN_WEB_SITE;
const SHOTS = process.env.REKEN_WEB_SHOTS || path.join(__dirname, 'shots');
const DESIGN = {width: 320, height: 480};
const READY_TIMEOUT_MS = 30000;
const STEP_TIMEOUT_MS = 20000;

function findChromium() {
  if (process.env.CHROMIUM) {
    return process.env.CHROMIUM;
  }
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
    } catch (e) {
      // try the next name
    }
  }
  throw new Error('no chromium on PATH (apt-get install -y chromium)');
}

// Every node of a dump, depth first, each with its ancestors' types.
function allNodes(dump) {
  const found = [];
  const walk = (node, ancestors) => {
    found.push({...node, ancestors});
    const inner = ancestors.concat(node.type);
    for (const child of node.children) {
      walk(child, inner);
    }
  };
  if (dump.scene) {
    walk(dump.scene, []);
  }
  return found;
}

// The screen's layer type: RekenIntro, RekenSelectLevel, RekenTafelLayer, RekenResult; null
// during a fade.
function screenOf(dump) {
  if (dump.transition || !dump.scene) {
    return null;
  }
  const layer = dump.scene.children.find((child) => child.type.startsWith('Reken'));
  return layer ? layer.type : null;
}

let shotCount = 0;

class Player {
  constructor(page, {touch = false} = {}) {
    this.page = page;
    this.touch = touch;
  }

  async dump() {
    return JSON.parse(await this.page.evaluate(() => window.rekenDump()));
  }

  // Polls the dump until pick(dump) returns something, which it returns.
  async waitFor(what, pick, timeout = STEP_TIMEOUT_MS) {
    const deadline = Date.now() + timeout;
    let last = null;
    while (Date.now() < deadline) {
      last = await this.dump();
      const result = pick(last);
      if (result) {
        return result;
      }
      await this.page.waitForTimeout(50);
    }
    throw new Error(`timed out waiting for ${what}; last screen: ${screenOf(last)}`);
  }

  // A node that stands still: the same box in two dumps several frames apart, no fade running.
  async waitForSettled(what, pick, timeout = STEP_TIMEOUT_MS) {
    const deadline = Date.now() + timeout;
    let before = null;
    while (Date.now() < deadline) {
      const dump = await this.dump();
      const node = dump.transition ? null : pick(dump);
      if (node && before && before.frame <= dump.frame - 6 && String(before.node.box) === String(node.box)) {
        return node;
      }
      if (!node || !before || String(before.node.box) !== String(node.box)) {
        before = node ? {frame: dump.frame, node} : null;
      }
      await this.page.waitForTimeout(60);
    }
    throw new Error(`timed out waiting for ${what} to settle`);
  }

  // The centre of a node's box (design units, origin bottom left) in page CSS pixels.
  async pointOf(node) {
    const rect = await this.page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return {left: r.left, top: r.top, width: r.width, height: r.height};
    });
    const [x, y, width, height] = node.box;
    return {
      x: rect.left + ((x + width / 2) * rect.width) / DESIGN.width,
      y: rect.top + ((DESIGN.height - (y + height / 2)) * rect.height) / DESIGN.height,
    };
  }

  async tap(node) {
    const point = await this.pointOf(node);
    if (this.touch) {
      await this.page.touchscreen.tap(point.x, point.y);
    } else {
      await this.page.mouse.click(point.x, point.y);
    }
  }

  async screenshot(name) {
    shotCount += 1;
    const file = path.join(SHOTS, `${String(shotCount).padStart(2, '0')}-${name}.png`);
    await this.page.screenshot({path: file});
    return file;
  }
}

const imageNode = (image, type) => (dump) =>
  allNodes(dump).find((n) => n.image === image && (!type || n.type === type) && n.visible);

// The level tile sprite whose number label reads `level`.
const levelTile = (level) => (dump) =>
  screenOf(dump) === 'RekenSelectLevel' &&
  allNodes(dump).find(
    (n) => n.type === 'Sprite' && n.children.some((c) => c.type === 'BitmapFontLabel' && c.text === String(level)) &&
      (n.image === 'levelschild.png' || n.image === 'levelschildzwart.png'));


function onScreen(node) {
  const [x, y, width, height] = node.box;
  return x >= 0 && y >= 0 && x + width <= DESIGN.width && y + height <= DESIGN.height;
}

// Serves the site and starts the browser for one test; both are gone afterwards, however it ends.
async function withBrowser(run, extraArgs = []) {
  assert.ok(SITE && fs.existsSync(path.join(SITE, 'index.html')), 'REKEN_WEB_SITE must hold the built page');
  fs.mkdirSync(SHOTS, {recursive: true});
  const site = await serve(SITE);
  try {
    // This machine has no network beyond loopback: keep the browser from trying.
    const browser = await chromium.launch({
      executablePath: findChromium(),
      args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
        '--no-first-run', ...extraArgs],
    });
    try {
      await run(site, browser);
    } finally {
      await browser.close();
    }
  } finally {
    await site.close();
  }
}

function collectErrors(page) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      errors.push(message.text());
    }
  });
  return errors;
}

module.exports = {
  SITE, SHOTS, DESIGN, READY_TIMEOUT_MS, STEP_TIMEOUT_MS,
  allNodes, screenOf, Player, imageNode, levelTile, onScreen, withBrowser, collectErrors, findChromium,
};
