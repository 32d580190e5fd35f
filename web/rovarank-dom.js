// What the page's views are built of: elements, sections and tables.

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

export const plural = (count, one, many) => `${count} ${count === 1 ? one : many}`;

// A table in its own scrolling box; columns are [heading, class] pairs
// and each row [entrant or null, cell texts...], the name being the cell
// of class "name".  In a table of buttons each name is a button, for the
// keyboard; in the others a click on a name does the same.
export function resultTable(attributes, caption, columns, rows, buttons = false) {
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
  for (const [entrant, ...cells] of rows) {
    const row = element('tr', entrant === null ? {} : { 'data-entrant': String(entrant) });
    cells.forEach((text, i) => {
      const kind = columns[i][1];
      const cell = element('td', { class: kind });
      if (buttons && kind === 'name' && entrant !== null) {
        cell.append(element('button', { type: 'button', 'aria-pressed': 'false' }, text));
      } else {
        cell.textContent = text;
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
