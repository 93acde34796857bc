'use strict';
// A bar with more items than one row holds wraps onto more rows above the phone
// breakpoint: nothing leaves the window and focus never scrolls the page sideways.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { useMenuPages, screenshot } = require('./support/harness');
const { menuXml, links } = require('./support/menus');
const { assertInsideViewport } = require('./support/geometry');

const pages = useMenuPages('wide-bar');
const WIDE_BAR = menuXml([...links('Section', 29), { title: 'Last folder', items: links('Entry', 3) }]);

test('a bar of 30 items wraps inside a 1366 px window and keyboard focus keeps the page in place', async () => {
  const viewport = { width: 1366, height: 768 };
  const page = await pages.openMenu('thirty', WIDE_BAR, {}, { viewport });
  const bar = await page.getByRole('menubar').boundingBox();
  assert.ok(bar.width <= viewport.width, `the bar is ${bar.width}px wide`);
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), 'no sideways scroll');
  const items = await page.getByRole('menubar').getByRole('menuitem').all();
  assert.equal(items.length, 30);
  for (const item of items) assertInsideViewport(await item.boundingBox(), viewport, await item.textContent());

  await items[0].focus();
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowLeft');
  assert.equal(await page.evaluate(() => document.activeElement.textContent.trim()), 'Section 29');
  assert.deepEqual(await page.evaluate(() => [window.scrollX, document.scrollingElement.scrollLeft]), [0, 0]);
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowDown');
  const popup = await page.getByRole('menu', { name: 'Last folder' }).boundingBox();
  assertInsideViewport(popup, viewport, 'the last folder\'s popup');
  await screenshot(page, 'docs-wide-bar');
});
