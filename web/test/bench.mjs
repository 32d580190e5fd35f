// Benchmark, not a test: the 512-entrant season in headless Chromium, from
// picking the folder to the painted tables, by the folder input and by a
// dropped folder, beside its floor (a page that lists and reads the same
// files through the same browser calls and does nothing else) and the
// Linux program on the same files, then a 20-entrant season by the page
// beside its goal of 300 ms, and a folder of LARGE entrants (default
// 2,500: 20,000 record files, of which the page ranks 512; 0 leaves it
// out) by the page.  Prints the medians of RUNS runs
// (default 9); then the renderer's memory over BOARD_READS reads of the
// watched folder, a file of it changed before each (default 300; from 300
// on it fails when the page's JavaScript heap grew by 20 MB or more, its
// DOM grew, or the renderer grew by 20 MB or more), and over READ_AGAINS
// presses of Read again by the page and by the floor (default 50); and
// removes its season folders.
//   node web/test/bench.mjs
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';
import {
  PAGE, dropFolder, makeCrowdedSeason, noteObserving, rankInPage, recordHeader, runLinux, scratchFolder,
  shownResult, startBrowser, watchedRead, writeFile,
} from './support.mjs';

const RUNS = Number(process.env.RUNS ?? 9);
const BOARD_READS = Number(process.env.BOARD_READS ?? 300);
const READ_AGAINS = Number(process.env.READ_AGAINS ?? 50);
const SITE = process.env.ROVARANK_SITE ?? path.join(path.dirname(PAGE), 'site');

// The floor: the page's own reading of a folder (its rovarank-files.js,
// inlined), then one line painted.
function floorPage(dir) {
  const files = readFileSync(path.join(SITE, 'rovarank-files.js'), 'utf8').replace(/^export /gm, '');
  const page = `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>floor</title></head>
<body><main id="drop-zone" style="min-height: 100vh">
<input type="file" id="folder" webkitdirectory multiple><button id="read-again">Read again</button>
<p id="status"></p>
<pre id="report"></pre><pre id="report-lines"></pre></main>
<script type="module">
${files}
const status = document.getElementById('status');
async function go(listing) {
  performance.mark('rovarank-picked');
  const { files } = await listing;
  performance.mark('rovarank-listed');
  const read = await readHeads(files, 12, () => {});
  performance.mark('rovarank-read');
  status.textContent = read.files.length + ' files read';
  status.dataset.exit = '0';
  requestAnimationFrame(() => setTimeout(() => performance.mark('rovarank-shown')));
}
const input = document.getElementById('folder');
input.addEventListener('change', () => go(Promise.resolve(pickedFolderFiles(input.files))));
window.addEventListener('dragover', (event) => event.preventDefault());
let handle = null;
window.addEventListener('drop', (event) => {
  event.preventDefault();
  const drop = dropped(event.dataTransfer.items, event.dataTransfer.files);
  drop.handle.then((h) => { handle = h; });
  go(drop.listing);
});
document.getElementById('read-again').addEventListener('click', () => go(handleFiles(handle)));
document.documentElement.dataset.module = 'ready';
</script></body></html>
`;
  const file = path.join(dir, 'floor.html');
  writeFileSync(file, page);
  return pathToFileURL(file).href;
}
// The ways of picking the folder timed: input, drop or both (the default).
const PATHS = (process.env.BENCH_PATHS ?? 'input,drop').split(',');

// The marks the page sets on the way, each after the one before it.
const STEPS = [['shown', 'picked to painted tables'], ['listed', 'listing the files'],
               ['read', 'having the files'], ['handed', 'handing them to the module'],
               ['ranked', 'reading the heads needed, ranking'], ['built', 'building the tables and chart'],
               ['shown', 'painting']];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const format = (ms) => `${ms.toFixed(1).padStart(8)} ms`;

async function pageRun(browser, dir, how, floor = false, entrants = 512) {
  const started = performance.now();
  const shown = await rankInPage(floor ? { ...browser, url: floor } : browser, dir, how);
  const outside = performance.now() - started;
  // The page marks the pick, the headers read and, once the frame with the
  // results is painted, the end.
  const steps = await shown.page.evaluate(async (names) => {
    while (performance.getEntriesByName('rovarank-shown').length === 0)
      await new Promise((resolve) => setTimeout(resolve, 5));
    const at = (name) => performance.getEntriesByName(`rovarank-${name}`)[0].startTime;
    const since = ['picked', ...names.slice(1)];
    return [at('shown') - at('picked'), ...names.slice(1).map((name, i) => at(name) - at(since[i]))];
  }, (floor ? STEPS.slice(0, 3) : STEPS).map(([name]) => name));
  assert.match(shown.status, floor ? /^4,?099 files read$|^4099 files read$/
    : new RegExp(`^${entrants} entrants, complete\\.$`));
  await shown.page.close();
  return { inside: steps[0], steps: steps.slice(1), outside };
}

