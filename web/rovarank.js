// The page's script: collects the record files of the picked folder, hands
// them to rovarank.wasm (the program itself, built for WebAssembly) and
// shows its report and diagnostic.  Nothing leaves the browser.

const RECORD_NAME = /\.cd[1-8]$/i;

// WASI error numbers the module may see.
const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_NOSYS = 52;
const ERRNO_SPIPE = 70;
const FILETYPE_REGULAR_FILE = 4;

const modulePromise = WebAssembly.compileStreaming(fetch(new URL('rovarank.wasm', import.meta.url)));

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

function decode(chunks) {
  const decoder = new TextDecoder();
  return chunks.map((chunk) => decoder.decode(chunk, { stream: true })).join('') + decoder.decode();
}

function cString(memory, address) {
  const bytes = new Uint8Array(memory.buffer, address);
  return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
}

async function readHead(file, size) {
  try {
    return new Uint8Array(await file.slice(0, size).arrayBuffer());
  } catch {
    return null; // unreadable, as a file without read permission
  }
}

// Runs the program once, in a fresh instance, on the record files among
// files (File objects of one folder), reading only the header of each: a
// folder of thousands of other files costs nothing.
export async function rankFiles(files) {
  const module = await modulePromise;
  const report = [];
  const errors = [];
  let memory;
  const instance = await WebAssembly.instantiate(
    module, wasiImports(module, () => memory, { 1: report, 2: errors }));
  const run = instance.exports;
  memory = run.memory;
  run._initialize();
  const records = files.filter((file) => RECORD_NAME.test(file.name));
  const heads = await Promise.all(
    records.map((file) => readHead(file, run.rovarank_head_buffer_size())));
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
  const exitStatus = run.rovarank_run();
  return {
    report: decode(report),
    diagnostic: cString(memory, run.rovarank_diagnostic()) + decode(errors),
    exitStatus,
    entrants: run.rovarank_entrants(),
  };
}

// The picker hands over the files of every subfolder too, as
// "folder/sub/name"; those directly in the folder have one slash.
function pickedFolderFiles(fileList) {
  return [...fileList].filter((file) => {
    const path = file.webkitRelativePath || file.name;
    return path.split('/').length <= 2;
  });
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

function entryFiles(entries) {
  return Promise.all(entries.filter((entry) => entry.isFile).map(
    (entry) => new Promise((resolve, reject) => entry.file(resolve, reject))));
}

// A dropped folder gives the files directly in it; dropped files count as
// the folder's files themselves.
async function droppedFiles(items) {
  const entries = [...items].map((item) => item.webkitGetAsEntry()).filter(Boolean);
  const folder = entries.length === 1 && entries[0].isDirectory ? entries[0] : null;
  return folder ? directoryFiles(folder) : entryFiles(entries);
}

function setupPage() {
  const input = document.getElementById('folder');
  const zone = document.getElementById('drop-zone');
  const status = document.getElementById('status');
  const diagnostic = document.getElementById('diagnostic');
  const report = document.getElementById('report');
  const save = document.getElementById('save');
  const copy = document.getElementById('copy');
  const note = document.getElementById('action-note');
  let shown = '';
  let latest = 0;

  function finish(exitStatus, statusText) {
    status.textContent = statusText;
    status.dataset.exit = String(exitStatus);
    // After the frame with the report is painted, for the benchmark.
    requestAnimationFrame(() => setTimeout(() => performance.mark('rovarank-shown')));
  }

  async function show(filesPromise) {
    const run = ++latest; // a folder picked while one runs replaces it
    performance.mark('rovarank-picked');
    status.removeAttribute('data-exit');
    status.textContent = 'Reading the folder…';
    diagnostic.textContent = report.textContent = note.textContent = '';
    save.disabled = copy.disabled = true;
    let result;
    try {
      result = await rankFiles(await filesPromise);
    } catch (error) {
      if (run !== latest) return;
      diagnostic.textContent = `The folder could not be read: ${error.message}`;
      finish(1, 'The run stopped: the message above says why.');
      return;
    }
    if (run !== latest) return;
    report.textContent = result.report;
    diagnostic.textContent = result.diagnostic;
    shown = result.report + (result.diagnostic ? `${result.diagnostic}\n` : '');
    save.disabled = copy.disabled = shown === '';
    const count = `${result.entrants} ${result.entrants === 1 ? 'entrant' : 'entrants'}`;
    finish(result.exitStatus, result.exitStatus === 0
      ? `${count}, complete.` : 'The run stopped: the message above says why.');
  }

  input.addEventListener('change', () => show(Promise.resolve(pickedFolderFiles(input.files))));

  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('dragging');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('dragging');
    show(droppedFiles(event.dataTransfer.items));
  });

  save.addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([shown], { type: 'text/plain;charset=utf-8' }));
    link.download = 'rovarank-report.txt';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href));
  });
  copy.addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(shown);
      note.textContent = 'Report copied to the clipboard.';
    } catch {
      note.textContent = 'The browser did not allow copying; select the report and copy it.';
    }
  });
}

if (typeof document !== 'undefined') setupPage();
