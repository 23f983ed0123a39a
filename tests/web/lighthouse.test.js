'use strict';
// Lighthouse (mobile) on the game page and the report, the bundle served by npm's `serve` (clean
// URLs, gzip): prints the scores and the timings. The scores that do not depend on this machine's
// speed are held to their aims: Accessibility at least 95, Best Practices 100. Performance is
// only printed.
//
// REKEN_WEB_BUNDLE: the folder scripts/package-web wrote (rekeneiland-web).

const assert = require('node:assert/strict');
const path = require('node:path');
const test = require('node:test');
const {serveCleanUrls} = require('./helpers.js');
const {audit, describe} = require('./lighthouse.js');

const BUNDLE = process.env.REKEN_WEB_BUNDLE;

test('Lighthouse on the game page and the report', {timeout: 240000}, async (t) => {
  const server = await serveCleanUrls(path.dirname(BUNDLE));
  try {
    for (const [name, page] of [['game', ''], ['report', 'report.html']]) {
      const result = await audit(`${server.url}${path.basename(BUNDLE)}/${page}`);
      assert.equal(result.runtimeError, undefined, JSON.stringify(result.runtimeError));
      for (const line of describe(name, result)) {
        t.diagnostic(line);
        console.log(`lighthouse ${line}`);
      }
      assert.ok(result.scores.accessibility >= 95, `${name}: accessibility ${result.scores.accessibility}`);
      assert.equal(result.scores['best-practices'], 100, `${name}: best practices`);
    }
  } finally {
    await server.close();
  }
});
