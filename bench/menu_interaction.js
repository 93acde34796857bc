'use strict';
// How long three pointer interactions take on the client menu of a 2,000-link
// menu against a plain CSS menu of the same links (nested lists shown with
// :hover and :focus-within), side by side in one browser run: a first popup
// open from the bar, a nested open inside it, and a move from item to item.
//
// Each move is timed in a trace of the page's main thread, from the task that
// handles the input to the one that commits the frame drawing its result, so it
// covers the browser's hit test and hover state, the menu's handlers, style,
// layout and paint alike (a plain menu does its work before any event reaches
// a script). Pages load in turn, plain then client, and the figures are
// medians over every load.
//
// usage: bash bench/menu_interaction.sh [--host PROGRAM] [--loads N]
//   PROGRAM  a built tavrin-popup (default build/dev/src/tavrin-popup)
//   N        page loads of each menu (default 30)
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

// The renderer's main thread, traced: a move costs the busy time of its tasks from the
// one that handles the input (hit test, hover state, the menu's handlers) through the
// one that commits the frame drawing it (style, layout, paint).
const TRACE_CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink.user_timing'];

function moveCosts(trace, labels) {
  const events = JSON.parse(trace.toString()).traceEvents;
  const marks = events.filter((event) => labels.includes(event.name) && event.cat.includes('blink.user_timing'));
  const main = events.find((event) => event.name === 'thread_name' && event.args.name === 'CrRendererMain' &&
    marks.some((mark) => mark.pid === event.pid));
  if (!main) throw new Error('the trace holds no main thread of the page');
  const onMain = events.filter((event) => event.pid === main.pid && event.tid === main.tid && event.ph === 'X');
  const tasks = onMain.filter((event) => event.name === 'RunTask').sort((a, b) => a.ts - b.ts);
  const inside = (task, name, test = () => true) =>
    onMain.some((event) => event.name === name && event.ts >= task.ts && event.ts < task.ts + task.dur && test(event));
  return labels.map((label) => {
    const mark = marks.find((event) => event.name === label);
    const first = tasks.findIndex((task) => task.ts >= mark.ts &&
      inside(task, 'EventDispatch', (event) => event.args.data.type === 'mousemove'));
    if (first < 0) throw new Error(`the trace shows no pointer move after ${label}`);
    let busy = 0;
    for (let at = first; at < tasks.length; at += 1) {
      busy += tasks[at].dur;
      if (inside(tasks[at], 'Commit')) return busy / 1000;
    }
    throw new Error(`the trace shows no frame after ${label}`);
  });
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

// Moves the pointer onto the item, after a mark in the trace that names the move.
async function markedMove(page, item, label) {
  const { x, y } = await centreOf(item);
  await page.evaluate((name) => performance.mark(name), label);
  await page.mouse.move(x, y);
  return label;
}

function visible(item) {
  return item.waitFor({ state: 'visible' });
}

// One load of one menu, traced: the first open of a section, nested opens up its
// groups, and moves down the first group's links.
async function measureLoad(browser, context, url, menu, section, figures) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(menu.ready);
  await page.mouse.move(VIEWPORT.width - 5, VIEWPORT.height - 5);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const moves = { firstOpen: [], nestedOpen: [], itemMove: [] };
  let count = 0;
  const move = (kind, title) => markedMove(page, menu.item(page, title), `move-${(count += 1)}`)
    .then((label) => kind && moves[kind].push(label));

  await browser.startTracing(page, { categories: TRACE_CATEGORIES });
  await move('firstOpen', `Section ${section}`);
  await visible(menu.item(page, `Group ${section}.${GROUPS}`));
  await move(null, `Group ${section}.${GROUPS}`);
  await visible(menu.item(page, `Item ${section}.${GROUPS}.1`));
  for (let group = GROUPS - 1; group >= 1; group -= 1) {
    await move('nestedOpen', `Group ${section}.${group}`);
    await visible(menu.item(page, `Item ${section}.${group}.1`));
  }
  for (let link = 1; link <= LINKS; link += 1) {
    await move('itemMove', `Item ${section}.1.${link}`);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }
  const trace = await browser.stopTracing();
  for (const [kind, labels] of Object.entries(moves)) figures[kind].push(...moveCosts(trace, labels));
  await page.close();
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function main() {
  const { host, loads } = options();
  if (!fs.existsSync(host)) throw new Error(`no tavrin-popup at ${host} (build it, or name one with --host)`);
  const dir = buildPages(host);
  const server = await startServer([dir]);
  const browser = await launchChromium();
  const figures = {};
  try {
    const context = await browser.newContext({ viewport: VIEWPORT });
    for (const name of Object.keys(MENUS)) figures[name] = { firstOpen: [], nestedOpen: [], itemMove: [] };
    for (let load = 0; load < loads; load += 1) {
      for (const [name, menu] of Object.entries(MENUS)) {
        await measureLoad(browser, context, `${server.origin}/${name}/index.html`, menu, (load % SECTIONS) + 1, figures[name]);
      }
    }
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }

  const rows = [['first popup open', 'firstOpen'], ['nested popup open', 'nestedOpen'], ['item to item move', 'itemMove']];
  console.log(`${SECTIONS * GROUPS * LINKS} links, ${loads} loads of each menu; median ms of main-thread work from the input to its frame`);
  console.log(`${'interaction'.padEnd(20)}${'plain CSS'.padStart(11)}${'client'.padStart(11)}${'ratio'.padStart(9)}`);
  for (const [label, key] of rows) {
    const plain = median(figures.plain[key]);
    const client = median(figures.client[key]);
    console.log(`${label.padEnd(20)}${plain.toFixed(2).padStart(11)}${client.toFixed(2).padStart(11)}${(client / plain).toFixed(2).padStart(9)}`);
  }
}

if (require.main === module) {
  main().catch((error) => {
    console.error(`menu_interaction: ${error.message}`);
    process.exit(1);
  });
}

module.exports = { menuTree, plainMenuPage };
