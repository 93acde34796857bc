'use strict';
// The example site's own menu file, rendered by the host: every folder opens a
// popup with the titles its menu file lists, and a link item follows its href.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { useMenuPages, visibleMenus, screenshot } = require('./support/harness');
const { outputDir, renderPage } = require('./support/pages');

const pages = useMenuPages('example-site');
const MENU_FILE = path.resolve(__dirname, '..', '..', 'examples', 'site', 'menu.xml');

// The folders of the menu file, each with the titles of its entries, as the browser reads the XML.
function foldersOf(page) {
  return page.evaluate((xml) => {
    const titleOf = (item) => {
      const title = Array.from(item.children).find((child) => child.tagName === 'TITLE');
      return title ? title.textContent : '';
    };
    const itemsOf = (node) => Array.from(node.children).filter((child) => child.tagName === 'ITEM');
    const folders = [];
    const walk = (item, trail) => {
      const entries = itemsOf(item);
      if (entries.length === 0) return;
      const path = [...trail, titleOf(item)];
      folders.push({ path, titles: entries.map(titleOf) });
      entries.forEach((entry) => walk(entry, path));
    };
    itemsOf(new DOMParser().parseFromString(xml, 'application/xml').documentElement).forEach((item) => walk(item, []));
    return folders;
  }, fs.readFileSync(MENU_FILE, 'utf8'));
}

test('every folder of the example menu opens with the entries of its menu file', async () => {
  renderPage(MENU_FILE, path.join(outputDir('sites', 'example-site', 'example'), 'index.html'));
  const page = await pages.openUrl('/example/index.html');
  const folders = await foldersOf(page);
  assert.ok(folders.length > 0, 'the example menu has folders');
  for (const folder of folders) {
    await page.mouse.move(0, 600);
    await page.waitForFunction(() => !document.querySelector('[data-tavrin-popup]:not([hidden])'));
    for (const title of folder.path) await page.getByRole('menuitem', { name: title, exact: true }).hover();
    const menus = await visibleMenus(page);
    assert.deepEqual(menus[menus.length - 1], folder.titles, folder.path.join(' > '));
  }
  await screenshot(page, 'example-site-open');

  await page.mouse.move(0, 600);
  await page.getByRole('menuitem', { name: 'Products', exact: true }).hover();
  await page.getByRole('menuitem', { name: 'Catalogue', exact: true }).click();
  await page.waitForURL(/#catalogue$/);
});
