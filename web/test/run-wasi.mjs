// Runs a WASI command module under Node, for ctest in the WebAssembly
// build: its arguments and environment are this process's, and the system's
// temporary folder is its /tmp.
//   node web/test/run-wasi.mjs MODULE.wasm [ARGUMENTS...]
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { WASI } from 'node:wasi';

const [modulePath, ...args] = process.argv.slice(2);
const wasi = new WASI({
  version: 'preview1',
  args: [modulePath, ...args],
  env: { ...process.env, TMPDIR: '/tmp' },
  preopens: { '/tmp': tmpdir() },
  returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(modulePath));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