// The renderer's JavaScript heap and DOM after a collection, through the
// DevTools protocol.
async function memory(cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  const { metrics } = await cdp.send('Performance.getMetrics');
  const metric = (name) => metrics.find((m) => m.name === name).value;
  return { heap: metric('JSHeapUsedSize'), nodes: metric('Nodes'), listeners: metric('JSEventListeners'),
           resident: rendererResident() };
}

// The resident memory of the largest Chromium renderer, in bytes, from
// /proc: the JavaScript heap leaves out the module instances' memories.
function rendererResident() {
  let largest = 0;
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!command.includes('chromium') || !command.includes('--type=renderer')) continue;
      const resident = readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB$/m);
      if (resident) largest = Math.max(largest, Number(resident[1]) * 1024);
    } catch {
      // a process that ended while it was read
    }
  }
  return largest;
}

// Opens the page, or given floor the floor, on the folder dir dropped,
// with the DevTools protocol's performance metrics on.
async function openDropped(browser, dir, floor = null, setup = async () => {}) {
  const page = await browser.context.newPage();
  await setup(page);
  await page.goto(floor ?? browser.url);
  await page.locator('html[data-module="ready"]').waitFor({ state: 'attached' });
  await dropFolder(page, dir);
  await shownResult(page);
  await page.locator('#read-again').waitFor({ state: 'visible' });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  return { page, cdp };
}

// The renderer's memory, after a collection, before and after reads
// calls of readOnce() on page, three made first; closes the page.
async function memoryOver(page, cdp, reads, readOnce) {
  for (let i = 0; i < 3; ++i) await readOnce();
  const before = await memory(cdp);
  for (let i = 0; i < reads; ++i) await readOnce();
  const after = await memory(cdp);
  await cdp.detach();
  await page.close();
  return { before, after };
}

// Presses Read again reads times, on the page or, given floor, the floor.
async function readAgainMemory(browser, dir, reads, floor = null) {
  const { page, cdp } = await openDropped(browser, dir, floor);
  return memoryOver(page, cdp, reads, async () => {
    await page.evaluate(() => document.getElementById('status').removeAttribute('data-exit'));
    await page.click('#read-again');
    await page.locator('#status[data-exit="0"]').waitFor({ state: 'attached' });
  });
}

// The board as it runs all day: the folder watched on the page's clock,
// which the benchmark moves on, and one of its files given another time
// before each read, so that every read ranks and paints the season anew.
async function boardMemory(browser, dir, reads) {
  const { page, cdp } = await openDropped(browser, dir, null, async (opened) => {
    await noteObserving(opened);
    await opened.clock.install();
  });
  await page.getByRole('button', { name: 'Watch this folder' }).click();
  await page.waitForFunction(() => globalThis.observing);
  const changed = readdirSync(dir).filter((name) => name.endsWith('.cd3')).sort()[0];
  let turn = 0;
  return memoryOver(page, cdp, reads, async () => {
    writeFile(dir, changed, recordHeader(2000 + 14 * (turn++ % 2)));
    assert.equal((await watchedRead(page)).exit, 0);
  });
}

// The goal for a small season, from the pick to its painted tables.
const SMALL = 20;
const SMALL_GOAL_MS = 300;
const LARGE = Number(process.env.LARGE ?? 2500);
const RANKED = 512;

