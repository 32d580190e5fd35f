// The console's results page (`--format=html`) opened from disk in headless
// Chromium with scripts turned off, against the Linux program's JSON for the
// same folder: every table's rows, axe-core, the Nu HTML Checker, the print
// on A4 through Chromium's PDF (read back with poppler's tools) and the
// narrow screen, light and dark.  Run with `make test-web`.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { htmlErrors, scratchFolder } from './support.mjs';

// A page the checker must pass, and the same page with one fault each,
// which the checker finds on the line given.
const SOUND = '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<title>Results</title>\n' +
  '</head>\n<body>\n<main>\n<h1 id="top">Results</h1>\n<table>\n<thead><tr><th scope="col">Name</th></tr></thead>\n' +
  '<tbody><tr><td>Astrid</td></tr></tbody>\n</table>\n</main>\n</body>\n</html>\n';
const BROKEN = [
  { what: 'a block in a paragraph', from: '<h1 id="top">Results</h1>', to: '<p><div>Results</div></p>', line: 9,
    said: /No “p” element in scope but a “p” end tag seen/ },
  { what: 'two elements of one id', from: '<main>', to: '<main>\n<p id="top">x</p>', line: 10,
    said: /Duplicate ID “top”/ },
  { what: 'no title', from: '<title>Results</title>', to: '', line: 6,
    said: /Element “head” is missing a required instance of child element “title”/ },
  { what: 'a cell outside a row', from: '<tr><td>Astrid</td></tr>', to: '<td>Astrid</td>', line: 12,
    said: /Stray start tag “td”|“td” start tag in table body/ },
  { what: 'an unknown attribute', from: '<main>', to: '<main colour="red">', line: 8,
    said: /Attribute “colour” not allowed/ },
];

test('the Nu HTML Checker passes a sound page and finds each fault of a broken one, in its line', async (t) => {
  const dir = scratchFolder(t);
  const sound = path.join(dir, 'sound.html');
  writeFileSync(sound, SOUND);
  assert.deepEqual(htmlErrors(sound), []);
  const files = BROKEN.map(({ from, to }, i) => {
    assert.ok(SOUND.includes(from));
    const file = path.join(dir, `broken-${i}.html`);
    writeFileSync(file, SOUND.replace(from, to));
    return file;
  });
  const errors = htmlErrors(...files);
  for (const [i, { what, line, said }] of BROKEN.entries()) {
    const mine = errors.filter((error) => error.startsWith(`broken-${i}.html:`));
    assert.ok(mine.length > 0, what);
    assert.ok(mine.some((error) => error.startsWith(`broken-${i}.html:${line}: `) && said.test(error)),
              `${what}: ${mine.join('; ')}`);
  }
  assert.throws(() => htmlErrors(path.join(dir, 'missing.html')), /ENOENT/);
});
