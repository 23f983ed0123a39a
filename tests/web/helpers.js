'use strict';
// What the browser tests share: the site and browser around a test, and a player that reads the
// screen through window.rekenDump() and taps the canvas.

const assert = require('node:assert/strict');
const {execFileSync, spawn} = require('node:child_process');
const os = require('node:os');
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
  // touch: tap with Playwright's touchscreen; tapAt(point): tap some other way (raw CDP touches).
  constructor(page, {touch = false, tapAt = null} = {}) {
    this.page = page;
    this.touch = touch;
    this.tapAt = tapAt;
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
    if (this.tapAt) {
      await this.tapAt(point);
    } else if (this.touch) {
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


// The game's tags, read from the page (the build's own headers).
async function gameTags(page) {
  const constants = await page.evaluate(() => window.rekenConstants());
  const {TAG_PROGRESS, TAG_QUESTION, TAG_FIRST_CHOICE} = constants;
  assert.ok(Number.isInteger(TAG_PROGRESS) && Number.isInteger(TAG_QUESTION) && Number.isInteger(TAG_FIRST_CHOICE),
    JSON.stringify(constants));
  return {TAG_PROGRESS, TAG_QUESTION, TAG_FIRST_CHOICE};
}

function solve(question) {
  const match = /^(\d+) ([-+x:]) (\d+) = \?$/.exec(question);
  assert.ok(match, `unexpected question "${question}"`);
  const a = Number(match[1]);
  const b = Number(match[3]);
  switch (match[2]) {
    case '+': return a + b;
    case '-': return a - b;
    case 'x': return a * b;
    default: return a / b;
  }
}

// Lit stars and the high score shown on a level tile.
function tileSummary(tile) {
  const score = tile.children.find((c) => c.type === 'BitmapFontLabel' && c.font === 'ravie35.fnt');
  return {stars: tile.children.filter((c) => c.image === 'ster50.png').length, score: score && score.text};
}

function playLayer(dump) {
  return screenOf(dump) === 'RekenTafelLayer' ? dump.scene.children.find((c) => c.type === 'RekenTafelLayer') : null;
}

function childByTag(layer, tag) {
  return layer.children.find((c) => c.tag === tag);
}

// Answers every exercise of the level on the screen with the right choice, until the completion
// overlay shows; the progress texts of the exercises answered.
async function answerLevel(player, t) {
  const {TAG_PROGRESS, TAG_QUESTION, TAG_FIRST_CHOICE} = await gameTags(player.page);
  const answers = [];
  for (;;) {
    const state = await player.waitFor('an exercise or the completion overlay', (dump) => {
      const layer = playLayer(dump);
      if (!layer) {
        return null;
      }
      const proceed = allNodes({scene: layer}).find((n) => n.type === 'ImageMenuItem' && n.image === 'score.png');
      if (proceed) {
        return {done: true};
      }
      const progress = childByTag(layer, TAG_PROGRESS);
      const question = childByTag(layer, TAG_QUESTION);
      if (!progress || !question || /^\.+$/.test(progress.text) || answers.includes(progress.text)) {
        return null;
      }
      return {progress: progress.text, question: question.text};
    });
    if (state.done) {
      return answers;
    }
    const answer = solve(state.question);
    const choice = await player.waitForSettled(`the answer ${answer} of "${state.question}"`, (dump) => {
      const layer = playLayer(dump);
      if (!layer) {
        return null;
      }
      for (let i = 0; i < 3; ++i) {
        const label = childByTag(layer, TAG_FIRST_CHOICE + i);
        if (label && label.visible && label.text === String(answer)) {
          return label;
        }
      }
      return null;
    });
    if (answers.length === 0) {
      await player.screenshot('first-exercise');
    }
    if (t) {
      t.diagnostic(`${state.progress}: ${state.question} -> ${answer}`);
    }
    answers.push(state.progress);
    await player.tap(choice);
  }
}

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
      args: [...QUIET_FLAGS, ...extraArgs],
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


// Flags for a Chromium started by hand: what Playwright's launch adds on this machine, and no
// network beyond loopback.
const QUIET_FLAGS = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
  '--no-first-run'];
const CHROMIUM_FLAGS = ['--headless', '--no-sandbox', '--enable-unsafe-swiftshader', '--hide-scrollbars', '--mute-audio',
  '--no-default-browser-check', '--password-store=basic', ...QUIET_FLAGS];

// Resolves once `child` wrote a line matching `pattern` on `stream`, with the match.
function waitForLine(child, stream, pattern, what) {
  return new Promise((resolve, reject) => {
    let text = '';
    const onData = (chunk) => {
      text += chunk;
      const match = pattern.exec(text);
      if (match) {
        stream.off('data', onData);
        resolve(match);
      }
    };
    stream.on('data', onData);
    child.once('exit', (code, signal) => reject(new Error(`${what} ended (${code ?? signal}) before it was ready: ${text}`)));
  });
}

function untilExit(child) {
  return child.exitCode !== null || child.signalCode !== null ? Promise.resolve() : new Promise((resolve) => child.once('exit', resolve));
}

// The bundle as a parent would host it: python3's own static server in the bundle's parent
// folder, on a free loopback port. Resolves to {url, paths, close()}: paths are the request
// paths it answered, in order.
async function servePlainStatic(folder) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder],
    {stdio: ['ignore', 'pipe', 'pipe']});
  const paths = [];
  let log = '';
  server.stderr.on('data', (chunk) => {
    log += chunk;
    const lines = log.split('\n');
    log = lines.pop();
    for (const line of lines) {
      const request = /"GET (\S+) HTTP\/[\d.]+" (\d+)/.exec(line);
      if (request) {
        paths.push({path: request[1], status: Number(request[2])});
      }
    }
  });
  const [, port] = await waitForLine(server, server.stdout, /port (\d+)/, 'python3 -m http.server');
  return {
    url: `http://127.0.0.1:${port}/`,
    paths,
    close: async () => {
      server.kill('SIGTERM');
      await untilExit(server);
    },
  };
}

