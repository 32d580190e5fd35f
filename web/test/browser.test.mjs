// The page in headless Chromium, opened from disk as the single file,
// against the Linux program on the same files: the report byte for byte,
// the diagnostic apart from it, the exit status, and every table row equal
// to the program's JSON results.  Run with `make test-web`.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { after, before, test } from 'node:test';
import { existsSync, mkdirSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  PAGE, ROOT, ZONE, dropFolder, dropPaths, linuxResults, localSeconds, makeCrowdedSeason, makeSampleSeason,
  noteObserving, rankInPage, recordHeader, runLinux, scratchFolder, shownResult, startBrowser, watchedRead,
  writeFile,
} from './support.mjs';

const AXE = readFileSync(path.join(ROOT, 'web/node_modules/axe-core/axe.min.js'), 'utf8');
const SITE_PAGE = path.join(path.dirname(PAGE), 'site/index.html');

let browser;
before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

// The Linux program writes its diagnostic straight to standard output,
// past the report's buffer, so it can stand anywhere in the output; the
// page shows the two apart.  Taken out of the output once, it must leave
// exactly the page's report.  With missing results ranked as DNS, what it
// notes goes to standard error, and the page shows that.
function assertSameAsLinux(shown, linux, diagnostic) {
  assert.equal(shown.diagnostic, diagnostic);
  assert.equal(shown.exit, linux.status);
  if (diagnostic === '' || diagnostic === linux.errors) {
    assert.equal(shown.report, linux.output);
    return;
  }
  const splits = [];
  for (let at = linux.output.indexOf(diagnostic); at !== -1;
       at = linux.output.indexOf(diagnostic, at + 1))
    splits.push(linux.output.slice(0, at) + linux.output.slice(at + diagnostic.length));
  assert.ok(splits.includes(shown.report),
            `the page's report is not the Linux output without "${diagnostic}"`);
}

/// The cell texts of each row of the table matched by selector.
function tableRows(page, selector) {
  return page.locator(selector).evaluateAll((tables) => tables.flatMap((table) =>
    [...table.tBodies].flatMap((body) => [...body.rows])
      .map((row) => [...row.cells].map((cell) => cell.textContent))));
}

// A number and a record date (the JSON's YYYY-MM-DD) as the page shows
// them in English: digits grouped by commas from 1,000, the date as
// M/d/yy.
const englishNumber = (n) => String(n).replace(/\B(?=(\d{3})+$)/g, ',');
const englishDate = (iso) =>
  iso.replace(/^\d\d(\d\d)-(\d\d)-(\d\d)$/, (_, y, m, d) => `${Number(m)}/${Number(d)}/${y}`);

// Whether the JSON's corrections hold a line of action for entrant (on
// course, where one is given).
const correctedIn = (json, entrant, action, course = null) => (json.adjustments ?? [])
  .some((line) => line.entrant === entrant && line.action === action && (course === null || line.course === course));

// A course table's row as the page shows the JSON's row: a DNS or DSQ row
// has no rank, time or date, and a time that time lines changed is marked.
const courseCells = (row, json = {}, course = 0) => [
  row.rank === null ? '' : englishNumber(row.rank), row.name,
  row.status === 'dsq' ? 'DSQ' : row.time === null ? 'DNS'
    : correctedIn(json, row.entrant, 'time', course) ? `${row.time} *` : row.time,
  englishNumber(row.points), row.date === null ? '' : englishDate(row.date)];

// The grid's row: each course's points, in parentheses where they do not
// count, DNS where the entrant has no result there (DSQ where it was taken
// away), nothing where the course is not raced yet or void; the tie-break
// that placed the row after its rank, and a total points lines changed
// marked.
function gridCells(row, json) {
  const status = (k) => (json.courses[k]?.raced === false || json.courses[k]?.void ? 'not-raced'
    : json.courses[k]?.results.find((r) => r.entrant === row.entrant)?.status);
  const rank = englishNumber(row.rank);
  return [row.decided_by ? `${rank} ${row.decided_by}` : rank, row.name,
          ...row.course_points.map((points, k) => (status(k) === 'not-raced' ? ''
            : status(k) === 'dsq' ? 'DSQ' : status(k) !== 'ok' ? 'DNS'
              : row.counted[k] ? englishNumber(points) : `(${englishNumber(points)})`)),
          correctedIn(json, row.entrant, 'points') ? `${englishNumber(row.points)} *` : englishNumber(row.points)];
}

// The grid's row with an entrant list: the display name, club and number
// beside the name.
const listedGridCells = (row, json) => {
  const [rank, , ...rest] = gridCells(row, json);
  return [rank, row.display_name, row.club ?? '', row.number ?? '', ...rest];
};

// A grid row as the page shows the JSON's, with a list or without.
const shownGridCells = (row, json) => ('display_name' in row ? listedGridCells(row, json) : gridCells(row, json));

// Every table on the page holds the rows of the Linux program's JSON for
// the same files, in its order (each category's grid its rows), and no
// other course table is there.
async function assertTablesAsJson(page, json) {
  if (json.total === null) {
    assert.equal(await page.locator('#total-table').count(), 0);
  } else {
    assert.deepEqual(await tableRows(page, '#total-table'), json.total.map((row) => shownGridCells(row, json)));
  }
  const categories = json.categories ?? [];
  assert.equal(await page.locator('table[id^="category-table-"]').count(), categories.length);
  for (const [i, { total }] of categories.entries()) {
    assert.deepEqual(await tableRows(page, `#category-table-${i + 1}`),
                     total.map((row) => shownGridCells(row, json)), `category ${i + 1}`);
  }
  const shownCourses = await page.locator('table.course-table')
    .evaluateAll((tables) => tables.map((table) => Number(table.dataset.course)));
  const raced = json.courses.filter((course) => course.raced !== false);
  assert.deepEqual(shownCourses, raced.map((course) => course.course));
  for (const course of raced) {
    const note = page.locator(`#course-${course.course} .void-note`);
    assert.deepEqual(await note.allTextContents(), course.void ? [`Void: ${course.void}`] : [], `course ${course.course}`);
  }
  const names = new Map([...json.total ?? [], ...json.courses.flatMap((course) => course.results)]
    .map((row) => [row.entrant, row.display_name ?? row.name]));
  assert.deepEqual(await tableRows(page, 'table.adjustments-table'), (json.adjustments ?? []).map((line) =>
    [line.entrant === null ? 'everyone' : names.get(line.entrant), line.course === null ? 'total' : String(line.course),
     line.action, line.value === null ? '' : englishNumber(line.value), line.reason]));
  for (const course of raced) {
    assert.deepEqual(
      await tableRows(page, `table.course-table[data-course="${course.course}"]`),
      course.results.map((row) => courseCells({ ...row, name: row.display_name ?? row.name }, json, course.course)),
      `course ${course.course}`);
  }
}

// axe-core's rules on the page as it stands; the page's policy refuses
// inline scripts, so axe is evaluated through the DevTools protocol.
async function assertAccessible(page, what, rules = {}) {
  await page.evaluate(AXE);
  const violations = await page.evaluate(async (off) =>
    (await globalThis.axe.run(document, { resultTypes: ['violations'], rules: off })).violations
      .map((v) => `${v.id}: ${v.nodes.length} (${v.nodes[0].target.join(' ')})`), rules);
  assert.deepEqual(violations, [], `axe-core on ${what}`);
}

async function assertNoSidewaysScroll(page, what) {
  const [scrollWidth, width] = await page.evaluate(
    () => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
  assert.ok(scrollWidth <= width, `${what}: the document is ${scrollWidth} px wide in ${width} px`);
}

// Collects what the page's policy refused, from before the page's own scripts run.
async function watchPolicy(page) {
  await page.addInitScript(() => {
    globalThis.refusedByPolicy = [];
    document.addEventListener('securitypolicyviolation',
                              (event) => globalThis.refusedByPolicy.push(event.violatedDirective));
  });
}

function poppler(program, args) {
  const run = spawnSync(program, args, { encoding: 'utf8' });
  assert.equal(run.status, 0, `${program}: ${run.stderr}`);
  return run.stdout;
}

// The page printed on A4 by Chromium, as a PDF file in dir.
async function printed(page, dir) {
  const pdf = path.join(dir, 'print.pdf');
  writeFileSync(pdf, await page.pdf({ format: 'A4', preferCSSPageSize: true }));
  return pdf;
}

const pageCount = (pdf) => Number(poppler('pdfinfo', [pdf]).match(/^Pages:\s+(\d+)$/m)[1]);

async function download(page, button) {
  const downloading = page.waitForEvent('download');
  await page.click(button);
  const done = await downloading;
  return { name: done.suggestedFilename(), bytes: readFileSync(await done.path()) };
}

test('the browser reads dates in the zone the test set', async () => {
  const page = await browser.context.newPage();
  await page.goto(browser.url);
  assert.equal(await page.evaluate(() => Intl.DateTimeFormat().resolvedOptions().timeZone), ZONE);
  await page.close();
});

test('the single file opened from disk ranks the sample season with no request and no refusal',
     async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const linux = runLinux(dir);
  assert.equal(linux.status, 0);
  const page = await browser.context.newPage();
  await watchPolicy(page);
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.goto(browser.url);
  assert.match(page.url(), /^file:\/\/.*\/rovarank\.html$/);
  await page.setInputFiles('#folder', dir);
  const shown = await shownResult(page);
  assertSameAsLinux(shown, linux, '');
  assert.equal(shown.status, '6 entrants, complete.');
  await assertTablesAsJson(page, linuxResults(dir));
  assert.deepEqual(requests.filter((url) => !url.startsWith('blob:')), [browser.url]);
  assert.deepEqual(await page.evaluate(() => globalThis.refusedByPolicy), []);
  await page.close();
});

test('the served site ranks the same as the single file', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const page = await browser.context.newPage();
  await page.goto(browser.siteUrl);
  await page.setInputFiles('#folder', dir);
  const shown = await shownResult(page);
  assertSameAsLinux(shown, runLinux(dir), '');
  await assertTablesAsJson(page, linuxResults(dir));
  await page.close();
});

test('a season that stops on course 3 keeps the tables before it and says why, once', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'CLAUDINE.cd3', Buffer.from('ROVX\0\0\0\x02\x03\x04\0\0', 'latin1'));
  const linux = runLinux(dir);
  assert.equal(linux.status, 1);
  const shown = await rankInPage(browser, dir);
  const { page } = shown;
  assertSameAsLinux(shown, linux, 'CLAUDINE.cd3 is not ROVA data.');
  assert.match(shown.report, /\nCOURSE 2\n/);
  assert.doesNotMatch(shown.report, /COURSE 3/);
  const json = linuxResults(dir);
  assert.equal(json.complete, false);
  await assertTablesAsJson(page, json);
  // The status leads into the problem below it, said once, in plain words;
  // the console's line stands in the text report alone.
  assert.equal(shown.status, 'The run stopped on course 3, for the reason below; the courses before ' +
               'it are shown. Put that right and pick the folder again, or rank anyway, with missing ' +
               'results as DNS.');
  assert.deepEqual(await page.locator('#problems li').allTextContents(),
                   ['CLAUDINE.cd3 is not a record file, so CLAUDINE has no course 3 result.']);
  assert.equal(await page.locator('#problems').isVisible(), true);
  assert.equal(await page.getByText('is not ROVA data').count(), 1);
  assert.equal(await page.getByText('is not ROVA data').isVisible(), false);
  await page.getByText('Text report, as the console program prints it').click();
  assert.equal(await page.locator('#report-lines').isVisible(), true);
  // A note where the total would stand, and one where course 3 would.
  assert.deepEqual(await page.locator('.stop-note').evaluateAll((notes) => notes.map(
    (note) => [note.closest('section').querySelector('h2').textContent, note.textContent])), [
    ['Total ranking', 'No total ranking: the run stopped on course 3. CLAUDINE.cd3 is not a record file, so ' +
     'CLAUDINE has no course 3 result.'],
    ['Course 3', 'The run stopped here: CLAUDINE.cd3 is not a record file, so CLAUDINE has no course 3 ' +
     'result. Courses 3 to 8 were not ranked.'],
  ]);
  for (const id of ['save', 'save-csv', 'save-page', 'copy'])
    assert.equal(await page.locator(`#${id}`).isEnabled(), true, id);
  await page.close();
});

test('a missing course file stops the run with an open error', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'extra.cd1', recordHeader(1000), localSeconds(2024, 4, 6));
  const linux = runLinux(dir);
  const shown = await rankInPage(browser, dir);
  assertSameAsLinux(shown, linux, 'extra.cd2 open error.');
  assert.match(shown.report, /\nCOURSE 1\n/);
  assert.doesNotMatch(shown.report, /COURSE 2/);
  await assertTablesAsJson(shown.page, linuxResults(dir));
  await shown.page.close();
});

test('512 entrants with UTF-8 and wide names, ties and dates from 1970 to 2150', async (t) => {
  const dir = scratchFolder(t);
  makeCrowdedSeason(dir);
  const linux = runLinux(dir);
  assert.equal(linux.status, 0);
  assert.match(linux.output, /山田太郎/);
  const page = await browser.context.newPage();
  await page.goto(browser.url);
  // Every status the page shows on the way, as it shows them.
  await page.evaluate(() => {
    globalThis.statuses = [];
    new MutationObserver(() => globalThis.statuses.push(document.getElementById('status').textContent))
      .observe(document.getElementById('status'), { childList: true, characterData: true, subtree: true });
  });
  await page.setInputFiles('#folder', dir);
  const shown = await shownResult(page);
  assertSameAsLinux(shown, linux, '');
  assert.equal(shown.status, '512 entrants, complete.');
  await assertTablesAsJson(page, linuxResults(dir));
  const reading = (await page.evaluate(() => globalThis.statuses))
    .filter((text) => text.startsWith('Reading'));
  assert.ok(reading.length > 0, 'no progress line was shown');
  // The files the ranking reads, of the record files directly in the
  // folder, the foreign ones too.
  const records = readdirSync(dir, { withFileTypes: true })
    .filter((entry) => entry.isFile() && /\.cd[1-8]$/i.test(entry.name)).length;
  assert.equal(records, 4099);
  // Each read of the files a run asked for counts up to their number.
  const counts = reading.map((text) => text.match(/^Reading (\d{1,3}(?:,\d{3})?) of (\d{1,3}(?:,\d{3})?) files$/)
    ?.slice(1).map((n) => Number(n.replace(',', ''))));
  assert.ok(counts.every((pair) => pair && pair[0] <= pair[1]), JSON.stringify(reading));
  const rounds = counts.filter(([done, total]) => done === total).map(([, total]) => total);
  assert.equal(counts.at(-1)[0], counts.at(-1)[1]);
  assert.ok(rounds.reduce((sum, n) => sum + n, 0) <= records, `${rounds} files read`);
  // The jump link to the total ranking and the controls stand at the top.
  const link = page.locator('#jump a[href="#total"]');
  assert.equal(await link.textContent(), 'Total ranking');
  const [linkTop, saveTop, totalTop] = await Promise.all(
    ['#jump', '#save', '#total-table'].map((s) => page.locator(s).evaluate((e) => e.getBoundingClientRect().top)));
  assert.ok(saveTop < totalTop && linkTop < totalTop);
  await link.click();
  assert.equal(new URL(page.url()).hash, '#total');
  await page.setViewportSize({ width: 375, height: 800 });
  await assertNoSidewaysScroll(page, '512 entrants at 375 px');
  await page.close();
});

// Notes, as globalThis.readNames, the name of every file whose bytes the
// page reads, whole in a group or by a slice.
async function noteFilesRead(page) {
  await page.addInitScript(() => {
    globalThis.readNames = new Set();
    const Original = Blob;
    const note = (part) => { if (part instanceof File) globalThis.readNames.add(part.name); };
    window.Blob = function Noted(parts, options) {
      for (const part of parts ?? []) note(part);
      return new Original(parts, options);
    };
    window.Blob.prototype = Original.prototype;
    const { slice } = Original.prototype;
    Original.prototype.slice = function noted(...args) {
      note(this);
      return slice.apply(this, args);
    };
  });
}

test('a folder of more entrants than are ranked reads only the course 1 files and the ranked entrants\' ' +
     'files', async (t) => {
  const dir = scratchFolder(t);
  makeCrowdedSeason(dir, 520);
  for (let i = 0; i < 300; ++i) writeFile(dir, `A${String(i).padStart(3, '0')}.cd3`, Buffer.alloc(0));
  const linux = runLinux(dir);
  const json = linuxResults(dir);
  assert.equal(json.total.length, 512);
  const ranked = new Set(json.total.map((row) => row.name.toLowerCase()));
  const records = readdirSync(dir).filter((name) => /^[^.].*\.cd[1-8]$/i.test(name));
  const needed = records.filter((name) => /\.cd1$/i.test(name) || ranked.has(name.slice(0, -4).toLowerCase()));
  assert.equal(records.length - needed.length, 300 + 8 * 7);
  for (const how of ['input', 'drop']) {
    const page = await browser.context.newPage();
    await noteFilesRead(page);
    await page.goto(browser.url);
    await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
    if (how === 'drop') await dropFolder(page, dir);
    else await page.setInputFiles('#folder', dir);
    const shown = await shownResult(page);
    assertSameAsLinux(shown, linux, '');
    const read = await page.evaluate(() => [...globalThis.readNames]);
    const unneeded = read.filter((name) => !needed.includes(name));
    assert.deepEqual(unneeded, [], `${how}: files read that the ranking does not need`);
    assert.ok(read.length >= json.total.length * 8, `${how}: ${read.length} files read`);
    await page.close();
  }
});

test('a dropped folder ranks as the picked one, and Read again reads it anew', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'old.cd1', recordHeader(14));  // a subfolder's files are no part of it
  const linux = runLinux(dir);
  const picked = await rankInPage(browser, dir);
  assert.equal(await picked.page.locator('#read-again').isVisible(), false);
  await picked.page.close();
  const dropped = await rankInPage(browser, dir, 'drop');
  const { page } = dropped;
  assert.equal(dropped.report, picked.report);
  assertSameAsLinux(dropped, linux, 'old.cd2 open error.');
  await assertTablesAsJson(page, linuxResults(dir));
  const readAgain = page.locator('#read-again');
  await readAgain.waitFor({ state: 'visible' });
  // The season's files keep arriving.
  for (let course = 2; course <= 8; ++course)
    writeFile(dir, `old.cd${course}`, recordHeader(14 * course));
  const linuxNow = runLinux(dir);
  await readAgain.click();
  await page.locator('#status[data-exit="0"]').waitFor({ state: 'attached' });
  const again = await shownResult(page);
  assertSameAsLinux(again, linuxNow, '');
  assert.equal(again.status, '7 entrants, complete.');
  await assertTablesAsJson(page, linuxResults(dir));
  // A pick by the input has no folder to read again.
  await page.setInputFiles('#folder', dir);
  await page.locator('#status[data-exit]').waitFor({ state: 'attached' });
  assert.equal(await readAgain.isVisible(), false);
  await page.close();
});

