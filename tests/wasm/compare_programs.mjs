// The programs of another build against the native programs: for every case
// both run on copies of the same files, and their standard output, standard
// error, exit status and every file they leave must be the same bytes.
//
//   node compare_programs.mjs NATIVE_BUILD OTHER_PROGRAMS SOURCE_DIR [TRACKS [NAME [DRIVER...]]]
//
// OTHER_PROGRAMS is the folder of the other build's programs: those of the
// WebAssembly build (trk2scene.js, ... run by Node.js), or scripts named as
// the programs (trk2scene, ..., the Windows build's run by Wine). NAME names
// that build in the messages ("WebAssembly" unless given). DRIVER, where
// given, is the command that runs that build's program_cases
// (tests/support/program_cases.cpp): the cases that are plain files in a
// folder then run on that side in two such processes, one a core, as the
// programs' own entry points, instead of in a process each (starting
// Node.js or Wine costs far more than a case); the native side always runs
// the native programs themselves.
//
// The cases: every sample through all five programs; scene files with every
// kind of problem through scene2svg and scene2gltf, and random changes of a
// sound scene; tracks and texts through trk2txt and txt2trk; names in other
// scripts and paths longer than 260 characters; and TRACKS
// (1000 unless given) seeded random tracks with random element lists and
// model libraries through trk2scene.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { generator, randomElementList, randomLibrary, randomScene, randomTrack } from
  './random_inputs.mjs';

const [nativeBuild, otherPrograms, sourceDir] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const tracksArg = process.argv[5];
const randomTracks = Number(tracksArg ?? 1000);
const otherName = process.argv[6] ?? 'WebAssembly';
const driver = process.argv.slice(7);
const nativePrograms = {
  trk2scene: 'src/trk2scene',
  scene2svg: 'src/preview/scene2svg',
  scene2gltf: 'src/gltf/scene2gltf',
  trk2txt: 'src/tracktext/trk2txt',
  txt2trk: 'src/tracktext/txt2trk',
};
for (const [name, where] of Object.entries(nativePrograms)) {
  nativePrograms[name] = path.join(nativeBuild, where);
  if (!fs.existsSync(nativePrograms[name])) {
    console.error(`${nativePrograms[name]} is missing: build the native programs first ` +
                  '(cmake --workflow --preset default)');
    process.exit(1);
  }
}
const otherProgram = (name) => {
  const script = path.join(otherPrograms, `${name}.js`);
  return fs.existsSync(script) ? script : path.join(otherPrograms, name);
};

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'trk2scene-compare-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

// ---- Running one side of a case ----------------------------------------------------

function layOut(dir, files) {
  fs.mkdirSync(dir, { recursive: true });
  for (const [name, content] of Object.entries(files)) {
    const where = path.join(dir, name);
    if (content === 'folder') {
      fs.mkdirSync(where, { recursive: true });
    } else {
      fs.mkdirSync(path.dirname(where), { recursive: true });
      fs.writeFileSync(where, content);
    }
  }
}

// Every file and folder under `dir`, name -> bytes (or 'folder').
function contents(dir, prefix = '') {
  const found = {};
  for (const entry of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) =>
    a.name < b.name ? -1 : 1)) {
    const name = prefix + entry.name;
    if (entry.isDirectory()) {
      found[name] = 'folder';
      Object.assign(found, contents(path.join(dir, entry.name), `${name}/`));
    } else {
      found[name] = fs.readFileSync(path.join(dir, entry.name));
    }
  }
  return found;
}

function run(program, args, cwd) {
  return new Promise((resolve) => {
    const child = spawn(program, args, { cwd, stdio: ['ignore', 'pipe', 'pipe'] });
    const out = [];
    const err = [];
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => err.push(d));
    child.on('close', (status, signal) => resolve({
      status: signal ? `signal ${signal}` : status,
      stdout: Buffer.concat(out),
      stderr: Buffer.concat(err),
    }));
  });
}

