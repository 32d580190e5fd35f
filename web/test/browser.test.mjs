// The page in headless Chromium against the Linux program on the same
// files: the report byte for byte, the diagnostic apart from it, the exit
// status.  Run with `make test-web`.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  ZONE, makeCrowdedSeason, makeSampleSeason, rankInPage, recordHeader, runLinux,
  scratchFolder, startBrowser, writeFile, localSeconds,
} from './support.mjs';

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
// exactly the page's report.
function assertSameAsLinux(shown, linux, diagnostic) {
  assert.equal(shown.diagnostic, diagnostic);
  assert.equal(shown.exit, linux.status);
  if (diagnostic === '') {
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

test('the browser reads dates in the zone the test set', async () => {
  const page = await browser.context.newPage();
  await page.goto(browser.url);
  assert.equal(await page.evaluate(() => Intl.DateTimeFormat().resolvedOptions().timeZone), ZONE);
  await page.close();
});

test('the sample season shows the Linux report and its entrant count', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const linux = runLinux(dir);
  assert.equal(linux.status, 0);
  const shown = await rankInPage(browser, dir);
  assertSameAsLinux(shown, linux, '');
  assert.match(shown.status, /^6 entrants, complete\.$/);
  if (process.env.ROVARANK_SCREENSHOT) {
    await shown.page.emulateMedia({ colorScheme: 'light' });
    await shown.page.screenshot({ path: process.env.ROVARANK_SCREENSHOT });
  }
  await shown.page.close();
});

test('a season that stops on course 3 keeps the tables before it and shows why', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'CLAUDINE.cd3', Buffer.from('ROVX\0\0\0\x02\x03\x04\0\0', 'latin1'));
  const linux = runLinux(dir);
  assert.equal(linux.status, 1);
  const shown = await rankInPage(browser, dir);
  assertSameAsLinux(shown, linux, 'CLAUDINE.cd3 is not ROVA data.');
  assert.match(shown.report, /\nCOURSE 2\n/);
  assert.doesNotMatch(shown.report, /COURSE 3/);
  await shown.page.close();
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
  await shown.page.close();
});

test('512 entrants with UTF-8 and wide names, ties and dates from 1970 to 2150', async (t) => {
  const dir = scratchFolder(t);
  makeCrowdedSeason(dir);
  const linux = runLinux(dir);
  assert.equal(linux.status, 0);
  assert.match(linux.output, /山田太郎/);
  const shown = await rankInPage(browser, dir);
  assertSameAsLinux(shown, linux, '');
  assert.match(shown.status, /^512 entrants, complete\.$/);
  await shown.page.close();
});

test('a folder without record files says the data was not found', async (t) => {
  const dir = scratchFolder(t);
  writeFile(dir, 'notes.txt', Buffer.from('nothing to rank'));
  writeFile(dir, 'alpha.cd2', recordHeader(700));
  writeFileSync(path.join(dir, 'notes.cd1'), 'not a record');
  const linux = runLinux(dir);
  const shown = await rankInPage(browser, dir);
  assertSameAsLinux(shown, linux, 'ROVA data not found.');
  assert.equal(shown.report, '');
  await shown.page.close();
});

test('the page works by keyboard, names its controls and follows the dark scheme', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  const { page } = await rankInPage(browser, dir);
  assert.equal(await page.getByLabel('Season folder').getAttribute('id'), 'folder');
  await page.locator('body').focus();
  const order = [];
  for (let i = 0; i < 4; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual(order, ['folder', 'save', 'copy', 'report']);
  const background = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  await page.emulateMedia({ colorScheme: 'light' });
  const light = await background();
  await page.emulateMedia({ colorScheme: 'dark' });
  assert.notEqual(await background(), light);
  await page.close();
});

test('saving and copying give the report with the diagnostic after it', async (t) => {
  const dir = scratchFolder(t);
  makeSampleSeason(dir);
  writeFile(dir, 'ERIK.cd4', Buffer.alloc(0));
  const shown = await rankInPage(browser, dir);
  const expected = `${shown.report}ERIK.cd4 read error.\n`;
  const { page } = shown;
  const downloading = page.waitForEvent('download');
  await page.focus('#save');
  await page.keyboard.press('Enter');
  const download = await downloading;
  assert.equal(download.suggestedFilename(), 'rovarank-report.txt');
  assert.equal(readFileSync(await download.path(), 'utf8'), expected);
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: browser.url });
  await page.focus('#copy');
  await page.keyboard.press('Enter');
  await page.locator('#action-note').filter({ hasText: 'copied' }).waitFor();
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected);
  await page.close();
});
