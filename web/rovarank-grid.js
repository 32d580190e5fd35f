// The standings grid: the total ranking with each course's points, the
// first table of the results, sortable by any column.
import {
  correctedBy, diagnosticNode, element, markNode, nameNode, said, saidText, section,
} from './rovarank-dom.js';
import { language, pieces, shownNumber, t } from './rovarank-i18n.js';

const COURSES = 8;
const FIRST_ROWS = 40;

// The course on which a run stopped: the first one it did not rank.
export const stoppedCourse = (results) => results.courses.length + 1;

// Each entrant's status on each course ranked, as the module gave it; a
// course not raced yet has no rows, and no cell.
function courseStatus(results) {
  const status = new Map();
  for (const course of results.courses) {
    for (const row of course.results) {
      if (!status.has(row.entrant)) status.set(row.entrant, []);
      status.get(row.entrant)[course.course - 1] = row.status ?? 'ok';
    }
  }
  // A void course counts for no one: its cells are left empty.
  for (const course of results.courses.filter((made) => made.void)) {
    for (const row of course.results) status.get(row.entrant)[course.course - 1] = 'not-raced';
  }
  const notRaced = results.courses.filter((course) => course.raced === false);
  for (const row of results.total ?? []) {
    if (!status.has(row.entrant)) status.set(row.entrant, []);
    for (const course of notRaced) status.get(row.entrant)[course.course - 1] = 'not-raced';
  }
  return status;
}

const hidden = (text) => element('span', { class: 'visually-hidden' }, text);

// A course's cell: its points, struck through when they do not count (in
// parentheses for a screen reader), or DNS where the entrant has no result
// (DSQ where it was taken away).
function courseCell(points, counted, status) {
  const cell = element('td', { class: 'number', 'data-sort': String(status === 'ok' ? points : -1) });
  if (status === 'not-raced') {
    cell.setAttribute('data-sort', '-2');
  } else if (status === 'dsq') {
    cell.append(markNode(t('mark.dsq'), t('view.mark.dsq')));
  } else if (status !== 'ok') {
    cell.append(element('abbr', { title: t('view.mark.dns') }, t('mark.dns')));
  } else if (!counted) {
    // The words around the points are for a screen reader alone.
    const struck = element('s');
    struck.append(...pieces('view.grid.not-counted', { points }).map((piece) =>
      (typeof piece === 'number' ? shownNumber(piece) : hidden(piece))));
    cell.append(struck);
  } else {
    cell.textContent = shownNumber(points);
  }
  return cell;
}

// With an entrant list in force, each row holds its display name, club and
// number, and the grid shows them.
export const listed = (rows) => rows.length > 0 && 'display_name' in rows[0];

/// The name an entrant's row shows: its display name where the list gives
/// one, else its file name.
export const shownNameOf = (row) => row.display_name ?? row.name;

/// The attributes that give a row the file name as its title, with a list
/// in force (where the name shown may be another).
export const fileTitle = (row) => ('display_name' in row ? { title: row.name } : {});

const columns = (withList) => [[t('table.rank'), 'number'], [t('table.name'), 'name'],
                               ...(withList ? [[t('view.grid.club'), 'text'], [t('view.grid.number'), 'text']] : []),
                               ...Array.from({ length: COURSES }, (_, k) => [shownNumber(k + 1), 'number']),
                               [t('table.total'), 'number']];

// The rank's cell, and the tie-break that put the row below the one above.
function rankCell(row) {
  const cell = element('td', { class: 'number', 'data-sort': String(row.rank) }, shownNumber(row.rank));
  if (row.decided_by) {
    const rule = t(`view.tiebreak.${row.decided_by}`);
    cell.append(' ', element('span', { class: 'decided', title: t('view.tiebreak.title', { rule }) }, rule));
  }
  return cell;
}

// The total's cell, marked where a points line changed it.
function totalCell(results, row) {
  const cell = element('td', { class: 'number', 'data-sort': String(row.points) }, shownNumber(row.points));
  if (correctedBy(results, row.entrant, 'points'))
    cell.append(' ', markNode(t('mark.adjusted'), saidText('view.mark.points-adjusted', { count: row.adjustment })));
  return cell;
}

