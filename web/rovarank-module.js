// Running the module: rovarank.wasm, the program itself built for
// WebAssembly, given the files read and run in each format; its standard
// output and standard error are collected here.
import { readHeads } from './rovarank-files.js';

const FORMAT_TEXT = 0;
const FORMAT_JSON = 1;
const FORMAT_CSV = 2;

// WASI error numbers the module may see.
const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_NOSYS = 52;
const ERRNO_SPIPE = 70;
const FILETYPE_REGULAR_FILE = 4;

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

export const modulePromise = compileModule();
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
