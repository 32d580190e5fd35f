// The results view: the total ranking, the chart and the course tables
// from the module's JSON results.
import { chartSection } from './rovarank-chart.js';
import { element, plural, resultTable, section } from './rovarank-dom.js';
import { stoppedCourse, totalSection } from './rovarank-grid.js';

const COURSES = 8;

/// Builds the results view from the module's JSON results into container,
/// and the jump links into nav.
export function showResults(results, container, nav) {
  const parts = [];
  const total = totalSection(results);
  parts.push(total);
  if (results.courses.length > 0) parts.push(chartSection(results, container.clientWidth));
  for (const course of results.courses) {
    const k = course.course;
    const part = section(`course-${k}`, `Course ${k}`);
    part.append(resultTable(
      { class: 'course-table', 'data-course': String(k) }, `Course ${k}, by time`,
      [['Rank', 'number'], ['Name', 'name'], ['Time', 'time'], ['Points', 'number'], ['Date', 'date']],
      course.results.map((row) => [row.entrant, String(row.rank), row.name, row.time,
                                   String(row.points), row.date]),
      !results.total && k === results.courses[0].course));
    parts.push(part);
  }
  if (!results.complete && results.courses.length > 0) {
    const after = section(`stopped`, `Course ${stoppedCourse(results)}`);
    after.append(element('p', { class: 'stop-note' },
                         `The run stopped here: ${results.diagnostic} ` +
                         `Courses ${stoppedCourse(results)} to ${COURSES} were not ranked.`));
    parts.push(after);
  }
  container.replaceChildren(...parts);
  const links = [...container.querySelectorAll('section[id]')]
    .filter((part) => part.id !== 'stopped')
    .map((part) => element('a', { href: `#${part.id}` }, part.querySelector('h2').textContent));
  links.push(element('a', { href: '#report-view' }, 'Text report'));
  nav.replaceChildren(...links);
}

// One line on the run for the saved results page.
export function summary(results) {
  return results.complete
    ? `${plural(results.entrants, 'entrant', 'entrants')}, complete.`
    : `The run stopped on course ${stoppedCourse(results)}: ${results.diagnostic}`;
}
