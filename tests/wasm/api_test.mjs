// The JavaScript interface of trk2scene-module.mjs, in Node.js.
//
//   node api_test.mjs MODULE NATIVE_BUILD SOURCE_DIR
//
// - Every sample through all five functions gives what the native programs
//   give for the same files: exit status, messages and output, byte for byte.
// - A wrong argument is a TypeError with the message the interface documents;
//   any view of the bytes is taken.
// - The defaults built into the module are the repository's src/zuxlist and
//   src/mdls4zu; a list or library of the caller's, or none, is used instead.
//   The start element's model number is the scene format's, 8.
// - 10,000 calls in a row on one module, of random tracks with random element
//   lists and libraries, random bytes as scenes and as track texts: each gives
//   a result (status 0 and its output) or a message (status 1, no output),
//   and the allocator's bytes in use are the same after each call as before.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { generator, randomElementList, randomLibrary, randomScene, randomTrack } from
  './random_inputs.mjs';

const [modulePath, nativeBuild, sourceDir] = process.argv.slice(2).map((p) => path.resolve(p));
const { loadTrk2scene } = await import(pathToFileURL(modulePath).href);

const native = {
  trk2scene: path.join(nativeBuild, 'src/trk2scene'),
  scene2svg: path.join(nativeBuild, 'src/preview/scene2svg'),
  scene2gltf: path.join(nativeBuild, 'src/gltf/scene2gltf'),
  trk2txt: path.join(nativeBuild, 'src/tracktext/trk2txt'),
  txt2trk: path.join(nativeBuild, 'src/tracktext/txt2trk'),
};
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'trk2scene-api-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

// A native run in `cwd` with `files` laid out there first; its status,
// standard output and the output file `output` (undefined when none).
function nativeRun(program, cwd, files, args, output) {
  for (const [name, bytes] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(cwd, name)), { recursive: true });
    fs.writeFileSync(path.join(cwd, name), bytes);
  }
  fs.rmSync(output, { force: true });
  const r = spawnSync(native[program], args, { cwd });
  assert.equal(r.error, undefined, `${native[program]} did not run`);
  return {
    status: r.status,
    messages: new Uint8Array(r.stdout),
    output: fs.existsSync(output) ? new Uint8Array(fs.readFileSync(output)) : undefined,
  };
}

function expectSame(got, key, want, what) {
  assert.equal(got.status, want.status, `${what}: exit status`);
  assert.deepEqual(Buffer.from(got.messages), Buffer.from(want.messages), `${what}: messages`);
  assert.equal(got[key] === undefined, want.output === undefined, `${what}: output made or not`);
  if (want.output !== undefined) {
    assert.ok(Buffer.from(got[key]).equals(Buffer.from(want.output)), `${what}: output bytes`);
  }
}

const started = performance.now();
const t2s = await loadTrk2scene();
console.log(`module loaded in ${(performance.now() - started).toFixed(1)} ms`);

// ---- The defaults -----------------------------------------------------------------

