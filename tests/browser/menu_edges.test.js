'use strict';
// Popups stay inside the window near its edges and keep to their cell on a scrolled page.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { useMenuPages, screenshot } = require('./support/harness');

const pages = useMenuPages('edges');

// A window just wide enough for the bar layout, with the bar pushed against its right edge.
const NARROW = { width: 700, height: 500 };
async function openAtRightEdge(variant) {
  const page = await pages.openVariant(variant, { viewport: NARROW });
  await page.addStyleTag({ content: 'table.Menu { margin-left: auto; margin-right: 0; }' });
  return page;
}

async function boxes(page, cellTitle) {
  const cell = await page.getByRole('menuitem', { name: cellTitle }).boundingBox();
  const popups = await Promise.all((await page.locator('[role="menu"]:not([hidden])').all()).map((popup) => popup.boundingBox()));
  return { cell, popups };
}

test('a popup that would pass the right edge moves left to fit', async () => {
  const page = await openAtRightEdge('hover');
  await page.getByRole('menuitem', { name: 'Help' }).hover();
  const { cell, popups: [popup] } = await boxes(page, 'Help');
  assert.ok(popup.x + popup.width <= NARROW.width + 0.5, `popup ends at ${popup.x + popup.width}`);
  assert.ok(popup.x < cell.x, 'the popup was moved left of its cell');
  assert.ok(Math.abs(popup.y - (cell.y + cell.height)) < 1, 'and still opens below it');
});

test('a popup with no room on the right opens on the left, nested popups too', async () => {
  const page = await openAtRightEdge('vertical');
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  await page.getByRole('menuitem', { name: 'Support' }).hover();
  const { cell, popups: [popup, nested] } = await boxes(page, 'Products');
  const support = await page.getByRole('menuitem', { name: 'Support' }).boundingBox();
  assert.ok(Math.abs(popup.x + popup.width - cell.x) < 1, `popup ends at ${popup.x + popup.width}, cell starts at ${cell.x}`);
  assert.ok(Math.abs(nested.x + nested.width - support.x) < 1, 'the nested popup opens left of its folder');
  assert.ok(nested.x >= 0);
  await screenshot(page, 'edges-flipped-left');
});

test('a popup that would pass the bottom edge opens above its cell', async () => {
  const viewport = { width: 800, height: 400 };
  const page = await pages.openVariant('hover', { viewport });
  await page.addStyleTag({ content: 'body { margin: 0; } table.Menu { position: absolute; bottom: 0; }' });
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  const { cell, popups: [popup] } = await boxes(page, 'Products');
  assert.ok(Math.abs(popup.y + popup.height - cell.y) < 1, `popup ends at ${popup.y + popup.height}, cell starts at ${cell.y}`);
});

test('on a scrolled page a popup opens at its cell and scrolls with it', async () => {
  const page = await pages.openVariant('hover');
  await page.addStyleTag({ content: 'body { padding-top: 1500px; padding-bottom: 1500px; }' });
  await page.evaluate(() => window.scrollTo(0, 1400));
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  let { cell, popups: [popup] } = await boxes(page, 'Products');
  assert.ok(Math.abs(popup.y - (cell.y + cell.height)) < 1 && Math.abs(popup.x - cell.x) < 1);
  await page.evaluate(() => window.scrollBy(0, 40));
  ({ cell, popups: [popup] } = await boxes(page, 'Products'));
  assert.ok(Math.abs(popup.y - (cell.y + cell.height)) < 1);
});

test('in a popup where only some items have an icon, every title starts in the same column', async () => {
  const xml = '<?xml version="1.0" encoding="utf-8"?>\n<TREE><ITEM><TITLE>Tools</TITLE>' +
    '<ITEM><TITLE>Plain</TITLE><HREF>/plain.asp</HREF></ITEM>' +
    '<ITEM><TITLE>With icon</TITLE><HREF>/icon.asp</HREF><IMG>icon.gif</IMG></ITEM></ITEM></TREE>\n';
  const page = await pages.openMenu('mixed-icons', xml, { head: '<style>[data-tavrin-popup] img { width: 16px; height: 16px; }</style>' });
  await page.getByRole('menuitem', { name: 'Tools' }).hover();
  const starts = await page.locator('[data-tavrin-popup]:not([hidden]) > * > span:nth-child(2)').evaluateAll((titles) =>
    titles.map((title) => title.getBoundingClientRect().left));
  assert.equal(starts.length, 2);
  assert.ok(Math.abs(starts[0] - starts[1]) < 0.5, `titles start at ${starts.join(' and ')}`);
});
