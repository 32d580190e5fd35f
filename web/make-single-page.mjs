// Writes the page as one self-contained file: the site's HTML with its
// style sheet, loader and modules inlined, the .wasm as base64 in a data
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

// The page's modules as one module script.  They keep to a small part of
// the language's module syntax, which is all this reads: one-line
// `import { a, b as c } from './file.js';` of the site's own files, and
// `export` before a top-level function, const or let.  Each module becomes
// a function run once, after those it imports, in the order a browser
// runs them; its exports are the object it returns.
const IMPORT = /^import \{([^}]*)\} from '\.\/([a-z0-9-]+\.js)';\n/gm;
const EXPORT = /^export (?:async function|function|const|let) ([A-Za-z_$][\w$]*)/gm;

function bundle(entry) {
  const done = new Map();
  const parts = [];
  const visit = (name, from) => {
    if (done.has(name)) {
      if (done.get(name) === null) throw new Error(`${from} and ${name} import each other`);
      return;
    }
    done.set(name, null);
    const text = read(name);
    const imports = [...text.matchAll(IMPORT)];
    for (const [, , file] of imports) visit(file, name);
    const exports = [...text.matchAll(EXPORT)].map((match) => match[1]);
    let body = text.replace(IMPORT, '').replace(/^export /gm, '');
    if (/^(?:import|export)\b(?!\.meta)/m.test(body))
      throw new Error(`${name} uses module syntax this bundler does not read`);
    const variable = (file) => `module_${file.replace(/\.js$/, '').replace(/-/g, '_')}`;
    const bindings = imports.map(([, names, file]) => {
      const list = names.split(',').map((n) => n.trim()).filter(Boolean)
        .map((n) => n.replace(/^(\S+) as (\S+)$/, '$1: $2'));
      return `const { ${list.join(', ')} } = ${variable(file)};\n`;
    });
    parts.push(`// ${name}\nconst ${variable(name)} = (() => {\n${bindings.join('')}${body}` +
               `return { ${exports.join(', ')} };\n})();\n`);
    done.set(name, variable(name));
  };
  visit(entry, 'index.html');
  return parts.join('\n');
}

const style = inlinable(read('rovarank.css'), 'style', 'rovarank.css');
const module = inlinable(bundle('rovarank.js'), 'script', 'the page\'s modules');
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