test('where the browser has a folder picker the button uses it, and Read again', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const page = await browser.context.newPage();
  // The headless browser shows no picker: the page gets the handle of a
  // folder dropped beforehand, a drop the page itself never sees.
  await page.addInitScript(() => {
    globalThis.pickerCalls = 0;
    window.addEventListener('drop', (event) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      globalThis.heldHandle = event.dataTransfer.items[0].getAsFileSystemHandle();
    }, { capture: true, once: true });
    window.addEventListener('dragover', (event) => event.preventDefault(), { capture: true, once: true });
    window.showDirectoryPicker = async (options) => {
      globalThis.pickerCalls += 1;
      globalThis.pickerOptions = options;
      return globalThis.heldHandle;
    };
  });
  let nativeChooser = 0;
  page.on('filechooser', () => { nativeChooser += 1; });
  await page.goto(browser.url);
  await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
  await dropFolder(page, dir);
  assert.equal(await page.evaluate(async () => (await globalThis.heldHandle).kind), 'directory');
  assert.equal(await page.locator('#status').textContent(),
               'No folder picked yet: choose the season folder, or drop it on this page.');
  await page.getByText('Choose season folder').click();
  const shown = await shownResult(page);
  assertSameAsLinux(shown, runLinux(dir), '');
  await assertTablesAsJson(page, linuxResults(dir));
  assert.equal(await page.evaluate(() => globalThis.pickerCalls), 1);
  assert.equal(await page.evaluate(() => globalThis.pickerOptions.mode), 'read');
  assert.equal(nativeChooser, 0);
  // The picker's folder comes through its handle, which hides some names: the page says so.
  assert.ok(await page.locator('#hidden-names').isVisible());
  // The season's files keep arriving.
  for (let course = 1; course <= 8; ++course)
    writeFile(dir, `GUNNAR.cd${course}`, recordHeader(1500 + course));
  await page.locator('#read-again').click();
  await page.locator('#status[data-exit="0"]', { hasText: '7 entrants' }).waitFor({ state: 'attached' });
  const again = await shownResult(page);
  assertSameAsLinux(again, runLinux(dir), '');
  await assertTablesAsJson(page, linuxResults(dir));
  await page.close();
});

// Opens the page on a clock the test moves on, drops dir on it and
// watches it.
async function watchDropped(page, dir) {
  await page.clock.install();
  await page.goto(browser.url);
  await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
  await dropFolder(page, dir);
  await shownResult(page);
  await page.getByRole('button', { name: 'Watch this folder' }).click();
}

// An entrant's eight course files arriving in dir, the times from base.
function arriving(dir, name, base) {
  for (let course = 1; course <= 8; ++course) writeFile(dir, `${name}.cd${course}`, recordHeader(base + course));
}

// Where the browser says what changes in a folder, a watched read reads
// only that; without, the folder is listed anew each time.
for (const observed of [true, false]) {
test(`Watch this folder reads it every 10 seconds while the page is shown and marks what is new, ${observed
  ? 'with' : 'without'} the browser's observer; the board view steps through the tables`, async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const page = await browser.context.newPage();
  if (!observed) await page.addInitScript(() => { delete globalThis.FileSystemObserver; });
  await watchDropped(page, dir);
  const arrive = (name, base) => arriving(dir, name, base);
  arrive('GUNNAR', 1500);
  await page.waitForTimeout(500); // the browser's records of the change come in real time
  await page.clock.runFor(9000);
  await page.waitForTimeout(200);
  assert.equal(await page.locator('#status').textContent(), '6 entrants, complete.');
  await page.clock.runFor(1000);
  await page.locator('#watch-note', { hasText: /^8 new results at \d{1,2}:\d\d [AP]M, marked in the course tables\.$/ }).waitFor();
  assertSameAsLinux(await shownResult(page), runLinux(dir), '');
  await assertTablesAsJson(page, linuxResults(dir));
  assert.deepEqual(await page.locator('tr.new td.name').allTextContents(), Array(8).fill('GUNNAR'));
  // No read while the page is hidden; the next one once it is shown.
  const visibility = (state) => page.evaluate((value) => {
    Object.defineProperty(document, 'visibilityState', { value, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
  await visibility('hidden');
  arrive('HEDDA', 1600);
  await page.waitForTimeout(500);
  await page.clock.runFor(30000);
  await page.waitForTimeout(200);
  assert.equal(await page.locator('#status').textContent(), '7 entrants, complete.');
  await visibility('visible');
  await page.clock.runFor(10000);
  await page.locator('#status', { hasText: '8 entrants, complete.' }).waitFor();
  // One control stops it.
  await page.getByRole('button', { name: 'Stop watching' }).click();
  arrive('INGRID', 1700);
  await page.clock.runFor(30000);
  await page.waitForTimeout(200);
  assert.equal(await page.locator('#status').textContent(), '8 entrants, complete.');
  assert.equal(await page.locator('#watch-note').textContent(), '');
  // The board view: the grid first, then each course table, one at a time.
  await page.getByRole('button', { name: 'Board view' }).click();
  const onBoard = () => page.locator('#results section').evaluateAll((all) => all
    .filter((section) => getComputedStyle(section).display !== 'none').map((section) => section.id));
  assert.deepEqual(await onBoard(), ['total']);
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: scheme });
    await assertAccessible(page, `the board view, ${scheme}`);
  }
  await page.clock.runFor(12000);
  assert.deepEqual(await onBoard(), ['course-1']);
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await onBoard(), ['course-2']);
  await page.keyboard.press('Escape');
  assert.equal((await onBoard()).length, 10);
  await page.close();
});}

test('the board view fills the screen and pages through every row of the standings and each course table, ' +
     'under the title and the time of the read', async (t) => {
  const dir = scratchFolder(t);
  for (let entrant = 0; entrant < 30; ++entrant) {
    for (let course = 1; course <= 8; ++course) {
      writeFile(dir, `RACER${String(entrant).padStart(2, '0')}.cd${course}`,
                recordHeader(1400 + ((entrant * 37 + course * 11) % 60) * 14));
    }
  }
  writeFile(dir, 'rovarank.ini', Buffer.from('title = Club League\n'));
  const json = linuxResults(dir, []);
  const wanted = [['total', json.total.map((row) => row.entrant)],
                  ...json.courses.map((course) => [`course-${course.course}`, course.results.map((row) => row.entrant)])];
  for (const [width, height] of [[1280, 720], [1920, 1080]]) {
    const page = await browser.context.newPage();
    await page.clock.install();
    await page.setViewportSize({ width, height });
    await page.goto(browser.url);
    await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
    await page.setInputFiles('#folder', dir);
    await shownResult(page);
    await page.getByRole('button', { name: 'Board view' }).click();
    const shownPage = () => page.evaluate(() => {
      const board = document.getElementById('results');
      const part = board.querySelector('section.on-board');
      const rows = [...part.querySelectorAll('tbody tr')].filter((row) => getComputedStyle(row).display !== 'none');
      return {
        id: part.id,
        head: board.querySelector('.board-head').textContent,
        entrants: rows.map((row) => Number(row.dataset.entrant)),
        boxes: rows.map((row) => [row.getBoundingClientRect().bottom, row.getBoundingClientRect().height]),
        tableWidth: part.querySelector('table').getBoundingClientRect().width,
        board: [board.getBoundingClientRect().width, board.getBoundingClientRect().height, board.scrollHeight,
                board.clientHeight],
        documentScrolls: getComputedStyle(document.documentElement).overflow !== 'hidden' &&
          document.documentElement.scrollHeight > document.documentElement.clientHeight,
      };
    });
    const seen = new Map();
    const first = await shownPage();
    let shown = first;
    for (let pages = 0; pages < 40; ++pages) {
      const what = `${width}x${height}, ${shown.id}`;
      assert.match(shown.head, /^Club League \u00b7 results read at \d{1,2}:\d\d [AP]M( \u00b7 page \d of \d)?$/, what);
      assert.deepEqual(shown.board.slice(0, 2), [width, height], `${what}: the board does not fill the screen`);
      assert.ok(shown.board[2] <= shown.board[3] && !shown.documentScrolls, `${what}: a scroll bar`);
      assert.ok(shown.tableWidth >= 0.9 * width, `${what}: the table is ${shown.tableWidth} px wide`);
      for (const [bottom, rowHeight] of shown.boxes) {
        assert.ok(bottom <= height, `${what}: a row ends at ${bottom} px`);
        assert.ok(rowHeight >= height / 30, `${what}: a row ${rowHeight} px high`);
      }
      seen.set(shown.id, [...(seen.get(shown.id) ?? []), ...shown.entrants]);
      await page.keyboard.press('ArrowRight');
      shown = await shownPage();
      if (shown.id === first.id && shown.head === first.head) break;
    }
    assert.deepEqual([...seen], wanted, `${width}x${height}: every row once, in the standings' order`);
    assert.ok(seen.get('total').length > (await shownPage()).entrants.length, 'the standings took one page');
    // On its own, the board moves on about every 10 seconds.
    await page.clock.runFor(11000);
    assert.notEqual(JSON.stringify(await shownPage()), JSON.stringify(first));
    await page.close();
  }
});

// Counts the page's listings of a folder, the files it asks a handle for
// and the blobs it reads.
async function countReads(page) {
  await page.addInitScript(() => {
    globalThis.reads = { listings: 0, files: 0, blobs: 0 };
    const { arrayBuffer } = Blob.prototype;
    Blob.prototype.arrayBuffer = function counted() {
      globalThis.reads.blobs += 1;
      return arrayBuffer.call(this);
    };
    const { values } = FileSystemDirectoryHandle.prototype;
    FileSystemDirectoryHandle.prototype.values = function counted() {
      globalThis.reads.listings += 1;
      return values.call(this);
    };
    const { getFile } = FileSystemFileHandle.prototype;
    FileSystemFileHandle.prototype.getFile = function counted() {
      globalThis.reads.files += 1;
      return getFile.call(this);
    };
  });
}

test('a watched folder ranks each kind of change as the program does, reading only the changed files ' +
     'where it can', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const page = await browser.context.newPage();
  await countReads(page);
  await noteObserving(page);
  await watchDropped(page, dir);
  await page.waitForFunction(() => globalThis.observing);
  await watchedRead(page); // the first read once observed lists the folder
  const file = (name) => path.join(dir, name);
  const entrant = (from, to) => {
    for (let course = 1; course <= 8; ++course) renameSync(file(`${from}.cd${course}`), file(`${to}.cd${course}`));
  };
  // Each change, the files it leaves to be asked for again, or null where
  // the folder is listed anew, and the record files' groups read again
  // (the changed files are read together; the season file is read anew
  // each time).
  const changes = [
    ['an entrant arriving', () => arriving(dir, 'GUNNAR', 1500), 8, 1],
    ['a time corrected', () => writeFile(dir, 'ERIK.cd3', recordHeader(900)), 1, 1],
    ['a file taken away', () => rmSync(file('BJORN.cd5')), 0, 0],
    ['the file put back', () => writeFile(dir, 'BJORN.cd5', recordHeader(1234)), 1, 1],
    ['an entrant renamed', () => entrant('FREYA', 'FRIDA'), 8, 1],
    ['the season file written', () => writeFile(dir, 'rovarank.ini', Buffer.from('points = 5,3,1\n')), 1, 0],
    ['the season file taken away', () => rmSync(file('rovarank.ini')), 0, 0],
    ['another file beside them', () => writeFile(dir, 'notes.txt', Buffer.from('x')), null],
    ['a folder made', () => mkdirSync(file('later')), null],
  ];
  for (const [what, change, asked, groups] of changes) {
    const before = await page.evaluate(() => ({ ...globalThis.reads }));
    change();
    const shown = await watchedRead(page);
    const linux = runLinux(dir);
    assertSameAsLinux(shown, linux, linux.status === 0 ? '' : 'BJORN.cd5 open error.');
    // Only what the read brought is marked new: the courses the stopped
    // run did not rank come back new.
    const json = linuxResults(dir, existsSync(file('rovarank.ini')) ? [] : undefined);
    const timed = (from) => json.courses.filter((course) => course.course >= from)
      .flatMap((course) => course.results.filter((row) => row.time !== null).map((row) => row.name));
    assert.deepEqual(await page.locator('tr.new td.name').allTextContents(),
                     what === 'an entrant arriving' ? Array(8).fill('GUNNAR')
                       : what === 'the file put back' ? timed(5) : [], what);
    await assertTablesAsJson(page, json);
    const reads = await page.evaluate(() => globalThis.reads);
    if (asked === null) {
      assert.equal(reads.listings, before.listings + 1, `${what}: listed anew`);
    } else {
      assert.deepEqual([reads.listings, reads.files], [before.listings, before.files + asked],
                       `${what}: not listed, only the changed files asked for`);
      assert.equal(reads.blobs, before.blobs + groups + (existsSync(file('rovarank.ini')) ? 1 : 0),
                   `${what}: only the changed files read`);
    }
  }
  // Nothing changed: nothing read, and the note says when it looked.
  const before = await page.evaluate(() => ({ ...globalThis.reads }));
  await page.clock.runFor(10000);
  await page.locator('#watch-note', { hasText: /^No change in the folder at \d{1,2}:\d\d [AP]M; it is looked at every 10 seconds\.$/ })
    .waitFor();
  assert.deepEqual(await page.evaluate(() => globalThis.reads), before);
  // A read while the board view shows a table keeps that table on show.
  await page.getByRole('button', { name: 'Board view' }).click();
  const onBoard = () => page.locator('#results section').evaluateAll((all) => all
    .filter((part) => getComputedStyle(part).display !== 'none').map((part) => part.id));
  assert.deepEqual(await onBoard(), ['total']);
  writeFile(dir, 'ERIK.cd4', recordHeader(950));
  await watchedRead(page);
  assert.deepEqual(await onBoard(), ['total']);
  await page.close();
});

test('an entrant arriving with missing results as DNS marks only the results it brings', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'rovarank.ini', Buffer.from('missing = dns\n'));
  const page = await browser.context.newPage();
  await watchDropped(page, dir);
  for (let course = 1; course <= 3; ++course) writeFile(dir, `GUNNAR.cd${course}`, recordHeader(1500 + course));
  const shown = await watchedRead(page);
  assert.equal(shown.status, '7 entrants, complete.');
  assert.deepEqual(await page.locator('tr.new td.name').allTextContents(), Array(3).fill('GUNNAR'));
  assert.match(await page.locator('#watch-note').textContent(), /^3 new results at /);
  await page.close();
});

test('a dropped folder keeps to the files directly in it, with or without a folder handle',
     async (t) => {
  const dir = scratchFolder(t);
  makeCrowdedSeason(dir, 24);
  const linux = runLinux(dir);
  const json = linuxResults(dir);
  for (const handles of [true, false]) {
    const page = await browser.context.newPage();
    // A browser without folder handles drops through the entries API alone;
    // Chromium's cannot list a folder for a page from disk, so that one is
    // served.
    if (!handles) await page.addInitScript(() => { delete DataTransferItem.prototype.getAsFileSystemHandle; });
    await page.goto(handles ? browser.url : browser.siteUrl);
    await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
    assert.equal(await page.evaluate(() => 'getAsFileSystemHandle' in DataTransferItem.prototype), handles);
    await dropFolder(page, dir);
    const shown = await shownResult(page);
    assertSameAsLinux(shown, linux, '');
    await assertTablesAsJson(page, json);
    await page.waitForTimeout(100); // the handle, where there is one, comes after the drop
    assert.equal(await page.locator('#read-again').isVisible(), handles);
    await page.close();
  }
});

test('a folder without record files says the data was not found and offers nothing to save',
     async (t) => {
  const dir = scratchFolder(t);
  writeFile(dir, 'notes.txt', Buffer.from('nothing to rank'));
  writeFile(dir, 'alpha.cd2', recordHeader(700));
  writeFileSync(path.join(dir, 'notes.cd1'), 'not a record');
  const linux = runLinux(dir);
  const shown = await rankInPage(browser, dir);
  const { page } = shown;
  assertSameAsLinux(shown, linux, 'ROVA data not found.');
  assert.equal(shown.report, '');
  assert.equal(shown.status, 'Nothing was ranked, for the reason below. Put that right and pick the ' +
               'folder again, or rank anyway, with missing results as DNS.');
  await assertTablesAsJson(page, linuxResults(dir));
  for (const id of ['save', 'save-csv', 'save-page', 'copy'])
    assert.equal(await page.locator(`#${id}`).isEnabled(), false, id);
  assert.equal(await page.locator('#jump').isVisible(), false);
  await page.close();
});

// A season with a file of each kind of problem the check finds.
function makeTroubledSeason(dir) {
  makeSampleSeason(dir);
  rmSync(path.join(dir, 'ERIK.cd5'));
  writeFile(dir, 'FREYA.cd6', Buffer.alloc(0));
  writeFile(dir, 'BJORN.cd7', Buffer.from('ROVX\0\0\0\x02\x03\x04\0\0', 'latin1'));
  writeFile(dir, 'DAGMAR.cd8', Buffer.from('ROVA\0', 'latin1'));
  writeFile(dir, 'CLAUDINE.cd4', Buffer.from('ROVA\0\0\0\x3f\x3f\x3f\0\0', 'latin1'));
  for (let course = 2; course <= 8; ++course) writeFile(dir, `ZED.cd${course}`, recordHeader(2000 + course));
}

test('the check\'s problems stand above the results, and Rank anyway ranks as --missing=dns',
     async (t) => {
  const dir = scratchFolder(t);
  makeTroubledSeason(dir);
  const check = JSON.parse(runLinux(dir, ['--check', '--format=json']).output);
  assert.deepEqual(check.problems.map((p) => p.problem).sort(),
                   ['empty', 'impossible-time', 'missing', 'no-course-1', 'not-record-data', 'short']);
  const shown = await rankInPage(browser, dir);
  const { page } = shown;
  assertSameAsLinux(shown, runLinux(dir), 'ERIK.cd5 open error.');
  const items = await page.locator('#problems li').allTextContents();
  assert.equal(items.length, check.problems.length);
  check.problems.forEach((problem, i) => assert.ok(items[i].includes(problem.file ?? problem.name), items[i]));
  assert.ok(items.includes('ERIK has no course 5 file (ERIK.cd5).'));
  assert.ok(items.includes('DAGMAR.cd8 is too short to hold a time, so DAGMAR has no course 8 result.'));
  assert.ok(items.includes('ZED has no usable course 1 file, so ZED is left out (Rank anyway ranks ZED ' +
                           'without a course 1 result).'));
  const [problemsTop, resultsTop] = await Promise.all(['#problems', '#results'].map(
    (s) => page.locator(s).evaluate((e) => e.getBoundingClientRect().top)));
  assert.ok(problemsTop < resultsTop);
  await page.getByRole('button', { name: 'Rank anyway' }).click();
  await page.locator('#status[data-exit="0"]').waitFor({ state: 'attached' });
  const again = await shownResult(page);
  const dns = runLinux(dir, ['--missing=dns']);
  assert.match(dns.errors, /^BJORN\.cd7: not record data\n/);
  assertSameAsLinux(again, dns, dns.errors);
  await assertTablesAsJson(page, linuxResults(dir, ['--missing=dns']));
  assert.equal(await page.getByLabel('Missing results').inputValue(), 'dns');
  assert.equal(await page.getByRole('button', { name: 'Rank anyway' }).isVisible(), false);
  assert.equal(await page.locator('#problems li').count(), check.problems.length);
  assert.ok(await page.locator('#problems-view').isVisible(), 'the problems are hidden after a complete run');
  // The grid marks the courses without a result.
  const erik = await page.locator('#total-table tr', { hasText: 'ERIK' }).locator('td').allTextContents();
  assert.equal(erik[2 + 4], 'DNS');
  await page.close();
  // A run that completes with an entrant left out still says so.
  const left = scratchFolder(t);
  makeSampleSeason(left);
  for (let course = 2; course <= 8; ++course) writeFile(left, `ZED.cd${course}`, recordHeader(2000 + course));
  const complete = await rankInPage(browser, left);
  assert.equal(complete.status, '6 entrants, complete.');
  assert.deepEqual(await complete.page.locator('#problems li').allTextContents(), [
    'ZED has no usable course 1 file, so ZED is left out (Rank anyway ranks ZED without a course 1 result).']);
  await complete.page.close();
});

