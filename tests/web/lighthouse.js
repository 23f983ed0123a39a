'use strict';
// Lighthouse (mobile, its default) on a page, in Debian's Chromium: the four category scores, the
// main timings and the audits that failed, for the tests to print.

const {CHROMIUM_FLAGS, findChromium} = require('./helpers.js');

const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];
const METRICS = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'cumulative-layout-shift',
  'speed-index'];

async function audit(url) {
  const {default: lighthouse} = await import('lighthouse');
  const chromeLauncher = await import('chrome-launcher');
  const chrome = await chromeLauncher.launch({
    chromePath: findChromium(),
    chromeFlags: CHROMIUM_FLAGS.filter((flag) => flag !== '--headless').concat('--headless=new'),
  });
  try {
    const result = await lighthouse(url, {port: chrome.port, output: 'json', logLevel: 'error',
      onlyCategories: CATEGORIES});
    const {categories, audits} = result.lhr;
    const scores = Object.fromEntries(CATEGORIES.map((name) => [name, Math.round(100 * categories[name].score)]));
    const metrics = Object.fromEntries(METRICS.map((name) => [name, audits[name].displayValue]));
    const failed = Object.values(audits)
      .filter((entry) => entry.score !== null && entry.score < 0.9 && entry.scoreDisplayMode !== 'informative' &&
        entry.scoreDisplayMode !== 'manual' && entry.scoreDisplayMode !== 'notApplicable')
      .map((entry) => `${entry.id}${entry.displayValue ? ` (${entry.displayValue})` : ''}`);
    return {scores, metrics, failed, runtimeError: result.lhr.runtimeError};
  } finally {
    await chrome.kill();
  }
}

// One line of scores, one of timings, one of failed audits.
function describe(name, {scores, metrics, failed}) {
  return [
    `${name}: ` + CATEGORIES.map((category) => `${category} ${scores[category]}`).join(', '),
    `${name}: ` + METRICS.map((metric) => `${metric} ${metrics[metric]}`).join(', '),
    `${name}: below 90: ${failed.join(', ') || 'none'}`,
  ];
}

module.exports = {audit, describe};

if (require.main === module) {
  // node lighthouse.js URL...
  (async () => {
    for (const url of process.argv.slice(2)) {
      for (const line of describe(url, await audit(url))) {
        console.log(line);
      }
    }
  })().catch((error) => {
    console.error(`lighthouse: ${error.message}`);
    process.exit(1);
  });
}