// Runs the case on one side in its own folder; `{dir}` in an argument
// stands for that folder.
async function side(c, program, dir) {
  layOut(dir, c.files);
  const args = c.args.map((a) => a.replaceAll('{dir}', dir));
  const result = await run(program, args, c.cwd === 'source' ? sourceDir : dir);
  result.files = contents(dir);
  return result;
}

function same(a, b) {
  return (a === 'folder' || b === 'folder') ? a === b : Buffer.compare(a, b) === 0;
}

// The first difference between the two results, or null.
function difference(n, w) {
  if (n.status !== w.status) {
    return `exit status ${n.status} (native) vs ${w.status} (${otherName})`;
  }
  if (!same(n.stdout, w.stdout)) {
    return `standard output ${JSON.stringify(n.stdout.toString('latin1'))} vs ` +
           `${JSON.stringify(w.stdout.toString('latin1'))}`;
  }
  if (!same(n.stderr, w.stderr)) {
    return `standard error ${JSON.stringify(n.stderr.toString())} vs ` +
           `${JSON.stringify(w.stderr.toString().slice(0, 300))}`;
  }
  const names = new Set([...Object.keys(n.files), ...Object.keys(w.files)]);
  for (const name of names) {
    if (!(name in n.files) || !(name in w.files)) {
      return `file ${name} left by one side only`;
    }
    if (!same(n.files[name], w.files[name])) {
      return `file ${name} differs`;
    }
  }
  return null;
}

// ---- The cases ---------------------------------------------------------------------------

const cases = [];
const read = (name) => fs.readFileSync(path.join(sourceDir, name));
const samples = fs.readdirSync(path.join(sourceDir, 'samples'))
  .filter((f) => f.endsWith('.trk')).map((f) => f.slice(0, -4)).sort();

// Scenes of the samples, made once by the native converter, as inputs.
const sampleScenes = {};
for (const name of samples) {
  const dir = path.join(scratch, 'scenes');
  fs.mkdirSync(dir, { recursive: true });
  const made = await run(nativePrograms.trk2scene,
                         [`samples/${name}.trk`, path.join(dir, `${name}.scene`)], sourceDir);
  if (made.status !== 0) {
    console.error(`the native converter failed on samples/${name}.trk`);
    process.exit(1);
  }
  sampleScenes[name] = fs.readFileSync(path.join(dir, `${name}.scene`));
}

for (const name of samples) {
  cases.push({ name: `trk2scene samples/${name}.trk`, program: 'trk2scene', cwd: 'source',
    files: {}, args: [`samples/${name}.trk`, `{dir}/${name}.scene`] });
  cases.push({ name: `trk2txt samples/${name}.trk`, program: 'trk2txt', cwd: 'source',
    files: {}, args: [`samples/${name}.trk`, `{dir}/${name}.txt`] });
  cases.push({ name: `txt2trk samples/${name}.txt`, program: 'txt2trk', cwd: 'source',
    files: {}, args: [`samples/${name}.txt`, `{dir}/${name}.trk`] });
  for (const [program, extension] of [['scene2svg', 'svg'], ['scene2gltf', 'glb']]) {
    cases.push({ name: `${program} ${name}.scene`, program, files: {
      [`${name}.scene`]: sampleScenes[name] }, args: [`${name}.scene`, `out.${extension}`] });
  }
}

// Scene files with every kind of problem, from the circuit's scene.
const circuit = sampleScenes.circuit.toString('latin1');
const header = circuit.split('\r\n').slice(0, 6).join('\r\n') + '\r\n';
const countAt = circuit.search(/objects \d+\r\n/);
const objects = circuit.slice(countAt);
const library = circuit.slice(header.length, countAt);
const edited = (from, to) => circuit.replace(from, to);
const colours = Array.from({ length: 256 }, (_, v) => `colour ${v} ${255 - v} ${v}\r\n` +
  `box ${v} 0 0 ${v + 1} 1 1\r\n`).join('');
