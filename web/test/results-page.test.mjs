// The console's results page (`--format=html`) opened from disk in headless
// Chromium with scripts turned off, against the Linux program's JSON for the
// same folder: every table's rows, axe-core, the Nu HTML Checker, the print
// on A4 through Chromium's PDF (read back with poppler's tools), the
// narrow screen, light and dark, and the layout turned right to left.  Run
// with `make test-web`.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { after, before, test } from 'node:test';
import { readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  ROOT, htmlErrors, linuxResults, makeCrowdedSeason, makeSampleSeason, recordHeader, runLinux, scratchFolder,
  startBrowser, writeFile,
} from './support.mjs';

// A page the checker must pass, and the same page with one fault each,
// which the checker finds on the line given.
const SOUND = '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<title>Results</title>\n' +
  '</head>\n<body>\n<main>\n<h1 id="top">Results</h1>\n<table>\n<thead><tr><th scope="col">Name</th></tr></thead>\n' +
  '<tbody><tr><td>Astrid</td></tr></tbody>\n</table>\n</main>\n</body>\n</html>\n';
const BROKEN = [
  { what: 'a block in a paragraph', from: '<h1 id="top">Results</h1>', to: '<p><div>Results</div></p>', line: 9,
    found: /No “p” element in scope but a “p” end tag seen/ },
  { what: 'two elements of one id', from: '<main>', to: '<main>\n<p id="top">x</p>', line: 10,
    found: /Duplicate ID “top”/ },
  { what: 'no title', from: '<title>Results</title>', to: '', line: 6,
    found: /Element “head” is missing a required instance of child element “title”/ },
  { what: 'a cell outside a row', from: '<tr><td>Astrid</td></tr>', to: '<td>Astrid</td>', line: 12,
    found: /Stray start tag “td”|“td” start tag in table body/ },
  { what: 'an unknown attribute', from: '<main>', to: '<main colour="red">', line: 8,
    found: /Attribute “colour” not allowed/ },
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
  for (const [i, { what, line, found }] of BROKEN.entries()) {
    const mine = errors.filter((error) => error.startsWith(`broken-${i}.html:`));
    assert.ok(mine.length > 0, what);
    assert.ok(mine.some((error) => error.startsWith(`broken-${i}.html:${line}: `) && found.test(error)),
              `${what}: ${mine.join('; ')}`);
  }
  assert.throws(() => htmlErrors(path.join(dir, 'missing.html')), /ENOENT/);
});

let browser;
let scriptless;
before(async () => {
  browser = await startBrowser();
  scriptless = await startBrowser({ javaScriptEnabled: false });
});
after(async () => {
  await browser?.close();
  await scriptless?.close();
});

// The moment every page here says it was made: 14 November 2023, 22:13 UTC.
const MADE_ON = '1700000000';

const catalogs = new Map();
function catalog(code) {
  if (!catalogs.has(code)) catalogs.set(code, JSON.parse(readFileSync(path.join(ROOT, `lang/${code}.json`), 'utf8')));
  return catalogs.get(code);
}

// The form of a count that the language's rule picks.
function pluralForm(words, count) {
  const rule = words['@plural'];
  if (rule === 'fr') return count <= 1 ? 'one' : 'other';
  if (count === 1) return 'one';
  return rule === 'one-few-other' && count >= 2 && count <= 4 ? 'few' : 'other';
}

function shownNumber(words, number) {
  const digits = String(Math.abs(number));
  const grouped = Math.abs(number) < words['@group-from'] ? digits
    : digits.replace(/\B(?=(\d{3})+$)/g, words['@group']);
  return (number < 0 ? '-' : '') + grouped;
}

// The message key in the language, its values put in (numbers as the
// language writes them); a message with forms takes the one count picks.
function said(words, key, values = {}, count = null) {
  const text = words[key];
  assert.ok(text !== undefined, `${key} is in the catalog`);
  const form = typeof text === 'string' ? text : text[pluralForm(words, count)] ?? text.other;
  return form.replace(/\{([a-z_]+)\}/g, (_, name) =>
    (typeof values[name] === 'number' ? shownNumber(words, values[name]) : values[name]));
}

