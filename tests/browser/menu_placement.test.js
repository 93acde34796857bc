'use strict';
// Menus bigger than the window: a popup stays inside it and never over what
// opened it, nested popups keep one direction, and popups follow their opener
// when the page scrolls.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { useMenuPages, screenshot } = require('./support/harness');
const { menuXml, links, deepFolder } = require('./support/menus');
const { assertInsideViewport, assertApart, reachableAtCentre, popupBoxes, nextFrame } = require('./support/geometry');

const pages = useMenuPages('placement');
const DESKTOP = { width: 1280, height: 800 };

const TALL = menuXml([{ title: 'Home', href: '/default.asp' }, { title: 'Products', items: links('Product', 30) }]);
const LONG_TITLE = 'Annual report of every regional office '.repeat(8).slice(0, 300);
const WIDE = menuXml([{ title: 'Reports', items: [{ title: LONG_TITLE, href: '/report.asp' }, { title: 'Summary', href: '/summary.asp' }] }]);
const DEEP = menuXml([{ title: 'Home', href: '/default.asp' }, deepFolder(8)]);
const AT_RIGHT_EDGE = '<style>table.Menu { margin-left: auto; margin-right: 0; }</style>';

// Hovers Level 1 in the bar, then each nested Level folder down to the last.
async function openDeepMenu(page) {
  for (let level = 1; level <= 8; level += 1) await page.getByRole('menuitem', { name: `Level ${level}`, exact: true }).hover();
  assert.equal((await popupBoxes(page)).length, 8);
}

test('a popup taller than the window opens below its cell, scrolls inside, and leaves the cell free', async () => {
  const page = await pages.openMenu('tall', TALL, {}, { viewport: DESKTOP });
  const products = page.getByRole('menuitem', { name: 'Products' });
  await products.hover();
  const cell = await products.boundingBox();
  const [popup] = await popupBoxes(page);
  assertInsideViewport(popup, DESKTOP, 'the popup');
  assert.ok(popup.y >= cell.y + cell.height - 0.5, `popup starts at ${popup.y}, cell ends at ${cell.y + cell.height}`);
  assert.ok(await reachableAtCentre(products), 'a press on the cell reaches the cell');
  await screenshot(page, 'docs-tall');

  // From the keyboard, the last item is scrolled into view.
  await page.keyboard.press('Escape');
  await products.focus();
  await page.keyboard.press('ArrowUp');
  const last = await page.getByRole('menuitem', { name: 'Product 30' }).boundingBox();
  assertInsideViewport(last, DESKTOP, 'the focused last item');
  assert.ok(last.y >= popup.y - 0.5);

  // A lower window re-places the open popup inside it.
  const lower = { width: DESKTOP.width, height: 500 };
  await page.setViewportSize(lower);
  await nextFrame(page);
  assertInsideViewport((await popupBoxes(page))[0], lower, 'the popup after the window got lower');
});

test('a popup with a bar at the bottom of the window opens above it, cut to the room there when needed', async () => {
  const cases = [{ name: 'fits above', viewport: DESKTOP }, { name: 'cut', viewport: { width: 1280, height: 400 } }];
  for (const { name, viewport } of cases) {
    const page = await pages.openMenu('tall-bottom', TALL, {
      head: '<style>body { margin: 0; height: 2000px; } table.Menu { position: absolute; top: 1000px; }</style>',
    }, { viewport });
    await page.evaluate(() => window.scrollTo(0, 1000 - window.innerHeight + 40));
    const products = page.getByRole('menuitem', { name: 'Products' });
    await products.hover();
    const cell = await products.boundingBox();
    const [popup] = await popupBoxes(page);
    assertInsideViewport(popup, viewport, `${name}: the popup`);
    assert.ok(popup.y + popup.height <= cell.y + 0.5, `${name}: popup ends at ${popup.y + popup.height}, cell starts at ${cell.y}`);
    assert.ok(await reachableAtCentre(products), `${name}: the cell stays free`);
  }
});