const ourList = fs.readFileSync(path.join(sourceDir, 'src/zuxlist'));
const ourLibrary = fs.readFileSync(path.join(sourceDir, 'src/mdls4zu'));
assert.ok(Buffer.from(t2s.defaults.zuxlist).equals(ourList), 'the built-in src/zuxlist');
assert.ok(Buffer.from(t2s.defaults.mdls4zu).equals(ourLibrary), 'the built-in src/mdls4zu');
// The start element is model 8 (docs/preview.md: the scene format's own start).
assert.equal(t2s.startModel, 8);
// A track is 30 by 30 cells of 32 scene units (docs/formats.md), and the
// module says so to the page, which states neither.
assert.deepEqual(t2s.grid, { size: 30, cellUnits: 32 });
// Where txt2trk finds a text wrong, as numbers: "trk2scene-track " is 16
// bytes, so the unknown version under two comment lines is at line 3,
// column 17, where the message says it is; a text it reads has no `at`.
{
  const wrong = t2s.textToTrack('# a\n# b\ntrk2scene-track 2\n', { name: 'w.txt' });
  assert.equal(wrong.status, 1);
  assert.equal(Buffer.from(wrong.messages).toString(),
               "File 'w.txt', line 3, column 17: unknown version '2', expected 1\r\n");
  assert.deepEqual(wrong.at, { line: 3, column: 17 });
  const read = t2s.textToTrack(t2s.trackToText(new Uint8Array(1801)).text);
  assert.equal(read.status, 0);
  assert.equal(read.at, undefined);
}
// The file names the calls take: what plainName says is exactly what a call
// takes without a TypeError.
for (const [name, plain] of [['circuit.trk', true], ['é ü.trk', true], ['.hidden', true],
  ['', false], ['.', false], ['..', false], ['src', false], ['output', false],
  ['a/b.trk', false], ['a\0b', false], ['x\ud800.trk', false], [42, false]]) {
  assert.equal(t2s.plainName(name), plain, `plainName(${JSON.stringify(name)})`);
  let taken = true;
  try {
    t2s.trackToText(new Uint8Array(0), { name });
  } catch (error) {
    assert.ok(error instanceof TypeError, `${JSON.stringify(name)}: ${error}`);
    taken = false;
  }
  assert.equal(taken, plain, `a call with the name ${JSON.stringify(name)}`);
}

// ---- Wrong arguments: a TypeError that says what is expected, and nothing run -------------

{
  const track = fs.readFileSync(path.join(sourceDir, 'samples/circuit.trk'));
  const bytes = new Uint8Array(track);
  const scene = t2s.convert(track).scene;
  const noBytes = 'bytes expected (a Uint8Array, an ArrayBuffer or a string)';
  const noName = (name) => "a plain file name expected (text without '/', NUL or a lone " +
    `surrogate), not ${name}`;
  const before = t2s.bytesInUse();
  for (const [what, call, message] of [
    ['a number as the track', () => t2s.convert(42), `convert: track: ${noBytes}`],
    ['a Proxy of a Uint8Array', () => t2s.convert(new Proxy(bytes, {})),
      `convert: track: ${noBytes}`],
    ['a Proxy of an ArrayBuffer', () => t2s.sceneToSvg(new Proxy(scene.buffer, {})),
      `sceneToSvg: scene: ${noBytes}`],
    ['an element list that is no bytes', () => t2s.trackToText(track, { zuxlist: {} }),
      `trackToText: zuxlist: ${noBytes}`],
    ['a string where the options belong', () => t2s.convert(track, 'x.trk'),
      'convert: options expected as an object { zuxlist, mdls4zu, name }, not string'],
    ['null as the options', () => t2s.sceneToGlb(scene, null),
      'sceneToGlb: options expected as an object { name }, not null'],
    ['an array as the options', () => t2s.textToTrack('', ['x.txt']),
      'textToTrack: options expected as an object { name }, not object'],
    ['a misspelt option', () => t2s.convert(track, { nmae: 'x.trk' }),
      'convert: unknown option "nmae"; the options are { zuxlist, mdls4zu, name }'],
    ['a lone high surrogate in the name', () => t2s.convert(track, { name: 'x\ud800.trk' }),
      `convert: name: ${noName('"x\\ud800.trk"')}`],
    ['a lone low surrogate in the name', () => t2s.trackToText(track, { name: '\udc00' }),
      `trackToText: name: ${noName('"\\udc00"')}`],
    ['surrogates the wrong way round', () => t2s.sceneToGlb(scene, { name: '\udc00\ud800' }),
      `sceneToGlb: name: ${noName('"\\udc00\\ud800"')}`],
    ['a folder in the name', () => t2s.convert(track, { name: 'a/b.trk' }),
      `convert: name: ${noName('"a/b.trk"')}`],
  ]) {
    assert.throws(call, (e) => e instanceof TypeError && e.message === message,
                  `${what}: a TypeError "${message}"`);
  }
  assert.equal(t2s.bytesInUse(), before, 'nothing allocated by a refused call');
  // What is right is taken: a pair of surrogates, any view of the bytes.
  const named = t2s.convert(track, { name: '\ud83d\ude00.trk' });
  assert.equal(named.status, 0, 'a name with a character beyond the BMP');
  assert.ok(Buffer.from(named.scene).equals(Buffer.from(scene)));
  for (const view of [new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength),
    new Int8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength), bytes.slice().buffer]) {
    assert.ok(Buffer.from(t2s.convert(view).scene).equals(Buffer.from(scene)),
              `${Object.prototype.toString.call(view)} as the track`);
  }
}
console.log('wrong arguments refused with a TypeError each');

