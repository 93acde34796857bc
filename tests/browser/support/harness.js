'use strict';
// One browser and one page server per test file; each test gets a fresh browser
// context, and fails when its page reported a script error.
const assert = require('node:assert/strict');
const path = require('node:path');
const { after, afterEach, before } = require('node:test');
const { launchChromium } = require('./browser');
const { openSite, outputDir, renderMenuPage } = require('./pages');

function useMenuPages(suiteName) {
  let browser = null;
  let site = null;
  let opened = [];

  before(async () => {
    browser = await launchChromium();
    site = await openSite(suiteName);
  });

  after(async () => {
    if (browser) await browser.close();
    if (site) await site.close();
  });

  afterEach(async () => {
    const errors = opened.flatMap((entry) => entry.errors);
    await Promise.all(opened.map((entry) => entry.context.close()));
    opened = [];
    assert.deepEqual(errors, [], 'the page reported script errors');
  });

  // Opens a page; options: viewport, hasTouch, colorScheme, init (a script run before the page's own).
  async function open(url, options = {}) {
    const context = await browser.newContext({
      viewport: options.viewport || { width: 1000, height: 700 },
      hasTouch: Boolean(options.hasTouch),
      colorScheme: options.colorScheme || 'light',
    });
    if (options.init) await context.addInitScript(options.init);
    const errors = [];
    context.on('weberror', (webError) => errors.push(String(webError.error())));
    context.setDefaultTimeout(5000);
    const page = await context.newPage();
    opened.push({ context, errors });
    await page.goto(url);
    return page;
  }

  return {
    openVariant: (variant, options) => open(site.pageUrl(variant), options),
    openFixture: (name, options) => open(site.fixtureUrl(name), options),
    // A page the test rendered itself into its site folder (outputDir('sites', suiteName)).
    openUrl: (urlPath, options) => open(site.origin + urlPath, options),
    // Renders a menu document into a page named name (see renderMenuPage for page) and opens it.
    openMenu: (name, xml, page, options) => {
      renderMenuPage(outputDir('sites', suiteName, name), xml, page);
      return open(`${site.origin}/${name}/index.html`, options);
    },
  };
}

// Item titles of every popup on screen, in the order the popups were first opened
// (a popup shown in place inside another holds only its own items).
function visibleMenus(page) {
  return page.evaluate(() =>
    Array.from(document.querySelectorAll('[data-tavrin-popup]:not([hidden])'))
      .map((popup) => Array.from(popup.querySelectorAll(':scope > [role]:not([role="separator"], [data-tavrin-popup])'), (item) => item.textContent)));
}

// The title of the element that has the keyboard focus.
function focusedTitle(page) {
  return page.evaluate(() => document.activeElement.textContent.trim());
}

// Presses each step's key and checks where focus went and which popups show
// ({ key, focused, menus }); check(step) adds what one test looks at besides.
async function walkKeys(page, steps, check = async () => {}) {
  for (const step of steps) {
    await page.keyboard.press(step.key);
    assert.equal(await focusedTitle(page), step.focused, `focus after ${step.key}`);
    assert.deepEqual(await visibleMenus(page), step.menus, `popups after ${step.key}`);
    await check(step);
  }
}

async function screenshot(page, name) {
  await page.screenshot({ path: path.join(outputDir('screenshots'), `${name}.png`) });
}

// The path the browser landed on after following a menu link.
async function landedPath(page) {
  await page.waitForSelector('#landed');
  return page.textContent('#landed');
}

module.exports = { useMenuPages, visibleMenus, focusedTitle, walkKeys, screenshot, landedPath };
