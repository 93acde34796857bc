'use strict';
// MenuShowPopupOnClick: popups open on click only; a second click follows the
// folder's link, or closes a folder that has none.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { useMenuPages, visibleMenus, landedPath } = require('./support/harness');

const pages = useMenuPages('click');

test('hovering opens nothing; clicking opens, and a second click closes a folder without a link', async () => {
  const page = await pages.openVariant('click');
  const products = page.getByRole('menuitem', { name: 'Products' });
  await products.hover();
  assert.deepEqual(await visibleMenus(page), []);
  assert.equal(await products.getAttribute('class'), 'BlueFolderOver', 'a hovered folder still shows it is pointed at');

  await products.click();
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support']]);
  await page.getByRole('menuitem', { name: 'Support' }).hover();
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support']]);
  await page.getByRole('menuitem', { name: 'Support' }).click();
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support'], ['Questions']]);

  await products.click();
  assert.deepEqual(await visibleMenus(page), []);
  assert.equal(await products.getAttribute('aria-expanded'), 'false');
});

test('the first click on a folder with a link opens it, the second follows the link', async () => {
  const page = await pages.openVariant('click');
  const start = page.url();
  const help = page.getByRole('menuitem', { name: 'Help' });
  await help.click();
  assert.equal(page.url(), start);
  assert.deepEqual(await visibleMenus(page), [['Say "hi" & it\'s <b>', 'Soon']]);
  await help.click();
  assert.equal(await landedPath(page), '/help.asp');
});

test('an open popup still closes after the pointer has left it for the timeout', async () => {
  const page = await pages.openVariant('click');
  await page.getByRole('menuitem', { name: 'Products' }).click();
  await page.getByRole('menuitem', { name: 'Catalogue' }).hover();
  await page.mouse.move(600, 500);
  await page.waitForFunction(() => !document.querySelector('[data-tavrin-popup]:not([hidden])'));
});

test('once a popup is open, hovering another bar folder switches to it, as desktop menu bars do', async () => {
  const page = await pages.openVariant('click');
  await page.getByRole('menuitem', { name: 'Products' }).click();
  await page.getByRole('menuitem', { name: 'Help' }).hover();
  assert.deepEqual(await visibleMenus(page), [['Say "hi" & it\'s <b>', 'Soon']]);
  assert.equal(await page.getByRole('menuitem', { name: 'Products' }).getAttribute('aria-expanded'), 'false');
});
