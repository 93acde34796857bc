'use strict';
// A person with a mouse: popups open on hover, close after the lost-focus
// timeout, and links open where their target says.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { useMenuPages, visibleMenus, screenshot, landedPath } = require('./support/harness');
const { menuXml, links } = require('./support/menus');

const pages = useMenuPages('pointer');

test('each folder opens a popup with its own records, and the last folder hovered wins', async () => {
  const page = await pages.openVariant('hover');
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support']]);

  await page.getByRole('menuitem', { name: 'Help' }).hover();
  // Titles are shown as text, exactly as the menu document has them.
  assert.deepEqual(await visibleMenus(page), [['Say "hi" & it\'s <b>', 'Soon']]);
  const soon = page.getByRole('menuitem', { name: 'Soon' });
  assert.equal(await soon.getAttribute('aria-disabled'), 'true');
  assert.equal(await soon.getAttribute('class'), 'GreyItemDisable');
  assert.equal(await page.getByRole('menuitem', { name: 'Products' }).getAttribute('aria-expanded'), 'false');
});

test('a nested popup opens beside its folder and closes when a sibling item is hovered', async () => {
  const page = await pages.openVariant('hover');
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  await page.getByRole('menuitem', { name: 'Support' }).hover();
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support'], ['Questions']]);
  await page.getByRole('menuitem', { name: 'Questions' }).hover();
  await screenshot(page, 'hover-nested-open');

  await page.getByRole('menuitem', { name: 'Catalogue' }).hover();
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support']]);
  assert.equal(await page.getByRole('menuitem', { name: 'Catalogue' }).getAttribute('class'), 'MenuItemOver');
});

test('popups close once the pointer has been away for PopupLostFocusTimeout', async () => {
  const page = await pages.openVariant('hover');
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  await page.getByRole('menuitem', { name: 'Support' }).hover();
  await page.mouse.move(600, 500);
  assert.equal((await visibleMenus(page)).length, 2, 'closed before the timeout ran out');
  await page.waitForFunction(() => !document.querySelector('[data-tavrin-popup]:not([hidden])'));
  assert.equal(await page.getByRole('menuitem', { name: 'Products' }).getAttribute('class'), 'BlueFolder');
});

test('returning to the popup within the timeout keeps it open', async () => {
  const page = await pages.openVariant('hover');
  await page.evaluate(() => { window.popupMenu1.PopupLostFocusTimeout = 1500; });
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  await page.mouse.move(600, 500);
  await page.getByRole('menuitem', { name: 'Catalogue' }).hover();
  await page.waitForTimeout(1800);
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support']]);
});

test('bar items of every kind take the look their generated handlers give them', async () => {
  const page = await pages.openVariant('hover');
  // A bar link's menu item is the link inside its cell; the classes are the cell's.
  const looks = (item) => item.evaluate((element) => {
    const cell = element.closest('table.Menu > * > tr > td');
    return [cell.className, ...Array.from(cell.querySelectorAll('td'), (inner) => inner.className)];
  });
  const cases = [
    { title: 'Home', over: ['MenuItemOver', 'MenuItemIconLeftOver', 'MenuItemTextOver', 'MenuItemIconRightOver'],
      out: ['MenuItem', 'MenuItemIconLeft', 'MenuItemText', 'MenuItemIconRight'] },
    { title: 'News', over: ['RedItemOver', 'RedItemIconLeftOver', 'RedItemTextOver', 'RedItemIconRightOver'],
      out: ['RedItem', 'RedItemIconLeft', 'RedItemText', 'RedItemIconRight'] },
    { title: 'Contact', over: ['MenuItemDisable', 'MenuItemIconLeftDisable', 'MenuItemTextDisable', 'MenuItemIconRightDisable'],
      out: ['MenuItemDisable', 'MenuItemIconLeftDisable', 'MenuItemTextDisable', 'MenuItemIconRightDisable'] },
    { title: 'Archive', over: ['GreyItemDisable', 'GreyItemIconLeftDisable', 'GreyItemTextDisable', 'GreyItemIconRightDisable'],
      out: ['GreyItemDisable', 'GreyItemIconLeftDisable', 'GreyItemTextDisable', 'GreyItemIconRightDisable'] },
  ];
  for (const { title, over, out } of cases) {
    const cell = page.getByRole('menubar').getByRole('menuitem', { name: title });
    await cell.hover();
    assert.deepEqual(await looks(cell), over, `${title} pointed at`);
    await page.mouse.move(600, 500);
    assert.deepEqual(await looks(cell), out, `${title} left`);
  }
});

