'use strict';
// MenuDirection VERTICAL with a StylePrefix and an expanded-folder icon.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { useMenuPages, visibleMenus, screenshot } = require('./support/harness');

const pages = useMenuPages('vertical');

test('the bar is a column and popups open to the right of their cell', async () => {
  const page = await pages.openVariant('vertical');
  const bar = page.getByRole('menubar');
  assert.equal(await bar.getAttribute('aria-orientation'), 'vertical');
  const boxes = await Promise.all((await bar.getByRole('menuitem').all()).map((cell) => cell.boundingBox()));
  assert.equal(boxes.length, 6);
  for (let i = 1; i < boxes.length; i += 1) {
    assert.ok(Math.abs(boxes[i].x - boxes[0].x) < 1, 'cells share one column');
    assert.ok(boxes[i].y >= boxes[i - 1].y + boxes[i - 1].height - 1, 'each cell sits below the one before');
  }

  const products = bar.getByRole('menuitem', { name: 'Products' });
  await products.hover();
  const cell = await products.boundingBox();
  const popup = await page.getByRole('menu').first().boundingBox();
  assert.ok(Math.abs(popup.x - (cell.x + cell.width)) < 1 && Math.abs(popup.y - cell.y) < 1,
    `popup at ${popup.x},${popup.y}, cell ends at ${cell.x + cell.width},${cell.y}`);
  await screenshot(page, 'vertical-open');
});

test('popups use the StylePrefix scheme of the bar, and folders show the expanded icon', async () => {
  const page = await pages.openVariant('vertical');
  const classes = (locator) => locator.evaluate((element) =>
    [element.className, ...Array.from(element.children, (child) => child.className)]);

  const products = page.getByRole('menuitem', { name: 'Products' });
  assert.equal(await products.getAttribute('class'), 'SideBlueFolder');
  await products.hover();
  assert.equal(await products.getAttribute('class'), 'SideBlueFolderOver');
  assert.equal(await page.getByRole('menu').first().getAttribute('class'), 'SideMenuPopup');
  assert.deepEqual(await classes(page.getByRole('menuitem', { name: 'Catalogue' })),
    ['SideMenuItem', 'SideMenuItemIconLeft', 'SideMenuItemText', 'SideMenuItemIconRight']);
  assert.deepEqual(await classes(page.getByRole('menuitem', { name: 'Support' })),
    ['SideMenuFolder', 'SideMenuFolderIconLeft', 'SideMenuFolderText', 'SideMenuFolderIconRight']);
  assert.equal(await page.getByRole('menuitem', { name: 'Support' }).locator('img').getAttribute('src'),
    '/Tavrin/Popup/Images//arrow.gif');
  assert.equal(await page.getByRole('menuitem', { name: 'Catalogue' }).locator('img').count(), 0);

  // A popup without icons builds no icon cells; the title's cell keeps its scheme's name.
  await page.getByRole('menuitem', { name: 'Help' }).hover();
  assert.deepEqual(await classes(page.getByRole('menuitem', { name: 'Soon' })),
    ['SideGreyItemDisable', 'GreyItemTextDisable']);
  assert.deepEqual(await visibleMenus(page), [['Say "hi" & it\'s <b>', 'Soon']]);
});

test('in a vertical bar the up and down keys move along it and the right key opens a popup', async () => {
  const page = await pages.openVariant('vertical');
  await page.getByRole('menuitem', { name: 'Home' }).focus();
  await page.keyboard.press('ArrowDown');
  const products = page.getByRole('menuitem', { name: 'Products' });
  assert.equal(await products.evaluate((cell) => cell === document.activeElement), true);
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support']]);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Catalogue');
  await page.keyboard.press('ArrowLeft');
  assert.deepEqual(await visibleMenus(page), []);
  assert.equal(await products.evaluate((cell) => cell === document.activeElement), true);
});
