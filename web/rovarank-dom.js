// What the page's views are built of: elements, sections and tables.
import { pieces, shownNumber } from './rovarank-i18n.js';

const SVG = 'http://www.w3.org/2000/svg';

export function element(name, attributes = {}, text = null) {
  const made = document.createElement(name);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
  if (text !== null) made.textContent = text;
  return made;
}

export function svgElement(name, attributes = {}, text = null) {
  const made = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
  if (text !== null) made.textContent = text;
  return made;
}

/// The pieces of key's message with values put in, for Element.append():
/// as pieces() in rovarank-i18n.js gives them, but each number in the
/// language's short form, and a node the text names more than once copied
/// for each place after its first (a node stands in one place only).
export function said(key, values = {}) {
  const placed = new Set();
  return pieces(key, values).map((piece) => {
    if (typeof piece === 'number') return shownNumber(piece);
    if (typeof piece === 'string') return piece;
    if (!placed.has(piece)) {
      placed.add(piece);
      return piece;
    }
    return piece.cloneNode(true);
  });
}

/// The text of said(key, values), for an attribute such as a title.
export const saidText = (key, values = {}) =>
  said(key, values).map((piece) => (typeof piece === 'string' ? piece : piece.textContent)).join('');

// Characters that draw nothing: spaces, controls, format characters such
// as a zero-width space or a right-to-left override, and the others a
// font shows as nothing.
const INVISIBLE = /^[\p{White_Space}\p{Cc}\p{Cf}\p{Default_Ignorable_Code_Point}]*$/u;
const SHOWN_CODE_POINTS = 8;

/// The text that stands for name on the page: the name itself, or, for a
/// name that shows no visible character, the name quoted and what it holds
/// ("“   ” (3 spaces)", "“\u200b” (U+200B)"), so that it does not look empty.
export function shownName(name) {
  if (!INVISIBLE.test(name)) return name;
  const points = [...name];
  const codes = points.slice(0, SHOWN_CODE_POINTS)
    .map((c) => `U+${c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`).join(' ');
  const held = points.every((c) => c === ' ') ? saidText('view.name.spaces', { count: points.length })
    : points.length > SHOWN_CODE_POINTS
      ? saidText('view.name.codes-more', { codes, count: points.length - SHOWN_CODE_POINTS }) : codes;
  return saidText('view.name.invisible', { name, held });
}

/// An entrant's name as it stands in a table or a sentence: in a <bdi> of
/// its own, so that a right-to-left name or an override in it leaves the
/// text around it as it is.
export function nameNode(name) {
  return element('bdi', {}, shownName(name));
}

// A table in its own scrolling box; columns are [heading, class] pairs
// and each row [entrant or null, cells...], each a text or a list of
// nodes and texts, the name being the cell
// of class "name", and rowAttributes those of each row, if any.  In a table of buttons each name is a button, for the
// keyboard; in the others a click on a name does the same.
export function resultTable(attributes, caption, columns, rows, buttons = false, rowAttributes = []) {
  const box = element('div', { class: 'table-box', tabindex: '0', role: 'region',
                               'aria-label': caption });
  const table = element('table', attributes);
  table.append(element('caption', {}, caption));
  const head = element('tr');
  for (const [heading, kind] of columns) head.append(element('th', { scope: 'col', class: kind }, heading));
  const thead = element('thead');
  thead.append(head);
  table.append(thead);
  const body = element('tbody');
  for (const [at, [entrant, ...cells]] of rows.entries()) {
    const row = element('tr', { ...(entrant === null ? {} : { 'data-entrant': String(entrant) }),
                                ...(rowAttributes[at] ?? {}) });
    cells.forEach((text, i) => {
      const kind = columns[i][1];
      const cell = element('td', { class: kind });
      if (kind === 'name' && entrant !== null) {
        const name = nameNode(text);
        if (buttons) {
          const button = element('button', { type: 'button', 'aria-pressed': 'false' });
          button.append(name);
          cell.append(button);
        } else {
          cell.append(name);
        }
      } else if (typeof text === 'string') {
        cell.textContent = text;
      } else {
        cell.append(...text);
      }
      row.append(cell);
    });
    body.append(row);
  }
  table.append(body);
  box.append(table);
  return box;
}

