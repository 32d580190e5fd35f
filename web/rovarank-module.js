// Running the module: rovarank.wasm, the program itself built for
// WebAssembly, given the files read and run as the command line would run
// with any options; its standard output and standard error are collected
// here.
import { listNames, readHeads } from './rovarank-files.js';
import { pageError, t } from './rovarank-i18n.js';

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
    return Promise.reject(pageError('page.error.no-webassembly'));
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
    // The page's clock, in nanoseconds: the results page's date of saving.
    clock_time_get(id, precision, timeOut) {
      const view = new DataView(getMemory().buffer);
      view.setBigUint64(timeOut, BigInt(Date.now()) * 1000000n, true);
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

// What runArguments runs in place of a ranking to have the rules args
// settle as a season file.
const SEASON_FILE_TEXT = 'season file';

// Runs the program as the command line `rovarank ARGS...` would run in the
// folder; returns its exit status, the bytes of its standard output, and
// its diagnostic (what it wrote to the console and to standard error).
// With withText, a run of JSON or CSV with rules also gives text, the text
// report of the same ranking and its diagnostic, as a text run gives them
// (with plainText, the text run without rules, for the rules' defaults).
function runArguments(running, args, withText, plainText = false) {
  const { exports: run, outputs } = running;
  const encoder = new TextEncoder();
  const encoded = args.map((arg) => encoder.encode(`${arg}\0`));
  const length = encoded.reduce((sum, bytes) => sum + bytes.length, 0);
  if (length > run.rovarank_argument_buffer_size())
    return { exitStatus: 2, out: new Uint8Array(0), diagnostic: t('page.error.rules-too-long') };
  const bytes = new Uint8Array(run.memory.buffer, run.rovarank_argument_buffer(), length);
  let at = 0;
  for (const arg of encoded) {
    bytes.set(arg, at);
    at += arg.length;
  }
  for (const chunks of Object.values(outputs)) chunks.length = 0;
  const exitStatus = withText === SEASON_FILE_TEXT ? run.rovarank_season_file_text(args.length)
    : withText ? run.rovarank_run_arguments_and_text(args.length, plainText ? 1 : 0)
      : run.rovarank_run_arguments(args.length);
  const held = cString(run.memory, run.rovarank_diagnostic());
  return {
    exitStatus,
    out: joinChunks(outputs[1]),
    diagnostic: held + decode(outputs[2]),
    ...(withText === true ? { text: { out: joinChunks(outputs[3]), diagnostic: held + decode(outputs[4]) } } : {}),
  };
}

// The most the program takes of a season file; a byte more tells it the
// file is too long, so no more is read.
const SEASON_FILE_LIMIT = 65536;
const SEASON_FILE_NONE = -1;
const SEASON_FILE_UNREADABLE = -2;

// Hands the folder's season file to the module: its first bytes, none
// (null), or that it could not be read (undefined).
function handSeasonFile(run, bytes) {
  if (!bytes) {
    run.rovarank_set_season_file(bytes === null ? SEASON_FILE_NONE : SEASON_FILE_UNREADABLE);
    return;
  }
  new Uint8Array(run.memory.buffer, run.rovarank_argument_buffer(), bytes.length).set(bytes);
  run.rovarank_set_season_file(bytes.length);
}

// Hands names, each NUL-terminated, to the module's setter.
function handNames(run, names, set) {
  const bytes = new TextEncoder().encode(names.map((name) => `${name}\0`).join(''));
  new Uint8Array(run.memory.buffer, run.rovarank_argument_buffer(), bytes.length).set(bytes);
  set(bytes.length);
}

// The names of the season file's spellings, for the module to refuse as
// the program refuses two files of that name.
function handSeasonSpellings(run, names) {
  handNames(run, names, run.rovarank_set_season_spellings);
  return true;
}

// A season file that went away (a promise of null) counts as none; one
// the browser cannot read resolves to undefined.
async function readSeasonFile(file) {
  try {
    const had = await file;
    if (!had) return null;
    return new Uint8Array(await had.slice(0, SEASON_FILE_LIMIT + 1).arrayBuffer());
  } catch {
    return undefined;
  }
}

// The count of bytes read that hands a file over before its head is read.
const HEAD_NOT_READ = -2;

const encoder = new TextEncoder();

// Hands file to the module with its head, the bytes read (null: the
// browser could not read it), or, with head undefined, by its name alone
// before it is read: a file's size and date cost the browser a look at
// the disk each.
function handFile(run, file, head) {
  const name = encoder.encode(file.name);
  if (name.length >= run.rovarank_name_buffer_size()) return; // longer than any file system allows
  const bytes = new Uint8Array(run.memory.buffer); // anew: the memory may have grown
  bytes.set(name, run.rovarank_name_buffer());
  if (head === undefined) {
    run.rovarank_add_file(name.length, 0n, HEAD_NOT_READ, 0, 0, 0, 0, 0, 0);
    return;
  }
  if (head) bytes.set(head, run.rovarank_head_buffer());
  const date = new Date(file.lastModified);
  run.rovarank_add_file(name.length, BigInt(file.size), head === null ? -1 : head.length, date.getFullYear(),
                        date.getMonth() + 1, date.getDate(), date.getHours(), date.getMinutes(),
                        date.getSeconds());
}

// The files the latest run opened before their heads were read; a name
// the page did not hand over stands for a file that cannot be had.
function wantedFiles(running) {
  const { exports: run, byName } = running;
  const wanted = [];
  for (let i = 0; i < run.rovarank_wanted_count(); ++i) {
    const name = cString(run.memory, run.rovarank_wanted_name(i));
    wanted.push(byName.get(name) ?? { name, get: async () => null });
  }
  return wanted;
}

// The most the program takes of a file it reads whole, such as the entrant
// list; a byte more tells it the file is too long.
const TEXT_FILE_LIMIT = 16 * 1024 * 1024;
const TEXT_READ = 0;
const TEXT_NONE = 1;
const TEXT_UNREADABLE = 2;

// The files to read whole that the latest run looked for before they were
// handed over, by the names it gave (a path of the folder's own files is
// just a name).
function wantedTexts(running) {
  const { exports: run } = running;
  return Array.from({ length: run.rovarank_wanted_text_count() },
                    (_, i) => cString(run.memory, run.rovarank_wanted_text_name(i)));
}

// Reads the folder's file of that name whole, as far as the program takes
// it, and hands it over: none where the folder holds no such file or it
// went away, unreadable where the browser could not read it.
async function handTextFile(running, name) {
  const { exports: run } = running;
  const item = running.otherFiles.get(name) ?? running.byName.get(name);
  let state = TEXT_NONE;
  let bytes = null;
  try {
    const file = item ? await (typeof item.get === 'function' ? item.get() : item) : null;
    if (file) {
      bytes = new Uint8Array(await file.slice(0, TEXT_FILE_LIMIT + 1).arrayBuffer());
      state = TEXT_READ;
    }
  } catch {
    state = TEXT_UNREADABLE;
  }
  const encoded = encoder.encode(name);
  if (encoded.length >= run.rovarank_name_buffer_size()) return;
  if (bytes) {
    const at = run.rovarank_text_buffer(bytes.length); // first: the memory may grow
    new Uint8Array(run.memory.buffer, at, bytes.length).set(bytes);
  }
  new Uint8Array(run.memory.buffer).set(encoded, run.rovarank_name_buffer()); // anew: memory may have grown
  run.rovarank_add_text_file(encoded.length, state);
}

// Runs the program as runArguments does; while the run opened files whose
// heads were not read, or looked for files to read whole not handed over,
// reads those alone, hands them over and runs again.
async function runReading(running, args, withText, plainText) {
  const asked = new Set(); // a name the module cannot take is asked for once
  for (;;) {
    const result = runArguments(running, args, withText, plainText);
    const texts = wantedTexts(running).filter((name) => !asked.has(name));
    const wanted = wantedFiles(running);
    if (wanted.length === 0 && texts.length === 0) return result;
    for (const name of texts) asked.add(name);
    await Promise.all(texts.map((name) => handTextFile(running, name)));
    if (wanted.length === 0) continue;
    // Every File asked for at once: the browser answers them side by side.
    for (const item of wanted) if (typeof item.get === 'function') item.get();
    const { files, heads } = await readHeads(wanted, running.exports.rovarank_head_buffer_size(),
                                             running.onProgress);
    files.forEach((file, i) => handFile(running.exports, file, heads[i]));
    // A file that went away since the listing cannot be read either.
    const had = new Set(files.map((file) => file.name));
    for (const { name } of wanted.filter((item) => !had.has(item.name)))
      handFile(running.exports, { name, size: 0, lastModified: 0 }, null);
  }
}

/// Hands the season in listing (the record files directly in one folder,
/// as File objects or promises of them, its season file, or null, and its
/// other files, of which its entrant list is read whole) to
/// a fresh instance of the module, by their names: a run reads the heads,
/// sizes and dates of only the files it opens.  Resolves to
/// { run(args), runWithText(args, plainText), names }: run runs the
/// program on them as the command line would with args (no folder among
/// them), resolving to { exitStatus, out, diagnostic }, out being the
/// bytes of standard output; runWithText, for JSON or CSV with rules,
/// gives text as well, { out, diagnostic } of the text report from the
/// same ranking (with plainText, as the run without rules writes it);
/// seasonFile(args) gives, as { exitStatus, out, diagnostic }, the text of
/// a season file that sets the rules the folder's and args settle to;
/// onProgress(read, total) follows each run's reading; names holds the
/// names of the record files handed over and of their entrants.  Rejects
/// when the module cannot be loaded or run.
export async function handSeason(listing, onProgress = () => {}) {
  const module = await modulePromise;
  const outputs = { 1: [], 2: [], 3: [], 4: [] };
  let memory;
  const instance = await WebAssembly.instantiate(module, wasiImports(module, () => memory, outputs));
  const run = instance.exports;
  memory = run.memory;
  run._initialize();
  // A laterFile is handed over by its name; the File is asked for once read.
  const several = listing.seasonNames.length > 1; // none of them is read
  const [given, seasonFile] = await Promise.all([
    Promise.all(listing.files.map((item) => (typeof item?.get === 'function' ? item
      : Promise.resolve(item).catch(() => null)))),
    listing.seasonFile && !several ? readSeasonFile(listing.seasonFile) : null]);
  const records = given.filter((file) => file);
  performance.mark('rovarank-read');
  for (const file of records) handFile(run, file, undefined);
  if (several) handSeasonSpellings(run, listing.seasonNames);
  else handSeasonFile(run, seasonFile);
  handNames(run, listing.misnamedNames ?? [], run.rovarank_set_misnamed_season_files);
  const otherFiles = listing.otherFiles ?? new Map();
  handNames(run, listNames(listing), run.rovarank_set_list_spellings);
  performance.mark('rovarank-handed');
  const running = { exports: run, outputs, onProgress, otherFiles,
                    byName: new Map(records.map((file) => [file.name, file])) };
  return {
    run: (args) => runReading(running, args, false),
    runWithText: (args, plainText) => runReading(running, args, true, plainText),
    seasonFile: (args) => runArguments(running, args, SEASON_FILE_TEXT),
    names: records.map((file) => [file.name, file.name.replace(/\.cd[1-8]$/i, '')]).flat(),
  };
}

/// A formatter of the module's own, for the page's numbers and dates in a
/// language's short form: { setLanguage(code), number(n), date(year, month,
/// day), time(hour, minute) }, each giving the module's text (setLanguage
/// false for a code the catalog lacks).  Rejects when the module cannot be
/// loaded.
export async function makeFormatter() {
  const module = await modulePromise;
  let memory;
  const instance = await WebAssembly.instantiate(module, wasiImports(module, () => memory, { 1: [], 2: [] }));
  const run = instance.exports;
  memory = run.memory;
  run._initialize();
  return {
    setLanguage(code) {
      const bytes = new TextEncoder().encode(code);
      if (bytes.length > run.rovarank_argument_buffer_size()) return false;
      new Uint8Array(memory.buffer, run.rovarank_argument_buffer(), bytes.length).set(bytes);
      return run.rovarank_set_language(bytes.length) === 0;
    },
    number: (n) => cString(memory, run.rovarank_shown_number(n)),
    date: (year, month, day) => cString(memory, run.rovarank_shown_date(year, month, day)),
    time: (hour, minute) => cString(memory, run.rovarank_shown_time(hour, minute)),
  };
}
