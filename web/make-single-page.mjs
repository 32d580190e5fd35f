// Writes the page as one self-contained file: the site's HTML with its
// style sheet, loader and module inlined, the .wasm as base64 in a data
// block, and a Content-Security-Policy that allows those inline parts by
// their hashes and no request to anywhere.  The same site gives the same
// bytes.
//   node web/make-single-page.mjs SITE_DIRECTORY OUTPUT.html
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [site, output] = process.argv.slice(2);
if (!site || !output) {
  console.error('usage: node web/make-single-page.mjs SITE_DIRECTORY OUTPUT.html');
  process.exit(2);
}

const read = (name) => readFileSync(path.join(site, name), 'utf8');
const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

function replaceOnce(text, from, to) {
  const at = text.indexOf(from);
  if (at === -1 || text.indexOf(from, at + 1) !== -1)
    throw new Error(`index.html must hold ${from} exactly once`);
  return text.slice(0, at) + to + text.slice(at + from.length);
}

// Each part is put in once, before the parts that may hold its text.
// Inline text ends at the first "</style" or "</script", whatever its case.
function inlinable(text, tag, name) {
  if (new RegExp(`</${tag}`, 'i').test(text)) throw new Error(`${name} holds </${tag}`);
  return `\n${text}`;
}

const style = inlinable(read('rovarank.css'), 'style', 'rovarank.css');
const module = inlinable(read('rovarank.js'), 'script', 'rovarank.js');
const loader = inlinable(read('rovarank-loader.js'), 'script', 'rovarank-loader.js');
const wasm = readFileSync(path.join(site, 'rovarank.wasm')).toString('base64');

const policy = ["default-src 'none'", `script-src ${hash(module)} ${hash(loader)} 'wasm-unsafe-eval'`,
                `style-src ${hash(style)}`, "connect-src 'none'", "base-uri 'none'",
                "form-action 'none'"].join('; ');

let page = read('index.html');
page = page.replace(/<meta http-equiv="Content-Security-Policy" content="[^"]*">/,
                    `<meta http-equiv="Content-Security-Policy" content="${policy}">`);
if (!page.includes(policy)) throw new Error('index.html has no Content-Security-Policy meta');
// A data block: the browser never runs it, the module decodes it.
page = replaceOnce(page, '</body>',
                   `<script type="application/octet-stream" id="rovarank-wasm">${wasm}</script>\n</body>`);
page = replaceOnce(page, '<link rel="stylesheet" href="rovarank.css">', `<style>${style}</style>`);
page = replaceOnce(page, '<script type="module" src="rovarank.js"></script>',
                   `<script type="module">${module}</script>`);
page = replaceOnce(page, '<script src="rovarank-loader.js"></script>', `<script>${loader}</script>`);
writeFileSync(output, page);
