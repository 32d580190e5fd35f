// The results view: the total ranking, the chart and the course tables
// from the module's JSON results.
import { drawChart } from './rovarank-chart.js';
import {
  TURNING, correctedBy, diagnosticNode, element, escapeRegExp, markNode, nameNode, resultTable, said, saidText, section,
} from './rovarank-dom.js';
import {
  categorySections, fileTitle, shownNameOf, stoppedCourse, totalSection,
} from './rovarank-grid.js';
import { language, shownDate, shownNumber, t } from './rovarank-i18n.js';

const COURSES = 8;

// What each results view builds once the grid's first rows are painted:
// the grid's other rows, the chart and the course tables.
const pending = new WeakMap();

// What each course table was built from (and in which language), so that
// a read again can keep those whose rows it would build the same.
const builtFrom = new WeakMap();

/// Takes the followed entrant's marks off every row, chart line and
/// button within root; it cannot fail.
export function unfollow(root) {
  for (const marked of root.querySelectorAll('.picked')) marked.classList.remove('picked');
  for (const button of root.querySelectorAll('button[aria-pressed="true"]'))
    button.setAttribute('aria-pressed', 'false');
}

// A kept course table as built: no row marked new or followed.
function unmarked(part) {
  for (const row of part.querySelectorAll('.new')) row.classList.remove('new');
  unfollow(part);
  return part;
}

/// Builds the results view from the module's JSON results into container,
/// and the jump links into nav, keeping the course tables of kept (the
/// view's sections before, by id) whose rows are the same; the grid's rows
/// past the first screen, the chart and the other course tables wait for
/// showLater(container).
export function showResults(results, container, nav, kept = new Map()) {
  const parts = [];
  const builders = [];
  parts.push(totalSection(results, builders));
  const categories = categorySections(results, builders);
  parts.push(...categories);
  let chart = null;
  if (results.courses.length > 0) {
    chart = section('chart', t('view.chart.heading'));
    const room = container.clientWidth;
    builders.push(() => drawChart(chart, results, room, pickedStandings(results, container)));
    parts.push(chart);
  }
  for (const course of results.courses) {
    const k = course.course;
    const buttons = !results.total && k === results.courses[0].course;
    const from = JSON.stringify([language(), buttons, course]);
    const had = kept.get(`course-${k}`);
    if (had && builtFrom.get(had) === from) {
      parts.push(unmarked(had));
      continue;
    }
    const part = section(`course-${k}`, saidText('course.heading', { course: k }));
    if (course.raced === false) {
      part.append(element('p', { class: 'not-raced' }, t('view.course.not-raced')));
      parts.push(part);
      continue;
    }
    if (course.void) {
      part.append(element('p', { class: 'void-note' }));
      part.lastChild.append(...said('view.course.void', { reason: element('bdi', {}, course.void) }));
    }
    builders.push(() => {
      part.append(resultTable(
        { class: 'course-table', 'data-course': String(k) }, saidText('view.course.caption', { course: k }),
        [[t('table.rank'), 'number'], [t('table.name'), 'name'], [t('table.time'), 'time'],
         [t('table.points'), 'number'], [t('table.date'), 'date']],
        course.results.map((row) => [row.entrant, row.rank === null ? '' : shownNumber(row.rank), shownNameOf(row),
                                     timeCell(results, k, row), shownNumber(row.points),
                                     row.date === null ? '' : shownDate(row.date)]),
        buttons, course.results.map(fileTitle)));
      builtFrom.set(part, from);
    });
    parts.push(part);
  }
  if ((results.adjustments ?? []).length > 0) parts.push(adjustmentsSection(results, builders));
  pending.set(container, builders);
  if (!results.complete && results.courses.length > 0) {
    const after = section(`stopped`, saidText('course.heading', { course: stoppedCourse(results) }));
    const note = element('p', { class: 'stop-note' });
    note.append(...said('view.stopped.note', { diagnostic: diagnosticNode(results), from: stoppedCourse(results),
                                               to: COURSES }));
    after.append(note);
    parts.push(after);
  }
  // The grid first: the sections after it are laid out once it is painted.
  for (const part of parts.slice(1)) part.classList.add('later');
  container.replaceChildren(...parts);
  delete container.dataset.pick;
  if (categories.length > 0) {
    container.prepend(categoryPicker(results, container, chart, categories));
    showPick(container, categories, pickIndex(results, container));
  }
  const links = [...container.querySelectorAll('section[id]')]
    .filter((part) => part.id !== 'stopped' && !part.classList.contains('category-part'))
    .map((part) => element('a', { href: `#${part.id}` }, part.querySelector('h2').textContent));
  links.push(element('a', { href: '#report-view' }, t('view.link.report')));
  nav.replaceChildren(...links);
}

// A course result's time: DSQ for a result taken away, DNS for none, and
// a time that time lines changed marked so.
function timeCell(results, course, row) {
  if (row.status === 'dsq') return [markNode(t('mark.dsq'), t('view.mark.dsq-see'))];
  if (row.time === null) return t('mark.dns');
  if (!correctedBy(results, row.entrant, 'time', course)) return row.time;
  return [row.time, ' ', markNode(t('mark.adjusted'), saidText('view.mark.time-adjusted', { seconds: row.penalty }))];
}

