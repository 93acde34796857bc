'use strict';
// The keyboard path of a menubar: one tab stop, arrow keys, Enter and Space,
// Escape, and focus back at the item that opened a popup.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { useMenuPages, visibleMenus, focusedTitle, walkKeys, landedPath, screenshot } = require('./support/harness');
const { menuXml } = require('./support/menus');

const pages = useMenuPages('keyboard');

test('the bar is one tab stop whose arrow keys rove across its cells and wrap', async () => {
  const page = await pages.openVariant('hover');
  await page.keyboard.press('Tab');
  assert.equal(await focusedTitle(page), 'Home');
  const stops = () => page.getByRole('menubar').getByRole('menuitem')
    .evaluateAll((cells) => cells.map((cell) => cell.tabIndex));

  const cases = [
    { key: 'ArrowRight', focused: 'Products', stops: [-1, 0, -1, -1, -1, -1] },
    { key: 'End', focused: 'Help', stops: [-1, -1, -1, -1, -1, 0] },
    { key: 'ArrowRight', focused: 'Home', stops: [0, -1, -1, -1, -1, -1] },
    { key: 'ArrowLeft', focused: 'Help', stops: [-1, -1, -1, -1, -1, 0] },
    { key: 'c', focused: 'Contact', stops: [-1, -1, 0, -1, -1, -1] },
    { key: 'a', focused: 'Archive', stops: [-1, -1, -1, -1, 0, -1] },
    { key: 'Home', focused: 'Home', stops: [0, -1, -1, -1, -1, -1] },
  ];
  for (const step of cases) {
    await page.keyboard.press(step.key);
    assert.equal(await focusedTitle(page), step.focused, `after ${step.key}`);
    assert.deepEqual(await stops(), step.stops, `tab stops after ${step.key}`);
  }
  assert.deepEqual(await visibleMenus(page), []);
});

test('Down opens a popup at its first item; Right and Left walk nested popups; Escape returns to the opener', async () => {
  const page = await pages.openVariant('hover');
  const products = page.getByRole('menuitem', { name: 'Products' });
  await products.focus();
  await page.keyboard.press('ArrowDown');
  assert.equal(await focusedTitle(page), 'Catalogue');
  assert.equal(await products.getAttribute('aria-expanded'), 'true');
  assert.equal(await products.getAttribute('aria-controls'), await page.getByRole('menu').first().getAttribute('id'));

  const support = page.getByRole('menuitem', { name: 'Support' });
  const steps = [
    { key: 'ArrowDown', focused: 'Support', menus: [['Catalogue', 'Support']] },
    { key: 'ArrowDown', focused: 'Catalogue', menus: [['Catalogue', 'Support']] },
    { key: 'ArrowUp', focused: 'Support', menus: [['Catalogue', 'Support']] },
    { key: 'Home', focused: 'Catalogue', menus: [['Catalogue', 'Support']] },
    { key: 'End', focused: 'Support', menus: [['Catalogue', 'Support']] },
    { key: 'ArrowRight', focused: 'Questions', menus: [['Catalogue', 'Support'], ['Questions']] },
    { key: 'ArrowLeft', focused: 'Support', menus: [['Catalogue', 'Support']] },
    { key: 'Enter', focused: 'Questions', menus: [['Catalogue', 'Support'], ['Questions']] },
    { key: 'Escape', focused: 'Support', menus: [['Catalogue', 'Support']] },
    { key: 'Escape', focused: 'Products', menus: [] },
  ];
  await walkKeys(page, steps, async (step) => {
    if (step.menus.length > 0) {
      assert.equal(await support.getAttribute('aria-expanded'), String(step.menus.length === 2), `Support expanded after ${step.key}`);
    }
    if (step.focused === 'Questions') await screenshot(page, 'keyboard-nested-open');
  });
  assert.equal(await products.getAttribute('aria-expanded'), 'false');
});