export function section(id, heading) {
  const made = element('section', { id, 'aria-labelledby': `${id}-heading` });
  made.append(element('h2', { id: `${id}-heading` }, heading));
  return made;
}

// A name that can turn the text around it: one with a right-to-left letter
// or an explicit direction control.
export const TURNING = /[\p{Script=Hebrew}\p{Script=Arabic}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}\p{Script=Adlam}\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/u;
export const escapeRegExp = (text) => text.replace(/[\\^$.*+?()[\]{}|]/g, '\\$&');

/// The program's diagnostic (or any of its text) as nodes whose text is
/// the diagnostic's, with each of names (file names and entrants' names)
/// that could turn the rest of its line around in a <bdi>, the longest
/// first where one holds another.
export function isolatedNames(text, names) {
  const turning = [...new Set(names)].filter((name) => name !== '' && TURNING.test(name));
  if (turning.length === 0 || text === '') return [text];
  const alternatives = turning.sort((a, b) => b.length - a.length).map(escapeRegExp);
  const parts = text.split(new RegExp(`(${alternatives.join('|')})`, 'u'));
  return parts.map((part, i) => (i % 2 === 1 ? element('bdi', {}, part) : part)).filter((p) => p !== '');
}

/// The names the module's JSON results hold: each entrant's, and each
/// file's the check names.
export function namesIn(results) {
  return [...results.courses.flatMap((course) => course.results.flatMap((row) => [row.name, row.display_name])),
          ...(results.problems ?? []).flatMap((problem) => [problem.name, problem.file])].filter(Boolean);
}

const bdi = (text) => element('bdi', {}, text);

/// A mark the module's results set on a row or a cell ("DSQ", "*"), with
/// what it means as its title.
export const markNode = (text, meaning) => element('abbr', { class: 'mark', title: meaning }, text);

/// Whether the module's results (their "adjustments") hold a line of
/// action for entrant (on course, where one is given): a time or points
/// line marks its result or total whatever the lines add up to.
export const correctedBy = (results, entrant, action, course = null) => (results.adjustments ?? [])
  .some((line) => line.entrant === entrant && line.action === action && (course === null || line.course === course));

/// One problem of the module's check (its JSON "problems" entry) in plain
/// words, as nodes, each name and file name in a <bdi> of its own.
export function problemNodes(problem) {
  const { name, course, file } = problem;
  const values = { name: name === null ? '' : nameNode(name), course, file: bdi(file ?? '') };
  switch (problem.problem) {
    case 'missing':
      return said(file ? 'problem.missing-file' : 'problem.missing', values);
    case 'no-course-1':
    case 'no-result':
    case 'two-files':
    case 'unreadable':
    case 'empty':
    case 'not-record-data':
    case 'short':
    case 'impossible-time':
      return said(`problem.${problem.problem}`, values);
    case 'not-in-entrants':
      // The message names the list: "not in entrants.csv".
      return said('problem.not-in-entrants', { ...values, file: bdi(problem.message.replace(/^not in /, '')) });
    case 'no-record-files':
      // The message names the list's line: "entrants.csv:8: ZED: no record files".
      return said('problem.no-record-files', { ...values, line: problem.message.match(/:(\d+): [^]*$/)?.[1] });
    default:
      if (!file && name === null) return [bdi(problem.message)];
      return said('problem.other', { subject: file ? values.file : values.name, message: bdi(problem.message) });
  }
}

/// Why the run stopped, as a <bdi>: in plain words where the module's
/// check lists the problem that stopped it (the diagnostic names its file
/// first), else the diagnostic itself.
export function diagnosticNode(results) {
  const made = element('bdi');
  const stopped = results.problems?.find((problem) => problem.file &&
    results.diagnostic.startsWith(`${problem.file} `));
  made.append(...(stopped ? problemNodes(stopped) : isolatedNames(results.diagnostic, namesIn(results))));
  return made;
}
