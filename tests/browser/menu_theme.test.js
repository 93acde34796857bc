'use strict';
// The look a site can change through custom properties, and the states every
// look keeps visible: dark schemes, forced colours, keyboard focus, the current page.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { useMenuPages, screenshot } = require('./support/harness');
const { FIXTURES } = require('./support/pages');
const { menuXml } = require('./support/menus');

const pages = useMenuPages('theme');
const TEST_MENU = fs.readFileSync(path.join(FIXTURES, 'menu.xml'), 'utf8');

function styleOf(locator, ...properties) {
  return locator.evaluate((element, names) => {
    const style = getComputedStyle(element);
    return Object.fromEntries(names.map((name) => [name, style.getPropertyValue(name)]));
  }, properties);
}

test('custom properties set on the bar theme the bar and its popups', async () => {
  const theme = `<style>table.Menu {
    --tavrin-bar-background: rgb(20, 30, 40); --tavrin-popup-background: rgb(10, 20, 30);
    --tavrin-text: rgb(250, 240, 230); --tavrin-radius: 0px; --tavrin-z-index: 42; --tavrin-popup-max-width: 300px;
  }</style>`;
  const page = await pages.openMenu('themed', TEST_MENU, { head: theme });
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  assert.deepEqual(await styleOf(page.getByRole('menubar'), 'background-color', 'color'),
    { 'background-color': 'rgb(20, 30, 40)', color: 'rgb(250, 240, 230)' });
  assert.deepEqual(await styleOf(page.getByRole('menu', { name: 'Products' }), 'background-color', 'color', 'border-radius', 'z-index', 'max-width'),
    { 'background-color': 'rgb(10, 20, 30)', color: 'rgb(250, 240, 230)', 'border-radius': '0px', 'z-index': '42', 'max-width': '300px' });
});

test('--tavrin-breakpoint moves the width under which the bar becomes a panel', async () => {
  const cases = [
    { breakpoint: '900px', width: 800, panel: true },
    { breakpoint: '500px', width: 600, panel: false },
    { breakpoint: 'none', width: 320, panel: false },
  ];
  for (const { breakpoint, width, panel } of cases) {
    const page = await pages.openMenu(`breakpoint-${width}`, TEST_MENU,
      { head: `<style>table.Menu { --tavrin-breakpoint: ${breakpoint}; }</style>` }, { viewport: { width, height: 600 } });
    assert.equal(await page.getByRole('button', { name: 'Main menu' }).isVisible(), panel, `${breakpoint} at ${width}px`);
  }
});

test('dark colours only when the page asks for them, by its colour scheme or a class', async () => {
  const cases = [
    { name: 'light-only', head: '', dark: false },
    { name: 'meta-scheme', head: '<meta name="color-scheme" content="light dark">', dark: true },
    { name: 'css-scheme', head: '<style>:root { color-scheme: light dark; }</style>', dark: true },
    { name: 'class', htmlAttributes: 'class="tavrin-dark"', head: '', dark: true },
  ];
  for (const { name, head, htmlAttributes, dark } of cases) {
    const page = await pages.openMenu(`scheme-${name}`, TEST_MENU, { head, htmlAttributes }, { colorScheme: 'dark' });
    await page.getByRole('menuitem', { name: 'Products' }).hover();
    const looks = { bar: await styleOf(page.getByRole('menubar'), 'background-color'),
      popup: await styleOf(page.getByRole('menu', { name: 'Products' }), 'background-color', 'color') };
    assert.deepEqual(looks, dark
      ? { bar: { 'background-color': 'rgb(31, 36, 43)' }, popup: { 'background-color': 'rgb(38, 44, 52)', color: 'rgb(229, 233, 238)' } }
      : { bar: { 'background-color': 'rgb(243, 245, 247)' }, popup: { 'background-color': 'rgb(255, 255, 255)', color: 'rgb(31, 41, 51)' } },
    name);
    if (name === 'meta-scheme') {
      await page.addStyleTag({ content: 'body { background: #111418; margin: 0; padding: 8px; }' });
      await page.getByRole('menuitem', { name: 'Support' }).hover();
      await screenshot(page, 'docs-dark');
    }
  }
});