// The bundle on npm's `serve` as it comes: clean URLs (index.html and report.html redirected to
// the folder and to report, the folder's address without its slash answered as it is), gzip on
// the fly. Served from `folder` on a free loopback port; resolves to {url, close()}.
async function serveCleanUrls(folder) {
  const program = path.join(__dirname, 'node_modules', '.bin', 'serve');
  const server = spawn(program, ['--no-clipboard', '--no-port-switching', '-l', 'tcp://127.0.0.1:0', folder],
    {stdio: ['ignore', 'pipe', 'pipe'], env: {...process.env, NO_UPDATE_CHECK: '1'}});
  server.stderr.resume();
  const [, port] = await waitForLine(server, server.stdout, /Accepting connections at http:\/\/127\.0\.0\.1:(\d+)/,
    'serve');
  server.stdout.resume();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: async () => {
      server.kill('SIGTERM');
      await untilExit(server);
    },
  };
}

// A Chromium of our own on a profile folder, reached over the DevTools protocol, so that the
// test can kill it as a crash would. Resolves to {browser, kill(), close()}.
async function startChromiumProcess(profile, extraArgs = []) {
  const child = spawn(findChromium(), [...CHROMIUM_FLAGS, `--user-data-dir=${profile}`, '--remote-debugging-port=0',
    ...extraArgs, 'about:blank'], {stdio: ['ignore', 'ignore', 'pipe'], detached: true});
  const [, endpoint] = await waitForLine(child, child.stderr, /DevTools listening on (ws:\/\/\S+)/, 'chromium');
  child.stderr.resume();
  const browser = await chromium.connectOverCDP(endpoint);
  // The browser and every process it started: one process group, ours alone.
  const signal = async (name) => {
    try {
      process.kill(-child.pid, name);
    } catch (e) {
      // already gone
    }
    await untilExit(child);
  };
  return {
    browser,
    kill: () => signal('SIGKILL'),
    close: async () => {
      await browser.close().catch(() => {});
      await signal('SIGTERM');
    },
  };
}

