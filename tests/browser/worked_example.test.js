'use strict';
// The hand-written page in the generated format: the worked example menu with
// every setting at its default, run by the client script as it stands.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { useMenuPages, visibleMenus, screenshot } = require('./support/harness');
const { FIXTURES, FIXTURE_PAGES, hostPath, outputDir, renderPage } = require('./support/pages');

const pages = useMenuPages('worked-example');

test('the generated bar becomes a menubar of its three top-level items', async () => {
  const page = await pages.openFixture('worked-example');
  const bar = page.getByRole('menubar');
  const titles = await bar.getByRole('menuitem').allTextContents();
  assert.deepEqual(titles.map((title) => title.trim()), ['Home', 'Products', 'Contact']);
  const products = bar.getByRole('menuitem', { name: 'Products' });
  assert.equal(await products.getAttribute('aria-haspopup'), 'menu');
  assert.equal(await products.getAttribute('aria-expanded'), 'false');
  assert.equal(await bar.getByRole('menuitem', { name: 'Contact' }).getAttribute('aria-disabled'), 'true');
});

test('hovering Products opens its popup under the cell, and Support its nested popup beside it', async () => {
  const page = await pages.openFixture('worked-example');
  const products = page.getByRole('menuitem', { name: 'Products' });
  await products.hover();
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support']]);
  assert.equal(await products.getAttribute('aria-expanded'), 'true');
  assert.equal(await products.getAttribute('class'), 'BlueFolderOver');

  const cell = await products.boundingBox();
  const popup = await page.getByRole('menu').first().boundingBox();
  assert.ok(Math.abs(popup.x - cell.x) < 1 && Math.abs(popup.y - (cell.y + cell.height)) < 1,
    `popup at ${popup.x},${popup.y}, cell at ${cell.x},${cell.y + cell.height}`);

  const support = page.getByRole('menuitem', { name: 'Support' });
  await support.hover();
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support'], ['Questions']]);
  const item = await support.boundingBox();
  const nested = await page.getByRole('menu').nth(1).boundingBox();
  assert.ok(Math.abs(nested.x - (item.x + item.width)) < 1 && Math.abs(nested.y - item.y) < 1,
    `nested popup at ${nested.x},${nested.y}, item ends at ${item.x + item.width},${item.y}`);
  await screenshot(page, 'worked-example-open');
});

// The fixture must stay what the component writes: the script block and the bar, byte for byte.
test('the fixture page holds exactly what the host renders for the worked example', (t) => {
  if (!hostPath()) {
    t.skip('TAVRIN_HOST is not set');
    return;
  }
  const rendered = path.join(outputDir('sites', 'worked-example-rendered'), 'index.html');
  renderPage(path.join(FIXTURES, 'worked-example.xml'), rendered);
  const menuText = (file) => {
    const text = fs.readFileSync(file, 'latin1');
    const end = '</TABLE>\r\n';
    return text.slice(text.indexOf('<SCRIPT language='), text.lastIndexOf(end) + end.length);
  };
  assert.equal(menuText(path.join(FIXTURE_PAGES, 'worked-example.html')), menuText(rendered));
});
