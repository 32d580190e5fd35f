// What the browser test and the benchmark share: seasons written into fresh
// temporary folders, runs of the Linux program on them, and the page in
// headless Chromium, all in one time zone.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from '../serve.mjs';

// A zone with daylight saving, so that a date read with the wrong offset
// shows on the wrong day.  Set before any date is made in this process.
export const ZONE = 'Europe/Berlin';
process.env.TZ = ZONE;

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const LINUX_PROGRAM = process.env.ROVARANK_LINUX ?? path.join(ROOT, 'build/rovarank');
const SITE = process.env.ROVARANK_SITE ?? path.join(ROOT, 'build-web/site');
export const PAGE = process.env.ROVARANK_PAGE ?? path.join(ROOT, 'build-web/rovarank.html');

export function scratchFolder(t) {
  const dir = mkdtempSync(path.join(tmpdir(), 'rovarank-web-'));
  t?.after(() => rmSync(dir, { recursive: true, force: true }));
  return dir;
}

/// Seconds since 1970 of a local date and time in ZONE.
export function localSeconds(year, month, day, hour = 10, minute = 0) {
  return new Date(year, month - 1, day, hour, minute).getTime() / 1000;
}

export function recordHeader(ticks) {
  const header = Buffer.alloc(12);
  header.write('ROVA', 0, 'latin1');
  header.writeInt8(Math.trunc(ticks / 840), 7);
  header.writeInt8(Math.trunc(ticks / 14) % 60, 8);
  header.writeInt8(ticks % 14, 9);
  return header;
}

export function writeFile(dir, name, bytes, seconds = localSeconds(2024, 5, 4)) {
  const file = path.join(dir, name);
  writeFileSync(file, bytes);
  utimesSync(file, seconds, seconds);
}

export function makeSampleSeason(dir) {
  const made = spawnSync(path.join(ROOT, 'examples/make-sample-season.sh'), [dir],
                         { env: { ...process.env, TZ: ZONE }, encoding: 'utf8' });
  if (made.status !== 0) throw new Error(`make-sample-season.sh failed: ${made.stderr}`);
}

