// The chart of the results, and the same numbers as a table.
import { element, resultTable, saidText, shownName, svgElement } from './rovarank-dom.js';
import { shownNumber, t } from './rovarank-i18n.js';

// A tick step of 1, 2 or 5 times a power of ten giving at most about six
// grid lines up to top.
function tickStep(top) {
  const rough = Math.max(top, 1) / 6;
  const power = 10 ** Math.floor(Math.log10(rough));
  return [1, 2, 5, 10].map((f) => f * power).find((step) => step >= rough);
}

// Each entrant's rank by the points so far after each course, as the
// module gave it, indexed by entrant.
// Mid-season the chart ends at the courses raced.
const racedCourses = (results) => results.courses.filter((course) => course.raced !== false);

function rankSoFar(results, standings) {
  const ranks = new Map();
  const kept = standings ? new Set(standings.map((row) => row.entrant)) : null;
  racedCourses(results).forEach((course, k) => {
    for (const row of course.results) {
      if (kept && !kept.has(row.entrant)) continue;
      if (!ranks.has(row.entrant)) ranks.set(row.entrant, { name: row.display_name ?? row.name, file: row.name, after: [] });
      ranks.get(row.entrant).after[k] = row.rank_so_far;
    }
  });
  return ranks;
}

// The ranks the y axis marks: 1, then each multiple of step up to lowest.
function rankTicks(lowest) {
  const step = tickStep(lowest);
  const ticks = [1];
  for (let rank = step; rank <= lowest; rank += step) if (rank > 1) ticks.push(rank);
  return ticks;
}

// The entrants in the total ranking's order, else in the order the
// program found them.
function entrantOrder(standings, ranks) {
  if (standings) return standings.map((row) => row.entrant).filter((entrant) => ranks.has(entrant));
  return [...ranks.keys()].sort((a, b) => a - b);
}

// How many entrants the chart draws in colour: the top of the total.
const FEATURED = 10;
const LABEL_GAP = 13;

// The labels' heights at the lines' ends, each at least LABEL_GAP from the
// next, as near their lines as that allows, within top and bottom.
function spreadLabels(wanted, top, bottom) {
  const order = wanted.map((y, i) => [y, i]).sort((a, b) => a[0] - b[0]);
  const placed = [];
  for (const [y] of order) placed.push(Math.max(y, placed.length ? placed.at(-1) + LABEL_GAP : top));
  for (let i = placed.length - 1; i >= 0; --i)
    placed[i] = Math.min(placed[i], i === placed.length - 1 ? bottom : placed[i + 1] - LABEL_GAP);
  const spread = new Array(wanted.length);
  order.forEach(([, i], k) => { spread[i] = placed[k]; });
  return spread;
}

// A name with combining marks, which a font may stack past the label's
// line, over the other labels and lines.
const MARKED = /\p{M}/u;
const LABEL_ASCENT = 11;
const LABEL_DESCENT = 4;

// Adds to clips the box of the label at x, y (its baseline) for entrant,
// as wide as the chart allows on the side the label runs to (the left
// where the chart runs right to left) and as high as its line; returns its
// id.
function labelClip(clips, entrant, x, y, leftward) {
  const id = `chart-label-${entrant}`;
  const clip = svgElement('clipPath', { id, clipPathUnits: 'userSpaceOnUse' });
  clip.append(svgElement('rect', { x: leftward ? '0' : x.toFixed(1), y: (y - LABEL_ASCENT).toFixed(1),
                                   width: leftward ? x.toFixed(1) : '100%',
                                   height: LABEL_ASCENT + LABEL_DESCENT }));
  clips.append(clip);
  return id;
}

// The chart's words for those who cannot see it: which lines it draws
// (featured of them in colour), of all entrants in all.
function chartDescription(results, standings, featured, all) {
  const rest = saidText('view.chart.desc-all', { count: all });
  if (featured === 0) return saidText('view.chart.desc-none', { all: rest });
  const which = standings !== results.total ? 'view.chart.desc-category'
    : results.total ? 'view.chart.desc-total' : 'view.chart.desc-season';
  return saidText(which, { count: featured, all: rest });
}