test('at 1280x800 the problems are listed once, more than three folded into a line, and the first ' +
     'standings row is on the first screen', async (t) => {
  const three = scratchFolder(t);
  makeSampleSeason(three);
  rmSync(path.join(three, 'ERIK.cd5'));
  writeFile(three, 'FREYA.cd6', Buffer.alloc(0));
  writeFile(three, 'CLAUDINE.cd4', Buffer.from('ROVA\0\0\0\x3f\x3f\x3f\0\0', 'latin1'));
  const many = scratchFolder(t);
  makeTroubledSeason(many);
  const none = scratchFolder(t);
  makeSampleSeason(none);
  for (const [dir, count] of [[none, 0], [three, 3], [many, 6]]) {
    writeFile(dir, 'rovarank.ini', Buffer.from('missing = dns\ntitle = Spring League 2024\n'));
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(browser.url);
    await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
    await page.setInputFiles('#folder', dir);
    const shown = await shownResult(page);
    assertSameAsLinux(shown, runLinux(dir), runLinux(dir).errors);
    await page.evaluate(() => window.scrollTo(0, 0));
    const rowBottom = await page.locator('#total-table tbody tr').first()
      .evaluate((row) => row.getBoundingClientRect().bottom);
    assert.ok(rowBottom <= 800, `${count} problems: the first standings row ends at ${rowBottom} px`);
    assert.equal(await page.locator('#problems li').count(), count);
    assert.equal(await page.locator('#problems-view').isVisible(), count > 0);
    // Each of the console's lines is in the text report alone.
    for (const line of shown.diagnostic.split('\n').filter(Boolean))
      assert.equal(await page.getByText(line, { exact: true }).isVisible(), false, line);
    if (count > 3) {
      const summary = page.locator('#problems-fold > summary');
      assert.equal(await summary.textContent(), `${count} problems in the season\u2019s files`);
      assert.ok((await summary.boundingBox()).height < 40, 'the summary is more than one line');
      assert.equal(await page.locator('#problems').isVisible(), false);
      await summary.click();
    }
    assert.equal(await page.locator('#problems').isVisible(), count > 0);
    await page.close();
  }
});

test('a name without a result and a course file in two spellings are said in plain words, and ranked as ' +
     'the program ranks them', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'rovarank.ini', Buffer.from('missing = dns\n'));
  writeFile(dir, 'A001.cd5', Buffer.alloc(0));
  writeFile(dir, 'dan.cd1', recordHeader(2000));
  writeFile(dir, 'DAN.cd2', recordHeader(2100));
  writeFile(dir, 'Dan.cd2', recordHeader(900));
  const linux = runLinux(dir);
  assert.match(linux.errors, /^A001: no course file gives a result$/m);
  const shown = await rankInPage(browser, dir);
  assertSameAsLinux(shown, linux, linux.errors);
  const items = await shown.page.locator('#problems li').allTextContents();
  assert.ok(items.includes('A001 has record files, but none of them gives a result, so A001 is not ranked.'),
            items.join('\n'));
  assert.ok(items.includes('dan has two course 2 files whose names differ only in letter case, so Dan.cd2 ' +
                           'is not read.'), items.join('\n'));
  await shown.page.close();
});

test('a season with courses not raced yet is ranked without asking, as the program ranks it by its rules',
     async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  for (const name of readdirSync(dir)) if (/\.cd[5-8]$/.test(name)) rmSync(path.join(dir, name));
  const linux = runLinux(dir, ['--missing=stop']);
  assert.equal(linux.status, 0);
  const shown = await rankInPage(browser, dir);
  const { page } = shown;
  assertSameAsLinux(shown, linux, '');
  assert.equal(shown.status, '6 entrants; 4 of 8 courses raced.');
  assert.equal(await page.getByRole('button', { name: 'Rank anyway' }).isVisible(), false);
  assert.equal(await page.locator('#problems').isVisible(), false);
  assert.equal((await page.locator('#course-5').textContent()).trim(), 'Course 5Not raced yet.');
  await assertTablesAsJson(page, linuxResults(dir));
  const cells = await page.locator('#total-table tbody tr').first().locator('td').allTextContents();
  assert.deepEqual(cells.slice(6, 10), ['', '', '', '']);
  // The chart ends at the last course raced.
  const points = await page.locator('svg.chart polyline').first().getAttribute('points');
  assert.equal(points.trim().split(/\s+/).length, 4);
  await page.close();
});

test('each rule of the Rules panel ranks as the same option of the program, and is kept for the folder',
     async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  rmSync(path.join(dir, 'ERIK.cd5'));
  const { page } = await rankInPage(browser, dir);
  assert.equal(await page.locator('#rules-used').textContent(), 'Ranked with these rules: a missing result ' +
               'stops the run; equal times earn their places\u2019 points; 1 point per entrant beaten, plus ' +
               'one; all 8 courses count.');
  await page.locator('#rules-panel summary').click();
  assert.equal(await page.getByLabel('Points', { exact: true }).locator('option:checked').textContent(),
               '1 point per entrant beaten, plus one');
  const args = [];
  const steps = [
    ['Missing results', (control) => control.selectOption('dns'), '--missing=dns'],
    // A text applies when the field is left, as on Enter.
    ['Points', async (control) => {
      await control.selectOption('custom');
      await page.getByLabel('Custom points').fill('4,2,1');
      await page.getByLabel('Custom points').press('Tab');
    }, '--points=4,2,1'],
    ['Title', async (control) => { await control.fill('Winter Cup'); await control.press('Tab'); },
     '--title=Winter Cup'],
    ['Ties', (control) => control.selectOption('share'), '--ties=share'],
    ['Best', async (control) => { await control.fill('6'); await control.press('Enter'); }, '--best=6'],
    ['Points', (control) => control.selectOption('25,18,15,12,10,8,6,4,2,1'), '--points=25,18,15,12,10,8,6,4,2,1'],
    ['Points', async (control) => {
      await control.selectOption('custom');
      await page.getByLabel('Custom points').fill('5,3,1');
      await page.getByLabel('Custom points').press('Enter');
    }, '--points=5,3,1'],
    ['Title', async (control) => { await control.fill('Spring League 2024'); await control.press('Enter'); },
     '--title=Spring League 2024'],
  ];
  for (const [label, change, option] of steps) {
    await change(page.getByLabel(label, { exact: true }));
    args.push(option);
    await page.locator('#status[data-exit="0"]').waitFor({ state: 'attached' });
    const shown = await shownResult(page);
    const used = args.filter((arg, i) => !args.slice(i + 1).some((later) => later.split('=')[0] === arg.split('=')[0]));
    const linux = runLinux(dir, used);
    assert.equal(linux.errors, 'ERIK: no course 5 file (ERIK.cd5)\n');
    assertSameAsLinux(shown, linux, linux.errors);
    await assertTablesAsJson(page, linuxResults(dir, used));
  }
  assert.equal(await page.locator('#season-title').textContent(), 'Spring League 2024');
  assert.match(await page.title(), /^Spring League 2024: /);
  assert.match(await page.locator('#rules-used').textContent(), /points 5-3-1; the best 6 of 8 courses count\.$/);
  const csv = await download(page, '#save-csv');
  assert.equal(csv.name, 'spring-league-2024-results.csv');
  assert.deepEqual(csv.bytes, runLinux(dir, ['--missing=dns', '--ties=share', '--best=6', '--points=5,3,1',
                                              '--title=Spring League 2024', '--format=csv']).bytes);
  // The same folder picked again in this browser ranks with the rules set.
  await page.reload();
  await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
  await page.setInputFiles('#folder', dir);
  await shownResult(page);
  assert.equal(await page.locator('#season-title').textContent(), 'Spring League 2024');
  assert.equal(await page.getByLabel('Ties').inputValue(), 'share');
  await page.locator('#rules-panel summary').click();
  await page.getByRole('button', { name: 'Use the folder\u2019s own rules' }).click();
  await page.locator('#status[data-exit="1"]').waitFor({ state: 'attached' });
  await page.close();
});

test('the folder\'s rovarank.ini sets the rules the panel starts from', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'rovarank.ini', Buffer.from('# the league\'s rules\nbest = 6\nties = share\ntitle = Autumn Cup\n'));
  const shown = await rankInPage(browser, dir);
  const { page } = shown;
  assertSameAsLinux(shown, runLinux(dir), '');
  await assertTablesAsJson(page, linuxResults(dir, []));
  assert.equal(await page.locator('#season-title').textContent(), 'Autumn Cup');
  assert.equal(await page.getByLabel('Best', { exact: true }).inputValue(), '6');
  assert.equal(await page.getByLabel('Ties').inputValue(), 'share');
  assert.equal(await page.getByLabel('Title', { exact: true }).inputValue(), 'Autumn Cup');
  // The panel's rule wins over the file's.
  await page.locator('#rules-panel summary').click();
  await page.getByLabel('Best', { exact: true }).fill('8');
  await page.getByLabel('Best', { exact: true }).press('Enter');
  await page.locator('#status[data-exit="0"]').waitFor({ state: 'attached' });
  assertSameAsLinux(await shownResult(page), runLinux(dir, ['--best=8']), '');
  // A season file the program refuses says so, and what to do.
  writeFile(dir, 'rovarank.ini', Buffer.from('best = nine\n'));
  const refused = await rankInPage(browser, dir);
  assert.equal(refused.exit, 2);
  assert.equal(refused.diagnostic, runLinux(dir).errors);
  assert.match(refused.status, /^The rules could not be used, for the reason below: correct them in the Rules panel/);
  await refused.page.close();
  // One longer than the program takes: its words, and nothing ranked.
  writeFile(dir, 'rovarank.ini', Buffer.from(`best = 6\n#${'x'.repeat(65536)}\n`));
  const linux = runLinux(dir);
  assert.equal(linux.errors, 'rovarank: rovarank.ini: longer than 65536 bytes\nTry \'rovarank --help\'.\n');
  const long = await rankInPage(browser, dir);
  assert.equal(long.exit, 2);
  assert.equal(long.diagnostic, linux.errors);
  assert.match(long.status, /^The rules could not be used, for the reason below/);
  assert.equal(await long.page.locator('#results table').count(), 0);
  await long.page.close();
  await page.close();
});

test('a folder\'s rovarank.ini outranks rules set on the page before it changed; rules that differ are ' +
     'marked, and go back to the file\'s', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'rovarank.ini', Buffer.from('best = 6\n'));
  const { page } = await rankInPage(browser, dir);
  const differ = page.locator('#rules-differ');
  const bestNote = page.locator('#rule-best-folder');
  assert.equal(await differ.isVisible(), false);
  await page.locator('#rules-panel summary').click();
  const setBest = async (value) => {
    await page.getByLabel('Best', { exact: true }).fill(value);
    await page.getByLabel('Best', { exact: true }).press('Enter');
    await page.locator('#status[data-exit="0"]').waitFor({ state: 'attached' });
    return shownResult(page);
  };
  assertSameAsLinux(await setBest('7'), runLinux(dir, ['--best=7']), '');
  assert.equal(await page.locator('#rules-differ-text').textContent(), 'Ranked by rules set on this page, ' +
               'not by the folder\u2019s rovarank.ini: best differs from it. The console program ranks by ' +
               'the file.');
  assert.equal(await bestNote.textContent(), 'Not the folder\u2019s rule: its rovarank.ini says \u201cbest = 6\u201d.');
  assert.equal(await page.locator('#rule-ties-folder').isVisible(), false);
  // The file changes from best 6 to best 5, and the folder is picked again.
  writeFile(dir, 'rovarank.ini', Buffer.from('best = 5\n'));
  await page.reload();
  await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
  await page.setInputFiles('#folder', dir);
  const again = await shownResult(page);
  assertSameAsLinux(again, runLinux(dir), '');
  await assertTablesAsJson(page, linuxResults(dir, []));
  assert.equal(await page.getByLabel('Best', { exact: true }).inputValue(), '5');
  assert.equal(await differ.isVisible(), false);
  assert.equal(await bestNote.isVisible(), false);
  // A rule set to the file's own value differs in nothing.
  await page.locator('#rules-panel summary').click();
  await setBest('7');
  assert.equal(await differ.isVisible(), true);
  await setBest('5');
  assert.equal(await differ.isVisible(), false);
  await setBest('7');
  await page.getByRole('button', { name: 'Back to the folder\u2019s rules' }).click();
  await page.locator('#status[data-exit="0"]').waitFor({ state: 'attached' });
  assertSameAsLinux(await shownResult(page), runLinux(dir), '');
  assert.equal(await page.getByLabel('Best', { exact: true }).inputValue(), '5');
  assert.equal(await differ.isVisible(), false);
  await page.close();
});

test('Save rules as rovarank.ini writes the page\'s rules as a season file the program ranks alike',
     async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  rmSync(path.join(dir, 'ERIK.cd5'));
  writeFile(dir, 'rovarank.ini', Buffer.from('best = 6\ntitle = Autumn Cup\n'));
  const { page } = await rankInPage(browser, dir);
  await page.locator('#rules-panel summary').click();
  const cases = [
    [() => page.getByLabel('Missing results').selectOption('dns'), '--missing=dns'],
    [() => page.getByLabel('Ties').selectOption('share'), '--ties=share'],
    [async () => {
      await page.getByLabel('Points', { exact: true }).selectOption('custom');
      await page.getByLabel('Custom points').fill('5,3,1');
      await page.getByLabel('Custom points').press('Enter');
    }, '--points=5,3,1'],
    [async () => {
      await page.getByLabel('Title', { exact: true }).fill('  Spring League, 2024 # Ärø  ');
      await page.getByLabel('Title', { exact: true }).press('Enter');
    }, '--title=Spring League, 2024 # Ärø'],
    [async () => {
      await page.getByLabel('Best', { exact: true }).fill('8');
      await page.getByLabel('Best', { exact: true }).press('Enter');
    }, '--best=8'],
    // A title in quotes of its own keeps them, though a file's value
    // wholly in quotes loses its quotes.
    [async () => {
      await page.getByLabel('Title', { exact: true }).fill('"Cup"');
      await page.getByLabel('Title', { exact: true }).press('Enter');
    }, '--title="Cup"'],
  ];
  const args = [];
  for (const [change, option] of cases) {
    await change();
    args.push(option);
    await page.locator('#status[data-exit="0"]').waitFor({ state: 'attached' });
    const shown = await shownResult(page);
    assertSameAsLinux(shown, runLinux(dir, args), shown.diagnostic);
    const saved = await download(page, '#save-rules');
    assert.equal(saved.name, 'rovarank.ini');
    // The saved file alone, in a folder of the same season, ranks as the page did.
    const other = scratchFolder(t);
    makeSampleSeason(other);
    rmSync(path.join(other, 'ERIK.cd5'));
    writeFileSync(path.join(other, 'rovarank.ini'), saved.bytes);
    const linux = runLinux(other);
    assert.equal(linux.status, shown.exit, option);
    assertSameAsLinux(shown, linux, linux.errors || shown.diagnostic);
    assert.deepEqual(linuxResults(other, []), linuxResults(dir, args), option);
  }
  // With every rule as the file's, the saved file ranks as the file does.
  await page.getByRole('button', { name: 'Back to the folder\u2019s rules' }).click();
  await page.locator('#status[data-exit="1"]').waitFor({ state: 'attached' });
  const other = scratchFolder(t);
  makeSampleSeason(other);
  rmSync(path.join(other, 'ERIK.cd5'));
  writeFileSync(path.join(other, 'rovarank.ini'), (await download(page, '#save-rules')).bytes);
  assert.deepEqual(runLinux(other), runLinux(dir));
  await page.close();
});

test('a season file saved as rovarank.ini.txt is not read, and the page says why, as the program does',
     async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'ROVARANK.INI.txt', Buffer.from('best = 2\n'));
  const json = linuxResults(dir);
  const problem = json.problems.find((p) => p.problem === 'season-file-name');
  assert.ok(problem, JSON.stringify(json.problems));
  for (const how of ['input', 'drop']) {
    const { page } = await rankInPage(browser, dir, how);
    const items = await page.locator('#problems li').allTextContents();
    assert.ok(items.some((item) => item.includes('ROVARANK.INI.txt') && item.includes(problem.message)),
              `${how}: ${items.join('\n')}`);
    assert.equal(await page.locator('#rules-used').textContent().then((t) => t.includes('all 8 courses count')),
                 true, how);
    await page.close();
  }
});

test('rovarank.ini is read in any letter case, and two spellings are the program\'s usage error', async (t) => {
  for (const how of ['input', 'drop']) {
    const dir = scratchFolder(t);
    makeSampleSeason(dir);
    writeFile(dir, 'ROVARANK.INI', Buffer.from('best = 2\nties = share\n'));
    const shown = await rankInPage(browser, dir, how);
    assertSameAsLinux(shown, runLinux(dir), '');
    await assertTablesAsJson(shown.page, linuxResults(dir, []));
    assert.equal(await shown.page.getByLabel('Best', { exact: true }).inputValue(), '2', how);
    await shown.page.close();
    writeFile(dir, 'rovarank.ini', Buffer.from('best = 3\n'));
    const refused = await rankInPage(browser, dir, how);
    assert.equal(refused.exit, 2, how);
    assert.equal(refused.diagnostic, runLinux(dir).errors, how);
    assert.match(refused.diagnostic, /^rovarank: rovarank\.ini: found as both ROVARANK\.INI and rovarank\.ini\n/);
    assert.match(refused.status, /^The rules could not be used, for the reason below/);
    await refused.page.close();
  }
});

test('the grid sorts by any column by keyboard, the ranking\'s order first', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const json = linuxResults(dir, ['--best=6']);
  const { page } = await rankInPage(browser, dir);
  await page.locator('#rules-panel summary').click();
  await page.getByLabel('Best', { exact: true }).fill('6');
  await page.getByLabel('Best', { exact: true }).press('Enter');
  await page.locator('#status[data-exit="0"]').waitFor({ state: 'attached' });
  const names = () => page.locator('#total-table tbody td.name').allTextContents();
  const sorted = () => page.locator('#total-table th').evaluateAll(
    (heads) => heads.map((head) => head.getAttribute('aria-sort')));
  assert.deepEqual(await names(), json.total.map((row) => row.name));
  assert.deepEqual(await sorted(), ['ascending', ...Array(10).fill('none')]);
  // Dropped scores are struck through.
  const struck = await page.locator('#total-table tbody s').count();
  assert.equal(struck, json.total.reduce((sum, row) => sum + row.counted.filter((c) => !c).length, 0));
  assert.ok(struck > 0);
  await page.locator('#total-table th button', { hasText: 'Name' }).focus();
  await page.keyboard.press('Enter');
  assert.deepEqual(await names(), json.total.map((row) => row.name).sort());
  assert.equal((await sorted())[1], 'ascending');
  await page.keyboard.press('Enter');
  assert.deepEqual(await names(), json.total.map((row) => row.name).sort().reverse());
  assert.equal((await sorted())[1], 'descending');
  // A course's points, highest first, the ranking's order among equals.
  await page.getByRole('button', { name: 'Course 3', exact: true }).focus();
  await page.keyboard.press('Space');
  const byCourse = [...json.total].sort((a, b) => b.course_points[2] - a.course_points[2] || a.rank - b.rank);
  assert.deepEqual(await names(), byCourse.map((row) => row.name));
  assert.deepEqual(await sorted(), ['none', 'none', 'none', 'none', 'descending', ...Array(6).fill('none')]);
  await page.locator('#total-table th button', { hasText: 'Rank' }).click();
  assert.deepEqual(await names(), json.total.map((row) => row.name));
  await page.close();
  // A course without a result sorts below no points at all.
  const dns = scratchFolder(t);
  makeSampleSeason(dns);
  rmSync(path.join(dns, 'ASTRID.cd5'));
  writeFile(dns, 'rovarank.ini', Buffer.from('missing = dns\npoints = 5,3,1\n'));
  const total = linuxResults(dns, []).total;
  const course5 = (row) => (row.name === 'ASTRID' ? -1 : row.course_points[4]);
  const expected = [...total].sort((a, b) => course5(b) - course5(a) || a.rank - b.rank).map((row) => row.name);
  assert.equal(expected.at(-1), 'ASTRID');
  assert.ok(total.some((row) => row.course_points[4] === 0 && row.rank > total.find((r) => r.name === 'ASTRID').rank));
  const shown = await rankInPage(browser, dns);
  await shown.page.getByRole('button', { name: 'Course 5', exact: true }).click();
  assert.deepEqual(await shown.page.locator('#total-table tbody td.name').allTextContents(), expected);
  await shown.page.close();
});

