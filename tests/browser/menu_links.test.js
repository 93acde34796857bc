'use strict';
// Real links: every entry with a URL is an <a href> in the document once the page
// is idle, in the bar and in every popup, so that it can be opened in a new tab from
// its context menu, copied, or followed by a crawler that runs script; folders own
// their popups from the start.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { useMenuPages, landedPath } = require('./support/harness');
const { menuXml, links } = require('./support/menus');

const pages = useMenuPages('links');

const MENU = menuXml([
  { title: 'Home', href: '/home.asp' },
  { title: 'Shop', href: 'https://shop.example/', target: '_blank' },
  {
    title: 'Products',
    items: [
      ...links('Tool', 3),
      { title: 'Garden', href: '/garden.asp', items: [...links('Plant', 2), { title: 'Seeds', items: links('Seed', 2) }] },
    ],
  },
  { title: 'Offline' },
]);
const LINKED = ['/home.asp', 'https://shop.example/', '/tool-1.asp', '/tool-2.asp', '/tool-3.asp', '/garden.asp',
  '/plant-1.asp', '/plant-2.asp', '/seed-1.asp', '/seed-2.asp'];

// Resolves once the page has had idle time, after everything its load started.
function idle(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const wait = (rounds) => requestIdleCallback(() => (rounds > 0 ? wait(rounds - 1) : resolve()), { timeout: 3000 });
    wait(3);
  }));
}

// The links in the document as a crawler reads them, unresolved.
function documentLinks(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('a[href]'), (link) => link.getAttribute('href')));
}

test('once the page is idle every entry with a URL is a real link, though no popup was opened', async () => {
  const page = await pages.openMenu('all-links', MENU);
  await idle(page);
  assert.deepEqual((await documentLinks(page)).sort(), [...LINKED].sort());
  const shop = page.getByRole('menuitem', { name: 'Shop' });
  assert.deepEqual(await shop.evaluate((link) => [link.tagName, link.target, link.rel]), ['A', '_blank', 'noopener']);
  const home = page.getByRole('menuitem', { name: 'Home' });
  assert.deepEqual(await home.evaluate((link) => [link.tagName, link.target, link.rel]), ['A', '', '']);
  assert.equal(await page.locator('a[href]:not([role])').count(), 0, 'every link is a menu item');
});

test('every folder owns its popup from the start, and the popup it names exists once the page is idle', async () => {
  const page = await pages.openMenu('owned', MENU, {
    // What the folders say the moment the menu is enhanced, before any idle time.
    bodyEnd: `<script>document.addEventListener('DOMContentLoaded', () => queueMicrotask(() => {
      window.ownedAtStart = Array.from(document.querySelectorAll('[aria-haspopup]'), (item) => item.getAttribute('aria-controls'));
    }));</script>`,
  });
  const atStart = await page.evaluate(() => window.ownedAtStart);
  assert.equal(atStart.length, 1);
  assert.ok(atStart.every(Boolean), `the bar folder names its popup: ${atStart}`);
  await idle(page);
  const owned = await page.evaluate(() => Array.from(document.querySelectorAll('[aria-haspopup]'), (item) => {
    const popup = document.getElementById(item.getAttribute('aria-controls'));
    return [item.textContent.trim(), popup && popup.getAttribute('aria-label')];
  }));
  assert.deepEqual(owned, [['Products', 'Products'], ['Garden', 'Garden'], ['Seeds', 'Seeds']]);
});

test('a bar link is followed once, by its generated handler, by mouse and by keyboard', async () => {
  const page = await pages.openMenu('follow', MENU);
  const requests = [];
  page.on('request', (request) => requests.push(new URL(request.url()).pathname));
  await page.getByRole('menuitem', { name: 'Home' }).click();
  assert.equal(await landedPath(page), '/home.asp');
  assert.deepEqual(requests.filter((path) => path === '/home.asp'), ['/home.asp']);

  await page.goBack();
  await page.getByRole('menuitem', { name: 'Home' }).focus();
  await page.keyboard.press('Enter');
  assert.equal(await landedPath(page), '/home.asp');
});