// An ISO date, as the JSON gives it, in the language's short form.
function shownDate(words, iso) {
  const [year, month, day] = iso.split('-');
  const parts = { yyyy: year, yy: year.slice(2), MM: month, M: String(Number(month)), dd: day, d: String(Number(day)) };
  return words['@date'].replace(/yyyy|yy|MM|M|dd|d/g, (token) => parts[token]);
}

const shownCorrections = (json) => (json.adjustments ?? []).length > 0;
const correctedIn = (json, entrant, action, course) => (json.adjustments ?? [])
  .some((line) => line.entrant === entrant && line.action === action && line.course === course);

// A standings cell of the JSON's row for course k: blank where the course is
// not raced or void, the marks of a disqualification and of no result, the
// points, bracketed where they do not count.
function gridCell(words, json, row, k) {
  const course = json.courses[k];
  if (course?.raced === false || course?.void || course === undefined) return '';
  const status = course.results.find((result) => result.entrant === row.entrant)?.status;
  if (status === 'dsq') return said(words, 'mark.dsq');
  if (status !== 'ok') return '\u2013';
  const points = row.course_points[k];
  return row.counted[k] ? shownNumber(words, points) : said(words, 'results.dropped', { points });
}

// The name cell: the name, and a listed entrant's club, number and category.
function nameCell(words, row, fields) {
  const who = [row.club, row.number === null ? null : said(words, 'results.number', { number: row.number }),
               row.category].filter((field) => field !== null && field !== undefined);
  const name = row.display_name ?? row.name;
  return fields && who.length > 0 ? `${name} (${who.join(', ')})` : name;
}

function gridRow(words, json, row) {
  const tieBreak = { countback: 'results.tiebreak-countback', last: 'results.tiebreak-last' };
  return [shownNumber(words, row.rank), nameCell(words, row, 'display_name' in row),
          ...row.course_points.map((_, k) => gridCell(words, json, row, k)),
          ...(shownCorrections(json) ? [shownNumber(words, row.adjustment)] : []),
          shownNumber(words, row.points),
          ...(json.rules.tiebreak.length > 0 ? [row.decided_by ? said(words, tieBreak[row.decided_by]) : ''] : [])];
}

function courseRow(words, json, course, row) {
  const name = row.display_name ?? row.name;
  if (row.rank === null) return ['', name, said(words, row.status === 'dsq' ? 'mark.dsq' : 'mark.dns'), '', ''];
  const marked = shownCorrections(json) && correctedIn(json, row.entrant, 'time', course.course);
  return [shownNumber(words, row.rank), name, marked ? `${row.time} *` : row.time, shownNumber(words, row.points),
          shownDate(words, row.date)];
}

function adjustmentRow(words, json, line) {
  const names = new Map([...json.total ?? [], ...json.courses.flatMap((course) => course.results)]
    .map((row) => [row.entrant, row.display_name ?? row.name]));
  const added = (line.value ?? 0) >= 0;
  const value = Math.abs(line.value ?? 0);
  const change = line.action === 'dsq' ? said(words, 'results.change-dsq')
    : line.action === 'void' ? said(words, 'results.change-void')
      : line.action === 'time' ? said(words, added ? 'results.change-time-added' : 'results.change-time-removed',
                                      { seconds: value })
        : said(words, added ? 'results.change-points-added' : 'results.change-points-removed', { count: value },
               value);
  return [line.entrant === null ? said(words, 'results.everyone') : names.get(line.entrant),
          line.course === null ? said(words, 'table.total') : said(words, 'course.heading', { course: line.course }),
          change, line.reason];
}

/// The cell texts of each body row of the tables in selector; a name cell
/// with the list's fields as "name (club, number, category)".
function tableRows(page, selector) {
  return page.locator(selector).evaluateAll((tables) => tables.flatMap((table) =>
    [...table.tBodies].flatMap((body) => [...body.rows]).map((row) => [...row.cells].map((cell) => {
      const who = cell.querySelector('.who');
      if (who === null) return cell.textContent;
      const name = cell.textContent.slice(0, cell.textContent.length - who.textContent.length);
      return `${name} (${[...who.children].map((field) => field.textContent).join(', ')})`;
    }))));
}

