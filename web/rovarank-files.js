// Reading a folder: the record files directly in the folder the user
// picked or dropped, however the browser hands them over, and the first
// bytes of each.

export const RECORD_NAME = /\.cd[1-8]$/i;

// Files are read in groups, each as one blob: Chromium's cost is per file
// read, not per byte.  Only files up to GROUP_FILE_BOUND bytes join a
// group, so no more than that is read of any file; a larger one is read
// by a slice of its header.
const GROUP_SIZE = 64;
const GROUP_FILE_BOUND = 4096;
const READING_LANES = 16;

async function readSlice(file, size) {
  try {
    return new Uint8Array(await file.slice(0, size).arrayBuffer());
  } catch {
    return null; // unreadable, as a file without read permission
  }
}

// The heads read, by the File read: a File is what its file held when the
// browser handed it over, so a watched folder's files that did not change
// since are not read again.
const headsRead = new WeakMap();

/// A record file known by its name, its File asked for of the browser the
/// first time get() is called, once: the browser's look at each file
/// costs, and most of a large folder's files are never read.
export function laterFile(name, ask) {
  let asked = null;
  return { name, get: () => (asked ??= ask().catch(() => null)) };
}

// A File, a promise of one, or a laterFile's File.
const fileOf = (item) => Promise.resolve(typeof item?.get === 'function' ? item.get() : item);