test('the generated handlers of a bar link switch its classes through oTD(0) and open its href here', async () => {
  const page = await pages.openVariant('hover');
  const home = page.getByRole('menuitem', { name: 'Home' });
  const cellClass = () => home.evaluate((link) => link.parentElement.className);
  await home.hover();
  assert.equal(await cellClass(), 'MenuItemOver');
  await page.mouse.move(600, 500);
  assert.equal(await cellClass(), 'MenuItem');

  // An empty answer keeps the page in place, to see the classes the click handler set.
  await page.route('**/default.asp', (route) => route.fulfill({ status: 204 }));
  await home.click();
  assert.equal(await cellClass(), 'MenuItemClick');
  assert.deepEqual(await home.locator('td').evaluateAll((cells) => cells.map((cell) => cell.className)),
    ['MenuItemIconLeftClick', 'MenuItemTextClick', 'MenuItemIconRightClick']);
  await page.unroute('**/default.asp');

  await home.click();
  assert.equal(await landedPath(page), '/default.asp');
});

test('the callable collection of a bar cell indexes like the native one', async () => {
  const page = await pages.openVariant('hover');
  const result = await page.evaluate(() => {
    const cell = document.getElementById('_elMenu1popupMenu1');
    const cells = cell.getElementsByTagName('TD');
    const native = Element.prototype.getElementsByTagName.call(cell, 'TD');
    return {
      sameByCall: [0, 1, 2].every((i) => cells(i) === native[i]),
      sameByIndex: [0, 1, 2].every((i) => cells[i] === native[i]),
      length: cells.length === native.length,
      outOfRange: cells(7),
      elsewhereNative: document.body.getElementsByTagName('TD') instanceof HTMLCollection,
    };
  });
  assert.deepEqual(result, { sameByCall: true, sameByIndex: true, length: true, outOfRange: null, elsewhereNative: true });
});

test('a popup link with a target opens a new window, one without follows in this window', async () => {
  const page = await pages.openVariant('hover');
  const start = page.url();
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  const [opened] = await Promise.all([
    page.context().waitForEvent('page'),
    page.getByRole('menuitem', { name: 'Catalogue' }).click(),
  ]);
  assert.equal(await landedPath(opened), '/catalogue.asp');
  assert.equal(page.url(), start);
  assert.deepEqual(await visibleMenus(page), [], 'following a link closes the menu');

  await page.getByRole('menuitem', { name: 'Products' }).hover();
  await page.getByRole('menuitem', { name: 'Support' }).hover();
  await page.getByRole('menuitem', { name: 'Questions' }).click();
  assert.equal(await landedPath(page), '/faq.asp');
});

test('disabled items neither navigate nor close the menu', async () => {
  const page = await pages.openVariant('hover');
  const start = page.url();
  // force: Playwright itself declines to click what is marked disabled.
  await page.getByRole('menuitem', { name: 'Contact' }).click({ force: true });
  await page.getByRole('menuitem', { name: 'Help' }).hover();
  await page.getByRole('menuitem', { name: 'Soon' }).click({ force: true });
  assert.equal(page.url(), start);
  assert.deepEqual(await visibleMenus(page), [['Say "hi" & it\'s <b>', 'Soon']]);
});

test('a click outside the menu closes it at once', async () => {
  const page = await pages.openVariant('hover');
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  await page.mouse.click(600, 500);
  assert.deepEqual(await visibleMenus(page), []);
});

test('PopupLostFocusTimeout sets how long the pointer may be away', async () => {
  const page = await pages.openVariant('hover');
  await page.evaluate(() => { window.popupMenu1.PopupLostFocusTimeout = 2000; });
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  await page.mouse.move(600, 500);
  await page.waitForTimeout(1000);
  assert.equal((await visibleMenus(page)).length, 1, 'still open halfway through the timeout');
  await page.waitForFunction(() => !document.querySelector('[data-tavrin-popup]:not([hidden])'));
});

