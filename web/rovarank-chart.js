// The chart of the results, and the same numbers as a table.
import { element, plural, resultTable, section, shownName, svgElement } from './rovarank-dom.js';

// A tick step of 1, 2 or 5 times a power of ten giving at most about six
// grid lines up to top.
function tickStep(top) {
  const rough = Math.max(top, 1) / 6;
  const power = 10 ** Math.floor(Math.log10(rough));
  return [1, 2, 5, 10].map((f) => f * power).find((step) => step >= rough);
}

// Each entrant's points after each course, as the module gave them,
// indexed by entrant.
function pointsSoFar(results) {
  const points = new Map();
  results.courses.forEach((course, k) => {
    for (const row of course.results) {
      if (!points.has(row.entrant)) points.set(row.entrant, { name: row.name, after: [] });
      points.get(row.entrant).after[k] = row.points_so_far;
    }
  });
  return points;
}

// The entrants in the total ranking's order, else in the order the
// program found them.
function entrantOrder(results, points) {
  if (results.total) return results.total.map((row) => row.entrant);
  return [...points.keys()].sort((a, b) => a - b);
}

// The SVG line chart of the points so far, one line per entrant, and the
// same numbers as a table for those who cannot see it.
export function chartSection(results, room) {
  const made = section('chart', 'Points course by course');
  const points = pointsSoFar(results);
  const order = entrantOrder(results, points);
  const courses = results.courses.map((course) => course.course);
  // As wide as the screen allows, so that its labels keep their size.
  const width = Math.round(Math.min(640, Math.max(320, room || 640)));
  const height = 340;
  const left = 48;
  const right = 16;
  const top = 16;
  const bottom = 44;
  let highest = 0;
  for (const { after } of points.values()) highest = Math.max(highest, ...after);
  const step = tickStep(highest);
  const ceiling = Math.max(step, Math.ceil(highest / step) * step);
  const x = (k) => left + (courses.length === 1 ? 0.5 : k / (courses.length - 1)) * (width - left - right);
  const y = (value) => top + (1 - value / ceiling) * (height - top - bottom);
  const svg = svgElement('svg', { class: 'chart', viewBox: `0 0 ${width} ${height}`, role: 'img',
                                  'aria-labelledby': 'chart-title chart-desc' });
  svg.append(svgElement('title', { id: 'chart-title' }, 'Points so far after each course'));
  svg.append(svgElement('desc', { id: 'chart-desc' },
                        `One line for each of the ${plural(points.size, 'entrant', 'entrants')}, ` +
                        'rising by the points each course gave; the table below the chart holds ' +
                        'the same numbers.'));
  for (let value = 0; value <= ceiling; value += step) {
    svg.append(svgElement('line', { class: 'grid', x1: left, x2: width - right, y1: y(value), y2: y(value) }));
    svg.append(svgElement('text', { x: left - 6, y: y(value) + 4, 'text-anchor': 'end' }, String(value)));
  }
  courses.forEach((course, k) => {
    svg.append(svgElement('text', { x: x(k), y: height - bottom + 18, 'text-anchor': 'middle' },
                          String(course)));
  });
  svg.append(svgElement('text', { x: (left + width - right) / 2, y: height - 6, 'text-anchor': 'middle' },
                        'Course'));
  svg.append(svgElement('line', { class: 'axis', x1: left, x2: left, y1: top, y2: height - bottom }));
  svg.append(svgElement('line', { class: 'axis', x1: left, x2: width - right,
                                  y1: height - bottom, y2: height - bottom }));
  const lines = svgElement('g', { class: 'lines' });
  for (const entrant of [...order].reverse()) {
    const { name, after } = points.get(entrant);
    const line = svgElement('polyline', {
      class: 'line', 'data-entrant': String(entrant),
      points: after.map((value, k) => `${x(k).toFixed(1)},${y(value).toFixed(1)}`).join(' '),
    });
    line.append(svgElement('title', {}, shownName(name)));
    lines.append(line);
  }
  svg.append(lines);
  made.append(svg);
  const details = element('details', { id: 'chart-data' });
  details.append(element('summary', {}, 'The chart as a table'));
  details.append(resultTable(
    { id: 'chart-table' }, 'Points so far after each course',
    [['Name', 'name'], ...courses.map((course) => [`After course ${course}`, 'number'])],
    order.map((entrant) => [entrant, points.get(entrant).name,
                            ...points.get(entrant).after.map(String)])));
  made.append(details);
  return made;
}
