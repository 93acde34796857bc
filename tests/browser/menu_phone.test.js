'use strict';
// A phone: under the breakpoint the bar is one toggle button that opens the
// menu as a full-width panel, in which folders expand in place.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { useMenuPages, visibleMenus, focusedTitle, screenshot, landedPath } = require('./support/harness');
const { menuXml, links } = require('./support/menus');
const { assertInsideViewport, reachableAtCentre } = require('./support/geometry');

const pages = useMenuPages('phone');
const PHONE = { width: 375, height: 667 };
const phone = { viewport: PHONE, hasTouch: true };

function noSidewaysScroll(page) {
  return page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);
}

test('the bar is one toggle button; the panel it opens fills the width with targets of at least 44 px', async () => {
  const page = await pages.openVariant('hover', phone);
  const toggle = page.getByRole('button', { name: 'Main menu' });
  assert.equal(await toggle.getAttribute('aria-expanded'), 'false');
  assert.equal(await page.locator('table.Menu').isVisible(), false);
  assert.ok(await noSidewaysScroll(page), 'no sideways scroll with the panel closed');

  await toggle.tap();
  assert.equal(await toggle.getAttribute('aria-expanded'), 'true');
  const panel = page.getByRole('group', { name: 'Main menu' });
  const box = await panel.boundingBox();
  assertInsideViewport({ ...box, height: 1 }, PHONE, 'the panel');
  assert.ok(box.width >= PHONE.width - 20, `the panel is ${box.width}px wide`);

  const products = panel.getByRole('button', { name: 'Products' });
  await products.tap();
  assert.equal(await products.getAttribute('aria-expanded'), 'true');
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support']]);
  const targets = await page.locator('table.Menu > tbody > tr > td, table.Menu [data-tavrin-popup]:not([hidden]) > [role]')
    .evaluateAll((elements) => elements.map((element) => [element.textContent.trim(), element.getBoundingClientRect().height]));
  for (const [title, height] of targets) assert.ok(height >= 44, `${title} is ${height}px high`);
  assert.ok(await noSidewaysScroll(page), 'no sideways scroll with the panel open');
  await screenshot(page, 'docs-phone');
});

test('folders expand in place between their neighbours, nested ones too, and links are followed', async () => {
  const page = await pages.openVariant('hover', phone);
  await page.getByRole('button', { name: 'Main menu' }).tap();
  const products = page.getByRole('button', { name: 'Products' });
  await products.tap();
  const popup = await page.getByRole('group', { name: 'Products' }).boundingBox();
  const cell = await products.boundingBox();
  const contact = await page.getByRole('button', { name: 'Contact' }).boundingBox();
  assert.ok(popup.y >= cell.y + cell.height - 0.5 && popup.y + popup.height <= contact.y + 0.5,
    `the expanded folder lies between ${cell.y + cell.height} and ${contact.y}: ${popup.y}..${popup.y + popup.height}`);

  const support = page.getByRole('button', { name: 'Support' });
  await support.tap();
  assert.equal(await support.getAttribute('aria-expanded'), 'true');
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support'], ['Questions']]);
  await support.tap();
  assert.equal(await support.getAttribute('aria-expanded'), 'false');
  await products.tap();
  assert.deepEqual(await visibleMenus(page), [], 'a second tap folds a folder up');

  await page.getByRole('button', { name: 'Help' }).tap();
  await page.getByRole('link', { name: 'Say "hi"' }).tap();
  assert.equal(await landedPath(page), '/hi.asp');
});

test('a tall folder and long titles stay inside the width, and the folder stays free to tap', async () => {
  const long = 'Annual report of every regional office '.repeat(8).slice(0, 300);
  const xml = menuXml([{ title: 'Products', items: [{ title: long, href: '/report.asp' }, ...links('Product', 30)] }]);
  const page = await pages.openMenu('phone-tall', xml, {}, phone);
  await page.getByRole('button', { name: 'Main menu' }).tap();
  const products = page.getByRole('button', { name: 'Products' });
  await products.tap();
  assert.ok(await reachableAtCentre(products), 'the folder is not covered by its entries');
  assert.ok(await noSidewaysScroll(page), 'no sideways scroll');
  await products.tap();
  assert.deepEqual(await visibleMenus(page), []);
});

test('keys: Tab walks the panel, Enter expands, Escape folds up and then closes the panel', async () => {
  const page = await pages.openVariant('hover', { viewport: PHONE });
  const toggle = page.getByRole('button', { name: 'Main menu' });
  await toggle.focus();
  await page.keyboard.press('Enter');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await focusedTitle(page), 'Products');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Tab');
  assert.equal(await focusedTitle(page), 'Catalogue');
  await page.keyboard.press('Escape');
  assert.deepEqual(await visibleMenus(page), []);
  assert.equal(await focusedTitle(page), 'Products');
  await page.keyboard.press('Escape');
  assert.equal(await toggle.getAttribute('aria-expanded'), 'false');
  assert.equal(await toggle.evaluate((element) => element === document.activeElement), true);
});

test('a window widened past the breakpoint gets the bar back', async () => {
  const page = await pages.openVariant('hover', { viewport: PHONE });
  await page.setViewportSize({ width: 900, height: 667 });
  await page.getByRole('menubar').getByRole('menuitem', { name: 'Products' }).hover();
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support']]);
  assert.equal(await page.getByRole('button', { name: 'Main menu' }).isVisible(), false);
});

test('a finger drag that starts on an expanded folder\'s items scrolls the page', async () => {
  const page = await pages.openMenu('drag', menuXml([{ title: 'Catalogue', items: links('Item', 60) }]), {}, phone);
  await page.getByRole('button', { name: 'Main menu' }).tap();
  await page.getByRole('button', { name: 'Catalogue' }).tap();
  const item = await page.getByRole('link', { name: 'Item 5', exact: true }).boundingBox();
  const session = await page.context().newCDPSession(page);
  const x = item.x + item.width / 2;
  const y = item.y + item.height / 2;
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  for (let step = 1; step <= 10; step += 1) {
    await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: y - step * 30 }] });
  }
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForFunction(() => window.scrollY > 100, null, { timeout: 2000 }).catch(() => {});
  assert.ok(await page.evaluate(() => window.scrollY) > 100, 'the page scrolled under the finger');
});

test('chevrons in the panel sit in one column, for bar folders and nested folders alike', async () => {
  const page = await pages.openVariant('hover', phone);
  await page.getByRole('button', { name: 'Main menu' }).tap();
  await page.getByRole('button', { name: 'Products' }).tap();
  // A popup row's right cell draws its chevron inside its padding; a bar cell's chevron is an element of its own.
  const ends = await page.locator('table.Menu [class$="MenuPopupArrow"]').evaluateAll((arrows) =>
    arrows.filter((arrow) => arrow.getClientRects().length > 0)
      .map((arrow) => Math.round(arrow.getBoundingClientRect().right - parseFloat(getComputedStyle(arrow).paddingRight))));
  assert.equal(ends.length, 3, `a chevron for Products, Help and Support: ${ends}`);
  assert.ok(Math.max(...ends) - Math.min(...ends) <= 2, `chevrons end at ${ends}`);
});
