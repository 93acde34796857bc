'use strict';
// The menu pages under test. The hand-written fixture pages hold the generated
// format of a small menu; with TAVRIN_HOST set to the page host, the same menu
// (fixtures/menu.xml) is rendered through the host with each variant's settings.
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startServer } = require('./server');

const BROWSER_DIR = path.resolve(__dirname, '..');
const FIXTURE_PAGES = path.join(BROWSER_DIR, 'fixtures', 'pages');
const MENU_XML = path.join(BROWSER_DIR, 'fixtures', 'menu.xml');
const CLIENT_DIR = path.resolve(BROWSER_DIR, '..', '..', 'client');

// Component settings of each page variant of the test menu.
const VARIANTS = {
  hover: {},
  click: { MenuShowPopupOnClick: '-1' },
  vertical: { MenuDirection: 'VERTICAL', StylePrefix: 'Side', PopupExpandedIcon: 'arrow.gif' },
  hooks: {
    JsEventItemOnMouseover: 'onItemOver',
    JsEventItemOnClick: 'onItemClick',
    JsEventFolderOnMouseover: 'onFolderOver',
    JsEventFolderOnClick: 'onFolderClick',
  },
};

// Where tests leave screenshots and rendered pages; never inside the work tree.
function outputDir(...parts) {
  const base = process.env.TAVRIN_BROWSER_OUT
    ? path.resolve(process.env.TAVRIN_BROWSER_OUT)
    : path.join(os.tmpdir(), 'tavrin-popup-browser');
  const dir = path.join(base, ...parts);
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

function renderVariant(host, siteDir, variant) {
  const pageDir = path.join(siteDir, variant);
  fs.mkdirSync(pageDir, { recursive: true });
  const sets = Object.entries(VARIANTS[variant]).flatMap(([name, value]) => ['--set', `${name}=${value}`]);
  execFileSync(host, ['render', MENU_XML, '--page', '-o', path.join(pageDir, 'index.html'), ...sets], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
}

// Serves the pages of one test file; pageUrl(variant) gives a variant of the test menu,
// fixtureUrl(name) a hand-written fixture page.
async function openSite(suiteName) {
  const host = process.env.TAVRIN_HOST || '';
  const siteDir = outputDir('sites', suiteName);
  if (host) {
    for (const variant of Object.keys(VARIANTS)) renderVariant(host, siteDir, variant);
  }
  const server = await startServer([siteDir, FIXTURE_PAGES, CLIENT_DIR]);
  return {
    origin: server.origin,
    pageUrl: (variant) => `${server.origin}/${variant}${host ? '/index.html' : '.html'}`,
    fixtureUrl: (name) => `${server.origin}/${name}.html`,
    close: server.close,
  };
}

module.exports = { VARIANTS, outputDir, openSite };
