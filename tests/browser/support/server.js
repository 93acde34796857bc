'use strict';
// A small web server on the loopback address for the menu pages. Paths that
// name no file answer with a plain page that says where the browser landed,
// so link tests can follow a menu to any address.
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
};
// A transparent 1x1 GIF for every icon a page asks for.
const PIXEL = Buffer.from('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7', 'base64');

function findFile(roots, urlPath) {
  for (const root of roots) {
    const file = path.join(root, urlPath);
    if (!file.startsWith(root + path.sep)) continue;
    try {
      if (fs.statSync(file).isFile()) return file;
    } catch {
      // not under this root
    }
  }
  return null;
}

function landingPage(urlPath) {
  const text = urlPath.replace(/[&<>"]/g, (c) => `&#${c.charCodeAt(0)};`);
  return `<!DOCTYPE html><meta charset="utf-8"><title>Landed</title><p id="landed">${text}</p>`;
}

// Serves files from the first of the roots that holds them.
function startServer(roots) {
  const absoluteRoots = roots.map((root) => path.resolve(root));
  const server = http.createServer((request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = findFile(absoluteRoots, urlPath);
    if (file) {
      response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      response.end(fs.readFileSync(file));
    } else if (urlPath.endsWith('.gif')) {
      response.writeHead(200, { 'Content-Type': 'image/gif' });
      response.end(PIXEL);
    } else {
      response.writeHead(200, { 'Content-Type': TYPES['.html'] });
      response.end(landingPage(urlPath));
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        origin: `http://127.0.0.1:${port}`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

module.exports = { startServer };
