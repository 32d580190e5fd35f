// The page's script: collects the record files of the picked folder, hands
// them to rovarank.wasm (the program itself, built for WebAssembly) and
// shows what it computed: the tables and chart from its JSON results, its
// text report and its diagnostic.  Nothing leaves the browser.  This
// module ties the page's controls to the others.

import { boardView, markNew, newResults, watch } from './rovarank-board.js';
import { TURNING, element, isolatedNames, nameNode, namesIn, problemNodes } from './rovarank-dom.js';
import { changedListing, dropped, handleFiles, listNames, pickedFolderFiles } from './rovarank-files.js';
import {
  LANGUAGES, errorText, language, pieces, rememberLanguage, say, sayAgain, setLanguage, shownDate, shownNumber,
  shownTime, startingLanguage, t, translateDocument, useFormatter,
} from './rovarank-i18n.js';
import { handSeason, makeFormatter, modulePromise } from './rovarank-module.js';
import {
  markDiffering, rememberRules, rememberedRules, ruleArguments, rulesSentence, setupRules,
} from './rovarank-rules.js';
import { stoppedCourse } from './rovarank-grid.js';
import { download } from './rovarank-save.js';
import {
  emptyFolderAdvice, reportNodes, showLater, showResults, unfollow,
} from './rovarank-view.js';

// Marks the page's script as started, for the loader's check at the page's
// load; modules run after those they import, so this runs last of all.
document.documentElement.dataset.module = 'started';

