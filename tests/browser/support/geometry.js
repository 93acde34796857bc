'use strict';
// Facts about boxes on screen, for the placement tests: where a popup sits
// against its opener, its parent and the window.
const assert = require('node:assert/strict');

// How much two boxes overlap, in square pixels.
function overlapArea(a, b) {
  const width = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x);
  const height = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y);
  return width > 0 && height > 0 ? width * height : 0;
}

function assertInsideViewport(box, viewport, what) {
  assert.ok(box.x >= -0.5 && box.y >= -0.5 && box.x + box.width <= viewport.width + 0.5 &&
    box.y + box.height <= viewport.height + 0.5, `${what} at ${JSON.stringify(box)} leaves the ${viewport.width}x${viewport.height} window`);
}

function assertApart(a, b, what) {
  assert.ok(overlapArea(a, b) < 1, `${what}: ${JSON.stringify(a)} overlaps ${JSON.stringify(b)}`);
}

// Whether a press at the middle of the element's box reaches that element, not something drawn over it.
function reachableAtCentre(locator) {
  return locator.evaluate((element) => {
    const box = element.getBoundingClientRect();
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return element.contains(hit);
  });
}

// Boxes of the popups on screen, in the order they were first opened.
async function popupBoxes(page) {
  return Promise.all((await page.locator('[data-tavrin-popup]:not([hidden])').all()).map((popup) => popup.boundingBox()));
}

// Lets the page draw once, so that listeners run on scrolling and resizing have run.
function nextFrame(page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

module.exports = { overlapArea, assertInsideViewport, assertApart, reachableAtCentre, popupBoxes, nextFrame };
