// The live board: a watched folder read again every WATCH_SECONDS while
// the page is visible (only what changed, where the browser says what
// changes), what changed since the read before, and a
// full-screen view that pages through the grid and the course tables for
// a screen at the venue.
import { saidText } from './rovarank-dom.js';

const WATCH_SECONDS = 10;
// About 10 seconds a page, out of step with the reads of a watched folder.
const BOARD_SECONDS = 11;

/// The results of after (the module's JSON) that before did not hold: the
/// rows with a time, as "course:entrant" keys.
export function newResults(before, after) {
  const key = (course, row) => `${course.course}:${row.entrant}`;
  const had = new Set();
  for (const course of before.courses) {
    for (const row of course.results) if (row.time !== null) had.add(key(course, row));
  }
  const added = [];
  for (const course of after.courses) {
    for (const row of course.results) if (row.time !== null && !had.has(key(course, row))) added.push(key(course, row));
  }
  return added;
}

/// Marks the rows of the course tables in container that the keys name.
export function markNew(container, keys) {
  for (const key of keys) {
    const [course, entrant] = key.split(':');
    container.querySelector(`table.course-table[data-course="${course}"] tr[data-entrant="${entrant}"]`)
      ?.classList.add('new');
  }
}

// What changed in directory, as its FileSystemObserver's records since
// the last take(); take() gives null where the browser has no observer,
// until the first take once it observes (it sees nothing before), and
// when it missed changes or ended: then the folder must be listed anew.
// forget() makes the next take() null, for changes taken that could not
// be followed.  Returns { take, forget, stop }.
function followChanges(directory) {
  let changes = null;
  let observing = typeof FileSystemObserver === 'function';
  let ready = false;
  const observer = observing ? new FileSystemObserver((records) => {
    for (const record of records) {
      if (record.type === 'errored') observing = false;
      if (record.type === 'unknown' || record.type === 'errored') changes = null;
      else changes?.push(record);
    }
  }) : null;
  observer?.observe(directory).then(() => { ready = true; }, () => { observing = false; });
  return {
    take() {
      const taken = changes;
      changes = observing && ready ? [] : null;
      return taken;
    },
    forget() {
      changes = null;
    },
    stop: () => observer?.disconnect(),
  };
}

/// Reads directory again every WATCH_SECONDS while the page is visible,
/// never two reads at once and none while it is hidden: calls
/// read(changes), changes being the browser's records of what changed
/// since the read before, or null where the folder must be listed anew
/// (the first read, a browser that does not say what changes, a read
/// before that failed), and resolving to true once it has read; where
/// nothing changed it calls unchanged() instead.  Returns stop().
export function watch(directory, read, unchanged) {
  let timer = null;
  let reading = false;
  let stopped = false;
  const changes = followChanges(directory);
  const schedule = () => {
    clearTimeout(timer);
    if (!stopped && document.visibilityState === 'visible') timer = setTimeout(tick, WATCH_SECONDS * 1000);
  };
  const tick = async () => {
    if (reading || stopped || document.visibilityState !== 'visible') return;
    reading = true;
    try {
      const taken = changes.take();
      if (taken?.length === 0) unchanged();
      else if (!(await read(taken).catch(() => false))) changes.forget();
    } finally {
      reading = false;
      schedule();
    }
  };
  document.addEventListener('visibilitychange', schedule);
  schedule();
  return () => {
    stopped = true;
    clearTimeout(timer);
    changes.stop();
    document.removeEventListener('visibilitychange', schedule);
  };
}

