'use strict';
// What assistive technology meets: names for the bar and each popup, Escape
// from anywhere, and an axe-core scan of the example page, closed and open.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { useMenuPages, visibleMenus } = require('./support/harness');
const { outputDir, renderPage } = require('./support/pages');

const pages = useMenuPages('accessibility');
const EXAMPLE_MENU = path.resolve(__dirname, '..', '..', 'examples', 'site', 'menu.xml');
const AXE_SOURCE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// Every axe rule, run over the menu's own elements: the bar, its toggle and the popups.
// Rules about the page as a whole (its language, landmarks, headings) judge the
// page around the menu, which the site writes.
async function axeViolations(page) {
  await page.addScriptTag({ content: AXE_SOURCE });
  const results = await page.evaluate(() => window.axe.run({
    include: [['table.Menu'], ['[data-tavrin-toggle]'], ['[data-tavrin-popup]']],
  }, { rules: { region: { enabled: false } } }));
  return results.violations.map((violation) => ({
    rule: violation.id,
    nodes: violation.nodes.map((node) => node.target.join(' ')),
  }));
}

test('axe finds no violations on the example page, with the menu closed and with a popup open', async () => {
  renderPage(EXAMPLE_MENU, path.join(outputDir('sites', 'accessibility', 'example'), 'index.html'));
  const page = await pages.openUrl('/example/index.html');
  assert.deepEqual(await axeViolations(page), [], 'menu closed');
  const folder = page.getByRole('menubar').getByRole('menuitem').and(page.locator('[aria-haspopup]')).first();
  await folder.focus();
  await page.keyboard.press('ArrowDown');
  assert.equal((await visibleMenus(page)).length, 1);
  assert.deepEqual(await axeViolations(page), [], 'a popup open');
});

test('the bar is named by MenuLabel, "Main menu" by default, and each popup by its folder', async () => {
  const page = await pages.openVariant('hover');
  assert.equal(await page.getByRole('menubar').getAttribute('aria-label'), 'Main menu');
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  await page.getByRole('menuitem', { name: 'Support' }).hover();
  assert.equal(await page.getByRole('menu', { name: 'Products' }).count(), 1);
  assert.equal(await page.getByRole('menu', { name: 'Support' }).count(), 1);

  const labelled = await pages.openVariant('hover', {
    init: () => document.addEventListener('DOMContentLoaded', () => { window.popupMenu1.MenuLabel = 'Site sections'; }, { capture: true, once: true }),
  });
  assert.equal(await labelled.getByRole('menubar').getAttribute('aria-label'), 'Site sections');
});

test('Escape closes an open menu from anywhere, and gives focus back to the opener when it was inside', async () => {
  const page = await pages.openVariant('hover');
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  await page.getByRole('menuitem', { name: 'Support' }).hover();
  await page.evaluate(() => document.body.focus());
  await page.keyboard.press('Escape');
  assert.deepEqual(await visibleMenus(page), []);

  const products = page.getByRole('menuitem', { name: 'Products' });
  await products.hover();
  await page.getByRole('menuitem', { name: 'Support' }).hover();
  await page.getByRole('menuitem', { name: 'Questions' }).focus();
  await page.evaluate(() => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
  assert.deepEqual(await visibleMenus(page), []);
  assert.equal(await products.evaluate((cell) => cell === document.activeElement), true);
});

test('popups open inside the landmark their bar stands in', async () => {
  const page = await pages.openMenu('landmark', fs.readFileSync(EXAMPLE_MENU, 'utf8'), {
    bodyStart: '<nav aria-label="Site">', bodyEnd: '</nav><main><h1>Page</h1></main>',
  });
  const folder = page.getByRole('menubar').locator('[aria-haspopup]').first();
  await folder.hover();
  const popups = await page.locator('[data-tavrin-popup]').evaluateAll((elements) =>
    elements.map((popup) => popup.closest('nav') === document.querySelector('table.Menu').closest('nav')));
  assert.ok(popups.length > 0 && popups.every(Boolean), `every popup inside the bar's nav: ${popups}`);
});