// Chromium's file input gives a file named B\S.cd1 the path season/B/S.cd1,
// as it gives the file S.cd1 in the subfolder B: only the former is the
// folder's.  (Its folder handles, of a drop or its folder picker, list no
// name that holds a backslash at all, nor does its entries API read the
// folder then: the README says so.)
test('names that hold a backslash rank as on Linux through the file input', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const names = ['AC\\DC', '\\lead', 'trail\\', 'two\\\\marks', 'old\\ghost'];
  names.forEach((name, i) => {
    for (let course = 1; course <= 8; ++course)
      writeFile(dir, `${name}.cd${course}`, recordHeader(1000 + 14 * i + course));
  });
  for (const sub of ['AC', 'old']) {
    mkdirSync(path.join(dir, sub));
    for (let course = 1; course <= 8; ++course)
      writeFile(path.join(dir, sub), `${sub === 'AC' ? 'DC' : 'ghost'}.cd${course}`, recordHeader(14));
  }
  const linux = runLinux(dir);
  assert.equal(linux.status, 0);
  const json = linuxResults(dir);
  assert.equal(json.entrants, 6 + names.length);
  const shown = await rankInPage(browser, dir);
  assertSameAsLinux(shown, linux, '');
  assert.equal(shown.status, `${6 + names.length} entrants, complete.`);
  await assertTablesAsJson(shown.page, json);
  await shown.page.close();
});

// Names that are valid UTF-8 but that some systems take for something
// else: device names, a drive letter and colon, a trailing dot or space, a
// name of spaces, a direction override, sixty marks on one letter, a
// backslash (beside a folder B holding S.cd1 to S.cd8, so that B\S.cd1 read
// as B/S.cd1 shows in the times) and < > " |.  ANNA stands beside Z:ANNA.
const HOSTILE_NAMES = ['ANNA', 'Z:ANNA', 'aux', 'CON', 'NUL', 'COM1', 'lpt1', 'PRN', 'CONIN$', 'dot.',
                       'space ', '   ', 'R\u202eL', `e${'\u0301'.repeat(60)}`,
                       'B\\S', 'AC\\DC', 'A<B', 'A>B', 'A"B', 'A|B'];

// Eight course files for each of names, of times and dates set by the
// name's place in HOSTILE_NAMES, and the folder B.
function writeHostileFolder(dir, names) {
  HOSTILE_NAMES.forEach((name, number) => {
    for (let course = 1; course <= 8 && names.includes(name); ++course) {
      writeFile(dir, `${name}.cd${course}`, recordHeader(100 + 13 * number + course * ((number % 3) + 1)),
                1700000000 + 86400 * (number * 8 + course));
    }
  });
  mkdirSync(path.join(dir, 'B'));
  for (let course = 1; course <= 8; ++course) writeFile(path.join(dir, 'B'), `S.cd${course}`, recordHeader(1));
}

// A name as the page shows it: the one that shows nothing, quoted.
const shownHostile = (name) => (name === '   ' ? '\u201c   \u201d (3 spaces)' : name);
const showsName = (text, name) => text === shownHostile(name);

// The hostile names a text shows, as a name or as one of its course files.
const hostileNamesIn = (text) => HOSTILE_NAMES.filter(
  (name) => showsName(text, name) || (text.startsWith(name) && /^\.cd[1-8]$/.test(text.slice(name.length))));

// Every name the page ranks it ranks as Linux does; a name it could not
// take through the file input must stand among its problems, never vanish
// unsaid (today Chromium gives every one of them).
test('a folder of hostile names ranks as on Linux through the file input, none left out unsaid',
     async (t) => {
  const dir = scratchFolder(t);
  writeHostileFolder(dir, HOSTILE_NAMES);
  const json = linuxResults(dir);
  assert.deepEqual(json.total.map((row) => row.name).sort(), [...HOSTILE_NAMES].sort());
  const shown = await rankInPage(browser, dir);
  const { page } = shown;
  const cells = await page.locator('#total-table td.name').allTextContents();
  const left = HOSTILE_NAMES.filter((name) => !cells.some((cell) => showsName(cell, name)));
  const named = await page.locator('#problems li').evaluateAll((items) => items.map(
    (item) => [...item.querySelectorAll('bdi')].map((bdi) => bdi.textContent)));
  // Each problem is of a name left out, and each name left out has one.
  for (const texts of named)
    assert.ok(texts.flatMap(hostileNamesIn).some((name) => left.includes(name)), `a problem of: ${texts}`);
  const listed = HOSTILE_NAMES.filter((name) => named.flat().some((text) => hostileNamesIn(text).includes(name)));
  assert.deepEqual(listed, left, 'the names left out are those listed among the problems');
  // The rest rank as Linux ranks the folder without the names left out.
  const taken = left.length === 0 ? dir : scratchFolder(t);
  if (taken !== dir) writeHostileFolder(taken, HOSTILE_NAMES.filter((name) => !left.includes(name)));
  assertSameAsLinux(shown, runLinux(taken), '');
  const asShown = (results) => JSON.parse(JSON.stringify(results),
                                          (key, value) => (key === 'name' ? shownHostile(value) : value));
  await assertTablesAsJson(page, asShown(taken === dir ? json : linuxResults(taken)));
  await page.close();
});

// Names that Chromium's folder handle does not show (a dropped folder on
// the page from disk, or the folder picker), beside some it shows; its
// file input, and the entries of a folder dropped on the served site, show
// them all.  The rule is the one the page's note gives.
const HANDLE_HIDES = (name) => /^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\.|$)/i.test(name) ||
  /^[ ~]/.test(name) || /[<>:"\\|?*\u200e\u200f\u202a-\u202e\u2066-\u2069]/.test(name);
const FOLDER_NAMES = ['ANNA', 'Con Smith', 'Anna ', 'CONIN$', 'dot.', 'Con', 'Nul', 'COM1', 'Aux.Team', ' Bea',
                      'O:Neil', 'A|B', 'R\u202eL', '~tilde'];

test('a folder of names the folder handle hides ranks alike through the input and a drop, or the page ' +
     'says which names it could not see', async (t) => {
  const dir = scratchFolder(t);
  FOLDER_NAMES.forEach((name, i) => {
    for (let course = 1; course <= 8; ++course) writeFile(dir, `${name}.cd${course}`, recordHeader(900 + 37 * i + course));
  });
  const linux = runLinux(dir);
  const json = linuxResults(dir);
  assert.equal(json.total.length, FOLDER_NAMES.length);
  const seen = FOLDER_NAMES.filter((name) => !HANDLE_HIDES(name));
  assert.ok(seen.length > 2 && seen.length < FOLDER_NAMES.length);
  const note = (page) => page.locator('#hidden-names');
  // Every name, as on Linux, through the file input and a drop on the served site.
  for (const [how, url] of [['input', browser.url], ['drop', browser.siteUrl]]) {
    const page = await browser.context.newPage();
    await page.goto(url);
    await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
    if (how === 'drop') await dropFolder(page, dir);
    else await page.setInputFiles('#folder', dir);
    const shown = await shownResult(page);
    assertSameAsLinux(shown, linux, '');
    assert.equal(shown.status, `${FOLDER_NAMES.length} entrants, complete.`, how);
    await assertTablesAsJson(page, json);
    assert.equal(await note(page).isVisible(), false, how);
    if (how === 'drop') {
      await page.evaluate(() => document.getElementById('status').removeAttribute('data-exit'));
      await page.locator('#read-again').click();
      const again = await shownResult(page);
      assert.equal(again.status, `${FOLDER_NAMES.length} entrants, complete.`, 'read again');
    }
    await page.close();
  }
  // A drop on the page from disk comes through the folder handle: the names
  // it shows rank as Linux ranks them alone, and the page says which names
  // it could not see, and why.
  const visible = scratchFolder(t);
  FOLDER_NAMES.forEach((name, i) => {
    for (let course = 1; course <= 8 && seen.includes(name); ++course)
      writeFile(visible, `${name}.cd${course}`, recordHeader(900 + 37 * i + course));
  });
  const dropped = await rankInPage(browser, dir, 'drop');
  const { page } = dropped;
  assertSameAsLinux(dropped, runLinux(visible), '');
  await assertTablesAsJson(page, linuxResults(visible));
  assert.ok(await note(page).isVisible(), 'no word of the names the folder handle hides');
  assert.match(await note(page).textContent(), /CON, PRN,\s+AUX, NUL, COM1 to COM9, LPT1 to LPT9\), alone or before a dot; a name that begins with a blank\s+or a tilde; or one that holds < > : " \\ \| \? \* or a direction control/);
  // Its button picks the folder's files through the file list, which shows them all.
  const choosing = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Choose the folder\u2019s files instead' }).click();
  await (await choosing).setFiles(dir);
  await page.locator('#status[data-exit="0"]', { hasText: `${FOLDER_NAMES.length} entrants` }).waitFor({ state: 'attached' });
  assertSameAsLinux(await shownResult(page), linux, '');
  assert.equal(await note(page).isVisible(), false);
  await page.close();
});

// A right-to-left override, sixty combining marks on one letter, and names
// of spaces or a zero-width space, each of which once rewrote the page.
test('a name cannot turn, cover or hide the text around it', async (t) => {
  const dir = scratchFolder(t);
  const OVERRIDE = '\u202eevil 0:01';
  const MARKS = `A${'\u0301'.repeat(60)}`;
  const names = ['ANNA', MARKS, OVERRIDE, '   ', '\u200b', 'ZED'];
  names.forEach((name, i) => {
    for (let course = 1; course <= 8; ++course)
      writeFile(dir, `${name}.cd${course}`, recordHeader(1000 + 70 * i + course));
  });
  const linux = runLinux(dir);
  const json = linuxResults(dir);
  const shown = await rankInPage(browser, dir);
  const { page } = shown;
  assertSameAsLinux(shown, linux, '');
  const expected = new Map([[MARKS, MARKS], [OVERRIDE, OVERRIDE], ['   ', '\u201c   \u201d (3 spaces)'],
                            ['\u200b', '\u201c\u200b\u201d (U+200B)'], ['ANNA', 'ANNA'], ['ZED', 'ZED']]);
  // Every name cell holds one <bdi>, with the name, or an invisible one quoted.
  for (const selector of ['#total-table', '#chart-table', 'table.course-table']) {
    const cells = await page.locator(`${selector} td.name`).evaluateAll((all) => all.map(
      (cell) => [cell.querySelectorAll('bdi').length, cell.querySelector('bdi')?.textContent === cell.textContent,
                 cell.textContent]));
    const order = selector === 'table.course-table'
      ? json.courses.flatMap((course) => course.results.map((row) => row.name))
      : json.total.map((row) => row.name);
    assert.deepEqual(cells, order.map((name) => [1, true, expected.get(name)]), selector);
  }
  // The report's text stays the program's; the override's name is
  // isolated in each of its nine tables, as the report cuts it (to eight
  // columns, the override taking none).
  assert.deepEqual(await page.locator('#report bdi').allTextContents(), Array(9).fill(OVERRIDE.slice(0, 9)));
  // The sentence on the followed entrant.
  await page.locator('#total-table button', { hasText: 'evil' }).click();
  assert.deepEqual(await page.locator('#following').evaluate((p) => [...p.childNodes].map(
    (node) => [node.nodeName, node.textContent.slice(0, 12)])),
                   [['#text', 'Following '], ['BDI', OVERRIDE], ['#text', ': highlighte']]);
  await page.locator('#total-table button', { hasText: 'evil' }).click();
  // The marks draw inside their own cell: the row above looks the same
  // with a plain letter in their place.
  const marked = page.locator('#total-table tr', { has: page.locator('td.name', { hasText: MARKS }) });
  const above = await marked.evaluate((row) => {
    const box = row.previousElementSibling.getBoundingClientRect();
    return { x: box.x, y: box.y, width: box.width, height: box.height };
  });
  await page.evaluate(() => window.scrollTo(0, 0));
  const before = await page.screenshot({ clip: above });
  await marked.locator('bdi').evaluate((bdi) => { bdi.textContent = 'A'; });
  assert.ok(before.equals(await page.screenshot({ clip: above })),
            'the combining marks drew over the row above');
  await page.close();
});

// An override in a name or the title, and 125 combining marks on one
// letter, where the program's words, the tab's title and the chart show them.
test('a name or title keeps to itself in the diagnostic, the tab\'s title and the chart', async (t) => {
  const dir = scratchFolder(t);
  const OVERRIDE = '\u202eevil';
  const MARKS = `A${'\u0301'.repeat(125)}`;
  ['ANNA', 'BEA', OVERRIDE, MARKS].forEach((name, i) => {
    for (let course = 1; course <= 8; ++course)
      if (name !== OVERRIDE || course !== 5) writeFile(dir, `${name}.cd${course}`, recordHeader(1000 + 300 * i + course));
  });
  const TITLE = '\u202eCup 2024';
  writeFile(dir, 'rovarank.ini', Buffer.from(`title = ${TITLE}\n`));
  const linux = runLinux(dir);
  assert.equal(linux.status, 1);
  const shown = await rankInPage(browser, dir);
  const { page } = shown;
  assertSameAsLinux(shown, linux, `${OVERRIDE}.cd5 open error.`);
  // No override stands outside a <bdi> of its own in the diagnostic or
  // the note where the run stopped.
  const boxes = await page.locator('#report-lines, .stop-note > bdi').evaluateAll((all) => all.map((box) => [
    [...box.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE).map((node) => node.textContent).join(''),
    [...box.querySelectorAll('bdi')].map((bdi) => bdi.textContent)]));
  assert.equal(boxes.length, 3);
  for (const [outside, isolated] of boxes) {
    assert.ok(isolated.length > 0 && !outside.includes('\u202e'), JSON.stringify(boxes));
    assert.ok(isolated.every((text) => text.startsWith(OVERRIDE)), JSON.stringify(isolated));
  }
  assert.equal(await page.title(), `\u2068${TITLE}\u2069: rovarank: race rankings from a folder of record files`);
  // The marks draw within their label: the chart above it looks the same
  // with a plain letter in their place.
  const label = page.locator('svg.chart text.label', { hasText: MARKS });
  await label.scrollIntoViewIfNeeded();
  const above = await label.evaluate((text) => {
    const chart = text.ownerSVGElement.getBoundingClientRect();
    const marks = text.textContent;
    text.textContent = 'A';
    const own = text.getBoundingClientRect();
    text.textContent = marks;
    return { x: chart.x, y: chart.y, width: chart.width, height: own.y - chart.y - 1 };
  });
  assert.ok(above.height > 100, `the label stands ${above.height} px below the chart's top`);
  const before = await page.screenshot({ clip: above });
  await label.evaluate((text) => { text.textContent = 'A'; });
  assert.ok(before.equals(await page.screenshot({ clip: above })), 'the combining marks drew over the chart');
  await page.close();
});

test('loose files dropped in the window\'s margin rank as their folder, from disk and served',
     async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'notes.txt', Buffer.from('not a record file'));
  const linux = runLinux(dir);
  const json = linuxResults(dir);
  const paths = readdirSync(dir).sort().map((name) => path.join(dir, name));
  for (const url of [browser.url, browser.siteUrl]) {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.goto(url);
    await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
    const left = await page.locator('#drop-zone').evaluate((zone) => zone.getBoundingClientRect().left);
    assert.ok(left > 100, 'the page has no margin to drop in');
    await dropPaths(page, paths, { x: 20, y: 600 });
    const shown = await shownResult(page);
    assertSameAsLinux(shown, linux, '');
    assert.equal(shown.status, '6 entrants, complete.', url);
    await assertTablesAsJson(page, json);
    assert.equal(await page.locator('#read-again').isVisible(), false);
    await page.close();
  }
});

// What a folder without record files of its own says, picked and dropped.
test('a folder without record files says where they are, or what the page looked for',
     async (t) => {
  const seasons = scratchFolder(t);
  for (const year of ['2025', '2024']) {
    mkdirSync(path.join(seasons, year));
    makeSampleSeason(path.join(seasons, year));
  }
  mkdirSync(path.join(seasons, 'photos'));
  writeFile(path.join(seasons, 'photos'), 'start.jpg', Buffer.from('jpeg'));
  writeFile(seasons, 'notes.txt', Buffer.from('two seasons'));
  const one = scratchFolder(t);
  mkdirSync(path.join(one, '\u0631\u0628\u064a\u0639 2024'));
  makeSampleSeason(path.join(one, '\u0631\u0628\u064a\u0639 2024'));
  const unrelated = scratchFolder(t);
  writeFile(unrelated, 'notes.txt', Buffer.from('nothing to rank'));
  writeFile(unrelated, 'results.pdf', Buffer.from('%PDF'));
  const cases = [
    [seasons, 'This folder holds no record files, but its folders 2024 and 2025 do: pick one of them.'],
    [one, 'This folder holds no record files, but its folder \u0631\u0628\u064a\u0639 2024 does: ' +
          'pick that one.'],
    [unrelated, 'This folder holds no record files: the page looked for files named NAME.cd1 to ' +
                'NAME.cd8 directly in it and found 2 other files. Pick the folder that holds the ' +
                'season\u2019s record files.'],
  ];
  for (const [dir, status] of cases) {
    for (const how of ['input', 'drop']) {
      const shown = await rankInPage(browser, dir, how);
      assert.equal(shown.status, status, how);
      assertSameAsLinux(shown, runLinux(dir), 'ROVA data not found.');
      if (dir === one)
        assert.equal(await shown.page.locator('#status bdi').textContent(), '\u0631\u0628\u064a\u0639 2024');
      // Missing results as DNS would rank nothing more: no Rank anyway, and no console line on screen.
      assert.equal(await shown.page.locator('#rank-anyway').isVisible(), false, how);
      assert.equal(await shown.page.getByText('ROVA data not found.').isVisible(), false, how);
      await shown.page.close();
    }
  }
  // Loose files dropped, none of them a record file.
  for (const names of [['notes.txt', 'results.pdf'], ['notes.txt']]) {
    const page = await browser.context.newPage();
    await page.goto(browser.url);
    await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
    const box = await page.locator('#drop-zone').boundingBox();
    await dropPaths(page, names.map((name) => path.join(unrelated, name)),
                    { x: box.x + box.width / 2, y: box.y + 100 });
    const shown = await shownResult(page);
    assert.equal(shown.status, names.length === 2
      ? 'None of the 2 files dropped is a record file (NAME.cd1 to NAME.cd8): drop the season\u2019s folder, ' +
        'or its record files.'
      : 'The file dropped is not a record file (NAME.cd1 to NAME.cd8): drop the season\u2019s folder, or its ' +
        'record files.');
    assert.equal(await page.locator('#rank-anyway').isVisible(), false);
    await page.close();
  }
});

