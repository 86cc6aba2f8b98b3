// How fast the page shows a track, in one run: the full-grid sample handed
// to trk2scene.html through #track-file, RUNS times (10 unless given), each
// time in a fresh tab of the tests' browser (headless Chromium, WebGL in
// software by SwiftShader; web/tests/browser.mjs), after the page has loaded
// its module; then, in the same tab, one stroke of the cell editor: a
// straight (element code 4) dragged across five cells of row 10 (columns 11
// to 15, bridges in the full grid). Prints the median, lowest and highest of
// the page's own measures (docs/web.md), those of the stroke's run among
// them, the longest task of the page's main thread from the track handed
// over to "ready" (the browser reports tasks of 50 ms or more), and the
// page's size.
//
//   node web/bench.mjs [PAGE [TRACK [RUNS]]]
//
// PAGE defaults to build/web/trk2scene.html (cmake --workflow --preset web),
// TRACK to samples/full-grid.trk.
import { readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { cellCentre, run, startBrowser } from './tests/browser.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const page = resolve(process.argv[2] ?? join(root, 'build/web/trk2scene.html'));
const track = resolve(process.argv[3] ?? join(root, 'samples/full-grid.trk'));
const runs = Number(process.argv[4] ?? 10);

// The page's measures, in the order they happen.
const measures = {
  'trk2scene:load': 'page opened to module loaded and WebGL started',
  'trk2scene:programs': 'trk2scene and scene2gltf in the module',
  'trk2scene:gltf': 'three.js glTF loader',
  'trk2scene:prepare': 'instancing, lights, pins, camera',
  'trk2scene:draw': 'first frame drawn and shown',
  'trk2scene:first-frame': 'track handed to the page to its first 3-D frame',
  'trk2scene:ready': 'track handed to the page to "ready" (top view, text, downloads)',
};
// The measures of the stroke's run, in the order they happen.
const strokeMeasures = {
  'trk2scene:programs': 'the worker\'s answer: the change, trk2scene, scene2gltf',
  'trk2scene:to-worker': 'of which the wait for the worker',
  'trk2scene:module': 'of which the module\'s work in the worker',
  'trk2scene:from-worker': 'of which the answer\'s way back until the page takes it',
  'trk2scene:gltf': 'the new .glb\'s JSON read (no mesh to load)',
  'trk2scene:prepare': '3-D update: changed nodes and instanced meshes',
  'trk2scene:draw': 'the frame drawn and shown',
  'trk2scene:edit': 'end of the stroke to the next 3-D frame, which shows it',
};
const longest = 'longest task';
const longestScript = 'longest script';
const measured = [...Object.keys(measures), longest, longestScript,
  ...Object.keys(strokeMeasures).map((m) => `stroke ${m}`)];

// One stroke of the cell editor in `tab` (open from the start): code 4 from
// cell (11, 10) to (15, 10). Returns the state the page settles in.
async function stroke(tab) {
  await tab.click('#palette [data-element="4"]');
  const [from, to] = [await cellCentre(tab, 11, 10), await cellCentre(tab, 15, 10)];
  return run(tab, async () => {
    await tab.mouse.move(...from);
    await tab.mouse.down();
    await tab.mouse.move(...to, { steps: 4 });
    await tab.mouse.up();
  });
}

const browser = await startBrowser();
const samples = Object.fromEntries(measured.map((m) => [m, []]));
try {
  for (let i = 0; i < runs; i++) {
    const tab = await browser.openPage(page, { width: 1280, height: 800 });
    await tab.waitForFunction(() => performance.getEntriesByName('trk2scene:load').length > 0);
    await tab.evaluate(() => {
      window.longTasks = [];
      new PerformanceObserver((list) => {
        window.longTasks.push(...list.getEntries().map((e) => e.duration));
      }).observe({ type: 'longtask' });
      // The page's own scripts in the long frames (the Long Animation Frames
      // API), apart from the browser's drawing and compositing.
      window.longScripts = [];
      new PerformanceObserver((list) => {
        window.longScripts.push(...list.getEntries().flatMap((e) => e.scripts)
          .map((s) => s.duration));
      }).observe({ type: 'long-animation-frame' });
    });
    const input = await tab.$('#track-file');
    const state = await run(tab, () => input.uploadFile(track));
    // (0: no task of 50 ms or more.)
    samples[longest].push(await tab.evaluate(() => Math.max(0, ...window.longTasks)));
    samples[longestScript].push(await tab.evaluate(() => Math.max(0, ...window.longScripts)));
    if (state !== 'ready' || tab.errors.length > 0 || tab.requests.length > 0) {
      throw new Error(`run ${i + 1}: state ${state}, errors ${tab.errors}, ` +
                      `requests ${JSON.stringify(tab.requests)}`);
    }
    const last = (names) => tab.evaluate((list) => list.map((n) => performance
      .getEntriesByName(n).at(-1)?.duration), names);
    const got = await last(Object.keys(measures));
    Object.keys(measures).forEach((m, j) => samples[m].push(got[j]));
    const settled = await stroke(tab);
    if (settled !== 'ready' || tab.errors.length > 0 || tab.requests.length > 0) {
      throw new Error(`run ${i + 1}, the stroke: state ${settled}, errors ${tab.errors}`);
    }
    const edit = await last(Object.keys(strokeMeasures));
    Object.keys(strokeMeasures).forEach((m, j) => samples[`stroke ${m}`].push(edit[j]));
    await tab.close();
  }
} finally {
  await browser.close();
}

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
console.log(`${track.split('/').at(-1)} in ${page}, ${runs} runs in fresh tabs ` +
            `(load average ${loadavg().map((l) => l.toFixed(1)).join(' ')})`);
console.log(`${'measure'.padEnd(22)} ${'median'.padStart(8)} ${'lowest'.padStart(8)} ` +
            `${'highest'.padStart(8)}  what`);
const rows = [...Object.entries(measures),
  [longest, 'of the main thread, track handed over to "ready" (0: under 50 ms)'],
  [longestScript, 'of the page\'s scripts in those frames (0: no frame of 50 ms or more)'],
  ...Object.entries(strokeMeasures).map(([m, what]) => [`stroke ${m}`, what])];
for (const [name, what] of rows) {
  const values = samples[name];
  const ms = (v) => `${v.toFixed(0)} ms`.padStart(8);
  console.log(`${name.replace('trk2scene:', '').padEnd(22)} ${ms(median(values))} ` +
              `${ms(Math.min(...values))} ${ms(Math.max(...values))}  ${what}`);
}
const bytes = readFileSync(page);
console.log(`page size: ${bytes.length} bytes (${(bytes.length / 2 ** 20).toFixed(2)} MiB), ` +
            `${gzipSync(bytes, { level: 9 }).length} bytes gzipped`);
