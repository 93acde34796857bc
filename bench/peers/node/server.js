'use strict';
// The example pages over Node's http module, one process per worker (node:cluster).
//   node server.js SITE_DIR PORT WORKERS
const cluster = require('node:cluster');
const http = require('node:http');
const pages = require('./pages');

const [site, port, workers] = process.argv.slice(2);
if (cluster.isPrimary) {
  for (let i = 0; i < Number(workers); ++i) cluster.fork();
  cluster.on('exit', (worker, code) => {
    console.error(`worker ${worker.process.pid} ended (${code})`);
    process.exit(1);
  });
} else {
  http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const page = pages[url.pathname];
    if (page === undefined) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    let body;
    try {
      body = page(site, url.searchParams);
    } catch (error) {
      response.writeHead(500, { 'Content-Type': 'text/plain' }).end(`${error.message}\n`);
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(body);
  }).listen(Number(port), '127.0.0.1');
}