test('picking a name follows that entrant through every table and the chart', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const { page } = await rankInPage(browser, dir);
  const json = linuxResults(dir);
  const bjorn = json.total.find((row) => row.name === 'BJORN').entrant;
  const pickedRows = () => page.locator('tr.picked').evaluateAll(
    (rows) => rows.map((row) => [row.closest('table').id || `course ${row.closest('table').dataset.course}`,
                                 row.querySelector('td.name').textContent]));
  await page.locator('#total-table button', { hasText: 'BJORN' }).click();
  assert.deepEqual(await pickedRows(), [
    ['total-table', 'BJORN'], ['chart-table', 'BJORN'],
    ...json.courses.map((course) => [`course ${course.course}`, 'BJORN'])]);
  assert.equal(await page.locator('polyline.picked').getAttribute('data-entrant'), String(bjorn));
  assert.deepEqual(await page.locator('button[aria-pressed="true"]').allTextContents(), ['BJORN']);
  assert.match(await page.locator('#following').textContent(), /^Following BJORN: /);
  // A click on a name in a course table moves the highlight.
  await page.locator('table.course-table[data-course="5"] td.name', { hasText: 'ERIK' }).click();
  assert.deepEqual((await pickedRows()).map(([, name]) => name), Array(10).fill('ERIK'));
  assert.deepEqual(await page.locator('button[aria-pressed="true"]').allTextContents(), ['ERIK']);
  // By keyboard, the total ranking's names: ERIK again ends the following.
  await page.locator('#total-table button', { hasText: 'ERIK' }).focus();
  await page.keyboard.press('Space');
  assert.deepEqual(await pickedRows(), []);
  await page.keyboard.press('Enter');
  assert.deepEqual((await pickedRows()).map(([, name]) => name), Array(10).fill('ERIK'));
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('.picked').count(), 0);
  assert.equal(await page.locator('#following').textContent(), '');
  await page.close();
});

test('the chart draws every entrant\'s rank after each course, rank 1 on top, with the ranks as a table',
     async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'ERIK.cd6', Buffer.alloc(0));  // the chart goes as far as the courses ranked
  const { page } = await rankInPage(browser, dir);
  const json = linuxResults(dir);
  const chart = page.locator('svg.chart');
  assert.equal(await chart.getAttribute('role'), 'img');
  const label = await chart.evaluate((svg) => svg.getAttribute('aria-labelledby').split(' ')
    .map((id) => document.getElementById(id).textContent).join(' '));
  assert.match(label, /^Rank after each course One line for each of the 6 entrants/);
  assert.match(label, /rank 1 at the top/);
  // The table holds each entrant's rank_so_far, entrants in the order
  // the program found them while there is no total ranking.
  const byEntrant = new Map();
  for (const course of json.courses) {
    for (const row of course.results) {
      if (!byEntrant.has(row.entrant)) byEntrant.set(row.entrant, [row.name]);
      byEntrant.get(row.entrant)[course.course] = row.rank_so_far;
    }
  }
  const entrants = [...byEntrant.keys()].sort((a, b) => a - b);
  assert.deepEqual(await tableRows(page, '#chart-table'),
                   entrants.map((e) => byEntrant.get(e).map(String)));
  // Each line has a point per course ranked, and at every course the
  // points stand in the order of rank_so_far: a better rank higher, a
  // shared rank at the same height.
  const ys = new Map(await page.locator('svg.chart polyline').evaluateAll((all) => all.map(
    (line) => [Number(line.dataset.entrant),
               line.getAttribute('points').split(' ').map((point) => Number(point.split(',')[1]))])));
  assert.deepEqual([...ys.keys()].sort((a, b) => a - b), entrants);
  for (const course of json.courses) {
    const k = course.course - 1;
    for (const a of course.results) {
      assert.equal(ys.get(a.entrant).length, json.courses.length);
      for (const b of course.results) {
        assert.equal(Math.sign(ys.get(a.entrant)[k] - ys.get(b.entrant)[k]), Math.sign(a.rank_so_far - b.rank_so_far),
                     `course ${course.course}: ${a.name} at rank ${a.rank_so_far}, ${b.name} at ${b.rank_so_far}`);
      }
    }
  }
  // The y axis reads rank: its title, and its marks from 1 at the top down.
  const axis = await chart.evaluate((svg) => [...svg.querySelectorAll('text:not(.label)')]
    .filter((text) => text.getAttribute('text-anchor') === 'end')
    .map((text) => [Number(text.textContent), Number(text.getAttribute('y'))]));
  assert.equal(await chart.locator('text', { hasText: /^Rank$/ }).count(), 1);
  assert.equal(axis[0][0], 1);
  for (let i = 1; i < axis.length; ++i) assert.ok(axis[i][0] > axis[i - 1][0] && axis[i][1] > axis[i - 1][1]);
  // A line at rank 1 stands on the top grid line, that of the mark 1.
  const grid = await chart.evaluate((svg) => Math.min(...[...svg.querySelectorAll('line.grid')]
    .map((line) => Number(line.getAttribute('y1')))));
  const leader = json.courses.at(-1).results.find((row) => row.rank_so_far === 1);
  assert.ok(Math.abs(ys.get(leader.entrant).at(-1) - grid) < 0.1, `${ys.get(leader.entrant)} vs ${grid}`);
  await page.close();
});

// The relative luminance and contrast ratio of CSS colours, as WCAG defines them.
function contrast(a, b) {
  const luminance = (color) => {
    const [r, g, b] = color.match(/\d+(\.\d+)?/g).slice(0, 3).map((c) => {
      const v = Number(c) / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

test('the chart labels the top ten and the followed entrant, each in its own readable colour',
     async (t) => {
  const dir = scratchFolder(t);
  makeCrowdedSeason(dir, 30);
  const json = linuxResults(dir);
  const { page } = await rankInPage(browser, dir);
  const drawn = () => page.locator('svg.chart').evaluate((svg) => {
    const seen = (node) => getComputedStyle(node).display !== 'none';
    return {
      lines: [...svg.querySelectorAll('polyline')].filter(seen).map((line) => Number(line.dataset.entrant)),
      labels: [...svg.querySelectorAll('text.label')].filter(seen)
        .map((label) => [Number(label.dataset.entrant), label.textContent]),
    };
  });
  const top = json.total.slice(0, 10);
  let shown = await drawn();
  assert.deepEqual([...shown.lines].sort((a, b) => a - b), top.map((row) => row.entrant).sort((a, b) => a - b));
  assert.deepEqual(shown.labels, top.map((row) => [row.entrant, row.name]));
  // The labels stand apart, and each line's colour is its own and readable
  // on the page, light and dark.
  const ys = await page.locator('svg.chart text.label.featured').evaluateAll(
    (labels) => labels.map((label) => Number(label.getAttribute('y'))).sort((a, b) => a - b));
  for (let i = 1; i < ys.length; ++i) assert.ok(ys[i] - ys[i - 1] >= 12, `labels at ${ys}`);
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: scheme });
    const colours = await page.locator('svg.chart polyline.featured').evaluateAll(
      (lines) => lines.map((line) => getComputedStyle(line).stroke));
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(new Set(colours).size, 10, `${scheme}: ${colours}`);
    for (const colour of colours)
      assert.ok(contrast(colour, background) >= 4.5, `${scheme}: ${colour} on ${background}`);
    await assertAccessible(page, `the chart, ${scheme}`);
  }
  // A followed entrant beyond the top ten is drawn and labelled too.
  const twentieth = json.total[19];
  await page.locator('#total-table button', { hasText: twentieth.name }).click();
  shown = await drawn();
  assert.equal(shown.lines.length, 11);
  assert.deepEqual(shown.labels.at(-1), [twentieth.entrant, twentieth.name]);
  // The others, in grey, on request; the table holds every entrant.
  await page.getByLabel('Show the other entrants in grey').check();
  assert.equal((await drawn()).lines.length, 30);
  assert.equal((await drawn()).labels.length, 11);
  assert.equal((await tableRows(page, '#chart-table')).length, 30);
  await page.close();
});

test('Save as CSV gives the command line\'s CSV, and Save as .txt and Copy the report', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'ERIK.cd4', Buffer.alloc(0));
  writeFile(dir, 'Zoë, "the fast".cd1', recordHeader(900));
  for (let course = 2; course <= 8; ++course)
    writeFile(dir, `Zoë, "the fast".cd${course}`, recordHeader(900 + course));
  const shown = await rankInPage(browser, dir);
  const { page } = shown;
  const csv = await download(page, '#save-csv');
  assert.equal(csv.name, 'rovarank-results.csv');
  const linuxCsv = runLinux(dir, ['--format=csv']);
  assert.match(linuxCsv.bytes.toString('utf8'), /"Zoë, ""the fast"""/);
  assert.deepEqual(csv.bytes, linuxCsv.bytes);
  const expected = `${shown.report}ERIK.cd4 read error.\n`;
  const text = await download(page, '#save');
  assert.equal(text.name, 'rovarank-report.txt');
  assert.equal(text.bytes.toString('utf8'), expected);
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.focus('#copy');
  await page.keyboard.press('Enter');
  await page.locator('#action-note').filter({ hasText: 'copied' }).waitFor();
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected);
  await page.close();
});

test('Save as web page gives the program\'s results page, with no script, accessible, in the page\'s language',
     async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const json = linuxResults(dir);
  const { page } = await rankInPage(browser, dir);
  const saved = await savedAsConsole(page, dir);
  assert.equal(saved.name, 'rovarank-results.html');
  assert.doesNotMatch(saved.html, /<script|javascript:|\son[a-z]+=/i);
  assert.match(saved.html, /^<!DOCTYPE html>\n<html lang="en" dir="ltr">\n/);
  assert.match(saved.html, /<p class="rules">Rules: [^<]+<\/p>/);
  const file = path.join(scratchFolder(t), 'results.html');
  writeFileSync(file, saved.html);
  const copy = await browser.context.newPage();
  await copy.goto(pathToFileURL(file).href);
  assert.deepEqual((await tableRows(copy, '#standings table')).map((row) => row[1]),
                   json.total.map((row) => row.name));
  for (const scheme of ['light', 'dark']) {
    await copy.emulateMedia({ colorScheme: scheme });
    await assertAccessible(copy, `the saved page, ${scheme}`);
  }
  await copy.close();
  // A season's title heads the saved page and names it.
  await page.locator('#rules-panel summary').click();
  await page.getByLabel('Title', { exact: true }).fill('Spring League 2024');
  await page.getByLabel('Title', { exact: true }).press('Enter');
  await page.locator('#season-title', { hasText: 'Spring League 2024' }).waitFor();
  const titled = await savedAsConsole(page, dir, ['--title=Spring League 2024']);
  assert.equal(titled.name, 'spring-league-2024-results.html');
  assert.match(titled.html, /<title>Spring League 2024<\/title>[^]*<h1><bdi>Spring League 2024<\/bdi><\/h1>/);
  await page.close();
});

// Through Chromium's PDF of the page, read back with poppler's tools.
test('the print: the title and date on top, the grid whole on page 1, all in at most 4 A4 pages',
     async (t) => {
  const dir = scratchFolder(t);
  makeCrowdedSeason(dir, 30);
  const { page } = await rankInPage(browser, dir);
  await page.locator('#rules-panel summary').click();
  await page.getByLabel('Title', { exact: true }).fill('Spring League 2024');
  await page.getByLabel('Title', { exact: true }).press('Enter');
  await page.locator('#season-title', { hasText: 'Spring League 2024' }).waitFor();
  const pdf = await printed(page, scratchFolder(t));
  const pages = pageCount(pdf);
  assert.ok(pages >= 2 && pages <= 4, `${pages} pages`);
  const text = (k) => poppler('pdftotext', ['-f', String(k), '-l', String(k), '-layout', pdf, '-']);
  const first = text(1).split('\n').map((line) => line.trim()).filter(Boolean);
  assert.equal(first[0], 'Spring League 2024');
  // The day of the ranking in English's short form, month/day/year.
  const [year, month, day] = await page.evaluate(() => {
    const now = new Date();
    return [now.getFullYear(), now.getMonth() + 1, now.getDate()];
  });
  assert.equal(first[1], `Ranked on ${month}/${day}/${String(year % 100).padStart(2, '0')} from 30 entrants\u2019 files.`);
  assert.match(first[2], /^Ranked with these rules: /);
  for (const control of ['Choose season folder', 'Save as', 'Copy text report', 'Missing results', 'Pick a name'])
    assert.ok(!text(1).includes(control), control);
  // The grid, every row of it, on page 1; the course tables after it,
  // each heading on one page only, and no blank page.
  const json = linuxResults(dir);
  const latin = json.total.filter((row) => /^(racer|x|Åsa|Jörg|Zoë)\d+$/.test(row.name));
  assert.ok(latin.length >= 8);
  for (const row of latin)
    assert.match(text(1), new RegExp(`^\\s*${row.rank}\\s+${row.name}\\s.*\\s${row.points}$`, 'm'), row.name);
  const texts = Array.from({ length: pages }, (_, k) => text(k + 1));
  const escaped = (text) => text.replace(/[\\^$.*+?()[\]{}|]/g, '\\$&');
  for (let course = 1; course <= 8; ++course) {
    const heading = new RegExp(`(^|\\s)Course ${course}(\\s|$)`, 'm');
    const on = texts.filter((page) => heading.test(page));
    assert.equal(on.length, 1, `course ${course}`);
    // Every row of the table on its heading's page: none cut off to the next.
    for (const row of json.courses[course - 1].results.filter((r) => latin.some((l) => l.name === r.name))) {
      const line = new RegExp(`(^|\\s)${row.rank}\\s+${escaped(row.name)}\\s+${escaped(row.time)}(\\s|$)`, 'm');
      assert.match(on[0], line, `course ${course}, ${row.name}`);
    }
  }
  for (const [k, page] of texts.entries()) assert.ok(page.trim().length > 0, `page ${k + 1} is blank`);
  await page.close();
});

test('the page\'s policy refuses a request to 127.0.0.1', async () => {
  let received = 0;
  const server = http.createServer((request, response) => {
    received += 1;
    response.writeHead(200, { 'Access-Control-Allow-Origin': '*' }).end('reached');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = `http://127.0.0.1:${server.address().port}/`;
  try {
    const page = await browser.context.newPage();
    await watchPolicy(page);
    await page.goto(browser.url);
    const answer = await page.evaluate((url) => fetch(url).then((r) => r.text(), (e) => `refused: ${e.name}`),
                                       address);
    assert.equal(answer, 'refused: TypeError');
    assert.deepEqual(await page.evaluate(() => globalThis.refusedByPolicy), ['connect-src']);
    await page.close();
    // The same request from here reaches the server.
    assert.equal(await (await fetch(address)).text(), 'reached');
    assert.equal(received, 1);
  } finally {
    server.close();
  }
});

test('a module that cannot load says so on the page', async () => {
  // Without WebAssembly.
  const page = await browser.context.newPage();
  await page.addInitScript(() => { delete globalThis.WebAssembly; });
  await page.goto(browser.url);
  await page.locator('html[data-module="failed"]').waitFor({ state: 'attached' });
  assert.equal(await page.locator('#status').textContent(), 'The page could not start.');
  assert.match(await page.locator('#diagnostic').textContent(),
               /^The ranking program could not be loaded: this browser cannot run WebAssembly\./);
  assert.equal(await page.locator('#folder').isDisabled(), true);
  await page.close();
  // The site's separate files opened from disk, whose module the browser refuses.
  const site = await browser.context.newPage();
  await site.goto(pathToFileURL(SITE_PAGE).href);
  await site.waitForLoadState('load');
  await site.locator('#diagnostic', { hasText: 'rovarank.html' }).waitFor();
  assert.equal(await site.locator('#status').textContent(), 'The page could not start.');
  assert.equal(await site.locator('#folder').isDisabled(), true);
  await site.close();
});

test('at 375 px the document does not scroll sideways; wide tables scroll in their box',
     async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const wide = scratchFolder(t);
  const names = ['日本語テスト日本語テスト日本語テスト日本語テスト日本語テスト',
                 'ＦＵＬＬＷＩＤＴＨＮＡＭＥＦＵＬＬＷＩＤＴＨＮＡＭＥＦＵＬＬ',
                 'averyveryverylongnamewithoutanyplacetobreakitatall_averyveryverylongname'];
  names.forEach((name, i) => {
    for (let course = 1; course <= 8; ++course)
      writeFile(wide, `${name}.cd${course}`, recordHeader(700 + 14 * i + course));
  });
  for (const folder of [dir, wide]) {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 375, height: 800 });
    await page.goto(browser.url);
    await page.setInputFiles('#folder', folder);
    await shownResult(page);
    await assertTablesAsJson(page, linuxResults(folder));
    await page.locator('#report-view summary').click();
    await assertNoSidewaysScroll(page, folder === dir ? 'the sample season' : 'long wide names');
    // Each table fits its box, or its box scrolls (and shows the cue).
    const boxes = await page.locator('.table-box').evaluateAll((all) => all.map((box) => [
      box.scrollWidth <= box.clientWidth, getComputedStyle(box).overflowX]));
    for (const [fits, overflow] of boxes) assert.ok(fits || overflow === 'auto');
    const dates = await page.locator('td.date, td.time').evaluateAll((all) => all.map((cell) => {
      const range = document.createRange();
      range.selectNodeContents(cell);
      return range.getClientRects().length;
    }));
    for (const lines of dates) assert.equal(lines, 1, 'a date or time broke over two lines');
    // The course tables show rank, name, time and points, the date under
    // the name; no cell lies beyond its table's box.
    assert.equal(await page.locator('table.course-table th.date').first().isVisible(), false);
    const cells = await page.locator('table.course-table tbody tr').evaluateAll((rows) => rows.map((row) => {
      const box = row.closest('.table-box').getBoundingClientRect();
      const date = row.querySelector('td.date').getBoundingClientRect();
      const name = row.querySelector('td.name').getBoundingClientRect();
      return [[...row.cells].every((cell) => cell.getBoundingClientRect().right <= box.right + 0.5),
              date.top >= name.bottom - 0.5];
    }));
    assert.ok(cells.length > 0);
    for (const [inside, below] of cells) assert.deepEqual([inside, below], [true, true]);
    await page.close();
  }
});

