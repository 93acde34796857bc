'use strict';
// The menu pages under test. Variants of the test menu (fixtures/menu.xml) are
// rendered through the page host named by TAVRIN_HOST, one folder per variant
// with the client files beside the page; hand-written fixture pages are served
// as they stand, with the client files the host has beside it, as pages get them.
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startServer } = require('./server');

const BROWSER_DIR = path.resolve(__dirname, '..');
const FIXTURES = path.join(BROWSER_DIR, 'fixtures');
const FIXTURE_PAGES = path.join(FIXTURES, 'pages');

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

function hostPath() {
  return process.env.TAVRIN_HOST || '';
}

// Where tests leave screenshots and rendered pages; never inside the work tree.
function outputDir(...parts) {
  const base = process.env.TAVRIN_BROWSER_OUT
    ? path.resolve(process.env.TAVRIN_BROWSER_OUT)
    : path.join(os.tmpdir(), 'tavrin-popup-browser');
  const dir = path.join(base, ...parts);
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

// Renders a menu file to pageFile through the host, with settings as NAME=VALUE pairs.
function renderPage(menuFile, pageFile, settings = {}) {
  const sets = Object.entries(settings).flatMap(([name, value]) => ['--set', `${name}=${value}`]);
  execFileSync(hostPath(), ['render', menuFile, '--page', '-o', pageFile, ...sets], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
}

// Renders a menu document (XML text) into a page of its own under dir, and
// weaves the page's own markup around the menu: htmlAttributes on <html>, head
// at the end of <head>, bodyStart and bodyEnd around the navigation landmark
// that holds the menu.
function renderMenuPage(dir, xml, { settings = {}, htmlAttributes = '', head = '', bodyStart = '', bodyEnd = '' } = {}) {
  fs.mkdirSync(dir, { recursive: true });
  const menuFile = path.join(dir, 'menu.xml');
  const pageFile = path.join(dir, 'index.html');
  fs.writeFileSync(menuFile, xml);
  renderPage(menuFile, pageFile, settings);
  const page = fs.readFileSync(pageFile, 'utf8')
    .replace(/<html([^>]*)>/, (tag, attributes) => (htmlAttributes ? `<html${attributes} ${htmlAttributes}>` : tag))
    .replace('</head>', `${head}</head>`)
    .replace('<body>\r\n', `<body>\r\n${bodyStart}`)
    .replace('</nav>\r\n', `</nav>\r\n${bodyEnd}`);
  fs.writeFileSync(pageFile, page);
}

// Serves the pages of one test file: pageUrl(variant) gives a rendered variant
// of the test menu, fixtureUrl(name) a hand-written fixture page.
async function openSite(suiteName) {
  const siteDir = outputDir('sites', suiteName);
  if (hostPath()) {
    for (const [variant, settings] of Object.entries(VARIANTS)) {
      renderPage(path.join(FIXTURES, 'menu.xml'), path.join(outputDir('sites', suiteName, variant), 'index.html'), settings);
    }
  }
  const clientDir = hostPath() ? path.dirname(hostPath()) : path.resolve(BROWSER_DIR, '..', '..', 'client');
  const server = await startServer([siteDir, FIXTURE_PAGES, clientDir]);
  return {
    origin: server.origin,
    pageUrl(variant) {
      if (!hostPath()) throw new Error('TAVRIN_HOST must name the tavrin-popup program that renders the test pages');
      return `${server.origin}/${variant}/index.html`;
    },
    fixtureUrl: (name) => `${server.origin}/${name}.html`,
    close: server.close,
  };
}

module.exports = { FIXTURES, FIXTURE_PAGES, hostPath, outputDir, renderPage, renderMenuPage, openSite };
