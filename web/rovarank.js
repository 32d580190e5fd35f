// The page's script: collects the record files of the picked folder, hands
// them to rovarank.wasm (the program itself, built for WebAssembly) and
// shows what it computed: the tables and chart from its JSON results, its
// text report and its diagnostic.  Nothing leaves the browser.  This
// module ties the page's controls to the others.

import { boardView, markNew, newResults, watch } from './rovarank-board.js';
import {
  TURNING, element, isolatedNames, nameNode, namesIn, plural, problemNodes,
} from './rovarank-dom.js';
import { changedListing, dropped, handleFiles, listNames, pickedFolderFiles } from './rovarank-files.js';
import { setLanguage, useFormatter } from './rovarank-i18n.js';
import { handSeason, makeFormatter, modulePromise } from './rovarank-module.js';
import {
  markDiffering, rememberRules, rememberedRules, ruleArguments, rulesSentence, setupRules,
} from './rovarank-rules.js';
import { stoppedCourse } from './rovarank-grid.js';
import { download, resultsPage } from './rovarank-save.js';
import {
  emptyFolderAdvice, reportNodes, showLater, showResults, summary, unfollow,
} from './rovarank-view.js';

// Marks the page's script as started, for the loader's check at the page's
// load; modules run after those they import, so this runs last of all.
document.documentElement.dataset.module = 'started';