// Every table of the results page holds the rows of the program's JSON for
// the same folder and rules, in its order, in the words and forms of the
// page's language: the standings, each category's under its heading, each
// course raced (a void one under its reason) and the corrections.
async function assertTablesAsJson(page, json, code) {
  const words = catalog(code);
  assert.equal(await page.locator('html').getAttribute('lang'), code);
  assert.deepEqual(await tableRows(page, '#standings table'), json.total.map((row) => gridRow(words, json, row)));
  const categories = json.categories ?? [];
  assert.deepEqual(await page.locator('section.category h2').allTextContents(),
                   categories.map(({ category }) => said(words, 'results.category', { category })));
  for (const [i, { total }] of categories.entries()) {
    assert.deepEqual(await tableRows(page, `section.category#category-${i + 1} table`),
                     total.map((row) => gridRow(words, json, row)), `category ${i + 1}`);
  }
  assert.deepEqual(await page.locator('section.course h2').allTextContents(),
                   json.courses.map(({ course }) => said(words, 'course.heading', { course })));
  for (const course of json.courses) {
    const section = `section.course#course-${course.course}`;
    const raced = course.raced !== false;
    assert.deepEqual(await page.locator(`${section} .void`).allTextContents(),
                     course.void ? [said(words, 'results.void', { reason: course.void })] : [], `course ${course.course}`);
    assert.equal(await page.locator(`${section} table`).count(), raced ? 1 : 0, `course ${course.course}`);
    assert.deepEqual(await tableRows(page, `${section} table`),
                     raced ? course.results.map((row) => courseRow(words, json, course, row)) : [],
                     `course ${course.course}`);
  }
  assert.deepEqual(await tableRows(page, '#adjustments table'),
                   shownCorrections(json) ? json.adjustments.map((line) => adjustmentRow(words, json, line)) : []);
  assert.equal(await page.locator('#problems li').count(), json.problems.length);
}

const LIST = 'file,name,club,number,category\nASTRID,Astrid Berg,Oslo OK,7,W\nBJORN,Björn,Umeå,12,M\n' +
  'CLAUDINE,Claudine,Aarhus,3,W\nDAGMAR,,Brno,5,W\nERIK,\u202eErik \u2067the\u2069 evil,,9,M\nZED,Zed,,,M\n';
const CORRECTIONS = 'entrant,course,action,value,reason\nBJORN,1,time,+10,jump start\nERIK,2,dsq,,cut the course\n' +
  '*,3,void,,"flooded <b>&amp; \u202ecut"\nASTRID,,points,-4,late entry\nCLAUDINE,4,time,-5,clock fast\n' +
  'FREYA,,points,1,helped\n';

// The seasons the results page is checked on, each in a language: a list
// with categories and every kind of correction; wide and right-to-left
// names, dates from 1980 to 2107 and tie-breaks; missing and broken files
// ranked as DNS, and courses not raced yet.
const SEASONS = [
  { what: 'a list and corrections', lang: 'en', args: [], make(dir) {
    makeSampleSeason(dir);
    writeFile(dir, 'entrants.csv', Buffer.from(LIST));
    writeFile(dir, 'adjustments.csv', Buffer.from(CORRECTIONS));
  } },
  { what: 'wide names, dates and tie-breaks', lang: 'de', args: ['--best=6', '--tiebreak=countback,last'],
    make: (dir) => makeCrowdedSeason(dir, 40) },
  { what: 'missing results as DNS and courses not raced', lang: 'cs', args: ['--missing=dns', '--ties=share'],
    make(dir) {
      makeSampleSeason(dir);
      for (const name of readdirSync(dir)) if (/\.cd[78]$/.test(name)) rmSync(path.join(dir, name));
      rmSync(path.join(dir, 'ERIK.cd5'));
      writeFile(dir, 'FREYA.cd6', Buffer.alloc(0));
      writeFile(dir, 'DAGMAR.cd4', Buffer.from('ROVA\0', 'latin1'));
      for (let course = 2; course <= 6; ++course) writeFile(dir, `ZED.cd${course}`, recordHeader(2000 + course));
    } },
];