// The day of moment in the browser's zone, written as the module's JSON
// writes its dates, for shownDate.
const localDay = (moment) => [moment.getFullYear(), moment.getMonth() + 1, moment.getDate()]
  .map((part, i) => String(part).padStart(i === 0 ? 4 : 2, '0')).join('-');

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
  const decoder = new TextDecoder();
  let current = null;
  let ranking = 0;
  let shown = '';
  let latest = 0;
  let latestResult = null;
  let readAt = null; // the moment the results shown were read
  let folderHandle = null;
  let relistFolder = null; // lists the folder read again, the way it was listed
  let listOnce = false;
  let picked = null;
  let names = new Map();
  let shownRun = null; // what the latest ranking gave, to show it anew in another language
  let seasonTitle = null;

  say(status, () => t('page.status.none'));
  showTitle();
  say(watchButton, () => t('page.watch'));

  // What to do once the reason for a stop is put right.
  const again = () => t(folderHandle ? 'page.again-read' : 'page.again-pick');

  // The tab's title: the season's, isolated where it could turn the text
  // around it so that it turns no more of the tab's title than itself.
  function showTitle() {
    const isolated = TURNING.test(seasonTitle ?? '') ? `\u2068${seasonTitle}\u2069` : seasonTitle;
    document.title = seasonTitle ? t('page.title-with', { title: isolated, page: t('page.title') }) : t('page.title');
  }

  // The status line says makeStatus()'s text, in the language shown.
  function finish(exitStatus, makeStatus) {
    say(status, makeStatus);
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
    report.textContent = reportLines.textContent = '';
    for (const shown of [diagnostic, note, following, rulesUsed, printHead]) say(shown, null);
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

  // A watched folder's read again keeps the page as it is until the new
  // results are there, and says what changed.  Resolves to true once the
  // folder's files are ranked.
  async function show(listingPromise, watched = false) {
    const run = ++latest; // a folder picked while one runs replaces it
    const before = watched ? latestResult?.results : null;
    if (!watched) {
      performance.mark('rovarank-picked');
      status.removeAttribute('data-exit');
      say(status, () => t('page.status.listing'));
      clear();
      endWatch();
      current = shownRun = null;
    }
    let shownAt = 0;
    const progress = (done, total) => {
      if (run !== latest || watched) return;
      // At most one update a frame: thousands of files report in bursts.
      const now = performance.now();
      if (done < total && now - shownAt < 16) return;
      shownAt = now;
      say(status, () => t('page.status.reading', { done: shownNumber(done), count: total }));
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
      say(diagnostic, () => t(moduleFailed ? 'page.module-failed' : 'page.folder-unreadable',
                              { error: errorText(error) }));
      finish(1, () => (moduleFailed ? t('page.status.cannot-start') : t('page.status.unreadable', { again: again() })));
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
    const moment = new Date();
    say(watchNote, () => (added.length === 0 ? t('page.watch.no-new', { time: shownTime(moment) })
      : t('page.watch.new', { count: added.length, time: shownTime(moment) })));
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
    say(watchButton, () => t('page.watch'));
    watchButton.setAttribute('aria-pressed', 'false');
    say(watchNote, null);
  }

  watchButton.addEventListener('click', () => {
    if (stopWatching) {
      endWatch();
      return;
    }
    stopWatching = watch(folderHandle, readWatched, () => {
      const moment = new Date();
      say(watchNote, () => t('page.watch.no-change', { time: shownTime(moment) }));
    });
    say(watchButton, () => t('page.watch.stop'));
    watchButton.setAttribute('aria-pressed', 'true');
    say(watchNote, () => t('page.watch.watching'));
  });

  board.addEventListener('click', () => {
    boardView(resultsView, () => ({ title: latestResult?.results.title ?? '', readAt: shownTime(readAt) }));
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
    shownRun = { run, season, listing, given, readAt: new Date() };
    present(shownRun, kept, watchedRead);
    return true;
  }

  // Shows what a ranking gave (shown anew in another language, it keeps the
  // page as it is, as a watched read does).
  function present({ run, season, listing, given, readAt: read }, kept, keepPage, relabel = false) {
    clear();
    rulesPanel.hidden = false;
    hiddenNames.hidden = !listing.hidesNames;
    if (run.exitStatus === 2) {
      say(diagnostic, () => isolatedNames(run.diagnostic, season.names));
      reportLines.replaceChildren(...isolatedNames(run.diagnostic, season.names));
      const lists = listNames(listing).length > 0 || listing.seasonFile;
      finish(2, () => t(lists ? 'page.status.rules-failed-lists' : 'page.status.rules-failed', { again: again() }));
      return;
    }
    const { text, exitStatus } = run;
    const results = JSON.parse(decoder.decode(run.out));
    const { problems } = results;
    if (!relabel) performance.mark('rovarank-ranked');
    readAt = read;
    // The saved results page is the program's own, in the language shown.
    latestResult = { results, csv: async () => (await season.run(['--format=csv', ...given])).out,
                     page: async () => (await season.run(['--format=html', `--lang=${language()}`, ...given])).out };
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
    showProblemCount(problems.length, keepPage);
    showRules(results.rules, results.title,
              /^categories = own$/m.test(decoder.decode(season.seasonFile(given).out)) ? 'own' : 'overall');
    showDiffering(season, listing, given);
    saveRules.disabled = false;
    say(rulesUsed, () => rulesSentence(results.rules));
    title.textContent = results.title ?? '';
    title.hidden = !results.title;
    seasonTitle = results.title ?? null;
    showTitle();
    const ranked = results.courses.length > 0;
    for (const button of buttons) button.disabled = !ranked;
    zone.toggleAttribute('data-ranked', ranked);
    if (ranked) {
      showResults(results, resultsView, nav, kept);
      nav.hidden = false;
      say(printHead, () => t('page.print-head', { date: shownDate(localDay(read)), count: results.entrants }));
    }
    if (!relabel) performance.mark('rovarank-built');
    // Without a record file, missing results as DNS rank nothing more.
    rankAnyway.hidden = !(exitStatus === 1 && results.rules.missing === 'stop' && listing.files.length > 0);
    const raced = results.courses.filter((course) => course.raced !== false).length;
    const anyway = rankAnyway.hidden ? '' : '-anyway';
    if (exitStatus === 0 && raced < results.courses.length) {
      finish(0, () => t('page.status.raced', { count: results.entrants, raced: shownNumber(raced),
                                                courses: shownNumber(results.courses.length) }));
    } else if (exitStatus === 0) {
      finish(0, () => t('page.status.complete', { count: results.entrants }));
    } else if (ranked) {
      finish(exitStatus, () => t(`page.status.stopped${anyway}`,
                                 { course: shownNumber(stoppedCourse(results)), again: again() }));
    } else {
      const advice = listing.files.length === 0 ? () => emptyFolderAdvice(listing) : null;
      if (!advice && problems.length === 0) say(diagnostic, () => isolatedNames(text.diagnostic, season.names));
      finish(exitStatus, advice ?? (() => t(`page.status.nothing${anyway}`, { again: again() })));
    }
    // On a narrow screen the results begin below the first screen: once
    // they are all laid out, the page scrolls to them.
    scrollToResults = !keepPage && ranked && window.matchMedia('(max-width: 40rem)').matches;
  }

  // More than a few problems fold into a line that opens to them; a
  // watched read keeps the fold as it was.
  function showProblemCount(count, watchedRead) {
    problemsView.hidden = count === 0;
    say(problemsHeading, () => (count > 3 ? t('page.problems.count', { count }) : t('page.problems.heading')));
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
    say(document.getElementById('rules-differ-text'), marked.length === 0 ? null
      : () => t('page.rules.differ', { count: marked.length, keys: marked.join(', ') }));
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
      say(following, null);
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
    const name = names.get(picked);
    say(following, () => pieces('page.following', { name: nameNode(name) }));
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
  savePage.addEventListener('click', async () => download(fileName('results', 'html'), 'text/html;charset=utf-8',
                                                          await latestResult.page()));
  copy.addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(shown);
      say(note, () => t('page.copied'));
    } catch {
      say(note, () => t('page.copy-refused'));
    }
  });

  // The page is ready once the module writes its numbers and dates.
  modulePromise.then(makeFormatter).then((formatter) => {
    useFormatter(formatter);
    document.documentElement.dataset.module = 'ready';
  }, (error) => {
    document.documentElement.dataset.module = 'failed';
    input.disabled = true;
    say(status, () => t('page.status.cannot-start'));
    say(diagnostic, () => t('page.module-failed', { error: errorText(error) }));
  });

  // A change of language shows the page, and the results already ranked,
  // in the new one at once, and is kept for the next visit.
  const picker = document.getElementById('language');
  picker.replaceChildren(...LANGUAGES.map(({ code, name }) => element('option', { value: code, lang: code }, name)));
  picker.value = language();
  picker.addEventListener('change', () => {
    if (!setLanguage(picker.value)) return;
    rememberLanguage(picker.value);
    translateDocument(document);
    sayAgain();
    showTitle();
    if (shownRun === null) return;
    const following = picked;
    present(shownRun, new Map(), true, true);
    if (following !== null) pick(following);
  });
}

// The page's words are in its language before its first paint where the
// browser allows.
setLanguage(startingLanguage());
translateDocument(document);
setupPage();
