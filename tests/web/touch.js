'use strict';
// What keeps a phone's browser from moving the game's page: the styles and handlers that
// forbid its own gestures, and a try at pinching, double-tapping and dragging the page.

// The rules the page must have set; each one missing is listed.
function touchLockdown(page) {
  return page.evaluate(() => {
    const missing = [];
    const canvas = document.getElementById('canvas');
    const expect = (element, property, wanted) => {
      const value = getComputedStyle(element).getPropertyValue(property);
      if (value !== wanted) {
        missing.push(`${element.id || element.tagName.toLowerCase()} ${property}: ${value}`);
      }
    };
    // Two fingers may zoom the page (not the canvas), for those who need it.
    for (const element of [document.documentElement, document.body]) {
      expect(element, 'touch-action', 'pinch-zoom');
    }
    expect(canvas, 'touch-action', 'none');
    for (const element of [document.documentElement, document.body, canvas]) {
      expect(element, 'user-select', 'none');
    }
    for (const element of [document.documentElement, document.body]) {
      expect(element, 'overscroll-behavior-y', 'none');
      expect(element, 'overflow', 'hidden');
    }
    for (const element of [document.body, canvas]) {
      const menu = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
      element.dispatchEvent(menu);
      if (!menu.defaultPrevented) {
        missing.push(`${element.id || element.tagName.toLowerCase()} shows the long-press menu`);
      }
    }
    const viewport = document.querySelector('meta[name=viewport]');
    if (!viewport || /user-scalable|maximum-scale/.test(viewport.content)) {
      missing.push(`the viewport forbids zooming or is missing: ${viewport && viewport.content}`);
    }
    return missing;
  });
}

// Fingers moving over the page through the DevTools protocol: each step a list of points, one
// per finger, a frame apart.
async function touchPath(session, page, steps) {
  const points = (step) => step.map(([x, y], id) => ({x, y, id: id + 1, radiusX: 4, radiusY: 4, force: 1}));
  await session.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: points(steps[0])});
  for (const step of steps.slice(1)) {
    await session.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: points(step)});
    await page.waitForTimeout(16);
  }
  await session.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

const line = (from, to, count = 12) => Array.from({length: count + 1}, (_, i) => from.map((start, finger) => [
  start[0] + ((to[finger][0] - start[0]) * i) / count, start[1] + ((to[finger][1] - start[1]) * i) / count]));

// Drags up and down (pull-to-refresh), pinches open and double-taps on the canvas, then reports
// how far the page moved: nothing scrolled, a scale of 1, and not reloaded. On a page that
// allows them, these same gestures scroll it and zoom it.
async function tryToMovePage(page, session) {
  await page.evaluate(() => {
    window.rekenStillHere = true;
  });
  const {width, height} = await page.evaluate(() => ({width: window.innerWidth, height: window.innerHeight}));
  const x = width / 2;
  await touchPath(session, page, line([[x, height * 0.8]], [[x, height * 0.2]]));
  await touchPath(session, page, line([[x, height * 0.2]], [[x, height * 0.9]]));
  await touchPath(session, page, line([[x - 30, height / 2], [x + 30, height / 2]], [[x - 150, height / 2], [x + 150, height / 2]]));
  for (let i = 0; i < 2; ++i) {
    await touchPath(session, page, [[[8, height - 8]]]);
    await page.waitForTimeout(60);
  }
  await page.waitForTimeout(500);
  return page.evaluate(() => ({
    scrollX: window.scrollX + document.documentElement.scrollLeft,
    scrollY: window.scrollY + document.documentElement.scrollTop,
    scale: window.visualViewport ? window.visualViewport.scale : 1,
    reloaded: window.rekenStillHere !== true,
  }));
}

// Two fingers pinching open in the margin above the canvas: the page's scale afterwards (above
// 1 where the page lets itself be zoomed there).
async function pinchAboveCanvas(page, session) {
  const {width, y} = await page.evaluate(() => ({
    width: window.innerWidth, y: document.getElementById('canvas').getBoundingClientRect().top / 2,
  }));
  const x = width / 2;
  await touchPath(session, page, line([[x - 20, y], [x + 20, y]], [[x - 150, y], [x + 150, y]], 20));
  await page.waitForTimeout(500);
  return page.evaluate(() => (window.visualViewport ? window.visualViewport.scale : 1));
}

module.exports = {touchLockdown, tryToMovePage, touchPath, pinchAboveCanvas};
