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

// Reads the first size bytes of each file, given as a File or a promise of
// one; resolves to the files and their heads, a head being null for a file
// the browser could not read.  A file whose promise fails or gives null is
// left out.  A group whose blob cannot be read (a file in it changed or
// went away) is read again file by file, so only that file is lost.
export async function readHeads(items, size, onProgress) {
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

// The picker hands over the files of every subfolder too, as
// "folder/sub/name"; those directly in the folder have one slash.
export function pickedFolderFiles(fileList) {
  return [...fileList].filter((file) => {
    const path = file.webkitRelativePath || file.name;
    return path.split('/').length <= 2 && RECORD_NAME.test(file.name);
  });
}

// The record files directly in a folder the browser gave a handle to, all
// asked for at once, as promises: reading starts with the first to come.
// A file that went away since the listing resolves to null.
export async function handleFiles(directory) {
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
export function dropped(items) {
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