// Taps through the DevTools protocol, as a finger's touch start and end.
function cdpTapper(session) {
  return async ({x, y}) => {
    const point = [{x, y, id: 1, radiusX: 4, radiusY: 4, force: 1}];
    await session.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: point});
    await session.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  };
}

function bundleFiles(folder) {
  const found = [];
  const walk = (dir, prefix) => {
    for (const entry of fs.readdirSync(dir, {withFileTypes: true})) {
      if (entry.isDirectory()) {
        walk(path.join(dir, entry.name), prefix + entry.name + '/');
      } else {
        found.push(prefix + entry.name);
      }
    }
  };
  walk(folder, '');
  return found.sort();
}

// The files of the bundle the game itself uses (not the notes for the person hosting it, nor the
// compressed copies a host may send in their place).
function servedFiles(folder) {
  return bundleFiles(folder).filter((name) => name !== 'README.txt' && !/\.(gz|br)$/.test(name));
}

const WORKER_TEMPLATE = path.join(__dirname, '..', '..', 'web', 'service-worker.js.in');
const WORKER_WRITER = path.join(__dirname, '..', '..', 'web', 'write_service_worker.py');

// A new build as a later package-web writes it: the same files, with game.js and index.html
// each saying they are build `mark` (window.rekenBuildMark, window.rekenPageMark), and the
// service worker written for them. The compressed copies are left out.
function writeBuild(from, to, mark) {
  fs.rmSync(to, {recursive: true, force: true});
  fs.cpSync(from, to, {recursive: true, filter: (source) => !/\.(gz|br)$/.test(source)});
  fs.appendFileSync(path.join(to, 'game.js'), `\n;window.rekenBuildMark = '${mark}';\n`);
  fs.appendFileSync(path.join(to, 'index.html'), `<script>window.rekenPageMark = '${mark}';</script>\n`);
  // The same files fetched at install as in the build it follows.
  const worker = fs.readFileSync(path.join(from, 'service-worker.js'), 'utf8');
  const precached = JSON.parse(/^const PRECACHED = (.*);$/m.exec(worker)[1]);
  const files = servedFiles(to).filter((name) => name !== 'service-worker.js');
  const onDemand = files.filter((name) => !precached.includes(name));
  execFileSync('python3', [WORKER_WRITER, WORKER_TEMPLATE, to, 'service-worker.js', path.join(to, '..', 'files.txt'),
    ...precached, '--', ...onDemand]);
}

function temporaryFolder(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `reken-${name}-`));
}

// A value of the progress as IndexedDB keeps it (the settings text under local storage's item
// key, read in a transaction of its own, so it is what a completed save left), or null.
function durableValue(page, key) {
  return page.evaluate((key) => new Promise((resolve, reject) => {
    const open = indexedDB.open('rekeneiland', 1);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const database = open.result;
      const read = database.transaction('settings', 'readonly').objectStore('settings').get('rekeneiland.settings');
      read.onsuccess = () => {
        database.close();
        const text = read.result ? read.result.text : '';
        const line = text.split('\n').find((each) => each.startsWith(`${key}=`));
        resolve(line === undefined ? null : line.substring(key.length + 1));
      };
      read.onerror = () => reject(read.error);
    };
  }), key);
}

module.exports = {
  SITE, SHOTS, DESIGN, READY_TIMEOUT_MS, STEP_TIMEOUT_MS,
  allNodes, screenOf, Player, imageNode, levelTile, onScreen, withBrowser, collectErrors, answerLevel, tileSummary,
  durableValue, gameTags, solve, playLayer, childByTag,
  findChromium, QUIET_FLAGS, CHROMIUM_FLAGS, servePlainStatic, serveCleanUrls, startChromiumProcess, cdpTapper, temporaryFolder,
  servedFiles, writeBuild,
};