const dir = scratchFolder();
const floorDir = scratchFolder();
const smallDir = scratchFolder();
const largeDir = scratchFolder();
let browser;
try {
  makeCrowdedSeason(dir);
  makeCrowdedSeason(smallDir, SMALL);
  if (LARGE > 0) makeCrowdedSeason(largeDir, LARGE);
  browser = await startBrowser();
  const floorUrl = floorPage(floorDir);
  const results = {};
  const floors = {};
  for (const how of PATHS) {
    await pageRun(browser, dir, how); // warms the caches and the compiled module
    await pageRun(browser, dir, how, floorUrl);
    results[how] = [];
    floors[how] = [];
    // Page and floor in turn, so that both meet the same state of the caches.
    for (let i = 0; i < RUNS; ++i) {
      results[how].push(await pageRun(browser, dir, how));
      floors[how].push(await pageRun(browser, dir, how, floorUrl));
    }
  }
  const small = {};
  for (const how of PATHS) {
    await pageRun(browser, smallDir, how, false, SMALL);
    small[how] = [];
    for (let i = 0; i < RUNS; ++i) small[how].push(await pageRun(browser, smallDir, how, false, SMALL));
  }
  const large = {};
  for (const how of LARGE > 0 ? PATHS : []) {
    await pageRun(browser, largeDir, how, false, RANKED);
    large[how] = [];
    for (let i = 0; i < RUNS; ++i) large[how].push(await pageRun(browser, largeDir, how, false, RANKED));
  }
  const linux = [];
  for (let i = 0; i < RUNS; ++i) {
    const started = performance.now();
    assert.equal(runLinux(dir).status, 0);
    linux.push(performance.now() - started);
  }
  const line = (label, runs, key) => console.log(`  ${label.padEnd(44)}${format(median(runs.map((r) => r[key])))}`);
  console.log(`512 entrants (4096 record files), median of ${RUNS} runs:`);
  for (const [how, label] of [['input', 'folder input'], ['drop', 'dropped folder']].filter(([how]) => PATHS.includes(how))) {
    line(`page, ${label}: picked to painted tables`, results[how], 'inside');
    STEPS.slice(1).forEach(([, step], i) =>
      line(`  ${step}`, results[how].map((r) => ({ step: r.steps[i] })), 'step'));
    line(`  with loading the page and picking`, results[how], 'outside');
    line(`floor, ${label}: listed and read`, floors[how], 'inside');
    const ratio = median(results[how].map((r) => r.inside)) / median(floors[how].map((r) => r.inside));
    console.log(`  ${'page / floor'.padEnd(44)}${ratio.toFixed(2).padStart(8)} x`);
  }
  console.log(`  ${'Linux program, started to exited'.padEnd(44)}${format(median(linux))}`);
  console.log(`${SMALL} entrants, median of ${RUNS} runs (goal: under ${SMALL_GOAL_MS} ms):`);
  for (const [how, label] of [['input', 'folder input'], ['drop', 'dropped folder']].filter(([how]) => PATHS.includes(how)))
    line(`page, ${label}: picked to painted tables`, small[how], 'inside');
  if (LARGE > 0) {
    console.log(`${LARGE} entrants (${LARGE * 8} record files, ${RANKED} ranked), median of ${RUNS} runs:`);
    for (const [how, label] of [['input', 'folder input'], ['drop', 'dropped folder']].filter(([how]) => PATHS.includes(how))) {
      line(`page, ${label}: picked to painted tables`, large[how], 'inside');
      STEPS.slice(1).forEach(([, step], i) =>
        line(`  ${step}`, large[how].map((r) => ({ step: r.steps[i] })), 'step'));
    }
  }
  const mb = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;
  const grown = ({ before, after }) => `JavaScript heap ${mb(before.heap)} to ${mb(after.heap)}, ` +
    `DOM nodes ${before.nodes} to ${after.nodes}, listeners ${before.listeners} to ${after.listeners}, ` +
    `renderer resident ${mb(before.resident)} to ${mb(after.resident)} ` +
    `(${after.resident >= before.resident ? '+' : ''}${mb(after.resident - before.resident)})`;
  if (BOARD_READS > 0) {
    const board = await boardMemory(browser, dir, BOARD_READS);
    console.log(`The watched folder read ${BOARD_READS} times more, a file changed before each, after a collection:`);
    console.log(`  ${grown(board)}`);
    // A board runs all day: over 300 reads it keeps its heap, its DOM and
    // the renderer's memory.
    if (BOARD_READS >= 300) {
      const { before, after } = board;
      assert.ok(after.heap - before.heap < 20e6, 'the JavaScript heap grew by 20 MB or more');
      assert.ok(after.nodes <= before.nodes, 'the DOM grew');
      assert.ok(after.resident - before.resident < 20e6, 'the renderer grew by 20 MB or more');
    }
  }
  if (READ_AGAINS > 0) {
    console.log(`Read again pressed ${READ_AGAINS} times more, after a collection:`);
    console.log(`  page: ${grown(await readAgainMemory(browser, dir, READ_AGAINS))}`);
    console.log(`  floor: ${grown(await readAgainMemory(browser, dir, READ_AGAINS, floorUrl))}`);
  }
} finally {
  await browser?.close();
  rmSync(dir, { recursive: true, force: true });
  rmSync(floorDir, { recursive: true, force: true });
  rmSync(smallDir, { recursive: true, force: true });
  rmSync(largeDir, { recursive: true, force: true });
}
