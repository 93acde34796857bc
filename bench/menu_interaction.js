'use strict';
// How long three pointer interactions take on the client menu of a 2,000-link
// menu against a plain CSS menu of the same links (nested lists shown with
// :hover and :focus-within), side by side in one browser run: a first popup
// open from the bar, a nested open inside it, and a move from item to item.
//
// Each interaction is timed in the page from the first pointer event the move
// causes to the end of the frame it is drawn in (a message posted from the
// frame's animation callback runs after its style, layout and paint), so it
// covers the menu's handlers and the browser's own work alike. Pages load in
// turn, plain then client, and the figures are medians over every load.
//
// usage: bash bench/menu_interaction.sh [--host PROGRAM] [--loads N] [--trace FILE]
//   PROGRAM  a built tavrin-popup (default build/dev/src/tavrin-popup)
//   N        page loads of each menu (default 30)
//   FILE     also writes a DevTools trace of one client load's interactions there
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchChromium } = require('../tests/browser/support/browser');
const { menuXml } = require('../tests/browser/support/menus');
const { startServer } = require('../tests/browser/support/server');

const ROOT = path.resolve(__dirname, '..');
const SECTIONS = 10;
const GROUPS = 10;
const LINKS = 20;
const VIEWPORT = { width: 1366, height: 768 };

function options() {
  const args = process.argv.slice(2);
  const value = (name, fallback) => {
    const at = args.indexOf(name);
    return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
  };
  return {
    host: path.resolve(value('--host', path.join(ROOT, 'build', 'dev', 'src', 'tavrin-popup'))),
    loads: Math.max(1, Number(value('--loads', '30')) || 30),
    trace: value('--trace', ''),
  };
}

// Ten sections of ten groups of twenty links: 2,000 links, 100 nested popups.
function menuTree() {
  return Array.from({ length: SECTIONS }, (_, s) => ({
    title: `Section ${s + 1}`,
    items: Array.from({ length: GROUPS }, (_, g) => ({
      title: `Group ${s + 1}.${g + 1}`,
      items: Array.from({ length: LINKS }, (_, l) => ({
        title: `Item ${s + 1}.${g + 1}.${l + 1}`,
        href: `/p/${s + 1}/${g + 1}/${l + 1}.html`,
      })),
    })),
  }));
}

function escapeHtml(text) {
  return String(text).replace(/[&<>"]/g, (c) => `&#${c.charCodeAt(0)};`);
}

// The anchor: every link in the document from the start, popups shown by CSS alone.
function plainMenuPage(tree) {
  const list = (entries) => `<ul>${entries.map((entry) => {
    const label = entry.href
      ? `<a href="${escapeHtml(entry.href)}">${escapeHtml(entry.title)}</a>`
      : `<a href="#" aria-haspopup="true">${escapeHtml(entry.title)}</a>`;
    return `<li>${label}${entry.items ? list(entry.items) : ''}</li>`;
  }).join('')}</ul>`;
  return `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Plain menu</title><style>
nav { font: 14px/1.35 system-ui, sans-serif; }
nav ul { list-style: none; margin: 0; padding: 0; }
nav > ul { display: flex; background: #f3f5f7; }
nav li { position: relative; }
nav a { display: block; padding: 7px 14px; color: #1f2933; text-decoration: none; white-space: nowrap; }
nav li:hover > a, nav a:focus { background: #dde6f0; }
nav li ul { display: none; position: absolute; left: 0; top: 100%; z-index: 1000; background: #fff;
  border: 1px solid #b9c3cd; border-radius: 6px; box-shadow: 0 6px 20px rgba(15, 23, 42, 0.18); }
nav li li ul { left: 100%; top: 0; }
nav li:hover > ul, nav li:focus-within > ul { display: block; }
</style></head><body><nav aria-label="Main menu">${list(tree)}</nav><main><p>Plain menu.</p></main></body></html>
`;
}

function buildPages(host) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-menu-bench-'));
  const tree = menuTree();
  fs.mkdirSync(path.join(dir, 'plain'));
  fs.writeFileSync(path.join(dir, 'plain', 'index.html'), plainMenuPage(tree));
  fs.mkdirSync(path.join(dir, 'client'));
  const menuFile = path.join(dir, 'client', 'menu.xml');
  fs.writeFileSync(menuFile, menuXml(tree));
  execFileSync(host, ['render', menuFile, '--page', '-o', path.join(dir, 'client', 'index.html')], { stdio: ['ignore', 'ignore', 'inherit'] });
  return dir;
}

// Runs in the page before its own scripts: times from the first pointer event of a
// move to the end of the frame that draws it.
function installProbe() {
  const probe = { start: null, results: [] };
  window.__menuProbe = probe;
  const begin = () => {
    if (probe.start !== null) return;
    probe.start = performance.now();
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        probe.results.push(performance.now() - probe.start);
        probe.start = null;
      };
      channel.port2.postMessage(0);
    });
  };
  for (const type of ['pointerover', 'pointermove']) addEventListener(type, begin, { capture: true, passive: true });
}