test('at 375 px a pick scrolls to the results, the buttons wrap, and axe-core finds nothing before and after',
     async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 375, height: 700 });
  await page.goto(browser.url);
  await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
  const buttonsFit = async (what) => {
    const [scrollWidth, width, rights] = await page.locator('.actions').evaluate((actions) => [
      actions.scrollWidth, actions.clientWidth,
      [...actions.querySelectorAll('button')].map((button) => button.getBoundingClientRect().right)]);
    assert.ok(scrollWidth <= width, `${what}: the buttons take ${scrollWidth} px in ${width} px`);
    for (const right of rights) assert.ok(right <= 375, `${what}: a button ends at ${right} px`);
    return rights;
  };
  await buttonsFit('before a run');
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: scheme });
    await assertAccessible(page, `the page at 375 px before a run, ${scheme}`);
  }
  await page.setInputFiles('#folder', dir);
  await shownResult(page);
  const [scrolled, resultsTop] = await page.evaluate(
    () => [window.scrollY, document.getElementById('results').getBoundingClientRect().top]);
  assert.ok(scrolled > 0 && Math.abs(resultsTop) < 2, `scrolled ${scrolled}, results at ${resultsTop}`);
  await buttonsFit('after a run');
  const tops = await page.locator('.actions button').evaluateAll(
    (all) => all.map((button) => Math.round(button.getBoundingClientRect().top)));
  assert.ok(new Set(tops).size > 1, 'the buttons stand in one line wider than the screen');
  await assertNoSidewaysScroll(page, 'the sample season');
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: scheme });
    await assertAccessible(page, `the page at 375 px, ${scheme}`);
  }
  await page.close();
});

// Where a name's text breaks into lines within a word: the characters
// either side of each such break.
function wordBreaks(cells) {
  return cells.flatMap((cell) => {
    const text = cell.textContent;
    const node = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT).nextNode();
    const breaks = [];
    let top = null;
    const range = document.createRange();
    for (let at = 0; node && at < node.length; ++at) {
      range.setStart(node, at);
      range.setEnd(node, at + 1);
      const rect = range.getBoundingClientRect();
      if (rect.width === 0) continue;
      if (top !== null && rect.top > top + 2 && !/[ -]/.test(text[at - 1]))
        breaks.push(`${text}: ${text[at - 1]}|${text[at]}`);
      top = rect.top;
    }
    return breaks;
  });
}

test('at 375 px the standings show rank, name and total beside scrolling courses, names break at spaces ' +
     'and hyphens, and no heading overlaps another', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const names = ['M\u00dcLLER-L\u00dcDENSCHEIDT', 'ANNA MARIA DE LA CRUZ', 'Jean-Pierre Bourguignon'];
  names.forEach((name, i) => {
    for (let course = 1; course <= 8; ++course) writeFile(dir, `${name}.cd${course}`, recordHeader(1900 + 30 * i + course));
  });
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 375, height: 800 });
  await page.goto(browser.url);
  await page.setInputFiles('#folder', dir);
  await shownResult(page);
  await assertTablesAsJson(page, linuxResults(dir));
  const box = page.locator('#total .table-box');
  for (const scroll of ['start', 'end']) {
    await box.evaluate((el, to) => { el.scrollLeft = to === 'end' ? el.scrollWidth : 0; }, scroll);
    const outside = await page.locator('#total-table tr').evaluateAll((rows) => rows.flatMap((row) =>
      [row.cells[0], row.cells[1], row.cells[row.cells.length - 1]].filter((cell) => {
        const rect = cell.getBoundingClientRect();
        return rect.left < -0.5 || rect.right > 375.5;
      }).map((cell) => `${row.rowIndex}: ${cell.textContent}`)));
    assert.deepEqual(outside, [], `rank, name or total off the screen, courses scrolled to the ${scroll}`);
  }
  assert.ok(await box.evaluate((el) => el.scrollWidth > el.clientWidth), 'the courses do not scroll');
  await box.evaluate((el) => { el.scrollLeft = 0; });
  assert.deepEqual(await page.locator('#total-table td.name, table.course-table td.name').evaluateAll(wordBreaks),
                   [], 'a name broke within a word');
  const broken = await page.locator('td.name').evaluateAll((cells) => cells.some((cell) => {
    const range = document.createRange();
    range.selectNodeContents(cell);
    return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size > 1;
  }));
  assert.ok(broken, 'no name needed two lines, so none was tried');
  // Each heading's text lies within its cell, and the cells side by side
  // (a course's scrolls under the fixed columns).
  const overlaps = await page.locator('#total-table thead tr, table.course-table thead tr').evaluateAll((rows) =>
    rows.flatMap((row) => [...row.cells].flatMap((cell, i) => {
      const range = document.createRange();
      range.selectNodeContents(cell);
      const text = range.getBoundingClientRect();
      const own = cell.getBoundingClientRect();
      const fixed = (at) => getComputedStyle(at).position === 'sticky';
      const next = row.cells[i + 1] && fixed(row.cells[i + 1]) === fixed(cell)
        ? row.cells[i + 1].getBoundingClientRect() : null;
      const visible = getComputedStyle(cell).display !== 'none';
      return visible && (text.left < own.left - 0.5 || text.right > own.right + 0.5 ||
        (next && next.width > 0 && own.right > next.left + 0.5)) ? [cell.textContent] : [];
    })));
  assert.deepEqual(overlaps, [], 'a heading overlaps');
  await page.close();
});

test('the page works by keyboard, names its controls and follows the dark scheme', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const { page } = await rankInPage(browser, dir);
  assert.equal(await page.getByLabel('Choose season folder').getAttribute('id'), 'folder');
  await page.locator('body').focus();
  const order = [];
  for (let i = 0; i < 8; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id || document.activeElement.textContent));
  }
  assert.deepEqual(order, ['folder', 'language', 'save', 'save-csv', 'save-page', 'copy', 'board', 'Rules']);
  // The report's disclosure opens by keyboard, and the report takes focus.
  await page.locator('#report-view summary').focus();
  await page.keyboard.press('Enter');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'report');
  const background = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  await page.emulateMedia({ colorScheme: 'light' });
  const light = await background();
  await page.emulateMedia({ colorScheme: 'dark' });
  assert.notEqual(await background(), light);
  await page.close();
});

test('axe-core finds no violation before and after a run, light and dark', async (t) => {
  const complete = scratchFolder(t);
  makeSampleSeason(complete);
  const stopped = scratchFolder(t);
  makeSampleSeason(stopped);
  writeFile(stopped, 'ERIK.cd6', Buffer.alloc(0));
  for (const scheme of ['light', 'dark']) {
    const page = await browser.context.newPage();
    await page.emulateMedia({ colorScheme: scheme });
    await page.goto(browser.url);
    await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
    await assertAccessible(page, `the page before a run, ${scheme}`);
    for (const [dir, what] of [[complete, 'complete'], [stopped, 'stopped']]) {
      await page.setInputFiles('#folder', dir);
      await page.locator(`#status[data-exit="${what === 'complete' ? 0 : 1}"]`).waitFor({ state: 'attached' });
      await page.locator('table.course-table td.name', { hasText: 'ASTRID' }).first().click();
      for (const summary of ['#report-view summary', '#chart-data summary', '#rules-panel summary']) {
        if (!(await page.locator(summary).evaluate((s) => s.parentNode.open)))
          await page.locator(summary).click();
      }
      await assertAccessible(page, `the page after a run, ${what}, ${scheme}`);
    }
    await page.close();
  }
});

test('screenshots of the page, desktop and phone, light and dark, the board view and a print page',
     { skip: !process.env.ROVARANK_SCREENSHOTS }, async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'rovarank.ini', Buffer.from('title = Spring League 2024\n'));
  writeFile(dir, 'entrants.csv', Buffer.from(
    'file,name,club,number,category\nASTRID,Astrid Berg,Oslo OK,7,Women\nBJORN,Björn Dahl,IFK Umeå,12,Men\n' +
    'CLAUDINE,Claudine Roux,Lyon CO,3,Women\nDAGMAR,Dagmar Nováková,SK Brno,5,Women\n' +
    'ERIK,Erik Berg,Oslo OK,9,Men\nFREYA,Freya Lind,OK Tisaren,21,Women\n'));
  const shots = process.env.ROVARANK_SCREENSHOTS;
  const open = async (width, height, scheme) => {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width, height });
    await page.emulateMedia({ colorScheme: scheme });
    await page.goto(browser.url);
    await page.setInputFiles('#folder', dir);
    await shownResult(page);
    return page;
  };
  for (const [name, width, height] of [['page', 1000, 1300], ['phone', 375, 1400]]) {
    for (const scheme of ['light', 'dark']) {
      const page = await open(width, height, scheme);
      await page.locator('#total-table button', { hasText: 'Freya Lind' }).click();
      await page.evaluate(() => {
        document.activeElement.blur();
        window.scrollTo(0, 0);
      });
      const file = path.join(shots, `rovarank-${name}${scheme === 'dark' ? '-dark' : ''}.png`);
      await page.screenshot({ path: file });
      await page.close();
    }
  }
  const board = await open(1280, 720, 'dark');
  await board.getByRole('button', { name: 'Board view' }).click();
  await board.evaluate(() => document.activeElement.blur());
  await board.locator('#results').screenshot({ path: path.join(shots, 'rovarank-board.png') });
  await board.close();
  const print = await open(1000, 1300, 'light');
  const pdf = await printed(print, scratchFolder(t));
  poppler('pdftoppm', ['-f', '1', '-l', '1', '-r', '80', '-png', '-singlefile', pdf,
                       path.join(shots, 'rovarank-print')]);
  await print.close();
});

// The results view in each language of the catalog: every word of it from
// the catalog, counts in each language's forms, numbers and dates in its
// short form, and the layout mirrored for a right-to-left language.

const LANGUAGE_KEY = 'rovarank-language';

/// Opens the page in the language code, as the page's picker leaves it
/// remembered in this browser, and forgets it once the test is done.
async function pageInLanguage(t, code, viewport = { width: 960, height: 900 }) {
  const page = await browser.context.newPage();
  t.after(async () => {
    const cleaner = await browser.context.newPage();
    await cleaner.goto(browser.url);
    await cleaner.evaluate((key) => localStorage.removeItem(key), LANGUAGE_KEY);
    await cleaner.close();
  });
  await page.addInitScript(([key, chosen]) => localStorage.setItem(key, chosen), [LANGUAGE_KEY, code]);
  await page.setViewportSize(viewport);
  await page.goto(browser.url);
  await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
  return page;
}

/// The page in the language code with dir ranked; returns what it shows.
async function rankInLanguage(t, code, dir) {
  const page = await pageInLanguage(t, code);
  await page.setInputFiles('#folder', dir);
  return shownResult(page);
}

