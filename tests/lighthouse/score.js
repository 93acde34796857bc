'use strict';
// Prints the Lighthouse scores (accessibility, best practices, SEO) of the example
// site's pages as `tavrin-popup serve` sends them and of the `render --page` output,
// with the audits that cost points. Run through scripts/page-scores.sh.
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const { pathToFileURL } = require('node:url');
const chromeLauncher = require('chrome-launcher');

const ROOT = path.resolve(__dirname, '..', '..');
const HOST = process.env.TAVRIN_HOST || path.join(ROOT, 'build', 'dev', 'src', 'tavrin-popup');
const CATEGORIES = ['accessibility', 'best-practices', 'seo'];

// Starts `serve` on a free port for a folder; resolves to the child and its URL.
function serve(folder, extra = []) {
  const child = spawn(HOST, ['serve', folder, '--port', '0', '--access-log', '/dev/null', ...extra], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    child.once('error', reject);
    readline.createInterface({ input: child.stdout }).once('line', (line) => {
      const match = / at (http:\/\/\S+)$/.exec(line);
      if (match) resolve({ child, url: match[1].replace(/\/$/, '') });
      else reject(new Error(`serve announced no URL: ${line}`));
    });
  });
}

async function main() {
  // An ES module, found through NODE_PATH as the CommonJS ones are.
  const { default: lighthouse } = await import(pathToFileURL(require.resolve('lighthouse/core/index.js')).href);
  const rendered = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-scores-'));
  execFileSync(HOST, ['render', path.join(ROOT, 'examples', 'site', 'menu.xml'), '--page', '-o', path.join(rendered, 'index.html')]);
  const site = await serve(path.join(ROOT, 'examples', 'site'), ['--client-files', '/']);
  const page = await serve(rendered);
  const chrome = await chromeLauncher.launch({
    chromePath: process.env.CHROMIUM || '/usr/bin/chromium',
    chromeFlags: ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run'],
  });
  const targets = [
    ['example site /', `${site.url}/`],
    ['example site /products.asp?lang=fr', `${site.url}/products.asp?lang=fr`],
    ['example site /service.asp', `${site.url}/service.asp`],
    ['render --page', `${page.url}/index.html`],
  ];
  let allFull = true;
  try {
    console.log(['page'.padEnd(40), ...CATEGORIES.map((name) => name.padStart(15))].join(''));
    for (const [name, url] of targets) {
      const result = await lighthouse(url, { port: chrome.port, onlyCategories: CATEGORIES, logLevel: 'error' });
      const { categories, audits } = result.lhr;
      const scores = CATEGORIES.map((id) => Math.round(categories[id].score * 100));
      console.log([name.padEnd(40), ...scores.map((score) => String(score).padStart(15))].join(''));
      for (const id of CATEGORIES) {
        if (categories[id].score === 1) continue;
        allFull = false;
        for (const ref of categories[id].auditRefs) {
          const audit = audits[ref.id];
          if (ref.weight > 0 && audit.score !== null && audit.score < 1) console.log(`    ${id}: ${audit.id}: ${audit.title}`);
        }
      }
    }
  } finally {
    await chrome.kill();
    site.child.kill('SIGTERM');
    page.child.kill('SIGTERM');
    fs.rmSync(rendered, { recursive: true, force: true });
  }
  process.exitCode = allFull ? 0 : 1;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 2;
});
