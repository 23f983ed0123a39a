'use strict';
// The page's sound output: every source plays through a headroom gain and a limiter, and that
// stage, rendered offline in the same browser, keeps even far too many loud sounds below full
// scale while leaving ordinary ones at their level.
//
// REKEN_WEB_SITE: the folder with index.html, game.js, game.wasm and game.data.

const assert = require('node:assert/strict');
const test = require('node:test');
const {READY_TIMEOUT_MS, STEP_TIMEOUT_MS, Player, withBrowser, collectErrors} = require('./helpers.js');

// Renders sounds that all start at 0.25 s through the page's output stage; returns the peak.
async function peakThroughOutput(page, waves) {
  return page.evaluate(async (list) => {
    const rate = 44100;
    const context = new OfflineAudioContext(2, rate, rate);
    const output = window.rekenAudioMakeOutput(context);
    list.forEach((wave) => {
      const oscillator = context.createOscillator();
      oscillator.type = wave.type;
      oscillator.frequency.value = wave.frequency;
      const level = context.createGain();
      level.gain.value = wave.level;
      oscillator.connect(level);
      level.connect(output.input);
      oscillator.start(0.25);
    });
    const rendered = await context.startRendering();
    let peak = 0;
    for (let channel = 0; channel < rendered.numberOfChannels; ++channel) {
      for (const sample of rendered.getChannelData(channel)) {
        peak = Math.max(peak, Math.abs(sample));
      }
    }
    return peak;
  }, waves);
}

test('the page plays through a limiter that keeps its sound below full scale', {timeout: 120000}, async () => {
  await withBrowser(async (site, browser) => {
    const page = await browser.newPage({viewport: {width: 360, height: 640}});
    const errors = collectErrors(page);
    const player = new Player(page);
    await page.goto(site.url);
    await page.waitForFunction(() => window.rekenReady === true, null, {timeout: READY_TIMEOUT_MS});
    assert.deepEqual((await page.evaluate(() => window.rekenAudioState())).output, [], 'no graph before the first tap');

    await player.tap({box: [10, 40, 20, 20]});
    await page.waitForFunction(() => /\/tafels3\.mp3$/.test(window.rekenAudioState().playingMusic), null,
      {timeout: STEP_TIMEOUT_MS});
    const state = await page.evaluate(() => window.rekenAudioState());
    assert.deepEqual(state.output, ['GainNode', 'DynamicsCompressorNode'], 'sources, headroom, limiter, speakers');
    assert.ok(state.limiter.ratio >= 12 && state.limiter.knee <= 1, `a limiter, not a gentle compressor: ${JSON.stringify(state.limiter)}`);

    // The completion's sounds were decoded with the first music, long before they are due.
    await page.waitForFunction(() => ['kidscheering.mp3', 'levelup.mp3', 'cartoon019.mp3'].every(
      (name) => window.rekenAudioState().decoded.some((path) => path.endsWith('/' + name))), null,
    {timeout: STEP_TIMEOUT_MS});

    // Five full-scale square waves starting together: five times full scale going in.
    const loud = await peakThroughOutput(page, [1, 2, 3, 4, 5].map((i) => ({type: 'square', frequency: 110 * i, level: 1})));
    assert.ok(loud < 0.95, `five full-scale waves leave at ${loud.toFixed(3)} of full scale`);
    // A quiet sound passes at 0.7 of its level, as on the desktop: the limiter leaves it alone.
    const quiet = await peakThroughOutput(page, [{type: 'sine', frequency: 440, level: 0.1}]);
    assert.ok(Math.abs(quiet - 0.07) < 0.007, `a sine at 0.1 leaves at ${quiet.toFixed(4)}`);
    assert.deepEqual(errors, [], 'no errors on the page');
  });
});
