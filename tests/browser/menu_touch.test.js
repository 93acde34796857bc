'use strict';
// Touch screens have no hover: the first tap on a folder opens it, a second
// follows its link.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { useMenuPages, visibleMenus, landedPath, screenshot } = require('./support/harness');

const pages = useMenuPages('touch');
// A tablet-sized touch screen, wide enough for the bar layout.
const touch = { hasTouch: true, viewport: { width: 800, height: 700 } };

test('the first tap on a folder with a link opens its popup, the second follows the link', async () => {
  const page = await pages.openVariant('hover', touch);
  const start = page.url();
  const help = page.getByRole('menuitem', { name: 'Help' });
  await help.tap();
  assert.equal(page.url(), start);
  assert.deepEqual(await visibleMenus(page), [['Say "hi" & it\'s <b>', 'Soon']]);
  await help.tap();
  assert.equal(await landedPath(page), '/help.asp');
});

test('taps open nested folders and follow item links', async () => {
  const page = await pages.openVariant('hover', touch);
  await page.getByRole('menuitem', { name: 'Products' }).tap();
  await page.getByRole('menuitem', { name: 'Support' }).tap();
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support'], ['Questions']]);
  await page.getByRole('menuitem', { name: 'Questions' }).tap();
  assert.equal(await landedPath(page), '/faq.asp');
});

test('a second tap closes a folder without a link, and a tap elsewhere closes the menu', async () => {
  const page = await pages.openVariant('hover', touch);
  const products = page.getByRole('menuitem', { name: 'Products' });
  await products.tap();
  await products.tap();
  assert.deepEqual(await visibleMenus(page), []);

  await products.tap();
  await page.getByRole('menuitem', { name: 'Support' }).tap();
  await page.touchscreen.tap(400, 600);
  assert.deepEqual(await visibleMenus(page), []);
});

test('on a coarse pointer every target of the bar and its popups is at least 44 px high', async () => {
  const page = await pages.openVariant('hover', { hasTouch: true, viewport: { width: 1024, height: 768 } });
  assert.equal(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), true);
  await page.getByRole('menuitem', { name: 'Products' }).tap();
  await page.getByRole('menuitem', { name: 'Support' }).tap();
  const heights = await page.locator('table.Menu [role="menuitem"], [data-tavrin-popup]:not([hidden]) > [role="menuitem"]')
    .evaluateAll((items) => items.map((item) => [item.textContent.trim(), item.getBoundingClientRect().height]));
  assert.equal(heights.length, 9);
  for (const [title, height] of heights) assert.ok(height >= 44, `${title} is ${height}px high`);
  await screenshot(page, 'docs-tablet');
});
