// Benchmark, not a test: the 512-entrant season in headless Chromium, from
// picking the folder to the painted tables, by the folder input and by a
// dropped folder, beside the Linux program on the same files.  Prints the
// medians of RUNS runs (default 9) and removes its season folder.
//   node web/test/bench.mjs
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { makeCrowdedSeason, rankInPage, runLinux, scratchFolder, startBrowser } from './support.mjs';

const RUNS = Number(process.env.RUNS ?? 9);
// The ways of picking the folder timed: input, drop or both (the default).
const PATHS = (process.env.BENCH_PATHS ?? 'input,drop').split(',');

// The marks the page sets on the way, each after the one before it.
const STEPS = [['shown', 'picked to painted tables'], ['listed', 'listing the files'],
               ['read', 'reading the headers'], ['handed', 'handing them to the module'],
               ['ranked', 'ranking (text and JSON)'], ['built', 'building the tables and chart'],
               ['shown', 'painting']];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const format = (ms) => `${ms.toFixed(1).padStart(8)} ms`;

async function pageRun(browser, dir, how) {
  const started = performance.now();
  const shown = await rankInPage(browser, dir, how);
  const outside = performance.now() - started;
  // The page marks the pick, the headers read and, once the frame with the
  // results is painted, the end.
  const steps = await shown.page.evaluate(async (names) => {
    while (performance.getEntriesByName('rovarank-shown').length === 0)
      await new Promise((resolve) => setTimeout(resolve, 5));
    const at = (name) => performance.getEntriesByName(`rovarank-${name}`)[0].startTime;
    const since = ['picked', ...names.slice(1)];
    return [at('shown') - at('picked'), ...names.slice(1).map((name, i) => at(name) - at(since[i]))];
  }, STEPS.map(([name]) => name));
  assert.match(shown.status, /^512 entrants, complete\.$/);
  await shown.page.close();
  return { inside: steps[0], steps: steps.slice(1), outside };
}

const dir = scratchFolder();
let browser;
try {
  makeCrowdedSeason(dir);
  browser = await startBrowser();
  const results = {};
  for (const how of PATHS) {
    await pageRun(browser, dir, how); // warms the caches and the compiled module
    results[how] = [];
    for (let i = 0; i < RUNS; ++i) results[how].push(await pageRun(browser, dir, how));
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
  }
  console.log(`  ${'Linux program, started to exited'.padEnd(44)}${format(median(linux))}`);
} finally {
  await browser?.close();
  rmSync(dir, { recursive: true, force: true });
}