// The pages of the board: each section's table rows, as many to a page as
// the screen holds below its heading (laid out as the board shows them).
function boardPages(container, sections) {
  const pages = [];
  const bottom = container.getBoundingClientRect().bottom -
    parseFloat(getComputedStyle(container).paddingBottom);
  for (const part of sections) {
    sections.forEach((other) => other.classList.toggle('on-board', other === part));
    const rows = [...part.querySelectorAll('tbody tr')];
    for (const row of rows) row.classList.remove('off-board');
    if (rows.length === 0) {
      pages.push({ part, rows });
      continue;
    }
    let start = 0;
    let top = rows[0].getBoundingClientRect().top;
    const room = bottom - top;
    rows.forEach((row, i) => {
      const box = row.getBoundingClientRect();
      if (i > start && box.bottom - top > room) {
        pages.push({ part, rows: rows.slice(start, i) });
        start = i;
        top = box.top;
      }
    });
    pages.push({ part, rows: rows.slice(start) });
  }
  return pages;
}

/// Shows container's sections one page at a time, the grid first, then
/// each course table, a step every BOARD_SECONDS or at an arrow key, under
/// a line with the season's title and when the results were read (head()
/// gives { title, readAt }), full-screen where the browser allows; leaving
/// full screen or pressing Escape ends it.  Returns stop().
export function boardView(container, head) {
  let at = -1;
  let pages = [];
  let shown = null;
  const line = document.createElement('p');
  line.className = 'board-head';
  const sections = () => [...container.querySelectorAll('section[id]')].filter((s) => s.id !== 'chart');
  const show = () => {
    const page = pages[at];
    for (const part of sections()) part.classList.toggle('on-board', part === page.part);
    for (const row of page.part.querySelectorAll('tbody tr')) row.classList.toggle('off-board', !page.rows.includes(row));
    const { title, readAt } = head();
    const of = pages.filter((p) => p.part === page.part);
    const numbered = { page: of.indexOf(page) + 1, pages: of.length };
    line.textContent = [title, saidText('view.board.read-at', { time: readAt }),
                        ...(of.length > 1 ? [saidText('view.board.page', numbered)] : [])]
      .filter(Boolean).join(' \u00b7 ');
    shown = page;
  };
  // Laid out anew, the board stays on the section it showed, at its first page.
  const layOut = () => {
    if (line.parentNode !== container) container.prepend(line);
    const all = sections();
    pages = all.length === 0 ? [] : boardPages(container, all);
    if (pages.length === 0) return;
    const stay = shown ? pages.findIndex((page) => page.part.id === shown.part.id) : -1;
    at = stay >= 0 ? stay : 0;
    show();
  };
  const step = (by) => {
    if (pages.length === 0) return;
    at = (at + by + pages.length) % pages.length;
    show();
  };
  container.classList.add('board');
  layOut();
  // The results built anew (a watched folder read again) stay where the
  // board stood.
  const rebuilt = new MutationObserver(() => {
    if (line.parentNode !== container || !pages.every((page) => page.part.isConnected)) layOut();
  });
  rebuilt.observe(container, { childList: true });
  window.addEventListener('resize', layOut);
  let timer = setInterval(() => step(1), BOARD_SECONDS * 1000);
  const keys = (event) => {
    if (event.key === 'ArrowRight' || event.key === 'ArrowLeft') {
      step(event.key === 'ArrowRight' ? 1 : -1);
      clearInterval(timer);
      timer = setInterval(() => step(1), BOARD_SECONDS * 1000);
    } else if (event.key === 'Escape') {
      stop();
    }
  };
  const left = () => {
    if (document.fullscreenElement !== container) stop();
  };
  function stop() {
    clearInterval(timer);
    rebuilt.disconnect();
    window.removeEventListener('resize', layOut);
    document.removeEventListener('keydown', keys);
    document.removeEventListener('fullscreenchange', left);
    container.classList.remove('board');
    line.remove();
    for (const section of container.querySelectorAll('.on-board')) section.classList.remove('on-board');
    for (const row of container.querySelectorAll('.off-board')) row.classList.remove('off-board');
    if (document.fullscreenElement === container) document.exitFullscreen().catch(() => {});
    container.dispatchEvent(new Event('boardend'));
  }
  document.addEventListener('keydown', keys);
  container.requestFullscreen?.().then(() => {
    document.addEventListener('fullscreenchange', left);
    layOut();
  }, () => {});
  return stop;
}
