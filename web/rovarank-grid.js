// The standings grid: the total ranking, the first table of the results.
import { element, resultTable, section } from './rovarank-dom.js';

// The course on which a run stopped: the first one it did not rank.
export const stoppedCourse = (results) => results.courses.length + 1;

/// The section of the total ranking, or of a note why there is none.
export function totalSection(results) {
  const total = section('total', 'Total ranking');
  if (results.total) {
    total.append(element('p', { class: 'hint' },
                         'Pick a name to follow that entrant through every table and the chart.'));
    total.append(resultTable(
      { id: 'total-table' }, 'Total ranking, by points',
      [['Rank', 'number'], ['Name', 'name'], ['Points', 'number']],
      results.total.map((row) => [row.entrant, String(row.rank), row.name, String(row.points)]), true));
  } else {
    const note = element('p', { class: 'stop-note' });
    note.append(`No total ranking: the run stopped on course ${stoppedCourse(results)}. `,
                element('bdi', {}, results.diagnostic));
    total.append(note);
  }
  return total;
}
