// The page's script: collects the record files of the picked folder, hands
// them to rovarank.wasm (the program itself, built for WebAssembly) and
// shows what it computed: the tables and chart from its JSON results, its
// text report and its diagnostic.  Nothing leaves the browser.  This
// module ties the page's controls to the others.

import { plural } from './rovarank-dom.js';
import { dropped, handleFiles, pickedFolderFiles } from './rovarank-files.js';
import { modulePromise, rankFiles } from './rovarank-module.js';
import { stoppedCourse } from './rovarank-grid.js';
import { download, resultsPage } from './rovarank-save.js';
import { showResults, summary } from './rovarank-view.js';

// Marks the page's script as started, for the loader's check at the page's
// load; modules run after those they import, so this runs last of all.
document.documentElement.dataset.module = 'started';

function setupPage() {
  const input = document.getElementById('folder');
  const zone = document.getElementById('drop-zone');
  const status = document.getElementById('status');
  const diagnostic = document.getElementById('diagnostic');
  const report = document.getElementById('report');
  const resultsView = document.getElementById('results');
  const nav = document.getElementById('jump');
  const following = document.getElementById('following');
  const readAgain = document.getElementById('read-again');
  const buttons = ['save', 'save-csv', 'save-page', 'copy'].map((id) => document.getElementById(id));
  const [save, saveCsv, savePage, copy] = buttons;
  const note = document.getElementById('action-note');
  const count = new Intl.NumberFormat('en');
  let shown = '';
  let latest = 0;
  let latestResult = null;
  let folderHandle = null;
  let picked = null;

  status.textContent = 'No folder picked yet.';

  function finish(exitStatus, statusText) {
    status.textContent = statusText;
    status.dataset.exit = String(exitStatus);
    // After the frame with the results is painted, for the benchmark.
    requestAnimationFrame(() => setTimeout(() => performance.mark('rovarank-shown')));
  }

  function clear() {
    diagnostic.textContent = report.textContent = note.textContent = following.textContent = '';
    resultsView.replaceChildren();
    nav.replaceChildren();
    nav.hidden = true;
    for (const button of buttons) button.disabled = true;
    latestResult = null;
    picked = null;
  }

  async function show(filesPromise) {
    const run = ++latest; // a folder picked while one runs replaces it
    performance.mark('rovarank-picked');
    status.removeAttribute('data-exit');
    status.textContent = 'Listing the folder…';
    clear();
    let shownAt = 0;
    const progress = (done, total) => {
      if (run !== latest) return;
      // At most one update a frame: thousands of files report in bursts.
      const now = performance.now();
      if (done < total && now - shownAt < 16) return;
      shownAt = now;
      status.textContent = `Reading ${count.format(done)} of ${count.format(total)} files`;
    };
    let result;
    try {
      const files = await filesPromise;
    performance.mark('rovarank-listed');
    result = await rankFiles(files, progress);
    } catch (error) {
      if (run !== latest) return;
      const moduleFailed = await modulePromise.then(() => false, () => true);
      diagnostic.textContent = moduleFailed
        ? `The ranking program could not be loaded: ${error.message}.`
        : `The folder could not be read: ${error.message}`;
      finish(1, moduleFailed ? 'The page could not start.' : 'The folder could not be read.');
      return;
    }
    if (run !== latest) return;
    latestResult = result;
    report.textContent = result.report;
    diagnostic.textContent = result.diagnostic;
    shown = result.report + (result.diagnostic ? `${result.diagnostic}\n` : '');
    const ranked = result.results.courses.length > 0;
    for (const button of buttons) button.disabled = !ranked;
    if (ranked) {
      showResults(result.results, resultsView, nav);
      nav.hidden = false;
    }
    performance.mark('rovarank-built');
    const entrants = plural(result.results.entrants, 'entrant', 'entrants');
    let statusText = `${entrants}, complete.`;
    if (result.exitStatus !== 0) {
      statusText = ranked
        ? `The run stopped on course ${stoppedCourse(result.results)}, for the reason below; ` +
          'the courses before it are shown.'
        : 'Nothing was ranked, for the reason below.';
    }
    finish(result.exitStatus, statusText);
  }

  function pick(entrant) {
    for (const marked of resultsView.querySelectorAll('.picked')) marked.classList.remove('picked');
    for (const button of resultsView.querySelectorAll('button[aria-pressed="true"]'))
      button.setAttribute('aria-pressed', 'false');
    picked = entrant === picked ? null : entrant;
    if (picked === null) {
      following.textContent = '';
      return;
    }
    const key = `[data-entrant="${picked}"]`;
    let name = '';
    for (const row of resultsView.querySelectorAll(`tr${key}`)) {
      row.classList.add('picked');
      row.querySelector('button')?.setAttribute('aria-pressed', 'true');
      name = row.querySelector('td.name').textContent;
    }
    const line = resultsView.querySelector(`polyline${key}`);
    if (line) {
      line.classList.add('picked');
      line.parentNode.append(line); // drawn over the others
    }
    following.textContent = `Following ${name}: highlighted in every table and in the chart. ` +
      'Pick the name again to stop.';
  }

  resultsView.addEventListener('click', (event) => {
    const row = event.target.closest('td.name')?.closest('tr[data-entrant]');
    if (row) pick(Number(row.dataset.entrant));
  });

  input.addEventListener('change', () => {
    folderHandle = null;
    readAgain.hidden = true;
    show(Promise.resolve(pickedFolderFiles(input.files)));
  });

  // Where the browser can hand over the folder itself, the button asks for
  // it so: its files come faster, and it can be read again.  Should that
  // picker fail for another reason than being closed, the browser's own
  // file input takes over.
  let pickByHandle = typeof window.showDirectoryPicker === 'function';
  input.addEventListener('click', async (event) => {
    if (!pickByHandle) return;
    event.preventDefault();
    let directory;
    try {
      directory = await window.showDirectoryPicker({ id: 'season', mode: 'read' });
    } catch (error) {
      if (error.name === 'AbortError') return;
      pickByHandle = false;
      input.click();
      return;
    }
    folderHandle = directory;
    readAgain.hidden = false;
    show(handleFiles(directory));
  });

  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('dragging');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('dragging');
    const { handle, files } = dropped(event.dataTransfer.items);
    folderHandle = null;
    readAgain.hidden = true;
    handle.then((h) => {
      folderHandle = h;
      readAgain.hidden = h === null;
    }, () => {});
    show(files);
  });
  readAgain.addEventListener('click', () => {
    if (folderHandle) show(handleFiles(folderHandle));
  });

  save.addEventListener('click', () => download('rovarank-report.txt', 'text/plain;charset=utf-8', shown));
  saveCsv.addEventListener('click', () => download('rovarank-results.csv', 'text/csv;charset=utf-8',
                                                   latestResult.csv()));
  savePage.addEventListener('click', () => download(
    'rovarank-results.html', 'text/html;charset=utf-8',
    resultsPage(resultsView, summary(latestResult.results))));
  copy.addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(shown);
      note.textContent = 'Report copied to the clipboard.';
    } catch {
      note.textContent = 'The browser did not allow copying; select the report and copy it.';
    }
  });

  modulePromise.then(() => {
    document.documentElement.dataset.module = 'ready';
  }, (error) => {
    document.documentElement.dataset.module = 'failed';
    input.disabled = true;
    status.textContent = 'The page could not start.';
    diagnostic.textContent = `The ranking program could not be loaded: ${error.message}. ` +
      'Open this page in a current Firefox, Chrome, Edge or Safari.';
  });
}

setupPage();