function setupPage() {
  const input = document.getElementById('folder');
  const zone = document.getElementById('drop-zone');
  const status = document.getElementById('status');
  const diagnostic = document.getElementById('diagnostic');
  const report = document.getElementById('report');
  const reportLines = document.getElementById('report-lines');
  const resultsView = document.getElementById('results');
  const nav = document.getElementById('jump');
  const following = document.getElementById('following');
  const readAgain = document.getElementById('read-again');
  const buttons = ['save', 'save-csv', 'save-page', 'copy', 'board'].map((id) => document.getElementById(id));
  const [save, saveCsv, savePage, copy, board] = buttons;
  const watchButton = document.getElementById('watch');
  const watchNote = document.getElementById('watch-note');
  let stopWatching = null;
  let scrollToResults = false;
  const note = document.getElementById('action-note');
  const problemsView = document.getElementById('problems-view');
  const problemList = document.getElementById('problems');
  const problemsFold = document.getElementById('problems-fold');
  const problemsHeading = document.getElementById('problems-heading');
  const rulesPanel = document.getElementById('rules-panel');
  const rulesUsed = document.getElementById('rules-used');
  const rulesDiffer = document.getElementById('rules-differ');
  const saveRules = document.getElementById('save-rules');
  const rankAnyway = document.getElementById('rank-anyway');
  const hiddenNames = document.getElementById('hidden-names');
  const title = document.getElementById('season-title');
  const printHead = document.getElementById('print-head');
  const pageTitle = document.title;
  const count = new Intl.NumberFormat('en');
  const decoder = new TextDecoder();
  let current = null;
  let ranking = 0;
  let shown = '';
  let latest = 0;
  let latestResult = null;
  let readAt = '';
  let folderHandle = null;
  let relistFolder = null; // lists the folder read again, the way it was listed
  let listOnce = false;
  let picked = null;
  let names = new Map();
  const DATE_STYLE = { day: 'numeric', month: 'long', year: 'numeric' };

  status.textContent = 'No folder picked yet: choose the season folder, or drop it on this page.';

  // What to do once the reason for a stop is put right.
  const again = () => (folderHandle ? 'press Read again' : 'pick the folder again');

  function finish(exitStatus, ...statusText) {
    status.replaceChildren(...statusText);
    status.dataset.exit = String(exitStatus);
    // After the frame with the results is painted, for the benchmark; then
    // the rest of the results.
    requestAnimationFrame(() => setTimeout(() => {
      performance.mark('rovarank-shown');
      showLater(resultsView);
      if (scrollToResults) resultsView.scrollIntoView({ block: 'start' });
      scrollToResults = false;
    }));
  }

  function clear() {
    diagnostic.textContent = report.textContent = reportLines.textContent = note.textContent = '';
    following.textContent = '';
    rulesUsed.textContent = printHead.textContent = '';
    problemList.replaceChildren();
    problemsView.hidden = rankAnyway.hidden = hiddenNames.hidden = rulesDiffer.hidden = true;
    saveRules.disabled = true;
    resultsView.replaceChildren();
    nav.replaceChildren();
    nav.hidden = true;
    for (const button of buttons) button.disabled = true;
    latestResult = null;
    picked = null;
    names = new Map();
  }

  const clock = () => new Date().toLocaleTimeString('en-GB', { hour: '2-digit', minute: '2-digit' });

  // A watched folder's read again keeps the page as it is until the new
  // results are there, and says what changed.  Resolves to true once the
  // folder's files are ranked.
  async function show(listingPromise, watched = false) {
    const run = ++latest; // a folder picked while one runs replaces it
    const before = watched ? latestResult?.results : null;
    if (!watched) {
      performance.mark('rovarank-picked');
      status.removeAttribute('data-exit');
      status.textContent = 'Listing the folder…';
      clear();
      endWatch();
      current = null;
    }
    let shownAt = 0;
    const progress = (done, total) => {
      if (run !== latest || watched) return;
      // At most one update a frame: thousands of files report in bursts.
      const now = performance.now();
      if (done < total && now - shownAt < 16) return;
      shownAt = now;
      status.textContent = `Reading ${count.format(done)} of ${count.format(total)} files`;
    };
    let season;
    let listing;
    try {
      listing = await listingPromise;
      performance.mark('rovarank-listed');
      season = await handSeason(listing, progress);
    } catch (error) {
      if (run !== latest) return;
      const moduleFailed = await modulePromise.then(() => false, () => true);
      diagnostic.textContent = moduleFailed
        ? `The ranking program could not be loaded: ${error.message}. ` +
          'Open this page in a current Firefox, Chrome, Edge or Safari.'
        : `The folder could not be read: ${error.message}`;
      finish(1, moduleFailed ? 'The page could not start.'
        : `The folder could not be read: ${again()}, or drop it on this page.`);
      return false;
    }
    if (run !== latest) return false;
    // A folder's season file holds its rules: those set here on an earlier
    // visit give way to it, since it may have changed since.
    const ownRules = listing.seasonNames.length > 0;
    current = { season, listing, rules: watched ? current.rules : ownRules ? {} : rememberedRules(listing.name) };
    const scrolled = window.scrollY;
    if (!(await rank(watched))) return false;
    if (!watched) return true;
    showLater(resultsView);
    window.scrollTo(0, scrolled);
    const added = before ? newResults(before, latestResult.results) : [];
    markNew(resultsView, added);
    const time = clock();
    watchNote.textContent = added.length === 0 ? `No new results at ${time}; read again every 10 seconds.`
      : `${plural(added.length, 'new result', 'new results')} at ${time}, marked in the course tables.`;
    return true;
  }

  // A watched read: only what changed where the browser says what did.
  async function readWatched(changes) {
    const listing = changes && current ? await changedListing(current.listing, changes) : null;
    return show(listing ? Promise.resolve(listing) : relistFolder(), true);
  }

  function endWatch() {
    stopWatching?.();
    stopWatching = null;
    watchButton.textContent = 'Watch this folder';
    watchButton.setAttribute('aria-pressed', 'false');
    watchNote.textContent = '';
  }

  watchButton.addEventListener('click', () => {
    if (stopWatching) {
      endWatch();
      return;
    }
    stopWatching = watch(folderHandle, readWatched, () => {
      watchNote.textContent = `No change in the folder at ${clock()}; it is looked at every 10 seconds.`;
    });
    watchButton.textContent = 'Stop watching';
    watchButton.setAttribute('aria-pressed', 'true');
    watchNote.textContent = 'Watching this folder: it is read again every 10 seconds while this page is shown.';
  });

  board.addEventListener('click', () => {
    boardView(resultsView, () => ({ title: latestResult?.results.title ?? '', readAt }));
  });

  // Runs the program once on the season handed over with the rules in
  // force, for its JSON results, which with rules hold what the check
  // finds, and its text report of the same ranking, and shows them; a
  // watched folder's read again keeps the course tables that stay the
  // same, and the page where it is.  The run reads the files it needs
  // first; resolves to false where a later pick or rank took its place.
  async function rank(watchedRead = false) {
    status.removeAttribute('data-exit');
    const token = ++ranking;
    const { season, listing, rules } = current;
    const given = ruleArguments(rules);
    // Without a season file, an entrant list or a rule given, the program
    // gives its results without the rules and the grid; the default rule,
    // given, asks for them, and the text report stays the one without rules.
    const forced = listing.seasonFile || listNames(listing).length > 0 || given.length > 0 ? []
      : ['--missing=stop'];
    const run = await season.runWithText(['--format=json', ...given, ...forced], forced.length > 0);
    if (token !== ranking) return false;
    const kept = new Map(watchedRead ? [...resultsView.querySelectorAll('section[id]')].map((part) => [part.id, part])
      : []);
    clear();
    rulesPanel.hidden = false;
    hiddenNames.hidden = !listing.hidesNames;
    if (run.exitStatus === 2) {
      diagnostic.replaceChildren(...isolatedNames(run.diagnostic, season.names));
      reportLines.replaceChildren(...isolatedNames(run.diagnostic, season.names));
      finish(2, 'The rules could not be used, for the reason below: correct them in the Rules panel ' +
             `or in the folder's rovarank.ini${listNames(listing).length > 0 || listing.seasonFile
               ? ' or its entrant list or corrections' : ''}, then ${again()}.`);
      return true;
    }
    const { text, exitStatus } = run;
    const results = JSON.parse(decoder.decode(run.out));
    const { problems } = results;
    performance.mark('rovarank-ranked');
    readAt = clock();
    latestResult = { results, csv: async () => (await season.run(['--format=csv', ...given])).out };
    for (const course of results.courses)
      for (const row of course.results) names.set(row.entrant, row.display_name ?? row.name);
    // The corrections' reasons end their lines of the report, and keep to
    // themselves there as the names do.
    const reasons = (results.adjustments ?? []).map((line, i) => [`reason ${i}`, line.reason]);
    report.replaceChildren(...reportNodes(new TextDecoder().decode(text.out), new Map([...names, ...reasons])));
    // The console's lines stand in the text report; the page says each
    // problem once, in its own words, in the list.
    reportLines.replaceChildren(...isolatedNames(text.diagnostic, [...season.names, ...namesIn(results)]));
    shown = report.textContent + (text.diagnostic ? `${text.diagnostic}\n` : '');
    problemList.replaceChildren(...problems.map((problem) => {
      const item = element('li');
      item.append(...problemNodes(problem));
      return item;
    }));
    showProblemCount(problems.length, watchedRead);
    showRules(results.rules, results.title,
              /^categories = own$/m.test(decoder.decode(season.seasonFile(given).out)) ? 'own' : 'overall');
    showDiffering(season, listing, given);
    saveRules.disabled = false;
    rulesUsed.textContent = rulesSentence(results.rules);
    title.textContent = results.title ?? '';
    title.hidden = !results.title;
    // A title that could turn the text around it is isolated, so that it
    // turns no more of the tab's title than itself.
    const isolated = TURNING.test(results.title ?? '') ? `\u2068${results.title}\u2069` : results.title;
    document.title = results.title ? `${isolated}: ${pageTitle}` : pageTitle;
    const ranked = results.courses.length > 0;
    for (const button of buttons) button.disabled = !ranked;
    zone.toggleAttribute('data-ranked', ranked);
    if (ranked) {
      showResults(results, resultsView, nav, kept);
      nav.hidden = false;
      printHead.textContent = `Ranked on ${new Date().toLocaleDateString('en-GB', DATE_STYLE)} from ` +
        `${plural(results.entrants, 'entrant\u2019s', 'entrants\u2019')} files.`;
    }
    performance.mark('rovarank-built');
    // Without a record file, missing results as DNS rank nothing more.
    rankAnyway.hidden = !(exitStatus === 1 && results.rules.missing === 'stop' && listing.files.length > 0);
    const raced = results.courses.filter((course) => course.raced !== false).length;
    if (exitStatus === 0 && raced < results.courses.length) {
      finish(0, `${plural(results.entrants, 'entrant', 'entrants')}; ${raced} of ` +
             `${results.courses.length} courses raced.`);
    } else if (exitStatus === 0) {
      finish(0, `${plural(results.entrants, 'entrant', 'entrants')}, complete.`);
    } else if (ranked) {
      finish(exitStatus, `The run stopped on course ${stoppedCourse(results)}, ` +
             `for the reason below; the courses before it are shown. Put that right and ${again()}` +
             `${rankAnyway.hidden ? '' : ', or rank anyway, with missing results as DNS'}.`);
    } else {
      const advice = listing.files.length === 0 ? emptyFolderAdvice(listing) : null;
      if (!advice && problems.length === 0)
        diagnostic.replaceChildren(...isolatedNames(text.diagnostic, season.names));
      finish(exitStatus, ...(advice ?? [
        `Nothing was ranked, for the reason below. Put that right and ${again()}` +
        `${rankAnyway.hidden ? '' : ', or rank anyway, with missing results as DNS'}.`]));
    }
    // On a narrow screen the results begin below the first screen: once
    // they are all laid out, the page scrolls to them.
    scrollToResults = !watchedRead && ranked && window.matchMedia('(max-width: 40rem)').matches;
    return true;
  }

  // More than a few problems fold into a line that opens to them; a
  // watched read keeps the fold as it was.
  function showProblemCount(count, watchedRead) {
    problemsView.hidden = count === 0;
    problemsHeading.textContent = count > 3 ? `${count} problems in the season\u2019s files`
      : 'Problems in the season\u2019s files';
    if (!watchedRead) problemsFold.open = count <= 3;
  }

  // Where the folder has a season file, which rules the page ranks by
  // differ from it, each marked in the panel and all of them said above
  // the results.
  function showDiffering(season, listing, given) {
    const folder = listing.seasonFile ? season.seasonFile([]) : null;
    const ours = season.seasonFile(given);
    const marked = markDiffering(folder?.exitStatus === 0 ? decoder.decode(folder.out) : null,
                                 decoder.decode(ours.out));
    rulesDiffer.hidden = marked.length === 0;
    document.getElementById('rules-differ-text').textContent = marked.length === 0 ? ''
      : `Ranked by rules set on this page, not by the folder\u2019s rovarank.ini: ${marked.join(', ')} ` +
        `${marked.length === 1 ? 'differs' : 'differ'} from it. The console program ranks by the file.`;
  }

  // A change in the Rules panel ranks again at once, and is kept for a
  // folder without a season file.
  const showRules = setupRules(() => {
    if (!current.listing.seasonFile) rememberRules(current.listing.name, current.rules);
    rank();
  }, () => current.rules);
  const backToFolder = () => {
    current.rules = {};
    rank();
  };
  document.getElementById('rules-back').addEventListener('click', backToFolder);
  saveRules.addEventListener('click', () => {
    const saved = current.season.seasonFile(ruleArguments(current.rules));
    if (saved.exitStatus === 0) download('rovarank.ini', 'text/plain;charset=utf-8', saved.out);
  });
  rankAnyway.addEventListener('click', () => {
    current.rules.missing = 'dns';
    if (!current.listing.seasonFile) rememberRules(current.listing.name, current.rules);
    rank();
  });

  function pick(entrant) {
    unfollow(resultsView);
    picked = entrant === picked ? null : entrant;
    if (picked === null) {
      following.textContent = '';
      return;
    }
    const key = `[data-entrant="${picked}"]`;
    for (const row of resultsView.querySelectorAll(`tr${key}`)) {
      row.classList.add('picked');
      row.querySelector('button')?.setAttribute('aria-pressed', 'true');
    }
    for (const line of resultsView.querySelectorAll(`.chart ${key}`)) {
      line.classList.add('picked');
      line.parentNode.append(line); // drawn over the others
    }
    following.replaceChildren('Following ', nameNode(names.get(picked)),
                              ': highlighted in every table and in the chart. ' +
                              'Pick the name again to stop.');
  }

  resultsView.addEventListener('click', (event) => {
    const row = event.target.closest('td.name')?.closest('tr[data-entrant]');
    if (row) pick(Number(row.dataset.entrant));
  });

  input.addEventListener('change', () => {
    folderHandle = relistFolder = null;
    readAgain.hidden = watchButton.hidden = true;
    show(Promise.resolve(pickedFolderFiles(input.files)));
  });

  // Where the browser can hand over the folder itself, the button asks for
  // it so: its files come faster, and it can be read again.  Should that
  // picker fail for another reason than being closed, the browser's own
  // file input takes over.
  let pickByHandle = typeof window.showDirectoryPicker === 'function';
  input.addEventListener('click', async (event) => {
    if (!pickByHandle || listOnce) {
      listOnce = false;
      return;
    }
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
    relistFolder = () => handleFiles(directory);
    readAgain.hidden = watchButton.hidden = false;
    show(handleFiles(directory));
  });
  // The browser's file input shows every name the folder handle hides.
  document.getElementById('pick-by-list').addEventListener('click', () => {
    listOnce = true;
    input.click();
  });

  // A drop anywhere in the window counts, the margins beside the page too.
  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('dragging');
  });
  window.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) zone.classList.remove('dragging');
  });
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('dragging');
    const { handle, listing, relist } = dropped(event.dataTransfer.items, event.dataTransfer.files);
    folderHandle = null;
    relistFolder = relist;
    readAgain.hidden = watchButton.hidden = true;
    handle.then((h) => {
      folderHandle = h;
      readAgain.hidden = watchButton.hidden = h === null;
    }, () => {});
    show(listing);
  });
  readAgain.addEventListener('click', () => {
    if (relistFolder) show(relistFolder());
  });

  // The saved files are named from the season's title.
  const fileName = (what, extension) => {
    const stem = (latestResult.results.title ?? '').toLowerCase().normalize('NFC')
      .replace(/[^\p{L}\p{N}]+/gu, '-').replace(/^-+|-+$/g, '').slice(0, 80);
    return `${stem || 'rovarank'}-${what}.${extension}`;
  };
  save.addEventListener('click', () => download(fileName('report', 'txt'), 'text/plain;charset=utf-8', shown));
  saveCsv.addEventListener('click', async () => download(fileName('results', 'csv'), 'text/csv;charset=utf-8',
                                                         await latestResult.csv()));
  savePage.addEventListener('click', () => download(
    fileName('results', 'html'), 'text/html;charset=utf-8',
    resultsPage(document, summary(latestResult.results))));
  copy.addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(shown);
      note.textContent = 'Report copied to the clipboard: paste it where it should go.';
    } catch {
      note.textContent = 'The browser did not allow copying: select the report below and copy it.';
    }
  });

  // The page is ready once the module writes its numbers and dates.
  modulePromise.then(makeFormatter).then((formatter) => {
    useFormatter(formatter);
    document.documentElement.dataset.module = 'ready';
  }, (error) => {
    document.documentElement.dataset.module = 'failed';
    input.disabled = true;
    status.textContent = 'The page could not start.';
    diagnostic.textContent = `The ranking program could not be loaded: ${error.message}. ` +
      'Open this page in a current Firefox, Chrome, Edge or Safari.';
  });
}

// The language chosen in this browser before, English where none was.
setLanguage(localStorage.getItem('rovarank-language') ?? 'en');
setupPage();