/// What the elements matched by selectors say outside every marked
/// message of the pseudo-language, as "where: text" lines: their text, with
/// the data left out (a name, club, category, file name, reason or the
/// console's diagnostic stands alone in a <bdi>; the chart's labels and
/// each line's title are names, and a category's option its name), and
/// each title and aria-label but a row's, which is its file name.  Digits,
/// blanks and the marks of times, dates and numbers are no words.
function unmarkedViewWords(page, selectors) {
  return page.evaluate((roots) => {
    const DATA = 'svg text.label, polyline > title, #category-pick option:not([value="all"])';
    const data = (node) => node.matches(DATA) || (node.localName === 'bdi' && node.children.length === 0);
    const text = (node) => {
      if (node.nodeType === Node.TEXT_NODE) return node.data;
      if (node.nodeType !== Node.ELEMENT_NODE) return '';
      return data(node) ? '\u00a7' : [...node.childNodes].map(text).join('');
    };
    const outside = (said) => {
      let left = said;
      for (let before = null; before !== left;)
        [before, left] = [left, left.replace(/\u27e6[^\u27e6\u27e7]*\u27e7/g, '')];
      // Each run of words left, once.
      return /[^\p{N}\p{Zs}\s'".,:/\u00a7\u00b7-]/u.test(left)
        ? [[...new Set(left.match(/[^\p{N}\s'".,:/\u00a7\u00b7-][^\p{N}\u00a7]*/gu))].join(' | ')] : [];
    };
    return roots.flatMap((selector) => [...document.querySelectorAll(selector)].flatMap((root) => [
      ...outside(text(root)).map((left) => `${selector}: ${left}`),
      ...[root, ...root.querySelectorAll('*')].flatMap((element) => ['title', 'aria-label']
        .filter((name) => element.hasAttribute(name) && !(name === 'title' && element.localName === 'tr'))
        .flatMap((name) => outside(element.getAttribute(name)).map((left) => `${selector} [${name}]: ${left}`))),
    ]));
  }, selectors);
}

// A season that shows each part of the results view: an entrant list with
// categories, an entrant left out of it (whose name is three spaces), a
// missing result ranked as DNS, every kind of correction, a tie-break
// decided by countback, scores that do not count, a course not raced yet,
// and more entrants than the chart draws in colour.
function makeShowcaseSeason(dir) {
  makeSampleSeason(dir);
  for (const name of readdirSync(dir)) if (name.endsWith('.cd8')) rmSync(path.join(dir, name));
  for (let course = 1; course <= 7; ++course) {
    for (let racer = 1; racer <= 6; ++racer)
      writeFile(dir, `RACER${racer}.cd${course}`, recordHeader(3000 + racer * 37 + course * 11));
    writeFile(dir, `   .cd${course}`, recordHeader(2900 + course));
  }
  rmSync(path.join(dir, 'RACER6.cd5'));
  writeFile(dir, 'entrants.csv', Buffer.from(
    'file,name,club,number,category\nASTRID,Astrid Berg,Oslo OK,7,W\nBJORN,Björn,Umeå,12,M\n' +
    'CLAUDINE,Claudine,Aarhus,3,W\nDAGMAR,Dagmar,Brno,5,W\nERIK,Erik,,9,M\nFREYA,Freya,,4,W\n' +
    [1, 2, 3, 4, 5, 6].map((racer) => `RACER${racer},Racer ${racer},,,${racer <= 3 ? 'M' : 'W'}\n`).join('')));
  writeFile(dir, 'adjustments.csv', Buffer.from(
    'entrant,course,action,value,reason\nBJORN,1,time,+10,jump start\nERIK,2,dsq,,cut the course\n*,3,void,,fog\n' +
    'ASTRID,,points,-4,late entry\n'));
  writeFile(dir, 'rovarank.ini', Buffer.from('tiebreak = countback\nbest = 5\nmissing = dns\n'));
}

test('in the pseudo-language every word of the results view, its problems and its advice comes from the catalog',
     async (t) => {
  const showcase = scratchFolder(t);
  makeShowcaseSeason(showcase);
  const json = linuxResults(showcase, []);
  // The season holds what the view has words for.
  assert.ok(json.total.some((row) => row.decided_by === 'countback'));
  assert.ok(json.total.some((row) => row.counted.includes(false)));
  assert.ok(json.courses.some((course) => course.raced === false));
  assert.deepEqual(json.problems.map((problem) => problem.problem).sort(), ['missing', 'not-in-entrants']);
  const shown = await rankInLanguage(t, 'qps', showcase);
  const { page } = shown;
  const roots = ['#results', '#jump a', '#problems'];
  assert.deepEqual(await unmarkedViewWords(page, roots), [], 'the whole season');
  assert.equal(await page.locator('#problems bdi').first().textContent(),
               '\u27e6\u201c   \u201d (\u27e63 spaces\u27e7)\u27e7');
  assert.equal(await page.locator('.chart-controls').count(), 1, 'the chart draws some entrants in grey');
  // A category picked: its grid and chart.
  await page.locator('#category-pick').selectOption('1');
  assert.match(await page.locator('#chart-desc').textContent(), /^\u27e6One line for each of the /);
  assert.deepEqual(await unmarkedViewWords(page, roots), [], 'a category picked');
  // The pseudo-language's code is no language a reader's tools know.
  await assertAccessible(page, 'the pseudo-language', { 'html-lang-valid': { enabled: false } });
  // The board's line, over two pages of the standings.
  await page.setViewportSize({ width: 960, height: 260 });
  await page.click('#board');
  const head = await page.locator('.board-head').textContent();
  assert.match(head, /^\u27e6results read at [^\u27e7]+\u27e7 \u00b7 \u27e6page 1 of \d+\u27e7$/);
  await page.keyboard.press('Escape');
  await page.close();
  // A run that stops, with a problem of each kind the check stops on.
  const troubled = scratchFolder(t);
  makeTroubledSeason(troubled);
  const stopped = await rankInLanguage(t, 'qps', troubled);
  assert.equal(stopped.exit, 1);
  assert.ok(await stopped.page.locator('#stopped .stop-note').count() === 1);
  assert.ok(await stopped.page.locator('#problems li').count() >= 6);
  assert.deepEqual(await unmarkedViewWords(stopped.page, roots), [], 'a run that stopped');
  await stopped.page.close();
  // Folders without record files: the advice, with a list of folders.
  const seasons = scratchFolder(t);
  for (const year of ['2023', '2024', '2025']) {
    mkdirSync(path.join(seasons, year));
    makeSampleSeason(path.join(seasons, year));
  }
  const unrelated = scratchFolder(t);
  writeFile(unrelated, 'notes.txt', Buffer.from('nothing to rank'));
  for (const dir of [seasons, unrelated, scratchFolder(t)]) {
    const advice = await rankInLanguage(t, 'qps', dir);
    assert.match(advice.status, /^\u27e6This folder holds no record files/);
    assert.deepEqual(await unmarkedViewWords(advice.page, ['#status']), [], advice.status);
    await advice.page.close();
  }
});

test('a count takes the Czech forms for 1, 2 to 4 and 5 or more', async (t) => {
  for (const [count, form] of [[1, '1 jiný soubor'], [2, '2 jiné soubory'], [5, '5 jiných souborů'],
                               [22, '22 jiných souborů']]) {
    const dir = scratchFolder(t);
    for (let file = 0; file < count; ++file) writeFile(dir, `notes${file}.txt`, Buffer.from('x'));
    const shown = await rankInLanguage(t, 'cs', dir);
    assert.ok(shown.status.includes(` našla ${form}.`), shown.status);
    await shown.page.close();
  }
});

test('record dates and points stand in each language\'s short form, and the grid still sorts by value',
     async (t) => {
  const dir = scratchFolder(t);
  for (const [i, name] of ['ALVA', 'BO', 'CARL'].entries()) {
    for (let course = 1; course <= 8; ++course)
      writeFile(dir, `${name}.cd${course}`, recordHeader(1400 + 100 * i), localSeconds(2024, 4, 6));
  }
  writeFile(dir, 'rovarank.ini', Buffer.from('points = 1000,500,100\n'));
  writeFile(dir, 'adjustments.csv', Buffer.from('entrant,course,action,value,reason\nALVA,,points,+4345,bonus\n'));
  const json = linuxResults(dir, []);
  assert.deepEqual(json.total.map((row) => [row.name, row.points]), [['ALVA', 12345], ['BO', 4000], ['CARL', 800]]);
  const cases = [
    ['en', '4/6/24', '1,000', '12,345', '4,000'],
    ['de', '06.04.24', '1.000', '12.345', '4.000'],
    ['fr', '06/04/2024', '1\u202f000', '12\u202f345', '4\u202f000'],
    ['es', '6/4/24', '1000', '12.345', '4000'],
    ['sv', '2024-04-06', '1\u00a0000', '12\u00a0345', '4\u00a0000'],
    ['cs', '06.04.24', '1\u00a0000', '12\u00a0345', '4\u00a0000'],
  ];
  for (const [code, date, points, top, second] of cases) {
    const { page } = await rankInLanguage(t, code, dir);
    const [first] = await tableRows(page, 'table.course-table[data-course="1"]');
    assert.deepEqual([first[3], first[4]], [points, date], code);
    const totals = () => page.locator('#total-table tbody td:last-child')
      .evaluateAll((cells) => cells.map((cell) => cell.firstChild.textContent));
    assert.deepEqual(await totals(), [top, second, '800'], code);
    // By the total, lowest first: by value, not by the digits and marks
    // shown ("12.345" is no smaller than "800").
    const sort = page.locator('#total-table thead th:last-child button');
    await sort.click();
    await sort.click();
    assert.deepEqual(await totals(), ['800', second, top], code);
    await page.close();
  }
});

test('with the page right to left the results view mirrors: the name column on the right, the chart from ' +
     'the right, the fixed columns of a phone on their own sides', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'adjustments.csv', Buffer.from('entrant,course,action,value,reason\n*,3,void,,fog\n'));
  const page = await pageInLanguage(t, 'en');
  await page.evaluate(() => { document.documentElement.dir = 'rtl'; });
  await page.setInputFiles('#folder', dir);
  await shownResult(page);
  const edges = (selector) => page.locator(selector).first().evaluate((row) => [...row.cells].map((cell) => {
    const { left, right } = cell.getBoundingClientRect();
    return [left, right];
  }));
  for (const selector of ['#total-table tbody tr', 'table.course-table tbody tr']) {
    const cells = await edges(selector);
    assert.ok(cells.every(([, right], i) => i === 0 || right <= cells[i - 1][0] + 0.5),
              `${selector}: each column left of the one before: ${JSON.stringify(cells)}`);
  }
  // A number keeps to the end of its cell, the left; a note's bar to its start, the right.
  const [before, after] = await page.locator('table.course-table tbody td.number').nth(1).evaluate((cell) => {
    const range = document.createRange();
    range.selectNodeContents(cell);
    const text = range.getBoundingClientRect();
    const box = cell.getBoundingClientRect();
    return [text.left - box.left, box.right - text.right];
  });
  assert.ok(before < after, `the points stand ${before} px from the left and ${after} px from the right`);
  const bar = await page.locator('.void-note').evaluate((note) =>
    [getComputedStyle(note).borderRightWidth, getComputedStyle(note).borderLeftWidth]);
  assert.notEqual(bar[0], '0px');
  assert.equal(bar[1], '0px');
  // The chart runs from course 1 on the right; the ranks stand right of their axis.
  const chart = await page.locator('svg.chart').evaluate((svg) => ({
    line: svg.querySelector('polyline').getAttribute('points').trim().split(/\s+/)
      .map((point) => Number(point.split(',')[0])),
    axis: Number(svg.querySelector('line.axis').getAttribute('x1')),
    ranks: [...svg.querySelectorAll('text[text-anchor="end"]')].map((text) => text.getBBox().x),
    width: svg.viewBox.baseVal.width,
  }));
  assert.ok(chart.line.every((x, k) => k === 0 || x < chart.line[k - 1]), `the line runs leftwards: ${chart.line}`);
  assert.ok(chart.axis > chart.width / 2, `the rank axis at ${chart.axis}`);
  assert.ok(chart.ranks.length > 0 && chart.ranks.every((x) => x > chart.axis), `ranks at ${chart.ranks}`);
  await assertAccessible(page, 'the page right to left');
  // On a phone, rank and name stay on the right and the total on the left
  // while the courses scroll.
  await page.setViewportSize({ width: 375, height: 800 });
  const box = page.locator('#total .table-box');
  for (const scroll of ['start', 'end']) {
    await box.evaluate((el, to) => { el.scrollLeft = to === 'end' ? -el.scrollWidth : 0; }, scroll);
    const cells = await page.locator('#total-table tbody tr').first().evaluate((row) =>
      [row.cells[0], row.cells[1], row.cells[row.cells.length - 1]].map((cell) => cell.getBoundingClientRect())
        .map(({ left, right }) => [left, right]));
    const [rank, name, total] = cells;
    assert.ok(rank[1] <= 375.5 && rank[0] >= name[1] - 0.5 && name[0] >= 0 && total[0] >= -0.5 &&
              total[1] <= name[0] + 0.5, `courses scrolled to the ${scroll}: ${JSON.stringify(cells)}`);
  }
  assert.ok(await box.evaluate((el) => el.scrollWidth > el.clientWidth), 'the courses do not scroll');
  await assertNoSidewaysScroll(page, 'the page right to left at 375 px');
  await page.close();
});

// A few of the results view's words in each language: the grid's heading,
// a course table's caption, what DNS means and a problem.  One row for
// each language of the catalog.
const VIEW_WORDS = [
  ['en', 'Total ranking', 'Course 1, by time', 'did not start', 'ERIK has no course 5 file (ERIK.cd5).'],
  ['qps', '\u27e6Total ranking\u27e7', '\u27e6Course 1, by time\u27e7', '\u27e6did not start\u27e7',
   '\u27e6ERIK has no course 5 file (ERIK.cd5).\u27e7'],
  ['de', 'Gesamtwertung', 'Lauf 1, nach Zeit', 'nicht gestartet',
   'Für ERIK fehlt die Datei von Lauf 5 (ERIK.cd5).'],
  ['fr', 'Classement général', 'Course 1, classement au temps', 'non partant',
   'ERIK n\u2019a pas de fichier pour la course 5 (ERIK.cd5).'],
  ['es', 'Clasificación general', 'Carrera 1, por tiempo', 'no tomó la salida',
   'ERIK no tiene archivo de la carrera 5 (ERIK.cd5).'],
  ['sv', 'Totalställning', 'Lopp 1, efter tid', 'ej start',
   'ERIK saknar fil för lopp 5 (ERIK.cd5).'],
  ['cs', 'Celkové pořadí', 'Závod 1, podle času', 'nestartoval(a)',
   'ERIK nemá soubor pro závod 5 (ERIK.cd5).'],
];

test('the results view\'s words stand in the language shown', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  rmSync(path.join(dir, 'ERIK.cd5'));
  writeFile(dir, 'rovarank.ini', Buffer.from('missing = dns\n'));
  for (const [code, ...words] of VIEW_WORDS) {
    const { page } = await rankInLanguage(t, code, dir);
    assert.deepEqual([
      await page.locator('#total-heading').textContent(),
      await page.locator('table.course-table[data-course="1"] caption').textContent(),
      await page.locator('#total-table tr', { hasText: 'ERIK' }).locator('abbr').first().getAttribute('title'),
      await page.locator('#problems li').first().textContent(),
    ], words, code);
    await page.close();
  }
});

test('the folder\'s entrants.csv in any letter case and the file its rovarank.ini names are read as the ' +
     'program reads them, and their faults are its usage errors', async (t) => {
  const LIMIT = 16 * 1024 * 1024;
  const cases = [
    { what: 'two spellings', files: { 'entrants.csv': 'file\nASTRID\n', 'ENTRANTS.CSV': 'file\nBJORN\n' },
      said: /^rovarank: entrants\.csv: found as both ENTRANTS\.CSV and entrants\.csv\n/ },
    { what: 'a line twice', files: { 'Entrants.csv': 'file\nASTRID\nBJORN\nASTRID\n' },
      said: /^rovarank: entrants\.csv:4: ASTRID is listed twice \(line 2\)\n/ },
    { what: 'the key\'s file', files: { 'rovarank.ini': 'entrants = club list.csv\n', 'club list.csv': 'name\nAnne\n' },
      said: /^rovarank: club list\.csv:1: / },
    { what: 'the key\'s file missing', files: { 'rovarank.ini': 'entrants = gone.csv\n' },
      said: /^rovarank: gone\.csv: no such file\n/ },
    { what: 'a byte too long', files: { 'entrants.csv': `file\nASTRID\n${'\n'.repeat(LIMIT - 11)}` },
      said: /^rovarank: entrants\.csv: longer than 16777216 bytes\n/ },
  ];
  for (const { what, files, said } of cases) {
    const dir = scratchFolder(t);
    makeSampleSeason(dir);
    for (const [name, text] of Object.entries(files)) writeFile(dir, name, Buffer.from(text));
    const linux = runLinux(dir);
    assert.equal(linux.status, 2, what);
    assert.match(linux.errors, said, what);
    for (const how of ['input', 'drop']) {
      const shown = await rankInPage(browser, dir, how);
      assert.equal(shown.exit, 2, `${what}, ${how}`);
      assert.equal(shown.diagnostic, linux.errors, `${what}, ${how}`);
      assert.match(shown.status, new RegExp('^The rules could not be used, for the reason below: correct them ' +
                                            'in the Rules panel or in the folder\'s rovarank\\.ini or its entrant list'),
                   `${what}, ${how}`);
      await shown.page.close();
    }
  }
  // A list one byte short of too long is read; its problems are listed in
  // plain words, one for each the program finds.
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const lines = 'File;Name\nASTRID;Astrid Berg\nZED;Zed Nobody\nclaudine;Claudine\nDAGMAR\nERIK\nFREYA\n';
  writeFile(dir, 'ENTRANTS.csv', Buffer.from(lines + '\n'.repeat(LIMIT - Buffer.byteLength(lines))));
  const check = JSON.parse(runLinux(dir, ['--check', '--format=json']).output);
  assert.deepEqual(check.problems.map((p) => p.problem), ['not-in-entrants', 'no-record-files']);
  for (const how of ['input', 'drop']) {
    const shown = await rankInPage(browser, dir, how);
    const linux = runLinux(dir);
    assertSameAsLinux(shown, linux, linux.errors);
    await assertTablesAsJson(shown.page, linuxResults(dir));
    assert.deepEqual(await shown.page.locator('#problems li').allTextContents(), [
      'BJORN is not in entrants.csv, so BJORN is shown by the file name, with no club, number or category.',
      'Line 3 of entrants.csv names ZED, but the folder holds no record files of that name.']);
    await shown.page.close();
  }
});

const pdfText = (pdf) => poppler('pdftotext', ['-layout', pdf, '-']);

const shownSection = (page) => page.locator('#results section[id]').evaluateAll((parts) =>
  parts.filter((part) => part.getClientRects().length > 0).map((part) => part.id));

test('an entrant list shows its names, clubs and numbers, and a picker switches the grid and chart ' +
     'between the total and each category, on the screen, the print, the saved page and the board',
     async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const hostile = '\u202eErik \u2067the\u2069 evil';
  writeFile(dir, 'entrants.csv', Buffer.from(
    'file,name,club,number,category,email\nASTRID,Astrid Berg,Oslo OK,7,W,a@x.no\nBJORN,Björn,Umeå,12,M,\n' +
    'CLAUDINE,Claudine,Aarhus,3,W,\nDAGMAR,,Brno,5,W,\n' + `ERIK,${hostile},,9,M,\n`));
  const json = linuxResults(dir, []);
  assert.deepEqual(json.categories.map((c) => c.category), ['W', 'M']);
  const shown = await rankInPage(browser, dir);
  const { page } = shown;
  const linux = runLinux(dir);
  assertSameAsLinux(shown, linux, linux.errors);
  await assertTablesAsJson(page, json);
  const titles = (selector) => page.locator(`${selector} tbody tr`).evaluateAll((rows) => rows.map((r) => r.title));
  assert.deepEqual(await titles('#total-table'), json.total.map((row) => row.name));
  assert.deepEqual(await titles('table.course-table[data-course="3"]'), json.courses[2].results.map((row) => row.name));
  assert.equal(await page.locator('#results td.name bdi', { hasText: 'Erik' }).first().textContent(), hostile);
  assert.ok(!(await page.locator('#results').textContent()).includes('a@x.no'));
  // Sorting by club, in the language's order, the ranking's among equals.
  await page.getByRole('button', { name: 'Club', exact: true }).click();
  const clubs = (await tableRows(page, '#total-table')).map((cells) => cells[2]);
  assert.deepEqual(clubs, [...clubs].sort(new Intl.Collator('en', { numeric: true }).compare));
  assert.notDeepEqual(clubs, json.total.map((row) => row.club ?? ''));
  // A hostile name turns no text around it.
  await page.locator('#total-table td.name button', { hasText: 'Erik' }).click();
  const [before, name, after] = await page.locator('#following').evaluate((line) => {
    const box = (node) => {
      const range = document.createRange();
      range.selectNodeContents(node);
      const { left, right } = range.getBoundingClientRect();
      return { left, right };
    };
    return [...line.childNodes].map(box);
  });
  assert.ok(before.right <= name.left + 1 && name.right <= after.left + 1,
            'the words around a hostile name stand before and after it');
  const chartLabels = () => page.locator('.chart text.label').allTextContents();
  assert.deepEqual((await chartLabels()).slice(0, 3), json.total.slice(0, 3).map((row) => row.display_name));
  // The picker: All, then each category in the list's order.
  const picker = page.getByLabel('Category standings');
  assert.deepEqual(await picker.locator('option').allTextContents(), ['All', 'W', 'M']);
  assert.deepEqual((await shownSection(page)).slice(0, 2), ['total', 'chart']);
  for (const [i, category] of json.categories.entries()) {
    await picker.selectOption(category.category);
    assert.deepEqual((await shownSection(page)).slice(0, 2), [`category-${i + 1}`, 'chart']);
    assert.deepEqual(await tableRows(page, `#category-table-${i + 1}`),
                     category.total.map((row) => listedGridCells(row, json)));
    assert.deepEqual(await chartLabels(), category.total.map((row) => row.display_name));
    const pdf = pdfText(await printed(page, dir));
    assert.ok(pdf.includes(`Category ${category.category}`) && !pdf.includes('Total ranking'), category.category);
    assert.ok(!pdf.includes(`Category ${json.categories[1 - i].category}`), category.category);
  }
  await picker.selectOption('All');
  assert.deepEqual(await chartLabels(), json.total.slice(0, 10).map((row) => row.display_name));
  // All prints the total, then each category, each from a new page.
  const pages = pdfText(await printed(page, dir)).split('\f');
  const pageOf = (heading) => pages.findIndex((text) => text.includes(heading));
  assert.ok(pageOf('Total ranking') >= 0 && pageOf('Total ranking') < pageOf('Category W') &&
            pageOf('Category W') < pageOf('Category M'), 'the print\'s pages');
  // The saved page holds every standings grid under its heading, linked from the top.
  const saved = (await savedAsConsole(page, dir)).html;
  const links = [...saved.matchAll(/<li><a href="#([^"]+)">(.*?)<\/a><\/li>/g)]
    .map((m) => [m[1], m[2].replace(/<[^>]*>/g, '')]);
  assert.deepEqual(links, [['standings', 'Standings'], ['category-1', 'Category W'], ['category-2', 'Category M']]);
  for (const [id, heading] of links) {
    const h2 = saved.match(new RegExp(`<section[^>]* id="${id}">\n<h2>(.*?)</h2>`))?.[1];
    assert.equal(h2?.replace(/<[^>]*>/g, ''), heading);
  }
  // The board: the total's pages, then each category's, then the courses.
  await page.click('#board');
  const boardSections = [];
  for (let step = 0; step < 4; ++step) {
    boardSections.push(await page.locator('#results section.on-board h2').textContent());
    await page.keyboard.press('ArrowRight');
  }
  assert.deepEqual(boardSections, ['Total ranking', 'Category W', 'Category M', 'Course 1']);
  await page.keyboard.press('Escape');
  await assertAccessible(page, 'a season with an entrant list');
  // The rules panel ranks each category as a season of its own, as the
  // program does, and the results ranked anew stay on the category picked.
  await picker.selectOption('M');
  await page.locator('#rules-panel summary').click();
  await page.getByLabel('Categories', { exact: true }).selectOption('own');
  await page.locator('#status[data-exit]').waitFor({ state: 'attached' });
  await shownResult(page);
  const own = linuxResults(dir, ['--categories=own']);
  assert.notDeepEqual(own.categories, json.categories);
  await assertTablesAsJson(page, own);
  assert.equal(await picker.inputValue(), '2');
  assert.deepEqual((await shownSection(page)).slice(0, 2), ['category-2', 'chart']);
  assert.deepEqual(await chartLabels(), own.categories[1].total.map((row) => row.display_name));
  const rules = (await download(page, '#save-rules')).bytes.toString('utf8');
  assert.match(rules, /^categories = own$/m);
  await page.close();
});

test('the folder\'s adjustments.csv in any letter case and the file its rovarank.ini names are read as the ' +
     'program reads them, and their faults are its usage errors', async (t) => {
  const HEAD = 'entrant,course,action,value,reason\n';
  const cases = [
    { what: 'an unknown entrant', files: { 'Adjustments.CSV': `${HEAD}BJORN,4,time,+10,x\nBJRON,4,time,+10,x\n` },
      said: /^rovarank: adjustments\.csv:3: no entrant 'BJRON'\n/ },
    { what: 'two spellings', files: { 'adjustments.csv': HEAD, 'ADJUSTMENTS.csv': HEAD },
      said: /^rovarank: adjustments\.csv: found as both ADJUSTMENTS\.csv and adjustments\.csv\n/ },
    { what: 'the key\'s file', files: { 'rovarank.ini': 'adjustments = fixes.csv\n',
                                        'fixes.csv': `${HEAD}ERIK,9,dsq,,x\n` },
      said: /^rovarank: fixes\.csv:2: / },
    { what: 'the key\'s file missing', files: { 'rovarank.ini': 'adjustments = gone.csv\n' },
      said: /^rovarank: gone\.csv: no such file\n/ },
  ];
  for (const { what, files, said } of cases) {
    const dir = scratchFolder(t);
    makeSampleSeason(dir);
    for (const [name, text] of Object.entries(files)) writeFile(dir, name, Buffer.from(text));
    const linux = runLinux(dir);
    assert.equal(linux.status, 2, what);
    assert.match(linux.errors, said, what);
    for (const how of ['input', 'drop']) {
      const shown = await rankInPage(browser, dir, how);
      assert.equal(shown.exit, 2, `${what}, ${how}`);
      assert.equal(shown.diagnostic, linux.errors, `${what}, ${how}`);
      assert.match(shown.status, /^The rules could not be used, for the reason below: correct them in the Rules panel /,
                   `${what}, ${how}`);
      await shown.page.close();
    }
  }
  // The key's file, read, ranks as the program ranks with it.
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'rovarank.ini', Buffer.from('adjustments = fixes.csv\n'));
  writeFile(dir, 'fixes.csv', Buffer.from(`${HEAD}ERIK,2,dsq,,cut the course\n`));
  const json = linuxResults(dir, []);
  assert.equal(json.adjustments.length, 1);
  const shown = await rankInPage(browser, dir);
  await assertTablesAsJson(shown.page, json);
  await shown.page.locator('#rules-panel summary').click();
  const rules = (await download(shown.page, '#save-rules')).bytes.toString('utf8');
  assert.match(rules, /^adjustments = fixes\.csv$/m);
  await shown.page.close();
});

test('corrections show every mark and reason as the program gives them, on the screen, the print, the saved ' +
     'page and the board, and the tie-break picked ranks as --tiebreak', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const hostile = '\u202eRTL =HYPERLINK("x") \u2067the\u2069 end';
  const quoted = `"${hostile.replace(/"/g, '""')}"`;
  writeFile(dir, 'entrants.csv', Buffer.from('file,name\nASTRID,Astrid Berg\n'));
  writeFile(dir, 'adjustments.csv', Buffer.from(
    'entrant,course,action,value,reason\nBJORN,1,time,+10,jump start\nERIK,2,dsq,,cut the course\n' +
    `*,3,void,,${quoted}\nASTRID,,points,-4,=SUM(A1) late entry\nclaudine,4,time,5,clock fast\n` +
    'CLAUDINE,4,time,-5,clock slow\n'));
  const json = linuxResults(dir, []);
  // The season holds each mark: a DSQ, a void course, a penalty, time lines
  // adding up to nothing, a points line making a tie.
  assert.equal(json.courses[1].results.at(-1).status, 'dsq');
  assert.equal(json.courses[2].void, hostile);
  assert.equal(json.courses[0].results.find((row) => row.name === 'BJORN').penalty, 10);
  assert.equal(json.courses[3].results.find((row) => row.name === 'CLAUDINE').penalty, 0);
  assert.equal(json.total[0].rank, json.total[1].rank);
  const shown = await rankInPage(browser, dir);
  const { page } = shown;
  const linux = runLinux(dir);
  assertSameAsLinux(shown, linux, linux.errors);
  await assertTablesAsJson(page, json);
  assert.equal(await page.locator('table.adjustments-table td', { hasText: 'late' }).textContent(), '=SUM(A1) late entry');
  // The reason keeps to itself in a <bdi>, under its course's heading.
  assert.deepEqual(await page.locator('#course-3 .void-note bdi').allTextContents(), [hostile]);
  assert.deepEqual(await page.locator('table.adjustments-table td bdi', { hasText: 'RTL' }).allTextContents(), [hostile]);
  // So it does in the text report, on each line that ends with it.
  assert.deepEqual(await page.locator('#report bdi', { hasText: 'RTL' }).allTextContents(), [hostile, hostile]);
  // The print and the saved page carry the marks and the corrections.
  const pdf = pdfText(await printed(page, dir));
  for (const text of ['Adjustments', 'jump start', 'cut the course', 'DSQ', 'Void:'])
    assert.ok(pdf.includes(text), `the print shows ${text}`);
  const saved = (await savedAsConsole(page, dir)).html;
  assert.match(saved, /<section id="adjustments">\n<h2>Adjustments<\/h2>/);
  assert.match(saved, /<p class="void">Void: <bdi>\u202eRTL =HYPERLINK\(&quot;x&quot;\) \u2067the\u2069 end<\/bdi><\/p>/);
  assert.match(saved, /<dt>DSQ<\/dt><dd>disqualified<\/dd>/);
  // The board pages through the corrections after the courses.
  await page.click('#board');
  const boardSections = [];
  for (let step = 0; step < 10; ++step) {
    boardSections.push(await page.locator('#results section.on-board h2').textContent());
    await page.keyboard.press('ArrowRight');
  }
  assert.ok(boardSections.includes('Adjustments'), boardSections.join(', '));
  await page.keyboard.press('Escape');
  await assertAccessible(page, 'a season with corrections');
  // Each tie-break of the Rules panel ranks as the program's option.
  await page.locator('#rules-panel summary').click();
  for (const rule of ['countback', 'last', 'countback,last', 'none']) {
    await page.getByLabel('Tie-breaks', { exact: true }).selectOption(rule);
    await page.locator('#status[data-exit]').waitFor({ state: 'attached' });
    const after = await shownResult(page);
    // The text report lists the decisions, then the corrections, as the program's.
    const told = runLinux(dir, [`--tiebreak=${rule}`]);
    assert.equal(told.output.includes('\nTie-breaks\n'), rule !== 'none', rule);
    assertSameAsLinux(after, told, told.errors);
    const ranked = linuxResults(dir, [`--tiebreak=${rule}`]);
    assert.equal(ranked.total.some((row) => row.decided_by), rule !== 'none', rule);
    await assertTablesAsJson(page, ranked);
    const rules = (await download(page, '#save-rules')).bytes.toString('utf8');
    assert.equal(rules.match(/^tiebreak = .*$/m)?.[0] ?? null, rule === 'none' ? null : `tiebreak = ${rule}`, rule);
    assert.equal((await page.locator('#rules-used').textContent()).match(/ Equal totals are told apart by (.*)\.$/)?.[1],
                 rule === 'none' ? undefined : rule.replace(',', ', then '), rule);
  }
  await page.close();
});