// ---- Every sample as the native programs make it --------------------------------------

const work = path.join(scratch, 'native');
fs.mkdirSync(work);
const samples = fs.readdirSync(path.join(sourceDir, 'samples')).filter((f) => f.endsWith('.trk'));
for (const file of samples) {
  const name = file.slice(0, -4);
  const track = fs.readFileSync(path.join(sourceDir, 'samples', file));
  const text = fs.readFileSync(path.join(sourceDir, 'samples', `${name}.txt`));
  const scenePath = path.join(work, `${name}.scene`);

  const converted = t2s.convert(track, { name: file });
  expectSame(converted, 'scene', nativeRun('trk2scene', sourceDir, {},
    [`samples/${file}`, scenePath], scenePath), `convert ${file}`);
  assert.equal(converted.status, 0);

  for (const [fn, program, key, extension] of [['sceneToSvg', 'scene2svg', 'svg', 'svg'],
    ['sceneToGlb', 'scene2gltf', 'glb', 'glb']]) {
    const out = path.join(work, `${name}.${extension}`);
    expectSame(t2s[fn](converted.scene, { name: `${name}.scene` }), key,
               nativeRun(program, work, {}, [`${name}.scene`, out], out), `${fn} ${name}`);
  }
  const textOut = path.join(work, `${name}.txt`);
  expectSame(t2s.trackToText(track, { name: file }), 'text',
             nativeRun('trk2txt', sourceDir, {}, [`samples/${file}`, textOut], textOut),
             `trackToText ${file}`);
  const trackOut = path.join(work, `${name}.trk`);
  expectSame(t2s.textToTrack(text, { name: `${name}.txt` }), 'track',
             nativeRun('txt2trk', sourceDir, {}, [`samples/${name}.txt`, trackOut], trackOut),
             `textToTrack ${name}.txt`);
}
console.log(`${samples.length} samples through the five functions as natively`);

// ---- A list and library of the caller's, or none ----------------------------------------

{
  const dir = path.join(scratch, 'own');
  const track = fs.readFileSync(path.join(sourceDir, 'samples/circuit.trk'));
  const list = Buffer.from('n 70 t 8 r 1\nn 4 t 10 r 0\n');
  const library = Buffer.from('my library\r\nwith a CR\rX and \x1a an end\n');
  for (const [what, options, files] of [
    ['own list and library', { zuxlist: list, mdls4zu: library },
      { 'src/zuxlist': list, 'src/mdls4zu': library }],
    ['no element list', { zuxlist: null }, { 'src/mdls4zu': ourLibrary }],
    ['no model library', { mdls4zu: null }, { 'src/zuxlist': ourList }],
    ['a malformed list and an empty library', { zuxlist: 'n 4 t', mdls4zu: '' },
      { 'src/zuxlist': 'n 4 t', 'src/mdls4zu': '' }],
  ]) {
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(dir);
    const out = path.join(dir, 'out.scene');
    const want = nativeRun('trk2scene', dir, { 'in.trk': track, ...files }, ['in.trk', out], out);
    expectSame(t2s.convert(track, options), 'scene', want, what);
  }
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir);
  const out = path.join(dir, 'c.txt');
  expectSame(t2s.trackToText(track, { zuxlist: null, name: 'in.trk' }), 'text',
             nativeRun('trk2txt', dir, { 'in.trk': track }, ['in.trk', out], out),
             'trackToText without a list');
}
console.log('lists and libraries of the caller, or none, as natively');