// The corrections in force, one row each in the file's order, each entrant
// by the name the tables show, "*" standing for everyone.
function adjustmentsSection(results, builders) {
  const part = section('adjustments', t('view.adjustments.heading'));
  const names = new Map([...(results.total ?? []), ...results.courses.flatMap((course) => course.results)]
    .map((row) => [row.entrant, shownNameOf(row)]));
  const rows = results.adjustments.map((line) => [
    line.entrant, line.entrant === null ? t('view.adjustments.everyone') : names.get(line.entrant) ?? line.name,
    line.course === null ? t('view.adjustments.total') : shownNumber(line.course), t(`view.action.${line.action}`),
    line.value === null ? '' : shownNumber(line.value), [element('bdi', {}, line.reason)]]);
  builders.push(() => part.append(resultTable(
    { class: 'adjustments-table' }, t('view.adjustments.caption'),
    [[t('view.adjustments.entrant'), 'name'], [t('view.adjustments.course'), 'number'],
     [t('view.adjustments.action'), 'text'], [t('view.adjustments.value'), 'number'],
     [t('view.adjustments.reason'), 'text']],
    rows)));
  return part;
}

// The category picked in each results view, by its name, so that the
// results built anew (a rule changed, a watched folder read again) stay on
// it while the list holds it.
const pickedCategory = new WeakMap();

// The picked category's place in results.categories, from 1, or 'all'.
function pickIndex(results, container) {
  const at = (results.categories ?? []).findIndex(({ category }) => category === pickedCategory.get(container));
  return at === -1 ? 'all' : String(at + 1);
}

// The standings the grid shows: the total's, or the picked category's.
function pickedStandings(results, container) {
  const pick = pickIndex(results, container);
  return pick === 'all' ? results.total : results.categories[Number(pick) - 1].total;
}

// Shows the total's grid or a category's; the results view's data-pick
// says which, for the print.
function showPick(container, categories, pick) {
  container.dataset.pick = pick;
  container.querySelector('#category-pick').value = pick;
  container.querySelector('#total')?.classList.toggle('unpicked', pick !== 'all');
  for (const part of categories) part.classList.toggle('unpicked', part.dataset.category !== pick);
}

// The picker above the grid: All shows the total, a category its own
// standings in place of it, and the chart follows the pick.
function categoryPicker(results, container, chart, categories) {
  const made = element('p', { class: 'category-pick' });
  const select = element('select', { id: 'category-pick' });
  select.append(element('option', { value: 'all' }, t('view.category.all')));
  results.categories.forEach(({ category }, i) => select.append(element('option', { value: String(i + 1) }, category)));
  select.addEventListener('change', () => {
    const pick = select.value;
    pickedCategory.set(container, pick === 'all' ? null : results.categories[Number(pick) - 1].category);
    showPick(container, categories, pick);
    // A chart not drawn yet is drawn for the pick when it is.
    if (chart === null || !chart.querySelector('svg')) return;
    chart.replaceChildren(chart.querySelector('h2'));
    drawChart(chart, results, container.clientWidth, pickedStandings(results, container));
  });
  made.append(element('label', { for: 'category-pick' }, t('view.category.pick')), select);
  return made;
}

/// Builds the course tables and lays out the sections and the grid's rows
/// showResults held back; it cannot fail.
export function showLater(container) {
  for (const build of pending.get(container) ?? []) build();
  pending.delete(container);
  for (const part of container.querySelectorAll('.later')) part.classList.remove('later');
}

/// The text report as nodes whose text is the report's, byte for byte,
/// with each name that could turn the rest of its line around in a <bdi>;
/// names maps entrants to their names.  The report may cut a long name
/// short, so any start of such a name that holds the turning character
/// counts, where a space or the line's end follows it.
export function reportNodes(text, names) {
  const starts = new Set();
  for (const name of new Set(names.values())) {
    if (!TURNING.test(name)) continue;
    const points = [...name];
    for (let end = points.length; end > 0 && TURNING.test(points.slice(0, end).join('')); --end)
      starts.add(points.slice(0, end).join(''));
  }
  if (starts.size === 0) return [text];
  const alternatives = [...starts].sort((a, b) => b.length - a.length).map(escapeRegExp);
  const parts = text.split(new RegExp(`(${alternatives.join('|')})(?= |$)`, 'mu'));
  return parts.map((part, i) => (i % 2 === 1 ? element('bdi', {}, part) : part)).filter((p) => p !== '');
}

// The items as a list in a sentence: "A", "A and B", "A, B and C".
const listed = (items) => (items.length === 1 ? items
  : [...items.slice(0, -1).flatMap((item, i) => (i === 0 ? [item] : [t('view.list.comma'), item])),
     t('view.list.and'), items.at(-1)]);

/// What the status says of a folder without record files directly in it
/// (listing as the page read it), as nodes: which of its folders hold
/// some, or what the page looked for.
export function emptyFolderAdvice(listing) {
  const { folders, others } = listing;
  if (listing.loose) return said('view.advice.loose', { count: others });
  if (folders.length === 1) return said('view.advice.folder', { folder: nameNode(folders[0]) });
  if (folders.length > 1) {
    const list = document.createDocumentFragment();
    list.append(...listed(folders.map(nameNode)));
    return said('view.advice.folders', { folders: list });
  }
  return others === 0 ? said('view.advice.nothing') : said('view.advice.others', { count: others });
}
