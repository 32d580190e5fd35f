// Benchmark, not a test: the 512-entrant season in headless Chromium, from
// picking the folder to the painted report, beside the Linux program on the
// same files.  Prints the median of RUNS runs (default 9).
//   node web/test/bench.mjs
import assert from 'node:assert/strict';
import { performance } from 'node:perf_hooks';
import { makeCrowdedSeason, rankInPage, runLinux, scratchFolder, startBrowser } from './support.mjs';

const RUNS = Number(process.env.RUNS ?? 9);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const format = (ms) => `${ms.toFixed(1)} ms`;

async function pageRun(browser, dir) {
  const started = performance.now();
  const shown = await rankInPage(browser, dir);
  const outside = performance.now() - started;
  // The page marks the pick, the headers read and, once the frame with the
  // report is painted, the end.
  const [inside, read] = await shown.page.evaluate(async () => {
    while (performance.getEntriesByName('rovarank-shown').length === 0)
      await new Promise((resolve) => setTimeout(resolve, 5));
    return [performance.measure('run', 'rovarank-picked', 'rovarank-shown').duration,
            performance.measure('read', 'rovarank-picked', 'rovarank-read').duration];
  });
  assert.match(shown.status, /^512 entrants, complete\.$/);
  await shown.page.close();
  return { inside, read, outside };
}

const dir = scratchFolder();
makeCrowdedSeason(dir);
const browser = await startBrowser();
try {
  await pageRun(browser, dir); // warms the caches and the compiled module
  const runs = [];
  for (let i = 0; i < RUNS; ++i) runs.push(await pageRun(browser, dir));
  const linux = [];
  for (let i = 0; i < RUNS; ++i) {
    const started = performance.now();
    assert.equal(runLinux(dir).status, 0);
    linux.push(performance.now() - started);
  }
  console.log(`512 entrants (4096 record files), median of ${RUNS} runs:`);
  console.log(`  page, picked to painted report:     ${format(median(runs.map((r) => r.inside)))}`);
  console.log(`    of which reading the 4096 headers:  ${format(median(runs.map((r) => r.read)))}`);
  console.log(`  page, with loading it (setInputFiles to status): ` +
              `${format(median(runs.map((r) => r.outside)))}`);
  console.log(`  Linux program, started to exited:   ${format(median(linux))}`);
} finally {
  await browser.close();
}
