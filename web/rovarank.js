// The page's script: collects the record files of the picked folder, hands
// them to rovarank.wasm (the program itself, built for WebAssembly) and
// shows what it computed: the tables and chart from its JSON results, its
// text report and its diagnostic.  Nothing leaves the browser.

// Marks the module as started, for the loader's check at the page's load.
if (typeof document !== 'undefined') document.documentElement.dataset.module = 'started';

const RECORD_NAME = /\.cd[1-8]$/i;
const COURSES = 8;

// Files are read in groups, each as one blob: Chromium's cost is per file
// read, not per byte.  Only files up to GROUP_FILE_BOUND bytes join a
// group, so no more than that is read of any file; a larger one is read
// by a slice of its header.
const GROUP_SIZE = 64;
const GROUP_FILE_BOUND = 4096;
const READING_LANES = 16;

const FORMAT_TEXT = 0;
const FORMAT_JSON = 1;
const FORMAT_CSV = 2;

// WASI error numbers the module may see.
const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_NOSYS = 52;
const ERRNO_SPIPE = 70;
const FILETYPE_REGULAR_FILE = 4;

const SVG = 'http://www.w3.org/2000/svg';

// The single-file page carries the module as base64 in a data block; the
// site beside its files fetches it.
function compileModule() {
  if (typeof WebAssembly !== 'object')
    return Promise.reject(new Error('this browser cannot run WebAssembly'));
  const inlined = typeof document !== 'undefined' && document.getElementById('rovarank-wasm');
  if (inlined) {
    const text = atob(inlined.textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return WebAssembly.compile(bytes);
  }
  return WebAssembly.compileStreaming(fetch(new URL('rovarank.wasm', import.meta.url)));
}

const modulePromise = compileModule();
modulePromise.catch(() => {}); // reported when the page needs the module

// The WASI calls the module makes: standard output and standard error are
// collected, and anything else is refused.  Output counts as a regular file,
// so the C library buffers the report whole rather than line by line.
function wasiImports(module, getMemory, outputs) {
  const calls = {
    fd_write(fd, iovs, iovsLength, writtenOut) {
      const sink = outputs[fd];
      if (!sink) return ERRNO_BADF;
      const memory = getMemory();
      const view = new DataView(memory.buffer);
      let written = 0;
      for (let i = 0; i < iovsLength; ++i) {
        const base = view.getUint32(iovs + 8 * i, true);
        const length = view.getUint32(iovs + 8 * i + 4, true);
        sink.push(new Uint8Array(memory.buffer, base, length).slice());
        written += length;
      }
      view.setUint32(writtenOut, written, true);
      return ERRNO_SUCCESS;
    },
    fd_fdstat_get(fd, statOut) {
      if (!outputs[fd]) return ERRNO_BADF;
      const view = new DataView(getMemory().buffer);
      view.setUint8(statOut, FILETYPE_REGULAR_FILE);
      view.setUint16(statOut + 2, 0, true);
      view.setBigUint64(statOut + 8, 0xffffffffffffffffn, true);
      view.setBigUint64(statOut + 16, 0xffffffffffffffffn, true);
      return ERRNO_SUCCESS;
    },
    fd_seek: () => ERRNO_SPIPE,
    fd_close: () => ERRNO_SUCCESS,
  };
  const wasi = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    if (from === 'wasi_snapshot_preview1') wasi[name] = calls[name] ?? (() => ERRNO_NOSYS);
  }
  return { wasi_snapshot_preview1: wasi };
}