test('folders in the bar show a caret, and only links to this very address are marked as the current page', async () => {
  const xml = menuXml([
    { title: 'Start', href: 'index.html' },
    { title: 'Top', href: '#' },
    {
      title: 'More',
      items: [
        { title: 'This page', href: '/current/index.html#top' },
        { title: 'Anchor', href: '#section' },
        { title: 'Category', href: '/current/index.html?cat=2' },
        { title: 'Elsewhere', href: '/elsewhere.asp' },
      ],
    },
  ]);
  const page = await pages.openMenu('current', xml);
  const carets = (title) => page.getByRole('menuitem', { name: title }).locator('[class$="MenuPopupArrow"]').count();
  assert.equal(await carets('More'), 1);
  assert.equal(await carets('Start'), 0);

  await page.getByRole('menuitem', { name: 'More' }).hover();
  const current = await page.locator('[aria-current="page"]').allTextContents();
  assert.deepEqual(current.map((title) => title.trim()), ['Start', 'This page']);
  const weight = (title) => page.getByRole('menuitem', { name: title }).evaluate((item) => getComputedStyle(item).fontWeight);
  assert.notEqual(await weight('This page'), await weight('Elsewhere'), 'the current page is visibly marked');
});

test('a disabled item differs from an enabled one by more than its colour', async () => {
  const page = await pages.openVariant('hover');
  await page.getByRole('menuitem', { name: 'Help' }).hover();
  const looks = (title) => page.getByRole('menuitem', { name: title }).locator('[class*="Text"]').first()
    .evaluate((text) => {
      const style = getComputedStyle(text);
      return { fontStyle: style.fontStyle, decoration: style.textDecorationLine };
    });
  for (const [disabled, enabled] of [['Contact', 'Home'], ['Soon', 'Say "hi" & it\'s <b>']]) {
    assert.notDeepEqual(await looks(disabled), await looks(enabled), `${disabled} against ${enabled}`);
  }
});

test('the phone toggle takes the theme set on the bar', async () => {
  const theme = '<style>table.Menu { --tavrin-bar-background: rgb(20, 30, 40); --tavrin-text: rgb(250, 240, 230); }</style>';
  const page = await pages.openMenu('themed-toggle', TEST_MENU, { head: theme }, { viewport: { width: 375, height: 667 } });
  assert.deepEqual(await styleOf(page.getByRole('button', { name: 'Main menu' }), 'background-color', 'color'),
    { 'background-color': 'rgb(20, 30, 40)', color: 'rgb(250, 240, 230)' });
});

test('the focus ring shows for keyboard focus, not for a click', async () => {
  const page = await pages.openVariant('hover');
  const home = page.getByRole('menuitem', { name: 'Home' });
  await page.route('**/default.asp', (route) => route.fulfill({ status: 204 }));
  await home.click();
  assert.equal((await styleOf(home, 'outline-style'))['outline-style'], 'none');
  await page.keyboard.press('ArrowRight');
  assert.equal((await styleOf(page.getByRole('menuitem', { name: 'Products' }), 'outline-style'))['outline-style'], 'solid');
});

test('with forced colours and with reduced motion every state stays visible and nothing animates', async () => {
  const page = await pages.openVariant('hover');
  await page.emulateMedia({ forcedColors: 'active', reducedMotion: 'reduce' });
  const products = page.getByRole('menuitem', { name: 'Products' });
  const home = page.getByRole('menuitem', { name: 'Home' });
  await products.hover();
  await page.getByRole('menuitem', { name: 'Catalogue' }).hover();
  const background = async (locator) => (await styleOf(locator, 'background-color'))['background-color'];
  assert.notEqual(await background(products), await background(home), 'an open folder differs from a closed cell');
  assert.notEqual(await background(page.getByRole('menuitem', { name: 'Catalogue' })),
    await background(page.getByRole('menuitem', { name: 'Support' })), 'a pointed item differs from the others');
  assert.equal((await styleOf(home, 'transition-duration'))['transition-duration'], '0s');
});

test('with forced colours a popup keeps its edges, though PopupBorder is 0', async () => {
  const page = await pages.openVariant('hover');
  await page.emulateMedia({ forcedColors: 'active' });
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  const edges = await styleOf(page.getByRole('menu', { name: 'Products' }), 'border-top-width', 'border-left-width', 'border-top-style');
  assert.deepEqual(edges, { 'border-top-width': '1px', 'border-left-width': '1px', 'border-top-style': 'solid' });
  await screenshot(page, 'docs-forced-colours');
});
