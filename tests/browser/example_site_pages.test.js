'use strict';
// The example site's script pages, served by the host's run command: the menu
// follows the lang query (French, or English when a language has no menu), and
// the page marks its own section.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { useMenuPages, visibleMenus } = require('./support/harness');
const { hostPath, outputDir } = require('./support/pages');

const pages = useMenuPages('example-site-pages');
const SITE = path.resolve(__dirname, '..', '..', 'examples', 'site');

// Runs one page of the example site for a query and leaves it where the test server serves it.
function runPage(page, query, name) {
  const html = execFileSync(hostPath(), ['run', path.join(SITE, page), '--query', query], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  fs.writeFileSync(path.join(outputDir('sites', 'example-site-pages'), name), html);
  return html.toString('utf8');
}

test('the French menu opens its French folders', async () => {
  runPage('products.asp', 'lang=fr', 'products-fr.html');
  const page = await pages.openUrl('/products-fr.html');
  await page.getByRole('menuitem', { name: 'Produits', exact: true }).hover();
  const menus = await visibleMenus(page);
  assert.deepEqual(menus[menus.length - 1], ['Catalogue', 'Outils de jardin', 'Tarifs', 'En rupture de stock']);
  assert.equal(await page.locator('ul.sections a[aria-current="page"]').textContent(), 'Products');
});

test('a language without a menu falls back to the English one', async () => {
  const html = runPage('service.asp', 'lang=de', 'service-de.html');
  assert.match(html, /<!-- Invalid XML source \(Error 3\); the English menu instead -->/);
  const page = await pages.openUrl('/service-de.html');
  await page.getByRole('menuitem', { name: 'Service', exact: true }).hover();
  const menus = await visibleMenus(page);
  assert.deepEqual(menus[menus.length - 1], ['Opening hours', 'Repairs', 'Delivery']);
  assert.equal(await page.locator('ul.sections a[aria-current="page"]').textContent(), 'Service');
});