// The SVG line chart of the rank by the points so far after each course,
// rank 1 at the top: the top ten of the total (or, without a total, every
// entrant of a season of ten or fewer) each in a colour and a dash of its
// own, labelled at its end; a followed entrant drawn too, and the others in
// faint grey on request.  The same ranks stand in a table below it, for
// those who cannot see it.  Drawn into made, the chart's section, at most
// room pixels wide.  With standings (a category's rows), the chart draws
// its entrants alone, in its order, each at its rank in the whole season.
// Where the page runs right to left, so does the chart: course 1 at the
// right, the ranks and the labels' ends on the other side.
export function drawChart(made, results, room, standings = results.total) {
  const ranks = rankSoFar(results, standings === results.total ? null : standings);
  const order = entrantOrder(standings, ranks);
  const featured = standings || order.length <= FEATURED ? order.slice(0, FEATURED) : [];
  const courses = racedCourses(results).map((course) => course.course);
  // As wide as the screen allows, so that its labels keep their size.
  const width = Math.round(Math.min(720, Math.max(320, room || 720)));
  const height = 360;
  const left = 48;
  const right = Math.min(150, Math.round(width * 0.3));
  const top = 16;
  const bottom = 44;
  let lowest = 2;
  for (const { after } of ranks.values()) lowest = Math.max(lowest, ...after);
  const rtl = getComputedStyle(made).direction === 'rtl';
  const side = (at) => (rtl ? width - at : at);
  const x = (k) => side(left + (courses.length === 1 ? 0.5 : k / (courses.length - 1)) * (width - left - right));
  const y = (rank) => top + ((rank - 1) / (lowest - 1)) * (height - top - bottom);
  const svg = svgElement('svg', { class: 'chart', viewBox: `0 0 ${width} ${height}`, role: 'img',
                                  'aria-labelledby': 'chart-title chart-desc' });
  svg.append(svgElement('title', { id: 'chart-title' }, t('view.chart.title')));
  svg.append(svgElement('desc', { id: 'chart-desc' },
                        chartDescription(results, standings, featured.length, ranks.size)));
  // A text's anchor follows the page's direction: "end" is the left end of
  // a right-to-left text, so the ranks stand outside the mirrored axis.
  for (const rank of rankTicks(lowest)) {
    svg.append(svgElement('line', { class: 'grid', x1: side(left), x2: side(width - right),
                                    y1: y(rank), y2: y(rank) }));
    svg.append(svgElement('text', { x: side(left - 6), y: y(rank) + 4, 'text-anchor': 'end' }, shownNumber(rank)));
  }
  const middle = (top + height - bottom) / 2;
  svg.append(svgElement('text', { class: 'axis-title', x: side(14), y: middle, 'text-anchor': 'middle',
                                  transform: `rotate(-90 ${side(14)} ${middle})` }, t('view.chart.rank')));
  courses.forEach((course, k) => {
    svg.append(svgElement('text', { x: x(k), y: height - bottom + 18, 'text-anchor': 'middle' },
                          shownNumber(course)));
  });
  svg.append(svgElement('text', { x: side((left + width - right) / 2), y: height - 6, 'text-anchor': 'middle' },
                        t('view.chart.course')));
  svg.append(svgElement('line', { class: 'axis', x1: side(left), x2: side(left), y1: top, y2: height - bottom }));
  svg.append(svgElement('line', { class: 'axis', x1: side(left), x2: side(width - right),
                                  y1: height - bottom, y2: height - bottom }));
  const series = new Map(featured.map((entrant, i) => [entrant, i + 1]));
  const ends = order.map((entrant) => y(ranks.get(entrant).after.at(-1)) + 4);
  const spread = spreadLabels(featured.map((entrant) => ends[order.indexOf(entrant)]), top + 4, height - bottom);
  const clips = svgElement('defs');
  const lines = svgElement('g', { class: 'lines' });
  const labels = svgElement('g', { class: 'labels' });
  order.forEach((entrant, i) => {
    const { name, after } = ranks.get(entrant);
    const kind = series.has(entrant) ? `featured series-${series.get(entrant)}` : 'other';
    const line = svgElement('polyline', {
      class: `line ${kind}`, 'data-entrant': String(entrant),
      points: after.map((value, k) => `${x(k).toFixed(1)},${y(value).toFixed(1)}`).join(' '),
    });
    line.append(svgElement('title', {}, shownName(name)));
    lines.prepend(line); // the leaders drawn last, over the others
    const at = series.has(entrant) ? spread[series.get(entrant) - 1] : ends[i];
    const labelX = x(after.length - 1) + (rtl ? -6 : 6);
    const label = svgElement('text', { class: `label ${kind}`, 'data-entrant': String(entrant),
                                       x: labelX.toFixed(1), y: at.toFixed(1) }, shownName(name));
    if (MARKED.test(name)) label.setAttribute('clip-path', `url(#${labelClip(clips, entrant, labelX, at, rtl)})`);
    labels.append(label);
  });
  svg.append(clips, lines, labels);
  const controls = element('p', { class: 'chart-controls' });
  const others = element('input', { type: 'checkbox', id: 'chart-others' });
  others.addEventListener('change', () => svg.classList.toggle('show-others', others.checked));
  controls.append(others, element('label', { for: 'chart-others' }, t('view.chart.others')));
  if (featured.length < ranks.size) made.append(controls);
  made.append(svg);
  const details = element('details', { id: 'chart-data' });
  details.append(element('summary', {}, t('view.chart.as-table')));
  details.append(resultTable(
    { id: 'chart-table' }, t('view.chart.title'),
    [[t('table.name'), 'name'], ...courses.map((course) => [saidText('view.chart.rank-after', { course }), 'number'])],
    order.map((entrant) => [entrant, ranks.get(entrant).name,
                            ...ranks.get(entrant).after.map(shownNumber)]),
    false, order.map((entrant) => (ranks.get(entrant).name === ranks.get(entrant).file ? {}
      : { title: ranks.get(entrant).file }))));
  made.append(details);
}