test('moving diagonally into a nested popup across other items keeps it open', async () => {
  const colours = ['Red', 'Green', 'Blue', 'Cyan', 'Magenta', 'Yellow'].map((title) => ({ title, href: `/${title}.asp` }));
  const xml = menuXml([{ title: 'Tools', items: [{ title: 'Colours', items: colours }, ...links('Tool', 4)] }]);
  const page = await pages.openMenu('intent', xml);
  await page.getByRole('menuitem', { name: 'Tools' }).hover();
  const colourItem = await page.getByRole('menuitem', { name: 'Colours' }).boundingBox();
  await page.mouse.move(colourItem.x + 10, colourItem.y + colourItem.height / 2);
  const magenta = await page.getByRole('menuitem', { name: 'Magenta' }).boundingBox();
  assert.ok(magenta.y > colourItem.y + 3 * colourItem.height, 'the way there crosses other items of the popup');
  await page.mouse.move(magenta.x + 20, magenta.y + magenta.height / 2, { steps: 12 });
  assert.deepEqual(await visibleMenus(page), [['Colours', 'Tool 1', 'Tool 2', 'Tool 3', 'Tool 4'], ['Red', 'Green', 'Blue', 'Cyan', 'Magenta', 'Yellow']]);
  assert.equal(await page.getByRole('menuitem', { name: 'Magenta' }).getAttribute('class'), 'MenuItemOver');

  // Pointing straight down at a sibling switches at once.
  await page.getByRole('menuitem', { name: 'Colours' }).hover();
  await page.getByRole('menuitem', { name: 'Tool 3' }).hover();
  assert.deepEqual(await visibleMenus(page), [['Colours', 'Tool 1', 'Tool 2', 'Tool 3', 'Tool 4']]);
});

test('ctrl, shift and middle clicks on bar and popup links open them elsewhere and leave this page', async () => {
  const page = await pages.openVariant('hover');
  const start = page.url();
  const opensElsewhere = async (click, why) => {
    const [opened] = await Promise.all([page.context().waitForEvent('page'), click()]);
    await opened.waitForLoadState();
    assert.equal(new URL(opened.url()).pathname, why.path, why.text);
    assert.equal(page.url(), start, `${why.text}: this page stays`);
    await opened.close();
  };
  const news = page.getByRole('menuitem', { name: 'News' });
  await opensElsewhere(() => news.click({ modifiers: ['Control'] }), { path: '/news.asp', text: 'ctrl on a bar link' });
  await opensElsewhere(() => news.click({ modifiers: ['Shift'] }), { path: '/news.asp', text: 'shift on a bar link' });
  await opensElsewhere(() => news.click({ button: 'middle' }), { path: '/news.asp', text: 'middle button on a bar link' });
  for (const click of [{ modifiers: ['Control'] }, { button: 'middle' }]) {
    await page.getByRole('menuitem', { name: 'Products' }).hover();
    await page.getByRole('menuitem', { name: 'Support' }).hover();
    await opensElsewhere(() => page.getByRole('menuitem', { name: 'Questions' }).click(click), { path: '/faq.asp', text: `${JSON.stringify(click)} on a popup link` });
  }
});

test('a ctrl click on a bar folder opens its link in a new tab, or the folder when it has none', async () => {
  const page = await pages.openVariant('click');
  const [opened] = await Promise.all([page.context().waitForEvent('page'),
    page.getByRole('menuitem', { name: 'Help' }).click({ modifiers: ['Control'] })]);
  await opened.waitForLoadState();
  assert.equal(new URL(opened.url()).pathname, '/help.asp');
  assert.deepEqual(await visibleMenus(page), []);
  await page.getByRole('menuitem', { name: 'Products' }).click({ modifiers: ['Control'] });
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support']]);
});

test('a link that opens another window gives it no hold on this page', async () => {
  const page = await pages.openVariant('hover');
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  const catalogue = page.getByRole('menuitem', { name: 'Catalogue' });
  assert.equal(await catalogue.getAttribute('rel'), 'noopener');
  const [opened] = await Promise.all([page.context().waitForEvent('page'), catalogue.click()]);
  assert.equal(await opened.evaluate(() => window.opener), null);
});

test('a wheel over a popup that fits in the window scrolls the page', async () => {
  const page = await pages.openVariant('hover');
  await page.addStyleTag({ content: 'body { min-height: 3000px; }' });
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  await page.getByRole('menuitem', { name: 'Catalogue' }).hover();
  await page.mouse.wheel(0, 400);
  await page.waitForFunction(() => window.scrollY > 0, null, { timeout: 2000 }).catch(() => {});
  assert.ok(await page.evaluate(() => window.scrollY) > 0, 'the page scrolled');
});
