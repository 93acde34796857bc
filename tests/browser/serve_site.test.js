'use strict';
// The example site as `tavrin-popup serve` sends it to a current browser: the
// page, its menu and the installed client files arrive over HTTP, and a folder
// of the bar opens its popup.
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const path = require('node:path');
const readline = require('node:readline');
const { after, before, test } = require('node:test');
const { launchChromium } = require('./support/browser');
const { visibleMenus } = require('./support/harness');
const { hostPath } = require('./support/pages');

const SITE = path.resolve(__dirname, '..', '..', 'examples', 'site');
let server;
let siteUrl;
let browser;

// Starts the server on a free port; its first line on standard output gives the URL.
function startServe() {
  const child = spawn(hostPath(), ['serve', SITE, '--port', '0', '--client-files', '/', '--access-log', '/dev/null'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`serve ended with status ${code} before it announced its URL`)));
    readline.createInterface({ input: child.stdout }).once('line', (line) => {
      const match = / at (http:\/\/\S+)$/.exec(line);
      if (match) resolve({ child, url: match[1] });
      else reject(new Error(`serve announced no URL: ${line}`));
    });
  });
}

before(async () => {
  ({ child: server, url: siteUrl } = await startServe());
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  if (server) {
    const ended = new Promise((resolve) => server.once('exit', resolve));
    server.kill('SIGTERM');
    assert.equal(await ended, 0, 'serve stops cleanly on SIGTERM');
  }
});

test('the example site served over HTTP opens a popup in the browser', async () => {
  const page = await browser.newPage();
  const failed = [];
  page.on('response', (response) => {
    if (response.status() >= 400) failed.push(`${response.status()} ${response.url()}`);
  });
  const response = await page.goto(siteUrl);
  assert.equal(response.status(), 200);
  assert.match(response.headers()['content-type'], /^text\/html; charset=utf-8$/);
  await page.getByRole('menuitem', { name: 'Products', exact: true }).hover();
  const menus = await visibleMenus(page);
  assert.ok(menus.length > 0, 'a popup is open');
  assert.ok(menus[0].includes('Catalogue'), `the Products popup lists its entries: ${JSON.stringify(menus)}`);
  const served = await page.evaluate(async () => {
    const sheet = await fetch('TavrinPopUp.css');
    return { status: sheet.status, type: sheet.headers.get('content-type') };
  });
  assert.deepEqual(served, { status: 200, type: 'text/css; charset=utf-8' });
  assert.deepEqual(failed, [], 'every file the page asks for is served');
  await page.close();
});