// When each menu is ready, and where its item of a title is.
const MENUS = {
  plain: {
    ready: () => true,
    item: (page, title) => page.getByRole('link', { name: title, exact: true }),
  },
  client: {
    // Every popup of the menu is built at idle; the interactions start after that.
    ready: () => document.querySelectorAll('[data-tavrin-popup]').length === 110,
    item: (page, title) => page.getByRole('menuitem', { name: title, exact: true }),
  },
};

async function centreOf(item) {
  const box = await item.boundingBox();
  if (!box) throw new Error(`nothing on screen for ${item}`);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// Moves the pointer onto the item and waits for the probe's figure of that move.
async function timedMove(page, item) {
  const { x, y } = await centreOf(item);
  const before = await page.evaluate(() => window.__menuProbe.results.length);
  await page.mouse.move(x, y);
  await page.waitForFunction((count) => window.__menuProbe.results.length > count && window.__menuProbe.start === null, before)
    .catch((error) => { throw new Error(`no figure for the move onto ${item} at ${x},${y}: ${error.message}`); });
  return page.evaluate(() => window.__menuProbe.results.at(-1));
}

function visible(item) {
  return item.waitFor({ state: 'visible' });
}

// One load of one menu: the first open of a section, nested opens up its groups,
// and moves down the first group's links.
async function measureLoad(context, url, menu, section, figures) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(menu.ready);
  await page.mouse.move(VIEWPORT.width - 5, VIEWPORT.height - 5);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

  figures.firstOpen.push(await timedMove(page, menu.item(page, `Section ${section}`)));
  await visible(menu.item(page, `Group ${section}.${GROUPS}`));
  await timedMove(page, menu.item(page, `Group ${section}.${GROUPS}`));
  await visible(menu.item(page, `Item ${section}.${GROUPS}.1`));
  for (let group = GROUPS - 1; group >= 1; group -= 1) {
    figures.nestedOpen.push(await timedMove(page, menu.item(page, `Group ${section}.${group}`)));
    await visible(menu.item(page, `Item ${section}.${group}.1`));
  }
  for (let link = 1; link <= LINKS; link += 1) {
    figures.itemMove.push(await timedMove(page, menu.item(page, `Item ${section}.1.${link}`)));
  }
  await page.close();
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function main() {
  const { host, loads, trace } = options();
  if (!fs.existsSync(host)) throw new Error(`no tavrin-popup at ${host} (build it, or name one with --host)`);
  const dir = buildPages(host);
  const server = await startServer([dir]);
  const browser = await launchChromium();
  const figures = {};
  try {
    const context = await browser.newContext({ viewport: VIEWPORT });
    await context.addInitScript(installProbe);
    for (const name of Object.keys(MENUS)) figures[name] = { firstOpen: [], nestedOpen: [], itemMove: [] };
    for (let load = 0; load < loads; load += 1) {
      for (const [name, menu] of Object.entries(MENUS)) {
        await measureLoad(context, `${server.origin}/${name}/index.html`, menu, (load % SECTIONS) + 1, figures[name]);
      }
    }
    if (trace) {
      await browser.startTracing(undefined, { path: trace, screenshots: false });
      await measureLoad(context, `${server.origin}/client/index.html`, MENUS.client, 1, { firstOpen: [], nestedOpen: [], itemMove: [] });
      await browser.stopTracing();
    }
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }

  const rows = [['first popup open', 'firstOpen'], ['nested popup open', 'nestedOpen'], ['item to item move', 'itemMove']];
  console.log(`${SECTIONS * GROUPS * LINKS} links, ${loads} loads of each menu; median ms from the pointer event to the end of its frame`);
  console.log(`${'interaction'.padEnd(20)}${'plain CSS'.padStart(11)}${'client'.padStart(11)}${'ratio'.padStart(9)}`);
  for (const [label, key] of rows) {
    const plain = median(figures.plain[key]);
    const client = median(figures.client[key]);
    console.log(`${label.padEnd(20)}${plain.toFixed(2).padStart(11)}${client.toFixed(2).padStart(11)}${(client / plain).toFixed(2).padStart(9)}`);
  }
}

main().catch((error) => {
  console.error(`menu_interaction: ${error.message}`);
  process.exit(1);
});