// The page in each language: the one picked, its words, its counts and its
// dates.  Each test starts a browser of its own, so that the language it
// keeps stays out of the other tests.

// A browser whose languages are locale's, closed after the test t.
async function browserIn(t, locale) {
  const started = await startBrowser({ locale });
  t.after(() => started.close());
  return started;
}

// Opens the page in started, in the language code kept as the user's
// choice (none: the browser's).
async function openIn(started, code = null) {
  const page = await started.context.newPage();
  await page.goto(started.url);
  if (code !== null) {
    await page.evaluate((kept) => localStorage.setItem('rovarank-language', kept), code);
    await page.reload();
  }
  await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
  return page;
}

const rootLanguage = (page) => page.evaluate(() => [document.documentElement.lang, document.documentElement.dir]);

// The day of the browser's clock as a language's short date writes it.
async function shortToday(page, format) {
  const [year, month, day] = await page.evaluate(() => {
    const now = new Date();
    return [now.getFullYear(), now.getMonth() + 1, now.getDate()];
  });
  const parts = { yyyy: String(year), yy: String(year % 100).padStart(2, '0'), MM: String(month).padStart(2, '0'),
                  M: String(month), dd: String(day).padStart(2, '0'), d: String(day) };
  return format.replace(/yyyy|yy|MM|M|dd|d/g, (part) => parts[part]);
}

const catalogFile = (code) => JSON.parse(readFileSync(path.join(ROOT, `lang/${code}.json`), 'utf8'));

test('the browser\'s languages pick the page\'s, by their main part, else English; lang and dir follow',
     async (t) => {
  for (const [locale, code] of [['de-AT', 'de'], ['sv-SE', 'sv'], ['pt-BR', 'en'], ['cs', 'cs']]) {
    const started = await startBrowser({ locale });
    try {
      const page = await openIn(started);
      assert.deepEqual(await rootLanguage(page), [code, 'ltr'], locale);
      assert.equal(await page.locator('#language').inputValue(), code, locale);
    } finally {
      await started.close();
    }
  }
  void t;
});

test('the language picker shows the results already ranked in the new language at once, and is kept ' +
     'over the browser\'s', async (t) => {
  const started = await browserIn(t, 'de-AT');
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const json = linuxResults(dir);
  const page = await openIn(started);
  // The picker is labelled in the language shown, which it changes.
  assert.equal(await page.getByLabel(catalogFile('de')['page.language']).count(), 1);
  const picker = page.locator('#language');
  assert.deepEqual(await picker.locator('option').evaluateAll((options) =>
    options.map((option) => [option.value, option.lang, option.textContent])),
  [['en', 'en', 'English'], ['de', 'de', 'Deutsch'], ['fr', 'fr', 'Français'], ['es', 'es', 'Español'],
   ['sv', 'sv', 'Svenska'], ['cs', 'cs', 'Čeština']]);
  await page.setInputFiles('#folder', dir);
  await shownResult(page);
  const entrants = `${json.entrants}`;
  assert.match(await page.locator('#print-head').textContent(),
               new RegExp(` ${await shortToday(page, catalogFile('de')['@date'])} .*${entrants}`));
  // The files gone, a new read would rank nothing: the tables stay those
  // ranked, in the language picked by keyboard.
  rmSync(dir, { recursive: true });
  await picker.focus();
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal(await picker.inputValue(), 'fr');
  assert.deepEqual(await rootLanguage(page), ['fr', 'ltr']);
  assert.match(await page.locator('#print-head').textContent(),
               new RegExp(` ${await shortToday(page, catalogFile('fr')['@date'])} `));
  assert.equal(await page.locator('#status').getAttribute('data-exit'), '0');
  // Each course's dates in French (dd/MM/yyyy), then every table as ranked,
  // back in English.
  for (const course of json.courses) {
    assert.deepEqual((await tableRows(page, `table.course-table[data-course="${course.course}"]`))
      .map((cells) => cells.at(-1)), course.results.map((row) => row.date.split('-').reverse().join('/')));
  }
  await picker.selectOption('en');
  await assertTablesAsJson(page, json);
  await picker.selectOption('fr');
  await page.reload();
  await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
  assert.deepEqual(await rootLanguage(page), ['fr', 'ltr']);
  assert.equal(await page.getByLabel(catalogFile('fr')['page.language']).inputValue(), 'fr');
});

// A few of the page's words in each language, on a season that stops on
// course 5: a button, a label of the Rules panel, the status line, the
// problems' heading, a problem and the title of the tab, for each
// language; the pseudo-language's problem is with the results view's words.
const WORDS = [
  { code: 'en', save: 'Save as web page', board: 'Board view', missing: 'Missing results',
    status: 'The run stopped on course 5, for the reason below; the courses before it are shown. Put that ' +
      'right and pick the folder again, or rank anyway, with missing results as DNS.',
    problems: 'Problems in the season\u2019s files', problem: 'ERIK has no course 5 file (ERIK.cd5).',
    title: 'rovarank: race rankings from a folder of record files' },
  { code: 'qps', save: '\u27e6Save as web page\u27e7', board: '\u27e6Board view\u27e7',
    missing: '\u27e6Missing results\u27e7',
    status: '\u27e6The run stopped on course 5, for the reason below; the courses before it are shown. Put ' +
      'that right and \u27e6pick the folder again\u27e7, or rank anyway, with missing results as DNS.\u27e7',
    problems: '\u27e6Problems in the season\u2019s files\u27e7',
    title: '\u27e6rovarank: race rankings from a folder of record files\u27e7' },
  { code: 'de', save: 'Als Webseite speichern', board: 'Tafelansicht',
    missing: 'Fehlende Ergebnisse',
    status: 'Die Auswertung wurde bei Lauf 5 abgebrochen, aus dem unten genannten Grund; die Läufe ' +
      'davor werden gezeigt. Beheben Sie das und wählen Sie den Ordner erneut, oder werten Sie ' +
      'trotzdem, mit fehlenden Ergebnissen als DNS.',
    problems: 'Probleme in den Dateien der Saison', problem: 'Für ERIK fehlt die Datei von Lauf 5 (ERIK.cd5).',
    title: 'rovarank: Wertungen aus einem Ordner mit Ergebnisdateien' },
  { code: 'fr', save: 'Enregistrer en page web', board: 'Affichage grand écran',
    missing: 'Résultats manquants',
    status: 'Le calcul s\u2019est arrêté à la course 5, pour la raison ci-dessous\u00a0; les courses ' +
      'précédentes sont affichées. Corrigez cela et choisissez à nouveau le dossier, ou classez ' +
      'quand même, avec les résultats manquants en DNS.',
    problems: 'Problèmes dans les fichiers de la saison', problem: 'ERIK n\u2019a pas de fichier pour la course 5 (ERIK.cd5).',
    title: 'rovarank\u00a0: classement des courses à partir d\u2019un dossier de fichiers de course' },
  { code: 'es', save: 'Guardar como página web', board: 'Pantalla de resultados',
    missing: 'Resultados que faltan',
    status: 'El cálculo se detuvo en la carrera 5, por el motivo de abajo; se muestran las carreras ' +
      'anteriores. Corrígelo y vuelve a elegir la carpeta, o clasifica de todos modos, con los ' +
      'resultados que faltan como DNS.',
    problems: 'Problemas en los archivos de la temporada', problem: 'ERIK no tiene archivo de la carrera 5 (ERIK.cd5).',
    title: 'rovarank: clasificaciones de carreras a partir de una carpeta de archivos de carrera' },
  { code: 'sv', save: 'Spara som webbsida', board: 'Resultattavla',
    missing: 'Saknade resultat',
    status: 'Beräkningen avbröts vid lopp 5, av skälet nedan; loppen före det visas. Rätta till det ' +
      'och välj mappen igen, eller beräkna ändå, med saknade resultat som DNS.',
    problems: 'Problem i säsongens filer', problem: 'ERIK saknar fil för lopp 5 (ERIK.cd5).',
    title: 'rovarank: serieresultat från en mapp med resultatfiler' },
  { code: 'cs', save: 'Uložit jako webovou stránku', board: 'Výsledková tabule',
    missing: 'Chybějící výsledky',
    status: 'Vyhodnocení se zastavilo v závodě 5, důvod je uveden níže; závody před ním jsou ' +
      'zobrazené. Opravte to a vyberte složku znovu, nebo přesto vyhodnoťte s chybějícími ' +
      'výsledky jako DNS.',
    problems: 'Problémy v souborech sezóny', problem: 'ERIK nemá soubor pro závod 5 (ERIK.cd5).',
    title: 'rovarank: pořadí závodů ze složky souborů výsledků' },
];

test('the page\'s buttons, Rules panel, status line, problems and title are in the language picked',
     async (t) => {
  const started = await browserIn(t, 'en-US');
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  rmSync(path.join(dir, 'ERIK.cd5'));
  for (const words of WORDS) {
    const page = await openIn(started, words.code);
    assert.deepEqual(await rootLanguage(page), [words.code, 'ltr']);
    await page.setInputFiles('#folder', dir);
    await shownResult(page);
    assert.equal(await page.locator('#save-page').textContent(), words.save, words.code);
    assert.equal(await page.locator('#board').textContent(), words.board, words.code);
    assert.equal(await page.locator('label[for="rule-missing"]').textContent(), words.missing, words.code);
    assert.equal(await page.locator('#status').textContent(), words.status, words.code);
    assert.equal(await page.locator('#problems-heading').textContent(), words.problems, words.code);
    if (words.problem) assert.deepEqual(await page.locator('#problems li').allTextContents(), [words.problem]);
    assert.equal(await page.title(), words.title, words.code);
    await page.close();
  }
});

// A season of count entrants, each with all eight results.
function seasonOf(dir, count) {
  for (let entrant = 0; entrant < count; ++entrant)
    for (let course = 1; course <= 8; ++course) writeFile(dir, `E${entrant}.cd${course}`, recordHeader(900 + entrant));
}

test('Czech counts take the form of one, of two to four, and of five and more', async (t) => {
  const forms = catalogFile('cs')['page.status.complete'];
  assert.equal(new Set([forms.one, forms.few, forms.other]).size, 3, 'the three Czech forms differ');
  const started = await browserIn(t, 'cs-CZ');
  const page = await openIn(started);
  for (const [count, form] of [[1, 'one'], [2, 'few'], [5, 'other'], [22, 'other']]) {
    const dir = scratchFolder(t);
    seasonOf(dir, count);
    await page.setInputFiles('#folder', dir);
    const shown = await shownResult(page);
    assert.equal(shown.status, forms[form].replace('{count}', String(count)), `${count} entrants`);
  }
});

// The text of the page's own controls and notes that is not marked as the
// pseudo-language marks each message, with every marked part (and the
// marked parts within it) taken out, outside what the page shows of the
// data; and each attribute a user meets that is not marked.
function unmarkedWords(page) {
  return page.evaluate(() => {
    const DATA = '#results, #jump, #report, #report-lines, #diagnostic, #problems, #season-title, #language, h1';
    const strip = (text) => {
      let left = text;
      for (let before = null; before !== left;) [before, left] = [left, left.replace(/\u27e6[^\u27e6\u27e7]*\u27e7/g, '')];
      return left;
    };
    const words = (text) => (/\p{L}/u.test(strip(text)) ? [strip(text).replace(/\s+/g, ' ').trim()] : []);
    const main = document.querySelector('main').cloneNode(true);
    for (const data of main.querySelectorAll(DATA)) data.remove();
    const attributes = [...document.querySelectorAll('main, main *')]
      .filter((made) => !made.closest('#results *, #jump *, #language'))
      .flatMap((made) => ['aria-label', 'title', 'placeholder', 'alt', 'aria-description']
        .filter((name) => made.hasAttribute(name))
        .flatMap((name) => words(made.getAttribute(name)).map((text) => `${made.id || made.tagName} ${name}: ${text}`)));
    return { text: words(main.textContent), title: words(document.title), attributes };
  });
}

test('in the pseudo-language every word of the page\'s controls and notes is marked as the catalog\'s',
     async (t) => {
  const started = await browserIn(t, 'en-US');
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  rmSync(path.join(dir, 'ERIK.cd5'));
  const page = await openIn(started, 'qps');
  assert.deepEqual(await unmarkedWords(page), { text: [], title: [], attributes: [] }, 'before a pick');
  await page.setInputFiles('#folder', dir);
  await shownResult(page);
  await page.locator('#rules-panel summary').click();
  await page.locator('#rank-anyway').click();
  await shownResult(page);
  await page.locator('#rule-title').fill('Spring League 2024');
  await page.locator('#rule-title').press('Enter');
  await page.locator('#season-title', { hasText: 'Spring League 2024' }).waitFor();
  await page.locator('#total-table button', { hasText: 'FREYA' }).click();
  await page.locator('#following', { hasText: 'FREYA' }).waitFor();
  assert.deepEqual(await unmarkedWords(page), { text: [], title: [], attributes: [] }, 'after a ranking');
  assert.match(await page.locator('#status').textContent(), /^\u27e6.*\u27e7$/);
  assert.match(await page.locator('#rules-used').textContent(), /^\u27e6.*\u27e7$/);
});

test('axe-core finds no violation with the page in each language, before and after a run', async (t) => {
  const started = await browserIn(t, 'cs-CZ');
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const page = await openIn(started);
  assert.deepEqual(await rootLanguage(page), ['cs', 'ltr']);
  await assertAccessible(page, 'the page in Czech');
  await page.close();
  // Two of a language's words may be one: no two landmarks may share a name.
  for (const code of ['cs', 'de', 'en', 'es', 'fr', 'sv']) {
    const shown = await openIn(started, code);
    await shown.setInputFiles('#folder', dir);
    await shownResult(shown);
    await shown.locator('#rules-panel summary').click();
    await assertAccessible(shown, `the page in ${code}, ranked`);
    await shown.close();
  }
});

// The moment the page's clock is set to for a save, and the console's
// SOURCE_DATE_EPOCH: a Sunday evening in March, UTC.
const SAVED_AT = Date.UTC(2025, 2, 9, 17, 45, 30);

// Saves the results page with the page's clock at SAVED_AT; its bytes
// must be the console's --format=html --lang=CODE (the page's language)
// with args for dir, SOURCE_DATE_EPOCH set to the same moment.  Returns
// the saved file's name and text.
async function savedAsConsole(page, dir, args = []) {
  await page.clock.setFixedTime(SAVED_AT);
  const saved = await download(page, '#save-page');
  const code = await page.evaluate(() => document.documentElement.lang);
  const made = runLinux(dir, ['--format=html', `--lang=${code}`, ...args], { SOURCE_DATE_EPOCH: String(SAVED_AT / 1000) });
  assert.equal(made.errors.includes('rovarank:'), false, made.errors);
  assert.ok(saved.bytes.equals(made.bytes), `the saved page is not the console's --format=html --lang=${code}`);
  return { name: saved.name, html: saved.bytes.toString('utf8') };
}

test('Save as web page saves the results page in the language the page shows', async (t) => {
  const started = await browserIn(t, 'en-US');
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'rovarank.ini', Buffer.from('lang = sv\ntitle = Vårcupen\n'));
  const page = await openIn(started, 'cs');
  await page.setInputFiles('#folder', dir);
  await shownResult(page);
  assert.match((await savedAsConsole(page, dir)).html, /^<!DOCTYPE html>\n<html lang="cs" dir="ltr">/);
  await page.getByLabel(catalogFile('cs')['page.language']).selectOption('fr');
  assert.match((await savedAsConsole(page, dir)).html, /^<!DOCTYPE html>\n<html lang="fr" dir="ltr">/);
  await page.close();
  const pseudo = await openIn(started, 'qps');
  await pseudo.setInputFiles('#folder', dir);
  await shownResult(pseudo);
  assert.match((await savedAsConsole(pseudo, dir)).html, /<html lang="qps" dir="ltr">[^]*<title>V\u00e5rcupen<\/title>/);
});
