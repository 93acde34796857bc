'use strict';
// Page hooks named by the JsEvent* settings receive an item info object, from
// the bar's generated handlers and from the popups alike.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { useMenuPages, visibleMenus } = require('./support/harness');

const pages = useMenuPages('hooks');

// The page's own hook functions: each records a copy of the info it was given.
function definePageHooks() {
  window.hookCalls = [];
  window.allowFolderPopup = true;
  const record = (info) => { window.hookCalls.push({ ...info }); };
  window.onItemOver = record;
  window.onItemClick = record;
  window.onFolderClick = record;
  window.onFolderOver = (info) => { record(info); return window.allowFolderPopup; };
}

function info(jsEvent, fields) {
  return { jsEvent, title: '', href: '', target: '', img: '', comment: '', misc: '', PersoStyle: '', ...fields };
}

async function takeHookCalls(page) {
  return page.evaluate(() => window.hookCalls.splice(0));
}

test('bar cells hand their item info to the hooks', async () => {
  const page = await pages.openVariant('hooks', { init: definePageHooks });
  await page.getByRole('menuitem', { name: 'Home' }).hover();
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  await page.getByRole('menuitem', { name: 'Contact' }).click({ force: true });
  assert.deepEqual(await takeHookCalls(page), [
    info('onItemOver', { title: 'Home', href: '/default.asp' }),
    info('onFolderOver', { title: 'Products', PersoStyle: 'Blue' }),
    info('onItemOver', { title: 'Contact' }),
    info('onItemClick', { title: 'Contact' }),
  ]);
});

test("a folder's mouse-over hook decides whether its popup opens", async () => {
  const page = await pages.openVariant('hooks', { init: definePageHooks });
  await page.evaluate(() => { window.allowFolderPopup = false; });
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  assert.deepEqual(await visibleMenus(page), []);

  await page.evaluate(() => { window.allowFolderPopup = true; });
  await page.getByRole('menuitem', { name: 'Help' }).hover();
  assert.deepEqual(await visibleMenus(page), [['Say "hi" & it\'s <b>', 'Soon']]);
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  await page.evaluate(() => { window.allowFolderPopup = false; });
  await page.getByRole('menuitem', { name: 'Support' }).hover();
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support']]);
});

test("popup items hand the hooks their record's fields, then follow their link", async () => {
  const page = await pages.openVariant('hooks', { init: definePageHooks });
  const followed = [];
  await page.route('**/hi.asp', (route) => {
    followed.push(new URL(route.request().url()).pathname);
    return route.fulfill({ status: 204 });
  });
  await page.getByRole('menuitem', { name: 'Help' }).hover();
  await takeHookCalls(page);

  const greeting = { title: 'Say "hi" & it\'s <b>', href: '/hi.asp', comment: 'greeting', misc: '7' };
  await page.getByRole('menuitem', { name: 'Say "hi"' }).click();
  await page.getByRole('menuitem', { name: 'Help' }).hover();
  await page.getByRole('menuitem', { name: 'Soon' }).click({ force: true });
  assert.deepEqual(await takeHookCalls(page), [
    info('onItemOver', greeting),
    info('onItemClick', greeting),
    info('onFolderOver', { title: 'Help', href: '/help.asp' }),
    info('onItemOver', { title: 'Soon', PersoStyle: 'Grey' }),
    info('onItemClick', { title: 'Soon', PersoStyle: 'Grey' }),
  ]);
  assert.deepEqual(followed, ['/hi.asp']);
});

test('a folder inside a popup calls the folder hooks', async () => {
  const page = await pages.openVariant('hooks', { init: definePageHooks });
  await page.getByRole('menuitem', { name: 'Products' }).hover();
  await takeHookCalls(page);
  await page.getByRole('menuitem', { name: 'Support' }).click();
  assert.deepEqual(await takeHookCalls(page), [
    info('onFolderOver', { title: 'Support' }),
    info('onFolderClick', { title: 'Support' }),
  ]);
  assert.deepEqual(await visibleMenus(page), [['Catalogue', 'Support'], ['Questions']]);
});
