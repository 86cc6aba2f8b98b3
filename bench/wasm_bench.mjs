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

const text = fs.readFileSync(modulePath, 'latin1');
const embedded = text.match(/const t2sWasm = "([A-Za-z0-9+/=]+)"/);
console.log(`module_bytes ${fs.statSync(modulePath).size} bytes`);
console.log(`wasm_bytes ${embedded ? Buffer.from(embedded[1], 'base64').length : 0} bytes`);

const loadStart = performance.now();
const { loadTrk2scene } = await import(pathToFileURL(modulePath).href);
const t2s = await loadTrk2scene();
console.log(`load ${(performance.now() - loadStart).toFixed(2)} ms`);

if (rounds === 0) {
  process.exit(0);
}
const track = fs.readFileSync(path.join(sourceDir, 'samples/full-grid.trk'));
const convertTimes = [];
const glbTimes = [];
for (let i = 0; i < rounds + 20; ++i) {
  const a = performance.now();
  const converted = t2s.convert(track, { name: 'full-grid.trk' });
  const b = performance.now();
  const exported = t2s.sceneToGlb(converted.scene, { name: 'full-grid.scene' });
  const c = performance.now();
  if (converted.status !== 0 || exported.status !== 0) {
    throw new Error('the full-grid sample did not convert');
  }
  if (i >= 20) { // the first rounds warm up
    convertTimes.push(b - a);
    glbTimes.push(c - b);
  }
}
const both = convertTimes.map((t, i) => t + glbTimes[i]);
console.log(`convert ${(median(convertTimes) * 1000).toFixed(1)} us`);
console.log(`sceneToGlb ${(median(glbTimes) * 1000).toFixed(1)} us`);
console.log(`convert_and_glb ${(median(both) * 1000).toFixed(1)} us`);