test('Up opens a popup at its last item, and Space opens a folder that has a link without following it', async () => {
  const page = await pages.openVariant('hover');
  const start = page.url();
  await page.getByRole('menuitem', { name: 'Products' }).focus();
  await page.keyboard.press('ArrowUp');
  assert.equal(await focusedTitle(page), 'Support');
  await page.keyboard.press('Escape');

  await page.getByRole('menuitem', { name: 'Help' }).focus();
  await page.keyboard.press(' ');
  assert.equal(page.url(), start);
  assert.equal(await focusedTitle(page), 'Say "hi" & it\'s <b>');
  await page.keyboard.press('Enter');
  assert.equal(await landedPath(page), '/hi.asp');
});

test('Left and Right in a popup move on to the neighbouring bar cell', async () => {
  const page = await pages.openVariant('hover');
  await page.getByRole('menuitem', { name: 'Products' }).focus();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowLeft');
  assert.equal(await focusedTitle(page), 'Home');
  assert.deepEqual(await visibleMenus(page), []);

  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal(await focusedTitle(page), 'Contact', 'from a nested item that opens nothing');
  assert.deepEqual(await visibleMenus(page), []);
});

test('Enter on a bar link follows it', async () => {
  const page = await pages.openVariant('hover');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  assert.equal(await landedPath(page), '/default.asp');
});

test('Tab from inside a popup closes the menu and leaves it', async () => {
  const page = await pages.openVariant('hover');
  await page.getByRole('menuitem', { name: 'Products' }).focus();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Tab');
  assert.deepEqual(await visibleMenus(page), []);
  assert.equal(await page.evaluate(() => Boolean(document.activeElement.closest('[role="menu"]'))), false);
});

test('typed keys find a title by its prefix in popups and the bar; separators are passed over', async () => {
  const cities = ['Paris', 'Perth', 'Porto', 'Prague', '-', 'Pune'].map((title) => (title === '-' ? { title } : { title, href: `/${title}.asp` }));
  const page = await pages.openMenu('type-ahead', menuXml([{ title: 'Cities', items: cities }, { title: 'Countries', href: '/c.asp' }, { title: 'Contact', href: '/contact.asp' }]));
  await page.getByRole('menuitem', { name: 'Cities' }).focus();
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.getByRole('separator').count(), 1, 'the "-" entry is drawn as a separator');
  const pause = () => page.waitForTimeout(600);
  const cases = [
    { keys: 'pr', focused: 'Prague', why: 'two keys typed together' },
    { keys: 'p', focused: 'Pune', why: 'a new run moves on from the focused title, past the separator', pauseFirst: true },
    { keys: 'po', focused: 'Porto', why: 'the search wraps round', pauseFirst: true },
    { keys: 'x', focused: 'Porto', why: 'a key that matches nothing keeps focus', pauseFirst: true },
  ];
  for (const { keys, focused, why, pauseFirst } of cases) {
    if (pauseFirst) await pause();
    await page.keyboard.type(keys);
    assert.equal(await focusedTitle(page), focused, why);
  }
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowUp');
  assert.equal(await focusedTitle(page), 'Prague', 'ArrowUp skips the separator');

  await page.keyboard.press('Escape');
  await pause();
  await page.keyboard.type('con');
  assert.equal(await focusedTitle(page), 'Contact', 'the bar takes typed prefixes too');
});

test('focus moving out of the menu closes its popups', async () => {
  const page = await pages.openVariant('hover');
  await page.evaluate(() => document.body.insertAdjacentHTML('beforeend', '<button id="outside">Outside</button>'));
  await page.getByRole('menuitem', { name: 'Products' }).focus();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowRight');
  assert.equal((await visibleMenus(page)).length, 2);
  await page.evaluate(() => document.getElementById('outside').focus());
  assert.deepEqual(await visibleMenus(page), []);
});

test('Up and Down on a bar item without a popup keep the page where it is', async () => {
  const page = await pages.openVariant('hover', { viewport: { width: 1000, height: 400 } });
  await page.addStyleTag({ content: 'body { min-height: 3000px; }' });
  for (const title of ['Home', 'Contact']) {
    await page.getByRole('menuitem', { name: title }).focus();
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowUp']) await page.keyboard.press(key);
    assert.equal(await page.evaluate(() => window.scrollY), 0, `the page stayed put on ${title}`);
    assert.equal(await focusedTitle(page), title);
  }
});