function joinChunks(chunks) {
  const bytes = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

const decode = (chunks) => new TextDecoder().decode(joinChunks(chunks));

function cString(memory, address) {
  const bytes = new Uint8Array(memory.buffer, address);
  return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
}

async function readSlice(file, size) {
  try {
    return new Uint8Array(await file.slice(0, size).arrayBuffer());
  } catch {
    return null; // unreadable, as a file without read permission
  }
}

// Reads the first size bytes of each file, given as a File or a promise of
// one; resolves to the files and their heads, a head being null for a file
// the browser could not read.  A file whose promise fails or gives null is
// left out.  A group whose blob cannot be read (a file in it changed or
// went away) is read again file by file, so only that file is lost.
async function readHeads(items, size, onProgress) {
  const files = new Array(items.length).fill(null);
  const heads = new Array(items.length).fill(null);
  let done = 0;
  let next = 0;
  const readGroup = async (start) => {
    const members = await Promise.all(
      items.slice(start, start + GROUP_SIZE).map((item) => Promise.resolve(item).catch(() => null)));
    const grouped = [];
    const sliced = [];
    members.forEach((file, j) => {
      files[start + j] = file;
      if (file) (file.size <= GROUP_FILE_BOUND ? grouped : sliced).push(start + j);
    });
    let bytes = null;
    try {
      bytes = new Uint8Array(await new Blob(grouped.map((i) => files[i])).arrayBuffer());
    } catch {
      bytes = null;
    }
    if (bytes && bytes.length === grouped.reduce((sum, i) => sum + files[i].size, 0)) {
      let at = 0;
      for (const i of grouped) {
        heads[i] = bytes.subarray(at, at + Math.min(size, files[i].size));
        at += files[i].size;
      }
    } else {
      sliced.push(...grouped);
    }
    await Promise.all(sliced.map(async (i) => { heads[i] = await readSlice(files[i], size); }));
    onProgress((done += members.length), items.length);
  };
  // A few groups at a time: all at once reads no faster, and the progress
  // line would stand still until nearly the end.
  const lane = async () => {
    while (next < items.length) {
      const start = next;
      next += GROUP_SIZE;
      await readGroup(start);
    }
  };
  await Promise.all(Array.from({ length: READING_LANES }, lane));
  const kept = files.flatMap((file, i) => (file ? [i] : []));
  return { files: kept.map((i) => files[i]), heads: kept.map((i) => heads[i]) };
}

// Runs the program on the files handed over in one format; returns its
// exit status and the bytes it wrote to standard output and standard error.
function runFormat(instance, format) {
  instance.outputs[1].length = instance.outputs[2].length = 0;
  const exitStatus = instance.exports.rovarank_run_format(format);
  return { exitStatus, out: joinChunks(instance.outputs[1]), err: decode(instance.outputs[2]) };
}

/// Runs the program, in a fresh instance, on files (the record files
/// directly in one folder, as File objects or promises of them), reading
/// only the header of each; onProgress(read, total) follows the reading.  Resolves to the text
/// report, its diagnostic and exit status, the results as the module's
/// JSON gives them and csv(), the bytes of the CSV; rejects when the
/// module cannot be loaded or run.
export async function rankFiles(files, onProgress = () => {}) {
  const module = await modulePromise;
  const outputs = { 1: [], 2: [] };
  let memory;
  const instance = await WebAssembly.instantiate(module, wasiImports(module, () => memory, outputs));
  const run = instance.exports;
  memory = run.memory;
  run._initialize();
  onProgress(0, files.length);
  const { files: records, heads } = await readHeads(files, run.rovarank_head_buffer_size(), onProgress);
  performance.mark('rovarank-read');
  const encoder = new TextEncoder();
  const nameRoom = run.rovarank_name_buffer_size();
  records.forEach((file, i) => {
    const name = encoder.encode(file.name);
    if (name.length >= nameRoom) return; // longer than any file system allows
    const bytes = new Uint8Array(memory.buffer); // anew: the memory may have grown
    bytes.set(name, run.rovarank_name_buffer());
    if (heads[i]) bytes.set(heads[i], run.rovarank_head_buffer());
    const date = new Date(file.lastModified);
    run.rovarank_add_file(name.length, BigInt(file.size), heads[i] ? heads[i].length : -1,
                          date.getFullYear(), date.getMonth() + 1, date.getDate(),
                          date.getHours(), date.getMinutes(), date.getSeconds());
  });
  performance.mark('rovarank-handed');
  const running = { exports: run, outputs };
  const text = runFormat(running, FORMAT_TEXT);
  const diagnostic = cString(memory, run.rovarank_diagnostic()) + text.err;
  const results = JSON.parse(new TextDecoder().decode(runFormat(running, FORMAT_JSON).out));
  performance.mark('rovarank-ranked');
  return {
    report: new TextDecoder().decode(text.out),
    diagnostic,
    exitStatus: text.exitStatus,
    results,
    csv: () => runFormat(running, FORMAT_CSV).out,
  };
}

// The picker hands over the files of every subfolder too, as
// "folder/sub/name"; those directly in the folder have one slash.
function pickedFolderFiles(fileList) {
  return [...fileList].filter((file) => {
    const path = file.webkitRelativePath || file.name;
    return path.split('/').length <= 2 && RECORD_NAME.test(file.name);
  });
}

// The record files directly in a folder the browser gave a handle to, all
// asked for at once, as promises: reading starts with the first to come.
// A file that went away since the listing resolves to null.
async function handleFiles(directory) {
  const files = [];
  for await (const handle of directory.values()) {
    if (handle.kind === 'file' && RECORD_NAME.test(handle.name))
      files.push(handle.getFile().catch(() => null));
  }
  return files;
}

function readEntries(reader) {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

async function directoryFiles(directory) {
  const reader = directory.createReader();
  const entries = [];
  for (let batch = await readEntries(reader); batch.length > 0; batch = await readEntries(reader))
    entries.push(...batch);
  return entryFiles(entries);
}

// A file that cannot be had resolves to null.
function entryFiles(entries) {
  return entries.filter((entry) => entry.isFile && RECORD_NAME.test(entry.name)).map(
    (entry) => new Promise((resolve) => entry.file(resolve, () => resolve(null))));
}

// A dropped folder gives the files directly in it; dropped files count as
// the folder's files themselves.  Where the browser hands out a handle to
// a dropped folder, the files come through it (faster, and the folder can
// be read again); the handle must be asked for during the drop event.
function dropped(items) {
  const list = [...items].filter((item) => item.kind === 'file');
  if (list.length === 1 && typeof list[0].getAsFileSystemHandle === 'function') {
    const handle = list[0].getAsFileSystemHandle();
    const entry = list[0].webkitGetAsEntry();
    return {
      handle: handle.then((h) => (h && h.kind === 'directory' ? h : null)),
      files: handle.then((h) => {
        if (h && h.kind === 'directory') return handleFiles(h);
        return entry ? (entry.isDirectory ? directoryFiles(entry) : entryFiles([entry])) : [];
      }),
    };
  }
  const entries = list.map((item) => item.webkitGetAsEntry()).filter(Boolean);
  const folder = entries.length === 1 && entries[0].isDirectory ? entries[0] : null;
  return { handle: Promise.resolve(null), files: folder ? directoryFiles(folder) : entryFiles(entries) };
}

function element(name, attributes = {}, text = null) {
  const made = document.createElement(name);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
  if (text !== null) made.textContent = text;
  return made;
}

function svgElement(name, attributes = {}, text = null) {
  const made = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
  if (text !== null) made.textContent = text;
  return made;
}

const plural = (count, one, many) => `${count} ${count === 1 ? one : many}`;

// A table in its own scrolling box; columns are [heading, class] pairs
// and each row [entrant or null, cell texts...], the name being the cell
// of class "name".  In a table of buttons each name is a button, for the
// keyboard; in the others a click on a name does the same.
function resultTable(attributes, caption, columns, rows, buttons = false) {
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

function section(id, heading) {
  const made = element('section', { id, 'aria-labelledby': `${id}-heading` });
  made.append(element('h2', { id: `${id}-heading` }, heading));
  return made;
}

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
function chartSection(results, room) {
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
    line.append(svgElement('title', {}, name));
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

// The course on which a run stopped: the first one it did not rank.
const stoppedCourse = (results) => results.courses.length + 1;

/// Builds the results view from the module's JSON results into container,
/// and the jump links into nav.
function showResults(results, container, nav) {
  const parts = [];
  const total = section('total', 'Total ranking');
  if (results.total) {
    total.append(element('p', { class: 'hint' },
                         'Pick a name to follow that entrant through every table and the chart.'));
    total.append(resultTable(
      { id: 'total-table' }, 'Total ranking, by points',
      [['Rank', 'number'], ['Name', 'name'], ['Points', 'number']],
      results.total.map((row) => [row.entrant, String(row.rank), row.name, String(row.points)]), true));
  } else {
    total.append(element('p', { class: 'stop-note' },
                         `No total ranking: the run stopped on course ${stoppedCourse(results)}. ` +
                         results.diagnostic));
  }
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
function summary(results) {
  return results.complete
    ? `${plural(results.entrants, 'entrant', 'entrants')}, complete.`
    : `The run stopped on course ${stoppedCourse(results)}: ${results.diagnostic}`;
}

function download(name, type, bytes) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href));
}

// The rules of the page's own style sheets, for the saved results page.
function pageStyle() {
  return [...document.styleSheets].map((sheet) => {
    try {
      return [...sheet.cssRules].map((rule) => rule.cssText).join('\n');
    } catch {
      return ''; // a sheet the browser keeps closed to scripts
    }
  }).join('\n');
}

const escapeHtml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
  .replace(/"/g, '&quot;');

// The results view as a page of its own: the tables and the chart, styled,
// with no script, for a league to post as its results; there a name picks
// nothing.
function resultsPage(container, summary) {
  const copy = container.cloneNode(true);
  for (const button of copy.querySelectorAll('td.name button')) button.replaceWith(button.textContent);
  for (const row of copy.querySelectorAll('tr.picked')) row.classList.remove('picked');
  for (const line of copy.querySelectorAll('.line.picked')) line.classList.remove('picked');
  return '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n' +
    '<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; style-src \'unsafe-inline\'">\n' +
    '<meta name="viewport" content="width=device-width, initial-scale=1">\n' +
    '<meta name="color-scheme" content="light dark">\n' +
    '<title>Season results</title>\n' +
    `<style>\n${pageStyle()}\ntd.name { cursor: auto; }\n</style>\n</head>\n<body>\n<main>\n<h1>Season results</h1>\n` +
    `<p>${escapeHtml(summary)}</p>\n${copy.innerHTML}\n</main>\n</body>\n</html>\n`;
}

function setupPage() {
  const input = document.getElementById('folder');
  const zone = document.getElementById('drop-zone');
  const status = document.getElementById('status');
  const diagnostic = document.getElementById('diagnostic');
  const report = document.getElementById('report');
  const resultsView = document.getElementById('results');
  const nav = document.getElementById('jump');
  const following = document.getElementById('following');
  const readAgain = document.getElementById('read-again');
  const buttons = ['save', 'save-csv', 'save-page', 'copy'].map((id) => document.getElementById(id));
  const [save, saveCsv, savePage, copy] = buttons;
  const note = document.getElementById('action-note');
  const count = new Intl.NumberFormat('en');
  let shown = '';
  let latest = 0;
  let latestResult = null;
  let folderHandle = null;
  let picked = null;

  status.textContent = 'No folder picked yet.';

  function finish(exitStatus, statusText) {
    status.textContent = statusText;
    status.dataset.exit = String(exitStatus);
    // After the frame with the results is painted, for the benchmark.
    requestAnimationFrame(() => setTimeout(() => performance.mark('rovarank-shown')));
  }

  function clear() {
    diagnostic.textContent = report.textContent = note.textContent = following.textContent = '';
    resultsView.replaceChildren();
    nav.replaceChildren();
    nav.hidden = true;
    for (const button of buttons) button.disabled = true;
    latestResult = null;
    picked = null;
  }

  async function show(filesPromise) {
    const run = ++latest; // a folder picked while one runs replaces it
    performance.mark('rovarank-picked');
    status.removeAttribute('data-exit');
    status.textContent = 'Listing the folder…';
    clear();
    let shownAt = 0;
    const progress = (done, total) => {
      if (run !== latest) return;
      // At most one update a frame: thousands of files report in bursts.
      const now = performance.now();
      if (done < total && now - shownAt < 16) return;
      shownAt = now;
      status.textContent = `Reading ${count.format(done)} of ${count.format(total)} files`;
    };
    let result;
    try {
      const files = await filesPromise;
    performance.mark('rovarank-listed');
    result = await rankFiles(files, progress);
    } catch (error) {
      if (run !== latest) return;
      const moduleFailed = await modulePromise.then(() => false, () => true);
      diagnostic.textContent = moduleFailed
        ? `The ranking program could not be loaded: ${error.message}.`
        : `The folder could not be read: ${error.message}`;
      finish(1, moduleFailed ? 'The page could not start.' : 'The folder could not be read.');
      return;
    }
    if (run !== latest) return;
    latestResult = result;
    report.textContent = result.report;
    diagnostic.textContent = result.diagnostic;
    shown = result.report + (result.diagnostic ? `${result.diagnostic}\n` : '');
    const ranked = result.results.courses.length > 0;
    for (const button of buttons) button.disabled = !ranked;
    if (ranked) {
      showResults(result.results, resultsView, nav);
      nav.hidden = false;
    }
    performance.mark('rovarank-built');
    const entrants = plural(result.results.entrants, 'entrant', 'entrants');
    let statusText = `${entrants}, complete.`;
    if (result.exitStatus !== 0) {
      statusText = ranked
        ? `The run stopped on course ${stoppedCourse(result.results)}, for the reason below; ` +
          'the courses before it are shown.'
        : 'Nothing was ranked, for the reason below.';
    }
    finish(result.exitStatus, statusText);
  }

  function pick(entrant) {
    for (const marked of resultsView.querySelectorAll('.picked')) marked.classList.remove('picked');
    for (const button of resultsView.querySelectorAll('button[aria-pressed="true"]'))
      button.setAttribute('aria-pressed', 'false');
    picked = entrant === picked ? null : entrant;
    if (picked === null) {
      following.textContent = '';
      return;
    }
    const key = `[data-entrant="${picked}"]`;
    let name = '';
    for (const row of resultsView.querySelectorAll(`tr${key}`)) {
      row.classList.add('picked');
      row.querySelector('button')?.setAttribute('aria-pressed', 'true');
      name = row.querySelector('td.name').textContent;
    }
    const line = resultsView.querySelector(`polyline${key}`);
    if (line) {
      line.classList.add('picked');
      line.parentNode.append(line); // drawn over the others
    }
    following.textContent = `Following ${name}: highlighted in every table and in the chart. ` +
      'Pick the name again to stop.';
  }

  resultsView.addEventListener('click', (event) => {
    const row = event.target.closest('td.name')?.closest('tr[data-entrant]');
    if (row) pick(Number(row.dataset.entrant));
  });

  input.addEventListener('change', () => {
    folderHandle = null;
    readAgain.hidden = true;
    show(Promise.resolve(pickedFolderFiles(input.files)));
  });

  // Where the browser can hand over the folder itself, the button asks for
  // it so: its files come faster, and it can be read again.  Should that
  // picker fail for another reason than being closed, the browser's own
  // file input takes over.
  let pickByHandle = typeof window.showDirectoryPicker === 'function';
  input.addEventListener('click', async (event) => {
    if (!pickByHandle) return;
    event.preventDefault();
    let directory;
    try {
      directory = await window.showDirectoryPicker({ id: 'season', mode: 'read' });
    } catch (error) {
      if (error.name === 'AbortError') return;
      pickByHandle = false;
      input.click();
      return;
    }
    folderHandle = directory;
    readAgain.hidden = false;
    show(handleFiles(directory));
  });

  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('dragging');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('dragging');
    const { handle, files } = dropped(event.dataTransfer.items);
    folderHandle = null;
    readAgain.hidden = true;
    handle.then((h) => {
      folderHandle = h;
      readAgain.hidden = h === null;
    }, () => {});
    show(files);
  });
  readAgain.addEventListener('click', () => {
    if (folderHandle) show(handleFiles(folderHandle));
  });

  save.addEventListener('click', () => download('rovarank-report.txt', 'text/plain;charset=utf-8', shown));
  saveCsv.addEventListener('click', () => download('rovarank-results.csv', 'text/csv;charset=utf-8',
                                                   latestResult.csv()));
  savePage.addEventListener('click', () => download(
    'rovarank-results.html', 'text/html;charset=utf-8',
    resultsPage(resultsView, summary(latestResult.results))));
  copy.addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(shown);
      note.textContent = 'Report copied to the clipboard.';
    } catch {
      note.textContent = 'The browser did not allow copying; select the report and copy it.';
    }
  });

  modulePromise.then(() => {
    document.documentElement.dataset.module = 'ready';
  }, (error) => {
    document.documentElement.dataset.module = 'failed';
    input.disabled = true;
    status.textContent = 'The page could not start.';
    diagnostic.textContent = `The ranking program could not be loaded: ${error.message}. ` +
      'Open this page in a current Firefox, Chrome, Edge or Safari.';
  });
}

if (typeof document !== 'undefined') setupPage();
