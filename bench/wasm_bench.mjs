// The JavaScript module in Node.js on the full-grid sample: how long loading
// the module takes, how large it is, and the time of convert and of
// sceneToGlb, module loaded once and called many times (medians).
//
//   node bench/wasm_bench.mjs MODULE SOURCE_DIR [ROUNDS]
//
// Prints one line "name value unit" per figure, for bench/compare-wasm.sh.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [modulePath, sourceDir] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const rounds = Number(process.argv[4] ?? 300); // 0: load and size only

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};

const loadStart = performance.now();
const { loadTrk2scene } = await import(pathToFileURL(modulePath).href);
const t2s = await loadTrk2scene();
console.log(`load ${(performance.now() - loadStart).toFixed(2)} ms`);

if (rounds === 0) {
  // The sizes only where nothing is timed: the module's text read into this
  // process (a string of some 440 KB) made every call timed after it a
  // quarter slower on the development machine.
  const text = fs.readFileSync(modulePath, 'latin1');
  const embedded = text.match(/const t2sWasm = "([A-Za-z0-9+/=]+)"/);
  console.log(`module_bytes ${fs.statSync(modulePath).size} bytes`);
  console.log(`wasm_bytes ${embedded ? Buffer.from(embedded[1], 'base64').length : 0} bytes`);
  process.exit(0);
}
const track = fs.readFileSync(path.join(sourceDir, 'samples/full-grid.trk'));
// The first calls of each loop warm up: V8 runs a function first as compiled
// in one quick pass, and compiles it again, optimised, once it has run for a
// while. Here `convert` settles after some 600 calls (calls 300 to 500 still
// took 1.35 times as long as later ones); the figures are the optimised
// code's, as in a page that has been in use for a while.
const warmUp = 1000;

// The calls of `work` timed one by one (milliseconds), after the warm-up.
const timed = (work) => {
  const times = [];
  for (let i = 0; i < rounds + warmUp; ++i) {
    const start = performance.now();
    work();
    if (i >= warmUp) {
      times.push(performance.now() - start);
    }
  }
  return times;
};
const converted = () => {
  const result = t2s.convert(track, { name: 'full-grid.trk' });
  if (result.status !== 0) {
    throw new Error('the full-grid sample did not convert');
  }
  return result.scene;
};
const exported = (scene) => {
  if (t2s.sceneToGlb(scene, { name: 'full-grid.scene' }).status !== 0) {
    throw new Error('the full-grid scene did not export');
  }
};

// As natively (programs/full_grid of trk2scene_bench): convert on its own,
// then convert and sceneToGlb one after the other, each in a loop of its own.
const convertTimes = timed(converted);
const scene = converted();
const glbTimes = timed(() => exported(scene));
const bothTimes = timed(() => exported(converted()));
console.log(`convert ${(median(convertTimes) * 1000).toFixed(1)} us`);
console.log(`sceneToGlb ${(median(glbTimes) * 1000).toFixed(1)} us`);
console.log(`convert_and_glb ${(median(bothTimes) * 1000).toFixed(1)} us`);