// Reads the first size bytes of each file, given as a File, a promise of
// one or a laterFile; resolves to the files and their heads, a head being
// null for a file the browser could not read.  A file whose promise fails or gives null is
// left out.  A group whose blob cannot be read (a file in it changed or
// went away) is read again file by file, so only that file is lost.  A
// File whose head was read before is not read again.
export async function readHeads(items, size, onProgress) {
  const files = new Array(items.length).fill(null);
  const heads = new Array(items.length).fill(null);
  let done = 0;
  let next = 0;
  const readGroup = async (start) => {
    const members = await Promise.all(
      items.slice(start, start + GROUP_SIZE).map((item) => fileOf(item).catch(() => null)));
    const grouped = [];
    const sliced = [];
    members.forEach((file, j) => {
      files[start + j] = file;
      const known = file && headsRead.get(file);
      if (known?.length === Math.min(size, file.size)) heads[start + j] = known;
      else if (file) (file.size <= GROUP_FILE_BOUND ? grouped : sliced).push(start + j);
    });
    // A group whose heads were all read before reads nothing.
    let bytes = null;
    if (grouped.length > 0) {
      try {
        bytes = new Uint8Array(await new Blob(grouped.map((i) => files[i])).arrayBuffer());
      } catch {
        bytes = null;
      }
    }
    if (bytes && bytes.length === grouped.reduce((sum, i) => sum + files[i].size, 0)) {
      let at = 0;
      for (const i of grouped) {
        heads[i] = bytes.slice(at, at + Math.min(size, files[i].size)); // not holding the group
        at += files[i].size;
      }
    } else {
      sliced.push(...grouped);
    }
    await Promise.all(sliced.map(async (i) => { heads[i] = await readSlice(files[i], size); }));
    for (const i of [...grouped, ...sliced]) if (heads[i]) headsRead.set(files[i], heads[i]);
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

export const SEASON_FILE = 'rovarank.ini';

// The season file's name is matched ignoring ASCII letter case, as the
// program matches it on every system (toLowerCase would take the Kelvin
// sign for a k, too).
const isSeasonName = (name) => name.replace(/[A-Z]/g, (c) => c.toLowerCase()) === SEASON_FILE;

// The entrant list's and the corrections' names, matched as the season
// file's is.
const LIST_FILES = ['entrants.csv', 'adjustments.csv'];
const isListName = (name) => LIST_FILES.includes(name.replace(/[A-Z]/g, (c) => c.toLowerCase()));

/// The names of the folder's entrant list and corrections file (of
/// listing, as the functions here list a folder), in any letter case:
/// none, one, or several of each, which the program refuses as it refuses
/// two spellings of the season file.
export const listNames = (listing) => [...(listing.otherFiles ?? new Map()).keys()].filter(isListName);

// Notepad's hidden extension: the program says it reads no such file.
const isMisnamedSeason = (name) => name.replace(/[A-Z]/g, (c) => c.toLowerCase()) === `${SEASON_FILE}.txt`;

// What a folder holds, as the page needs it: files, its record files (as
// File objects, promises of them or laterFiles, a File resolving to null
// for a file that went away); folders, the names of its folders that hold
// record files of their own, looked for only when it holds none itself;
// others, how many other files it holds; seasonFile, its season file (a
// File or a promise of one) or null; name, the folder's name, or null
// for loose files; seasonNames, the names the season file is held under
// (two or more are the program's usage error, and none of them is read);
// hidesNames, true where the listing came through a folder handle, which
// does not show every name; loose, true for files dropped without their
// folder; otherFiles, a Map of its other files by name (Files, promises of
// them or laterFiles), of which the program may ask to read a few whole,
// such as its entrant list.  season holds the [name, file] of each
// spelling found.
const listing = (files, folders, others, season, name, hidesNames = false, misnamedNames = [],
                 otherFiles = new Map()) =>
  ({ files, folders, others, seasonFile: season[0]?.[1] ?? null, name, hidesNames,
     seasonNames: season.map(([seasonName]) => seasonName), misnamedNames, otherFiles });

// The names of a folder's files named as Notepad names a season file.
const misnamedIn = (names) => names.filter(isMisnamedSeason);

const byName = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

// The picker hands over the files of every subfolder too, by a path from
// the picked folder, "season/sub/NAME.cd1".  A file is directly in the
// folder when its path without the file's own name at its end is the
// folder's name and a slash: a name may hold a backslash, which Chromium
// turns into a slash in the path ("season/B/S.cd1" for B\S.cd1), so the
// slashes of the path cannot be counted.
export function pickedFolderFiles(fileList) {
  const files = [];
  const folders = new Set();
  let others = 0;
  const season = [];
  const misnamed = [];
  const otherFiles = new Map();
  let name = null;
  for (const file of fileList) {
    const path = file.webkitRelativePath || file.name;
    const folder = path.slice(0, path.length - file.name.length);
    const record = RECORD_NAME.test(file.name);
    if (folder.indexOf('/') === folder.length - 1) {
      name ??= folder.slice(0, -1) || null;
      if (record) files.push(file);
      else if (isSeasonName(file.name)) season.push([file.name, file]);
      else if (isMisnamedSeason(file.name)) misnamed.push(file.name);
      if (!record && !isSeasonName(file.name)) {
        others += 1;
        otherFiles.set(file.name, file);
      }
    } else if (record && folder.split('/').length === 3) {
      folders.add(folder.split('/')[1]);
    }
  }
  return listing(files, files.length > 0 ? [] : [...folders].sort(byName), others, season, name, false,
                 misnamed, otherFiles);
}

async function holdsRecordFiles(directory) {
  for await (const handle of directory.values()) {
    if (handle.kind === 'file' && RECORD_NAME.test(handle.name)) return true;
  }
  return false;
}

// The record files directly in a folder the browser gave a handle to, all
// asked for at once, as promises: reading starts with the first to come.
// Chromium's handle shows no file whose name it takes for unsafe on some
// system (CON, NUL, AUX.x, a name that begins with a blank or a tilde or
// holds a colon, a bar or a direction control...), and says nothing of
// them: the listing says it may hide names.
export async function handleFiles(directory) {
  const files = [];
  const subfolders = [];
  const season = [];
  const otherFiles = new Map();
  for await (const handle of directory.values()) {
    if (handle.kind === 'directory') subfolders.push(handle);
    else if (RECORD_NAME.test(handle.name)) files.push(laterFile(handle.name, () => handle.getFile()));
    else if (isSeasonName(handle.name)) season.push([handle.name, handle.getFile()]);
    else otherFiles.set(handle.name, laterFile(handle.name, () => handle.getFile()));
  }
  const others = otherFiles.size;
  const misnamed = misnamedIn([...otherFiles.keys()]);
  if (files.length > 0) return listing(files, [], others, season, directory.name, true, misnamed, otherFiles);
  const holding = await Promise.all(subfolders.map((sub) => holdsRecordFiles(sub).catch(() => false)));
  return listing(files, subfolders.filter((_, i) => holding[i]).map((sub) => sub.name).sort(byName),
                 others, season, directory.name, true, misnamed, otherFiles);
}

// Notes in changed (a name's handle, or null for a name gone) one change
// a FileSystemObserver saw directly in a folder; returns false for a
// change to a folder, within one, or of a kind a listing cannot follow.
function noteChange(change, changed) {
  const note = (where, handle) => {
    if (where?.length !== 1) return false;
    changed.set(where[0], handle);
    return true;
  };
  if (change.changedHandle?.kind === 'directory') return false;
  switch (change.type) {
    case 'appeared':
    case 'modified':
      return note(change.relativePathComponents, change.changedHandle);
    case 'disappeared':
      return note(change.relativePathComponents, null);
    case 'moved':
      return note(change.relativePathMovedFrom, null) && note(change.relativePathComponents, change.changedHandle);
    default:
      return false;
  }
}

/// The listing of a folder after changes, the records a FileSystemObserver
/// on it gave, to before (its listing by handleFiles): the files that
/// appeared or changed are asked for anew, once each, those gone are left
/// out and the others kept as they were handed over, so only what changed
/// is read again.  Resolves to null where the folder must be listed anew:
/// a change to a folder, within one, or to another file than a record file
/// or the season file under the one name the folder held it by, or no
/// record file left.
export async function changedListing(before, changes) {
  const changed = new Map();
  if (!changes.every((change) => noteChange(change, changed))) return null;
  const files = new Map();
  for (const item of before.files) {
    const file = typeof item?.get === 'function' ? item : await Promise.resolve(item).catch(() => null);
    if (file) files.set(file.name, file);
  }
  let season = before.seasonNames.map((name) => [name, before.seasonFile]);
  for (const [name, handle] of changed) {
    const file = handle ? handle.getFile().catch(() => null) : null;
    if (RECORD_NAME.test(name)) {
      if (file) files.set(name, file);
      else files.delete(name);
    } else if (isSeasonName(name) && season.length <= 1 && (season[0]?.[0] ?? name) === name) {
      season = file ? [[name, file]] : [];
    } else {
      return null;
    }
  }
  return files.size === 0 ? null
    : listing([...files.values()], [], before.others, season, before.name, before.hidesNames,
              before.misnamedNames, before.otherFiles);
}

function readEntries(reader) {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

async function folderEntries(directory) {
  const reader = directory.createReader();
  const entries = [];
  for (let batch = await readEntries(reader); batch.length > 0; batch = await readEntries(reader))
    entries.push(...batch);
  return entries;
}

// A file that cannot be had resolves to null.
function entryFile(entry) {
  return new Promise((resolve) => entry.file(resolve, () => resolve(null)));
}

async function directoryFiles(directory) {
  const entries = await folderEntries(directory);
  const files = entries.filter((entry) => entry.isFile && RECORD_NAME.test(entry.name))
    .map((entry) => laterFile(entry.name, () => entryFile(entry)));
  const season = entries.filter((entry) => entry.isFile && isSeasonName(entry.name))
    .map((entry) => [entry.name, entryFile(entry)]);
  const others = entries.filter((entry) => entry.isFile).length - files.length - season.length;
  const misnamed = misnamedIn(entries.filter((entry) => entry.isFile).map((entry) => entry.name));
  const otherFiles = new Map(entries.filter((entry) => entry.isFile && !RECORD_NAME.test(entry.name) &&
                                            !isSeasonName(entry.name))
    .map((entry) => [entry.name, laterFile(entry.name, () => entryFile(entry))]));
  if (files.length > 0) return listing(files, [], others, season, directory.name, false, misnamed, otherFiles);
  const subfolders = entries.filter((entry) => entry.isDirectory);
  const holding = await Promise.all(subfolders.map(async (sub) =>
    (await folderEntries(sub).catch(() => [])).some((e) => e.isFile && RECORD_NAME.test(e.name))));
  return listing(files, subfolders.filter((_, i) => holding[i]).map((sub) => sub.name).sort(byName),
                 others, season, directory.name, false, misnamed, otherFiles);
}

// Loose files dropped count as the files of a folder: they come from the
// drop's file list, which Chromium reads for a page from disk, where its
// entries API refuses them.
function looseFiles(fileList) {
  const files = fileList.filter((file) => RECORD_NAME.test(file.name));
  const season = fileList.filter((file) => isSeasonName(file.name)).map((file) => [file.name, file]);
  const otherFiles = new Map(fileList.filter((file) => !RECORD_NAME.test(file.name) && !isSeasonName(file.name))
    .map((file) => [file.name, file]));
  return { ...listing(files, [], fileList.length - files.length - season.length, season, null, false,
                     misnamedIn(fileList.map((file) => file.name)), otherFiles), loose: true };
}

/// What was dropped, from the drop event's items and files (both taken
/// during the event): { handle, listing, relist }, promises of the
/// folder's handle (null when the browser gave none) and of its listing,
/// and relist(), which lists the folder again the same way (null for
/// loose files).  One dropped folder gives the files directly in it;
/// dropped files count as the folder's files themselves, and folders
/// dropped beside them are left out.  A dropped folder is listed through
/// its entry, which shows every name, where the browser allows that (not
/// for a page from disk), else through its handle; the handle, asked for
/// during the drop event, follows the folder's changes.
export function dropped(items, fileList) {
  const list = [...items].filter((item) => item.kind === 'file');
  const entries = list.map((item) => item.webkitGetAsEntry());
  const loose = [...fileList].filter((_, i) => !entries[i]?.isDirectory);
  if (list.length !== 1 || !entries[0]?.isDirectory)
    return { handle: Promise.resolve(null), listing: Promise.resolve(looseFiles(loose)), relist: null };
  const handle = (typeof list[0].getAsFileSystemHandle === 'function' ? list[0].getAsFileSystemHandle()
    : Promise.resolve(null)).then((h) => (h && h.kind === 'directory' ? h : null), () => null);
  const byEntry = () => directoryFiles(entries[0]);
  const byHandle = async () => {
    const h = await handle;
    // Said in the page's language by its message key; this module imports
    // nothing, so that the benchmark's floor can run it alone.
    if (!h) {
      throw Object.assign(new Error('the browser gave no access to the dropped folder'),
                          { messageKey: 'page.error.no-folder-access' });
    }
    return handleFiles(h);
  };
  const listing = byEntry().then((listed) => ({ listed, relist: byEntry }),
                                 async () => ({ listed: await byHandle(), relist: byHandle }));
  return {
    handle,
    listing: listing.then(({ listed }) => listed),
    relist: () => listing.then(({ relist }) => relist()),
  };
}