const sceneFiles = {
  'sound.scene': circuit,
  'lf.scene': circuit.replaceAll('\r\n', '\n'),
  'no-final-line-end.scene': circuit.slice(0, -2),
  'header-only.scene': header,
  'plain.scene': 'ambient 0.5\r\n',
  'empty.scene': '',
  'foreign.scene': header + 'Library of another viewer\r\n{ 1 2 3 }\r\n' + objects,
  'partial.scene': edited('model 82 grass', 'model 83 grass'),
  'count-too-high.scene': edited(/objects \d+/, 'objects 5000'),
  'count-too-low.scene': edited(/objects \d+/, 'objects 3'),
  'count-joined.scene': header + library.slice(0, -2) + objects,
  'bad-colour.scene': edited('colour 92 92 100', 'colour 92 92 300'),
  'bad-box.scene': edited('box -6 -16 0 6 16 0.5', 'box -6 -16 0 6 16'),
  'long-numbers.scene': edited('-1.500 20.000', '-1.50000000000000000000000000001 2.0e1'),
  'exponents.scene': edited('-1.500 20.000', '-15e-1 0.2E+2'),
  'hex.scene': edited('-1.500 20.000', '-0x1.8p0 20'),
  'limit.scene': edited('-1.500 20.000', '-1000000000.0000001 1e9'),
  'beyond.scene': edited('-1.500 20.000', '-1000000000.001 20'),
  'turns.scene': header + library +
    'objects 4\r\n8 0 0 0 0 0 123456.789 1 0\r\n10 1 2 3 0 0 -987654321.5 1 0\r\n' +
    '11 0 0 0 0 0 0.7853981633974483 1 0\r\n12 5 5 5 0 0 1e-300 1 0\r\n',
  'colours.scene': header + `models 1\r\nmodel 7 palette\r\n${colours}end\r\n` +
    'objects 1\r\n7 0 0 0 0 0 0 1 0\r\n',
};
for (const [program, extension] of [['scene2svg', 'svg'], ['scene2gltf', 'glb']]) {
  for (const [name, text] of Object.entries(sceneFiles)) {
    cases.push({ name: `${program} ${name}`, program, files: { [name]: Buffer.from(text, 'latin1') },
      args: [name, `out.${extension}`], plain: true });
  }
  const files = { 's.scene': sampleScenes['start-90'], dir: 'folder', 'out.x': 'old contents' };
  for (const args of [['missing.scene', 'out.x'], ['dir', 'out.x'], ['s.scene', 'no/out.x'],
    ['s.scene', './s.scene'], ['s.scene', '/dev/full'], ['s.scene', 'out.x']]) {
    cases.push({ name: `${program} ${args.join(' ')}`, program, files, args });
  }
  const g = generator(program === 'scene2svg' ? 11 : 12);
  for (let i = 0; i < 50; ++i) {
    cases.push({ name: `${program} random scene ${i}`, program,
      files: { 'r.scene': randomScene(g, sampleScenes['start-0']) }, args: ['r.scene', 'out.x'],
      plain: true });
  }
}

// Tracks and texts.
{
  const g = generator(13);
  const ours = read('src/zuxlist');
  for (let i = 0; i < 20; ++i) {
    const files = { 't.trk': randomTrack(g) };
    if (i % 2 === 0) {
      files['src/zuxlist'] = i % 4 === 0 ? ours : randomElementList(g);
    }
    cases.push({ name: `trk2txt random track ${i}`, program: 'trk2txt', files,
      args: ['t.trk', 't.txt'], plain: true });
  }
  const text = read('samples/circuit.txt').toString('latin1');
  const broken = {
    'header.txt': text.replace('trk2scene-track 1', 'trk2scene-track 2'),
    'code.txt': text.replace(/\b0 0 0\b/, '0 300 0'),
    'short-row.txt': text.replace(/ 0\n/, '\n'),
    'letters.txt': text.replace(/\b0\b/, 'x'),
    'empty.txt': '',
  };
  for (const [name, t] of Object.entries(broken)) {
    cases.push({ name: `txt2trk ${name}`, program: 'txt2trk',
      files: { [name]: Buffer.from(t, 'latin1'), 'out.trk': 'old' }, args: [name, 'out.trk'],
      plain: true });
  }
  for (let i = 0; i < 20; ++i) {
    cases.push({ name: `txt2trk random text ${i}`, program: 'txt2trk',
      files: { 'r.txt': randomScene(g, Buffer.from(text, 'latin1')) }, args: ['r.txt', 'r.trk'],
      plain: true });
  }
}