// A small deterministic generator, so every run writes the same season.
function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = Math.imul(state ^ (state >>> 15), state | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const NAME_STEMS = ['Åsa', 'Jörg', 'Zoë', 'Ωμέγα', 'Дарья', '山田太郎', '김민준', '鈴木',
                    'ＦＵＬＬ', 'Ğül', 'racer', 'Ñandú', '李小龍', 'Ærøskøbing', 'مريم', 'x'];

// Local dates from 1970 to 2150: both ends clamp, and the dates half an
// hour after midnight in summer and in winter are read right only with
// the daylight-saving rule of their own day.
const DATES = [[1970, 6, 1, 12], [1979, 12, 31, 23], [1980, 1, 1, 0], [2024, 1, 15, 0],
               [2024, 7, 15, 0], [2024, 3, 31, 3], [2024, 10, 27, 2], [1999, 12, 31, 23],
               [2099, 6, 30, 12], [2107, 6, 30, 12], [2107, 12, 31, 23], [2150, 1, 1, 12]];

/// Writes a season of count entrants with UTF-8 and wide names, ties,
/// case-mixed names, dates from 1970 to 2150, and files that are no part of
/// it: foreign .cd1 files, other extensions, a hidden file and a subfolder.
export function makeCrowdedSeason(dir, count = 512) {
  const random = generator(512);
  for (let entrant = 0; entrant < count; ++entrant) {
    const stem = NAME_STEMS[entrant % NAME_STEMS.length];
    const base = `${stem}${String(entrant).padStart(3, '0')}`;
    const shouting = entrant % 7 === 0;  // NAME.CD1 listed, name.cd2 ... on disk
    for (let course = 1; course <= 8; ++course) {
      const extension = shouting && course === 1 ? '.CD1' : `.cd${course}`;
      const ticks = 1400 + Math.floor(random() * 60) * 14 + Math.floor(random() * 3);
      const [year, month, day, hour] = DATES[Math.floor(random() * DATES.length)];
      writeFile(dir, base + extension, recordHeader(ticks),
                localSeconds(year, month, day, hour, 30));
    }
  }
  writeFile(dir, 'notes.cd1', Buffer.from('not a record file'));
  writeFile(dir, 'empty.cd1', Buffer.alloc(0));
  writeFile(dir, '.hidden.cd1', recordHeader(700));
  writeFile(dir, 'season.txt', Buffer.from('2024 season'));
  writeFile(dir, 'extra.cd9', recordHeader(700));
  mkdirSync(path.join(dir, 'old'));
  mkdirSync(path.join(dir, 'folder.cd1'));
  for (const sub of ['old', 'folder.cd1']) {
    for (let course = 1; course <= 8; ++course)
      writeFile(path.join(dir, sub), `ghost.cd${course}`, recordHeader(14));
  }
}

/// Runs the Linux program in dir with args; its diagnostic stands somewhere
/// in its text output, written past the buffered report, and goes to
/// standard error in the data formats.  env adds to its environment.
export function runLinux(dir, args = [], env = {}) {
  const run = spawnSync(LINUX_PROGRAM, args, { cwd: dir, env: { TZ: ZONE, LC_ALL: 'C', ...env } });
  if (run.error) throw run.error;
  return { output: run.stdout.toString('utf8'), bytes: run.stdout, errors: run.stderr.toString('utf8'),
           status: run.status };
}

/// The Linux program's JSON results for dir with the rules args, or with
/// the default rule given (so with the rules and the grid), as the page
/// asks for them.
export function linuxResults(dir, args = ['--missing=stop']) {
  return JSON.parse(runLinux(dir, ['--format=json', ...args]).output);
}

/// Starts headless Chromium (Debian's, from PATH) with a fresh profile, and
/// the page's server for the tests of the served site; close() ends both.
/// url is the single-file page opened from disk, siteUrl the served site;
/// options go to the browser's context, such as its locale.
export async function startBrowser(options = {}) {
  const found = spawnSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' });
  const executablePath = found.stdout.trim();
  if (!executablePath) throw new Error('chromium is not on PATH');
  const { server, url: siteUrl } = await serve(SITE);
  const profile = mkdtempSync(path.join(tmpdir(), 'rovarank-chromium-'));
  const asRoot = process.getuid?.() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    chromiumSandbox: !asRoot,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    env: { ...process.env, TZ: ZONE },
    viewport: { width: 960, height: 900 },
    acceptDownloads: true,
    ...options,
  });
  return {
    context,
    url: process.env.ROVARANK_PAGE_URL ?? pathToFileURL(PAGE).href,
    siteUrl,
    async close() {
      await context.close();
      server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/// Drops the folder dir on the page as a person would, through the
/// DevTools drag events, which carry a real folder.
export async function dropFolder(page, dir) {
  const box = await page.locator('#drop-zone').boundingBox();
  await dropPaths(page, [dir], { x: box.x + box.width / 2, y: box.y + Math.min(box.height / 2, 200) });
}

/// Drops the files and folders at paths on the page at the point at.
export async function dropPaths(page, paths, at) {
  const cdp = await page.context().newCDPSession(page);
  const data = { items: [], files: paths, dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop'])
    await cdp.send('Input.dispatchDragEvent', { type, ...at, data });
  await cdp.detach();
}

/// Waits for the page's run to finish and its results to be laid out;
/// returns what the page shows.
export async function shownResult(page) {
  const status = page.locator('#status[data-exit]');
  await status.waitFor({ state: 'attached' });
  await page.locator('#results .later').first().waitFor({ state: 'detached' });
  return {
    page,
    report: await page.locator('#report').textContent(),
    diagnostic: await page.locator('#report-lines').textContent(),
    exit: Number(await status.getAttribute('data-exit')),
    status: await status.textContent(),
  };
}

/// Opens the page, picks dir with the folder input (or, with how 'drop',
/// drops it) and waits for the run to finish; returns what the page shows.
export async function rankInPage(browser, dir, how = 'input') {
  const page = await browser.context.newPage();
  await page.goto(browser.url);
  await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
  if (how === 'drop') await dropFolder(page, dir);
  else await page.setInputFiles('#folder', dir);
  return shownResult(page);
}

/// Makes page note, as globalThis.observing, when the browser's observer
/// of a folder is at work: it reports no change made before.  Call it
/// before the page is opened.
export async function noteObserving(page) {
  await page.addInitScript(() => {
    const { observe } = FileSystemObserver.prototype;
    FileSystemObserver.prototype.observe = async function noted(...args) {
      await observe.apply(this, args);
      globalThis.observing = true;
    };
  });
}

/// Waits for the next read of the folder page watches, on the page's clock
/// (installed before it opened), which moves on 10 seconds at a time until
/// the read has been: the browser's records of a change come in real
/// time.  Returns what the page shows.
export async function watchedRead(page) {
  await page.evaluate(() => document.getElementById('status').removeAttribute('data-exit'));
  await page.waitForTimeout(500);
  do await page.clock.runFor(10000);
  while (!(await page.locator('#status[data-exit]').waitFor({ state: 'attached', timeout: 1000 })
    .then(() => true, () => false)));
  return shownResult(page);
}