/// The console's results page for dir with args, written to a file of its
/// own in a fresh folder; returns its path and bytes.
function resultsPage(t, dir, args) {
  const run = runLinux(dir, ['--format=html', ...args], { SOURCE_DATE_EPOCH: MADE_ON });
  assert.equal(run.status, 0, run.errors);
  const file = path.join(scratchFolder(t), 'results.html');
  writeFileSync(file, run.bytes);
  return { file, html: run.output };
}

function madeSeasons(t) {
  return SEASONS.map((season) => {
    const dir = scratchFolder(t);
    season.make(dir);
    return { ...season, dir, ...resultsPage(t, dir, [`--lang=${season.lang}`, ...season.args]) };
  });
}

test('the results page opened from disk with scripts off holds every table of the JSON, in the shown form ' +
     'of its language', async (t) => {
  for (const season of madeSeasons(t)) {
    const json = linuxResults(season.dir, season.args);
    const page = await scriptless.context.newPage();
    await page.goto(pathToFileURL(season.file).href);
    assert.doesNotMatch(season.html, /<script|\son[a-z]+=|javascript:/i, season.what);
    await assertTablesAsJson(page, json, season.lang);
    await page.close();
  }
});

const AXE = readFileSync(path.join(ROOT, 'web/node_modules/axe-core/axe.min.js'), 'utf8');

// axe-core's rules on the page as it stands, evaluated through the
// DevTools protocol past the page's policy (axe waits on timers, which run
// only with scripts on).
async function assertAccessible(page, what) {
  await page.evaluate(AXE);
  const violations = await page.evaluate(async () =>
    (await globalThis.axe.run(document, { resultTypes: ['violations'] })).violations
      .map((v) => `${v.id}: ${v.nodes.length} (${v.nodes[0].target.join(' ')})`));
  assert.deepEqual(violations, [], `axe-core on ${what}`);
}

test('the results page is valid HTML to the Nu HTML Checker, and axe-core finds nothing on it, light and dark; ' +
     'its policy refuses nothing and its style is in force', async (t) => {
  const seasons = madeSeasons(t);
  assert.deepEqual(htmlErrors(...seasons.map((season) => season.file)), []);
  for (const season of seasons) {
    const page = await browser.context.newPage();
    await page.addInitScript(() => {
      globalThis.refused = [];
      document.addEventListener('securitypolicyviolation', (event) => globalThis.refused.push(event.violatedDirective));
    });
    await page.goto(pathToFileURL(season.file).href);
    assert.deepEqual(await page.evaluate(() => globalThis.refused), [], season.what);
    // The style sheet's own margin, which the browser's default is not.
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).marginTop), '0px', season.what);
    for (const colorScheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme });
      await assertAccessible(page, `${season.what}, ${colorScheme}`);
    }
    await page.close();
  }
});

function poppler(program, args) {
  const run = spawnSync(program, args, { encoding: 'utf8' });
  assert.equal(run.status, 0, `${program}: ${run.stderr}`);
  return run.stdout;
}

/// The results page at file printed on A4 by Chromium with scripts off:
/// the text of each page as pdftotext lays it out, each line trimmed and
/// its runs of blanks made one, empty lines left out.
async function printedPages(t, file) {
  const page = await scriptless.context.newPage();
  await page.goto(pathToFileURL(file).href);
  const pdf = path.join(scratchFolder(t), 'print.pdf');
  writeFileSync(pdf, await page.pdf({ format: 'A4', preferCSSPageSize: true }));
  const headings = await page.locator('h2').allTextContents();
  await page.close();
  const pages = Number(poppler('pdfinfo', [pdf]).match(/^Pages:\s+(\d+)$/m)[1]);
  const texts = Array.from({ length: pages }, (_, k) =>
    poppler('pdftotext', ['-f', String(k + 1), '-l', String(k + 1), '-layout', pdf, '-']).split('\n')
      .map((line) => line.trim().replace(/\s+/g, ' ')).filter(Boolean));
  return { texts, headings };
}