// Names in other scripts (quoted in messages too), and paths longer than
// Windows' old limit of 260 characters.
{
  const track = read('samples/circuit.trk');
  const data = { 'src/zuxlist': read('src/zuxlist'), 'src/mdls4zu': read('src/mdls4zu') };
  const named = 'piste ✓ Ω – 東京.trk';
  cases.push({ name: 'trk2scene, names in other scripts', program: 'trk2scene',
    files: { [named]: track, ...data }, args: [named, 'scène ✓.scene'] });
  cases.push({ name: 'scene2svg, names in other scripts', program: 'scene2svg',
    files: { 'scène ✓.scene': sampleScenes.circuit }, args: ['scène ✓.scene', 'vue ✓.svg'] });
  cases.push({ name: 'scene2gltf, a missing scene in another script', program: 'scene2gltf',
    files: {}, args: ['manque ✓.scene', 'out.glb'] });
  const deep = ['a'.repeat(100), 'b'.repeat(100), 'c'.repeat(60)].join('/');
  cases.push({ name: 'trk2txt, a path of 270 characters', program: 'trk2txt',
    files: { [`${deep}/t.trk`]: track, ...data }, args: [`${deep}/t.trk`, `${deep}/t.txt`] });
  cases.push({ name: 'txt2trk, a path of 270 characters', program: 'txt2trk',
    files: { [`${deep}/t.txt`]: read('samples/circuit.txt') },
    args: [`${deep}/t.txt`, `${deep}/t.trk`] });
  cases.push({ name: 'trk2scene, a path of 270 characters', program: 'trk2scene',
    files: { [`${deep}/t.trk`]: track, ...data }, args: [`${deep}/t.trk`, `${deep}/t.scene`] });
}

// Random tracks with random element lists and libraries through the converter.
{
  const g = generator(20240523);
  const ours = read('src/mdls4zu');
  for (let i = 0; i < randomTracks; ++i) {
    const files = { 'in.trk': randomTrack(g), 'src/zuxlist': randomElementList(g),
      'src/mdls4zu': randomLibrary(g, ours) };
    cases.push({ name: `trk2scene random track ${i}`, program: 'trk2scene', files,
      args: ['in.trk', 'out.scene'], plain: true });
  }
}

// ---- Both sides of every case -------------------------------------------------------------

// Wine on a loaded machine has lost a program's standard output once (an
// exit status 1 with nothing printed, for a random scene whose message every
// other run prints) and once a program's output file: for the Windows build a
// difference is run again, both sides, and what does not come back is
// reported as such instead of failing. A difference of the programs
// themselves comes back every time.
const secondChance = otherName === 'Windows';

