// The standings grid: the total ranking with each course's points, the
// first table of the results, sortable by any column.
import { diagnosticNode, element, nameNode, section } from './rovarank-dom.js';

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
  const notRaced = results.courses.filter((course) => course.raced === false);
  for (const row of results.total ?? []) {
    if (!status.has(row.entrant)) status.set(row.entrant, []);
    for (const course of notRaced) status.get(row.entrant)[course.course - 1] = 'not-raced';
  }
  return status;
}

const hidden = (text) => element('span', { class: 'visually-hidden' }, text);

// A course's cell: its points, struck through when they do not count (in
// parentheses for a screen reader), or DNS where the entrant has no result.
function courseCell(points, counted, status) {
  const cell = element('td', { class: 'number', 'data-sort': String(status === 'ok' ? points : -1) });
  if (status === 'not-raced') {
    cell.setAttribute('data-sort', '-2');
  } else if (status !== 'ok') {
    cell.append(element('abbr', { title: 'did not start' }, 'DNS'));
  } else if (!counted) {
    const struck = element('s');
    struck.append(hidden('('), String(points), hidden(')'));
    cell.append(struck);
  } else {
    cell.textContent = String(points);
  }
  return cell;
}

const COLUMNS = [['Rank', 'number'], ['Name', 'name'],
                 ...Array.from({ length: COURSES }, (_, k) => [String(k + 1), 'number']),
                 ['Total', 'number']];

function gridRow(row, order, status) {
  const made = element('tr', { 'data-entrant': String(row.entrant), 'data-order': String(order) });
  made.append(element('td', { class: 'number', 'data-sort': String(row.rank) }, String(row.rank)));
  const name = element('td', { class: 'name', 'data-sort': row.name });
  const button = element('button', { type: 'button', 'aria-pressed': 'false' });
  button.append(nameNode(row.name));
  name.append(button);
  made.append(name);
  for (let k = 0; k < COURSES; ++k)
    made.append(courseCell(row.course_points[k], row.counted[k], status.get(row.entrant)?.[k] ?? 'ok'));
  made.append(element('td', { class: 'number', 'data-sort': String(row.points) }, String(row.points)));
  return made;
}

// Sorts the grid's rows by a column: names in the browser's order for the
// language, numbers from the highest but for the rank; the same column
// again turns the order round.  Among equals, and by rank, the ranking's
// own order stands.
function sortBy(table, column) {
  const heads = [...table.tHead.rows[0].cells];
  const current = heads[column].getAttribute('aria-sort');
  const rising = column === 0 || column === 1;
  const ascending = current === null || current === 'none' ? rising : current === 'descending';
  for (const head of heads) head.setAttribute('aria-sort', 'none');
  heads[column].setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
  const body = table.tBodies[0];
  const keyed = [...table.tBodies].flatMap((part) => [...part.rows]).map((row) =>
    [row, row.cells[column].dataset.sort, Number(row.dataset.order)]);
  const collator = new Intl.Collator(undefined, { numeric: true });
  keyed.sort((a, b) => {
    const order = column === 1 ? collator.compare(a[1], b[1]) : Number(a[1]) - Number(b[1]);
    return (ascending ? order : -order) || a[2] - b[2];
  });
  body.replaceChildren(...keyed.map(([row]) => row));
  for (const rest of [...table.tBodies].slice(1)) rest.remove();
}

function gridTable(results, later) {
  const caption = 'Standings: each course\u2019s points and the total; points that do not count ' +
                  'are struck through';
  const box = element('div', { class: 'table-box', tabindex: '0', role: 'region', 'aria-label': 'Standings' });
  const table = element('table', { id: 'total-table', class: 'grid-table' });
  table.append(element('caption', {}, caption));
  const head = element('tr');
  COLUMNS.forEach(([heading, kind], column) => {
    const cell = element('th', { scope: 'col', class: kind, 'aria-sort': column === 0 ? 'ascending' : 'none' });
    const course = column >= 2 && column < 2 + COURSES;
    const button = element('button', { type: 'button', class: 'sort',
                                       ...(course ? { 'aria-label': `Course ${heading}` } : {}) }, heading);
    button.addEventListener('click', () => sortBy(table, column));
    cell.append(button);
    head.append(cell);
  });
  const thead = element('thead');
  thead.append(head);
  table.append(thead);
  const status = courseStatus(results);
  const rows = (from, to) => results.total.slice(from, to).map((row, i) => gridRow(row, from + i, status));
  const body = element('tbody');
  body.append(...rows(0, FIRST_ROWS));
  table.append(body);
  // The rows past the first screen are built, in a body of their own,
  // once the first rows are painted.
  if (results.total.length > FIRST_ROWS) {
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
  const total = section('total', 'Total ranking');
  if (results.total) {
    total.append(element('p', { class: 'hint' },
                         'Pick a name to follow that entrant through every table and the chart; ' +
                         'pick a column\u2019s heading to sort by it.'));
    total.append(gridTable(results, later));
  } else {
    const note = element('p', { class: 'stop-note' });
    note.append(`No total ranking: the run stopped on course ${stoppedCourse(results)}. `,
                diagnosticNode(results));
    total.append(note);
  }
  return total;
}