// The headings a line of the print holds, side by side, or none where it
// holds anything else.
function headingsOf(line, headings) {
  const found = [];
  for (let rest = line; rest !== '';) {
    const heading = headings.find((h) => rest === h || rest.startsWith(`${h} `));
    if (heading === undefined) return [];
    found.push(heading);
    rest = rest.slice(heading.length + 1);
  }
  return found;
}

// Each heading stands on one page only, on a line of headings, and never
// last on it: the line after it, on the same page, begins with its table's
// column headings where it has a table (the first of those side by side).
function assertHeadingsKept(texts, headings, tables) {
  for (const heading of headings) {
    const on = texts.flatMap((lines, k) => lines.map((line, at) => ({ k, at, line })))
      .filter(({ line }) => headingsOf(line, headings).includes(heading));
    assert.equal(on.length, 1, `${heading} is on one page`);
    const { k, at, line } = on[0];
    assert.ok(at + 1 < texts[k].length, `${heading} is not at the foot of page ${k + 1}`);
    const first = headingsOf(line, headings)[0];
    if (tables.has(first)) assert.ok(texts[k][at + 1].startsWith(tables.get(first)), `${heading}: ${texts[k][at + 1]}`);
  }
}

const escaped = (text) => text.replace(/[\\^$.*+?()[\]{}|]/g, '\\$&');

test('the results page prints 30 entrants on at most 4 A4 pages, every table whole under its heading', async (t) => {
  const dir = scratchFolder(t);
  makeCrowdedSeason(dir, 30);
  const { file } = resultsPage(t, dir, []);
  const { texts, headings } = await printedPages(t, file);
  assert.ok(texts.length <= 4, `${texts.length} pages`);
  for (const [k, lines] of texts.entries()) assert.ok(lines.length > 0, `page ${k + 1} is blank`);
  const words = catalog('en');
  const courseColumns = ['table.rank', 'table.name', 'table.time'].map((key) => said(words, key)).join(' ');
  const gridColumns = [said(words, 'table.rank'), said(words, 'table.name'), '1 2 3 4 5 6 7 8'].join(' ');
  const json = linuxResults(dir, []);
  const tables = new Map([[said(words, 'results.standings'), gridColumns],
    ...json.courses.map(({ course }) => [said(words, 'course.heading', { course }), courseColumns])]);
  assert.deepEqual(headings.filter((heading) => tables.has(heading)), [...tables.keys()]);
  assertHeadingsKept(texts, headings, tables);
  // Every row a Latin name makes plain to find stands on its table's page.
  const pageOf = (heading) => texts.findIndex((lines) => lines.some((line) => headingsOf(line, headings).includes(heading)));
  const latin = (row) => /^(racer|x|Åsa|Jörg|Zoë|Ğül)\d+$/.test(row.name);
  assert.ok(json.total.filter(latin).length >= 10);
  for (const row of json.total.filter(latin)) {
    const line = new RegExp(`^${row.rank} ${escaped(row.name)} .* ${row.points}$`);
    assert.ok(texts[pageOf(said(words, 'results.standings'))].some((text) => line.test(text)), row.name);
  }
  for (const course of json.courses) {
    const lines = texts[pageOf(said(words, 'course.heading', { course: course.course }))];
    for (const row of course.results.filter(latin)) {
      const line = new RegExp(`(^| )${row.rank} ${escaped(row.name)} ${escaped(row.time)} ${row.points} `);
      assert.ok(lines.some((text) => line.test(text)), `course ${course.course}, ${row.name}`);
    }
  }
});