// The other side of the cases `indices` through one process of DRIVER, each
// in a folder of its own (removed by `compared`); index -> result without
// the files, or a string that says why the process failed.
async function driven(indices, attempt) {
  const jobs = [];
  for (const index of indices) {
    const c = cases[index];
    const folder = `${index}-${attempt}-other`;
    layOut(path.join(scratch, folder), c.files);
    const fields = [folder, c.program, ...c.args];
    if (fields.some((f) => /[\t\n]/.test(f))) {
      throw new Error(`${c.name}: a tab or a line feed in an argument`);
    }
    jobs.push(fields.join('\t'));
  }
  const name = `jobs-${indices[0]}-${attempt}`;
  fs.writeFileSync(path.join(scratch, name), `${jobs.join('\n')}\n`);
  const ran = await run(driver[0], [...driver.slice(1), name, `${name}.results`], scratch);
  if (ran.status !== 0 || ran.stdout.length > 0 || ran.stderr.length > 0) {
    return `program_cases: exit status ${ran.status}, standard output ` +
           `${JSON.stringify(ran.stdout.toString('latin1').slice(0, 300))}, standard error ` +
           `${JSON.stringify(ran.stderr.toString().slice(0, 300))}`;
  }
  const bytes = fs.readFileSync(path.join(scratch, `${name}.results`));
  const results = new Map();
  let at = 0;
  for (const index of indices) {
    const end = bytes.indexOf(10, at);
    const [status, size] = bytes.subarray(at, end).toString().split(' ').map(Number);
    results.set(index, { status, stdout: bytes.subarray(end + 1, end + 1 + size),
                         stderr: Buffer.alloc(0) });
    at = end + 1 + size;
  }
  if (at !== bytes.length) {
    return `program_cases: ${bytes.length - at} bytes of results past the last case`;
  }
  return results;
}

// Both sides of case `index`, in folders of their own that are removed
// afterwards; the difference, or null. `other`, where given, is the other
// side's result from `driven`, whose folder holds its files.
async function compared(index, attempt, other) {
  const c = cases[index];
  const nativeDir = path.join(scratch, `${index}-${attempt}-native`);
  const otherDir = path.join(scratch, `${index}-${attempt}-other`);
  const n = await side(c, nativePrograms[c.program], nativeDir);
  let w = other;
  if (w === undefined) {
    w = await side(c, otherProgram(c.program), otherDir);
  } else {
    w.files = contents(otherDir);
  }
  fs.rmSync(nativeDir, { recursive: true, force: true });
  fs.rmSync(otherDir, { recursive: true, force: true });
  return difference(n, w);
}

// The other side of one case again, the way it ran the first time.
async function again(index) {
  if (driver.length === 0 || !cases[index].plain) {
    return compared(index, 2);
  }
  const results = await driven([index], 2);
  return typeof results === 'string' ? results : compared(index, 2, results.get(index));
}

let failures = 0;

// Two cases at a time, each through `compare(index)`.
async function each(indices, compare) {
  let next = 0;
  async function worker() {
    while (next < indices.length) {
      const index = indices[next++];
      const c = cases[index];
      const diff = await compare(index);
      if (diff === null) {
        continue;
      }
      if (secondChance && await again(index) === null) {
        console.log(`NOT AGAIN: ${c.name}: ${diff} (both sides agreed on a second run)`);
        continue;
      }
      ++failures;
      console.log(`DIFFERENT: ${c.name}: ${diff}`);
    }
  }
  await Promise.all([worker(), worker()]);
}

const plain = driver.length === 0 ? [] : cases.flatMap((c, i) => (c.plain ? [i] : []));
const own = cases.flatMap((c, i) => (driver.length > 0 && c.plain ? [] : [i]));
await each(own, (index) => compared(index, 1));
if (plain.length > 0) {
  const halves = [plain.filter((_, k) => k % 2 === 0), plain.filter((_, k) => k % 2 === 1)];
  const results = await Promise.all(halves.map((half) => driven(half, 1)));
  for (const [h, result] of results.entries()) {
    if (typeof result === 'string') {
      failures += halves[h].length;
      console.log(`DIFFERENT: ${halves[h].length} cases: ${result}`);
      halves[h] = [];
    }
  }
  const other = new Map(results.flatMap((r) => (typeof r === 'string' ? [] : [...r])));
  await each(halves.flat(), (index) => compared(index, 1, other.get(index)));
}
console.log(`${plain.length} of the cases through program_cases`);
console.log(`${cases.length - failures} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
