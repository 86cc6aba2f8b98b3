// The page's worker: the WebAssembly module and the Programs that call it
// (programs_core.mjs), off the page's main thread. A message { id, method,
// args } calls Programs' `method` with `args`; the answer is { id, result },
// or { id, error } with the error's message. The first message the worker
// sends says that the module is loaded: { startModel, grid } (Programs'),
// or { error }.
import { loadTrk2scene } from 'trk2scene-module';
import { Programs } from './programs_core.mjs';

const loaded = loadTrk2scene().then((t2s) => new Programs(t2s));
loaded.then((programs) => postMessage({ startModel: programs.startModel, grid: programs.grid }),
            (error) => postMessage({ error: String(error?.message ?? error) }));

// The buffers of the bytes in `value` (a result: plain objects and arrays of
// bytes, strings and numbers), each once, to hand over instead of copying
// them: the worker keeps nothing of a result.
function buffersOf(value, found = new Set()) {
  if (ArrayBuffer.isView(value)) {
    found.add(value.buffer);
  } else if (value !== null && typeof value === 'object') {
    for (const inner of Object.values(value)) {
      buffersOf(inner, found);
    }
  }
  return found;
}

addEventListener('message', async ({ data: { id, method, args } }) => {
  try {
    const programs = await loaded;
    const result = await programs[method](...args);
    postMessage({ id, result }, [...buffersOf(result)]);
  } catch (error) {
    postMessage({ id, error: String(error?.message ?? error) });
  }
});
