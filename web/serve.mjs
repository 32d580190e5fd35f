// Serves the built page on 127.0.0.1 for `make web-serve` and the browser
// tests: the files of one folder, nothing below or above it.
//   node web/serve.mjs SITE_DIRECTORY [PORT]
import http from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
};

// Resolves to { server, url } once the server listens; port 0 picks a free one.
export function serve(root, port = 0) {
  const server = http.createServer(async (request, response) => {
    const name = new URL(request.url, 'http://host').pathname.slice(1) || 'index.html';
    const type = TYPES[path.extname(name)];
    if (!type || name.includes('/') || request.method !== 'GET') {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(path.join(root, name));
      response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () =>
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [root, port = '8000'] = process.argv.slice(2);
  if (!root) {
    console.error('usage: node web/serve.mjs SITE_DIRECTORY [PORT]');
    process.exit(2);
  }
  const { url } = await serve(root, Number(port));
  console.log(`rovarank page at ${url} (Ctrl-C stops)`);
}