// ---- The built-in list and library, whatever came before --------------------------------

{
  // The data files stay in the module between calls; a call with its own, or
  // without them, or a change to the copies in `defaults`, must not leave a
  // later call anything but the built-in ones.
  const track = fs.readFileSync(path.join(sourceDir, 'samples/circuit.trk'));
  const first = t2s.convert(track);
  for (const [what, options] of [
    ['an own list and library', { zuxlist: 'n 70 t 8 r 1\n', mdls4zu: 'x\n' }],
    ['neither', { zuxlist: null, mdls4zu: null }],
    ['an own list only', { zuxlist: 'n 70 t 10 r 1\n' }],
  ]) {
    t2s.convert(track, options);
    const again = t2s.convert(track);
    assert.ok(Buffer.from(again.scene).equals(Buffer.from(first.scene)), `after ${what}: scene`);
    assert.ok(Buffer.from(again.messages).equals(Buffer.from(first.messages)),
              `after ${what}: messages`);
  }
  t2s.defaults.zuxlist.fill(32);
  t2s.defaults.mdls4zu.fill(32);
  assert.ok(Buffer.from(t2s.convert(track).scene).equals(Buffer.from(first.scene)),
            'a change to the copies in defaults changes nothing');
}
console.log('the built-in list and library whatever came before');

// ---- 10,000 calls in a row ------------------------------------------------------------

{
  const g = generator(20240524);
  const sound = t2s.convert(fs.readFileSync(path.join(sourceDir, 'samples/start-90.trk'))).scene;
  const soundText = fs.readFileSync(path.join(sourceDir, 'samples/start-0.txt'));
  const outputs = { convert: 'scene', sceneToSvg: 'svg', sceneToGlb: 'glb', trackToText: 'text',
    textToTrack: 'track' };
  const counts = { result: 0, message: 0 };
  for (let i = 0; i < 10000; ++i) {
    let fn;
    let input;
    let options = {};
    switch (i % 8) {
    case 0: case 1: case 2: case 3:
      fn = 'convert';
      input = randomTrack(g);
      options = { zuxlist: randomElementList(g), mdls4zu: randomLibrary(g, ourLibrary) };
      break;
    case 4:
      fn = 'sceneToSvg';
      input = randomScene(g, sound);
      break;
    case 5:
      fn = 'sceneToGlb';
      input = randomScene(g, sound);
      break;
    case 6:
      fn = 'trackToText';
      input = g.bytes(g.int(2000));
      break;
    default:
      fn = 'textToTrack';
      input = randomScene(g, soundText);
    }
    const before = t2s.bytesInUse();
    const r = t2s[fn](input, options);
    const after = t2s.bytesInUse();
    const what = `call ${i} (${fn})`;
    assert.equal(after, before, `${what}: bytes in use ${before} before, ${after} after`);
    assert.ok(r.status === 0 || r.status === 1, `${what}: status ${r.status}`);
    assert.ok(r.messages instanceof Uint8Array, `${what}: messages`);
    if (r.status === 0) {
      assert.ok(r[outputs[fn]] instanceof Uint8Array, `${what}: a result`);
      ++counts.result;
    } else {
      assert.ok(r.messages.length > 0, `${what}: a message`);
      if (fn !== 'convert') {
        assert.equal(r[outputs[fn]], undefined, `${what}: no output after a message`);
      }
      ++counts.message;
    }
  }
  console.log(`10000 calls: ${counts.result} results, ${counts.message} messages, ` +
              'bytes in use unchanged by every call');
}
console.log('1 passed, 0 failed');
