'use strict';
// What assistive technology meets: names for the bar and each popup, Escape
// from anywhere, popups inside the bar's landmark, and axe-core scans of whole
// pages with the menu closed and open, on the desktop and on the phone panel.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { useMenuPages, visibleMenus } = require('./support/harness');
const { execFileSync } = require('node:child_process');
const { hostPath, outputDir, renderPage } = require('./support/pages');

const pages = useMenuPages('accessibility');
const EXAMPLE_SITE = path.resolve(__dirname, '..', '..', 'examples', 'site');
const EXAMPLE_MENU = path.join(EXAMPLE_SITE, 'menu.xml');
const AXE_SOURCE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// Every axe rule, over the whole page.
async function axeViolations(page) {
  await page.addScriptTag({ content: AXE_SOURCE });
  const results = await page.evaluate(() => window.axe.run(document));
  return results.violations.map((violation) => ({
    rule: violation.id,
    nodes: violation.nodes.map((node) => node.target.join(' ')),
  }));
}

// Writes the pages to scan where the test server finds them: the render --page output
// of the example menu and the example site's own pages, as the host runs them.
function examplePages() {
  const dir = outputDir('sites', 'accessibility', 'example');
  renderPage(EXAMPLE_MENU, path.join(dir, 'index.html'));
  for (const [page, query] of [['default.asp', ''], ['products.asp', 'lang=fr']]) {
    const html = execFileSync(hostPath(), ['run', path.join(EXAMPLE_SITE, page), '--query', query], { stdio: ['ignore', 'pipe', 'inherit'] });
    fs.writeFileSync(path.join(dir, page.replace('.asp', '.html')), html);
  }
  return ['/example/index.html', '/example/default.html', '/example/products.html'];
}

const PHONE = { viewport: { width: 375, height: 667 }, hasTouch: true };
// Each state of the menu a scan looks at: how to reach it, on which screen.
const STATES = [
  { name: 'desktop, closed', options: {}, reach: async () => {} },
  {
    name: 'desktop, nested popups open',
    options: {},
    reach: async (page, folders) => {
      for (const title of folders) await page.getByRole('menuitem', { name: title, exact: true }).hover();
    },
  },
  { name: 'phone panel, closed', options: PHONE, reach: async () => {} },
  {
    name: 'phone panel, nested folder expanded',
    options: PHONE,
    reach: async (page, folders) => {
      await page.getByRole('button', { name: 'Main menu' }).tap();
      for (const title of folders) await page.getByRole('button', { name: title, exact: true }).tap();
    },
  },
];

test('axe finds no violations on the example pages and the rendered page, in every state of the menu', async () => {
  for (const url of examplePages()) {
    const french = url.endsWith('products.html');
    const folders = french ? ['Produits', 'Outils de jardin'] : ['Products', 'Garden tools'];
    for (const { name, options, reach } of STATES) {
      const page = await pages.openUrl(url, options);
      await reach(page, folders);
      assert.deepEqual(await axeViolations(page), [], `${url}, ${name}`);
    }
  }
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
  const page = await pages.openMenu('landmark', fs.readFileSync(EXAMPLE_MENU, 'utf8'));
  const folder = page.getByRole('menubar').locator('[aria-haspopup]').first();
  await folder.hover();
  const popups = await page.locator('[data-tavrin-popup]').evaluateAll((elements) =>
    elements.map((popup) => popup.closest('nav') === document.querySelector('table.Menu').closest('nav')));
  assert.ok(popups.length > 0 && popups.every(Boolean), `every popup inside the bar's nav: ${popups}`);
});
