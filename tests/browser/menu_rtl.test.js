'use strict';
// A right-to-left page: popups open to the left, chevrons point left, and the
// arrow keys follow what the eye sees.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { useMenuPages, focusedTitle, walkKeys, screenshot } = require('./support/harness');
const { FIXTURES } = require('./support/pages');

const pages = useMenuPages('rtl');
const TEST_MENU = fs.readFileSync(path.join(FIXTURES, 'menu.xml'), 'utf8');

function openRightToLeft(name, settings = {}) {
  return pages.openMenu(name, TEST_MENU, { settings, htmlAttributes: 'dir="rtl"' });
}

// The first column of the chevron's transform: positive while it points right, negative pointing left.
function chevronPointsLeft(locator) {
  return locator.evaluate((arrow) => new DOMMatrix(getComputedStyle(arrow, '::before').transform).a < 0);
}

test('popups open leftwards from the right edge of their opener, and chevrons point left', async () => {
  const page = await openRightToLeft('rtl-hover');
  const products = page.getByRole('menuitem', { name: 'Products' });
  await products.hover();
  const cell = await products.boundingBox();
  const popup = await page.getByRole('menu', { name: 'Products' }).boundingBox();
  assert.ok(Math.abs(popup.x + popup.width - (cell.x + cell.width)) < 1, 'the popup lines up with the right edge of its cell');

  const support = page.getByRole('menuitem', { name: 'Support' });
  await support.hover();
  const item = await support.boundingBox();
  const nested = await page.getByRole('menu', { name: 'Support' }).boundingBox();
  assert.ok(Math.abs(nested.x + nested.width - item.x) < 1, `nested popup ends at ${nested.x + nested.width}, its folder starts at ${item.x}`);
  assert.equal(await chevronPointsLeft(support.locator('[class$="MenuPopupArrow"]')), true);
  await screenshot(page, 'docs-rtl');
});

test('ArrowLeft moves on along the bar and into nested popups, ArrowRight back', async () => {
  const page = await openRightToLeft('rtl-keys');
  await page.getByRole('menuitem', { name: 'Home' }).focus();
  const steps = [
    { key: 'ArrowLeft', focused: 'Products', menus: [] },
    { key: 'ArrowDown', focused: 'Catalogue', menus: [['Catalogue', 'Support']] },
    { key: 'ArrowDown', focused: 'Support', menus: [['Catalogue', 'Support']] },
    { key: 'ArrowLeft', focused: 'Questions', menus: [['Catalogue', 'Support'], ['Questions']] },
    { key: 'ArrowRight', focused: 'Support', menus: [['Catalogue', 'Support']] },
    { key: 'ArrowRight', focused: 'Home', menus: [] },
  ];
  await walkKeys(page, steps);
});

test('beside a vertical bar popups open to its left, and ArrowLeft opens them', async () => {
  const page = await openRightToLeft('rtl-vertical', { MenuDirection: 'VERTICAL' });
  const products = page.getByRole('menuitem', { name: 'Products' });
  await products.focus();
  await page.keyboard.press('ArrowLeft');
  assert.equal(await focusedTitle(page), 'Catalogue');
  const cell = await products.boundingBox();
  const popup = await page.getByRole('menu', { name: 'Products' }).boundingBox();
  assert.ok(Math.abs(popup.x + popup.width - cell.x) < 1, `popup ends at ${popup.x + popup.width}, cell starts at ${cell.x}`);
});