test('the results page prints each category on pages of its own, each table under its heading', async (t) => {
  const [season] = madeSeasons(t);
  const { texts, headings } = await printedPages(t, season.file);
  const words = catalog(season.lang);
  const json = linuxResults(season.dir, season.args);
  const categories = json.categories.map(({ category }) => said(words, 'results.category', { category }));
  assert.deepEqual(headings.filter((heading) => categories.includes(heading)), categories);
  const gridColumns = [said(words, 'table.rank'), said(words, 'table.name')].join(' ');
  assertHeadingsKept(texts, headings, new Map([[said(words, 'results.standings'), gridColumns],
    ...categories.map((heading) => [heading, gridColumns])]));
  for (const category of categories) {
    const k = texts.findIndex((lines) => lines.includes(category));
    assert.equal(texts[k][0], category, `${category} begins its page`);
    const others = headings.filter((heading) => heading !== category && texts[k].includes(heading));
    assert.deepEqual(others, [], `${category} has its page to itself`);
  }
});

// Where a table is too wide for a phone it scrolls in its section, which
// axe-core finds: no key reaches it.
test('at 375 px the results page does not scroll sideways, nor any table in it, and axe-core finds nothing, ' +
     'light and dark', async (t) => {
  const narrow = scratchFolder(t);
  makeCrowdedSeason(narrow, 30);
  const seasons = madeSeasons(t);
  // The widest grid, its tie-break column's words, in every language.
  const wide = seasons.find((season) => season.args.some((arg) => arg.startsWith('--tiebreak=')));
  const pages = [...seasons, { what: '30 entrants', ...resultsPage(t, narrow, ['--lang=fr']) },
    ...['en', 'fr', 'es', 'sv', 'cs'].map((lang) =>
      ({ what: `${wide.what} in ${lang}`, ...resultsPage(t, wide.dir, [`--lang=${lang}`, ...wide.args]) }))];
  const page = await scriptless.context.newPage();
  const checked = await browser.context.newPage();
  for (const shown of [page, checked]) await shown.setViewportSize({ width: 375, height: 800 });
  for (const { what, file } of pages) {
    await page.goto(pathToFileURL(file).href);
    await checked.goto(pathToFileURL(file).href);
    for (const colorScheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme });
      const width = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(width <= 375, `${what}, ${colorScheme}: ${width} px wide`);
      const scrolled = await page.locator('main > section').evaluateAll((parts) =>
        parts.filter((part) => part.scrollWidth > part.clientWidth).map((part) => part.id));
      assert.deepEqual(scrolled, [], `${what}, ${colorScheme}`);
      await checked.emulateMedia({ colorScheme });
      await assertAccessible(checked, `${what} at 375 px, ${colorScheme}`);
    }
  }
  await page.close();
  await checked.close();
});

// No language the catalog holds is written right to left yet: the page
// turned so shows whether its layout follows the direction.
test('the results page turned right to left mirrors its layout, at 960 and at 375 px', async (t) => {
  const [season] = madeSeasons(t);
  const page = await browser.context.newPage();
  await page.goto(pathToFileURL(season.file).href);
  await page.evaluate(() => document.documentElement.setAttribute('dir', 'rtl'));
  for (const width of [960, 375]) {
    await page.setViewportSize({ width, height: 800 });
    const [main, title, rank, name, total] = await page.evaluate(() => {
      const box = (element) => {
        const range = document.createRange();
        range.selectNodeContents(element);
        const { left, right } = range.getBoundingClientRect();
        return { left, right };
      };
      const row = document.querySelector('#standings tbody tr');
      return [document.querySelector('main').getBoundingClientRect(), box(document.querySelector('h1')),
              row.cells[0].getBoundingClientRect(), { cell: row.cells[1].getBoundingClientRect(),
                                                      text: box(row.cells[1].querySelector('bdi')) },
              box(row.querySelector('td.total'))];
    });
    assert.ok(Math.abs(title.right - main.right) < 2, `${width} px: the title stands at the right`);
    assert.ok(rank.left > name.cell.right - 1, `${width} px: the rank stands right of the name`);
    assert.ok(name.cell.right - name.text.right < 8, `${width} px: the name begins at its cell's right`);
    assert.ok(total.right < name.cell.left, `${width} px: the total stands left of the name`);
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= width, `${width} px wide`);
  }
  await page.close();
});