test('long titles wrap inside the maximum width and the page gets no sideways scroll', async () => {
  const viewport = { width: 1000, height: 700 };
  const page = await pages.openMenu('wide', WIDE, {}, { viewport });
  await page.getByRole('menuitem', { name: 'Reports' }).hover();
  const [popup] = await popupBoxes(page);
  assertInsideViewport(popup, viewport, 'the popup');
  assert.ok(popup.width <= 40 * 14 + 0.5, `popup is ${popup.width}px wide, more than 40em`);
  const item = await page.getByRole('menuitem', { name: LONG_TITLE }).boundingBox();
  const summary = await page.getByRole('menuitem', { name: 'Summary' }).boundingBox();
  assert.ok(item.height > 2 * summary.height, 'the long title runs over several lines');
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), 'no sideways scroll');
});

test('a deep menu at the right edge runs leftwards, each popup clear of its parent', async () => {
  const page = await pages.openMenu('deep', DEEP, { head: AT_RIGHT_EDGE }, { viewport: DESKTOP });
  await openDeepMenu(page);
  const popups = await popupBoxes(page);
  popups.forEach((popup, depth) => assertInsideViewport(popup, DESKTOP, `popup ${depth + 1}`));
  for (let depth = 2; depth < popups.length; depth += 1) {
    assertApart(popups[depth], popups[depth - 1], `popup ${depth + 1} and its parent`);
    assert.ok(popups[depth].x < popups[depth - 1].x, `popup ${depth + 1} opens left of its parent`);
  }
  await screenshot(page, 'docs-deep');
});

test('at 1024 and 768 px each nested popup leaves its opener and its parent\'s next item free, and chevrons point its way', async () => {
  for (const width of [1024, 768]) {
    const viewport = { width, height: 700 };
    const page = await pages.openMenu(`deep-${width}`, DEEP, { head: AT_RIGHT_EDGE }, { viewport });
    await openDeepMenu(page);
    const popups = await popupBoxes(page);
    for (let level = 2; level <= 8; level += 1) {
      const popup = popups[level - 1];
      const opener = page.getByRole('menuitem', { name: `Level ${level}`, exact: true });
      const next = page.getByRole('menuitem', { name: `Page ${level - 1}`, exact: true });
      const what = `${width}px, popup ${level}`;
      assertInsideViewport(popup, viewport, what);
      assertApart(popup, await opener.boundingBox(), `${what} and the item that opened it`);
      assert.ok(await reachableAtCentre(opener), `${what}: its opener stays in sight`);
      assert.ok(await reachableAtCentre(next), `${what}: the parent's next item stays in sight`);
      const openerBox = await opener.boundingBox();
      const pointsRight = await opener.locator('[class$="MenuPopupArrow"]').evaluate((arrow) =>
        new DOMMatrix(getComputedStyle(arrow, '::before').transform).a > 0);
      assert.equal(pointsRight, popup.x >= openerBox.x, `${what}: the chevron points where the popup opened`);
    }
    if (width === 768) await screenshot(page, 'docs-deep-narrow');
  }
});

test('a popup follows its opener as the page scrolls, in a fixed or sticky header, or closes once it is gone', async () => {
  const content = '<main style="height: 3000px">Page text</main>';
  const cases = [
    { name: 'fixed', css: 'header { position: fixed; top: 0; left: 0; right: 0; }', scroll: 300, stays: true },
    { name: 'sticky', css: 'header { position: sticky; top: 0; } body::before { content: ""; display: block; height: 200px; }', scroll: 600, stays: true },
    { name: 'static', css: '', scroll: 1500, stays: false },
  ];
  for (const { name, css, scroll, stays } of cases) {
    const page = await pages.openMenu(`header-${name}`, TALL, {
      head: `<style>body { margin: 0; } header { background: #fff; } ${css}</style>`,
      bodyStart: '<header>',
      bodyEnd: `</header>${content}`,
    }, { viewport: DESKTOP });
    const products = page.getByRole('menuitem', { name: 'Products' });
    await products.hover();
    await page.evaluate((by) => window.scrollBy(0, by), scroll);
    await nextFrame(page);
    const popups = await popupBoxes(page);
    if (!stays) {
      assert.deepEqual(popups, [], `${name}: the popup closed with its opener gone`);
      continue;
    }
    const cell = await products.boundingBox();
    assert.ok(Math.abs(popups[0].y - (cell.y + cell.height)) < 1 && Math.abs(popups[0].x - cell.x) < 1,
      `${name}: popup at ${popups[0].x},${popups[0].y}, cell ends at ${cell.x},${cell.y + cell.height}`);
  }
});