function gridRow(results, row, order, status) {
  const made = element('tr', { 'data-entrant': String(row.entrant), 'data-order': String(order), ...fileTitle(row) });
  made.append(rankCell(row));
  const name = element('td', { class: 'name', 'data-sort': shownNameOf(row) });
  const button = element('button', { type: 'button', 'aria-pressed': 'false' });
  button.append(nameNode(shownNameOf(row)));
  name.append(button);
  made.append(name);
  if ('display_name' in row) {
    for (const text of [row.club ?? '', row.number ?? '']) {
      const cell = element('td', { class: 'text', 'data-sort': text });
      cell.append(element('bdi', {}, text));
      made.append(cell);
    }
  }
  for (let k = 0; k < COURSES; ++k)
    made.append(courseCell(row.course_points[k], row.counted[k], status.get(row.entrant)?.[k] ?? 'ok'));
  made.append(totalCell(results, row));
  return made;
}

// Sorts the grid's rows by a column: names in the browser's order for the
// language, numbers from the highest but for the rank; the same column
// again turns the order round.  Among equals, and by rank, the ranking's
// own order stands.
function sortBy(table, column) {
  const heads = [...table.tHead.rows[0].cells];
  const current = heads[column].getAttribute('aria-sort');
  const words = !heads[column].classList.contains('number');
  const rising = column === 0 || words;
  const ascending = current === null || current === 'none' ? rising : current === 'descending';
  for (const head of heads) head.setAttribute('aria-sort', 'none');
  heads[column].setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
  const body = table.tBodies[0];
  const keyed = [...table.tBodies].flatMap((part) => [...part.rows]).map((row) =>
    [row, row.cells[column].dataset.sort, Number(row.dataset.order)]);
  const collator = new Intl.Collator(language(), { numeric: true });
  keyed.sort((a, b) => {
    const order = words ? collator.compare(a[1], b[1]) : Number(a[1]) - Number(b[1]);
    return (ascending ? order : -order) || a[2] - b[2];
  });
  body.replaceChildren(...keyed.map(([row]) => row));
  for (const rest of [...table.tBodies].slice(1)) rest.remove();
}

function gridTable(results, standings, later, id, what) {
  const caption = t('view.grid.caption', { standings: what });
  const box = element('div', { class: 'table-box', tabindex: '0', role: 'region', 'aria-label': what });
  const table = element('table', { id, class: 'grid-table' });
  table.append(element('caption', {}, caption));
  const head = element('tr');
  const withList = listed(standings);
  columns(withList).forEach(([heading, kind], column) => {
    const cell = element('th', { scope: 'col', class: kind, 'aria-sort': column === 0 ? 'ascending' : 'none' });
    const first = withList ? 4 : 2;
    const course = column >= first && column < first + COURSES;
    const label = course ? { 'aria-label': saidText('course.heading', { course: column - first + 1 }) } : {};
    const button = element('button', { type: 'button', class: 'sort', ...label }, heading);
    button.addEventListener('click', () => sortBy(table, column));
    cell.append(button);
    head.append(cell);
  });
  const thead = element('thead');
  thead.append(head);
  table.append(thead);
  const status = courseStatus(results);
  const rows = (from, to) => standings.slice(from, to).map((row, i) => gridRow(results, row, from + i, status));
  const body = element('tbody');
  body.append(...rows(0, FIRST_ROWS));
  table.append(body);
  // The rows past the first screen are built, in a body of their own,
  // once the first rows are painted.
  if (standings.length > FIRST_ROWS) {
    const rest = element('tbody', { class: 'later' });
    table.append(rest);
    later.push(() => rest.append(...rows(FIRST_ROWS)));
  }
  box.append(table);
  return box;
}

/// The section of the standings grid, or of a note why there is none;
/// what waits until the grid's first rows are painted goes into later.
export function totalSection(results, later) {
  const total = section('total', t('view.total.heading'));
  if (results.total) {
    total.append(element('p', { class: 'hint' }, t('view.total.hint')));
    total.append(gridTable(results, results.total, later, 'total-table', t('view.grid.standings')));
  } else {
    const note = element('p', { class: 'stop-note' });
    note.append(...said('view.total.stopped', { course: stoppedCourse(results), diagnostic: diagnosticNode(results) }));
    total.append(note);
  }
  return total;
}

/// The sections of each category's standings grid, in the results' order,
/// hidden on the screen until picked; all is built once the first rows
/// of the total are painted (later).
export function categorySections(results, later) {
  return (results.categories ?? []).map(({ category, total }, i) => {
    const part = section(`category-${i + 1}`, '');
    part.querySelector('h2')
      .replaceChildren(...said('view.category.heading', { category: element('bdi', {}, category) }));
    part.classList.add('category-part', 'unpicked');
    part.dataset.category = String(i + 1);
    later.push(() => part.append(gridTable(results, total, later, `category-table-${i + 1}`,
                                           t('view.grid.category-standings', { category }))));
    return part;
  });
}
