// The track editor's facts in the JavaScript module (trackCells, setCells,
// cellCodes, cellInfo, cellPictures, groundPicture), held to the native build's facts
// (tests/edit_facts, the same C++ run natively), in Node.js.
//
//   node facts_test.mjs MODULE NATIVE_BUILD SOURCE_DIR
//
// - Every sample: the codes of its cells, every cell of the circuit and a
//   few of each other sample as cellInfo, and changes on both layers, as the
//   native facts give them; the changed tracks also as worked out by hand
//   from the track layout (docs/formats.md).
// - The codes of both layers, the pictures of every code the list defines
//   on every terrain code that places something (and of each layer alone)
//   and the picture of the ground, with the default list and library, a list and library of the
//   caller's, none, and malformed ones.
// - Every fault as the native facts report it: status 1, the same message,
//   no result.
// - 2000 calls in a row of random facts on random tracks, lists and
//   libraries: each a result or a message, the allocator's bytes in use the
//   same after each call as before, and every 20th the same as natively.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { generator, randomElementList, randomLibrary, randomTrack } from './random_inputs.mjs';

const [modulePath, nativeBuild, sourceDir] = process.argv.slice(2).map((p) => path.resolve(p));
const { loadTrk2scene } = await import(pathToFileURL(modulePath).href);
const facts = path.join(nativeBuild, 'tests/edit_facts');
assert.ok(fs.existsSync(facts), `${facts} is missing: build the native tests first`);

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'trk2scene-facts-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));
const ourList = fs.readFileSync(path.join(sourceDir, 'src/zuxlist'));
const ourLibrary = fs.readFileSync(path.join(sourceDir, 'src/mdls4zu'));

// A native run of `edit_facts args...` in a fresh folder holding `files`
// (name -> bytes, null for none) and src/zuxlist and src/mdls4zu (ours
// unless given; null leaves the file out): { status, messages, output },
// output the bytes of the file named `out` (undefined when none).
let runs = 0;
function nativeFact(args, files = {}, { zuxlist = ourList, mdls4zu = ourLibrary } = {}) {
  const dir = path.join(scratch, `run-${++runs}`);
  fs.mkdirSync(path.join(dir, 'src'), { recursive: true });
  for (const [name, bytes] of Object.entries({ ...files, 'src/zuxlist': zuxlist,
    'src/mdls4zu': mdls4zu })) {
    if (bytes !== null) {
      fs.writeFileSync(path.join(dir, name), bytes);
    }
  }
  const r = spawnSync(facts, args, { cwd: dir });
  assert.equal(r.error, undefined, `${facts} did not run`);
  const out = path.join(dir, 'out');
  const result = {
    status: r.status,
    messages: new Uint8Array(r.stdout),
    output: fs.existsSync(out) ? new Uint8Array(fs.readFileSync(out)) : undefined,
  };
  fs.rmSync(dir, { recursive: true, force: true });
  return result;
}

const decode = (bytes) => new TextDecoder().decode(bytes);
const json = (bytes) => JSON.parse(decode(bytes));
// The bytes of cellPictures' pictures as the native run writes them.
const joined = (pictures) => Buffer.concat(pictures.flatMap((p) => [p, Buffer.from([0])]));

// The module's result `got` of a fact against the native run `want`: the
// same status and messages, and `same(got, want.output)` when there is an
// output, none after a message.
function expectFact(got, want, same, what) {
  assert.equal(got.status, want.status, `${what}: exit status`);
  assert.deepEqual(Buffer.from(got.messages), Buffer.from(want.messages), `${what}: messages`);
  if (want.output === undefined) {
    assert.deepEqual(Object.keys(got).sort(), ['messages', 'status'], `${what}: no result`);
  } else {
    same(got, want.output, what);
  }
}

const sameCells = (got, output, what) => assert.ok(
  Buffer.concat([got.element, got.terrain]).equals(Buffer.from(output)), `${what}: codes`);
const sameTrack = (got, output, what) => assert.ok(
  Buffer.from(got.track).equals(Buffer.from(output)), `${what}: track`);
const sameCodes = (got, output, what) => assert.deepEqual(got.codes, json(output).codes, what);
const sameCell = (got, output, what) => assert.deepEqual(got.cell, json(output), what);
const samePictures = (got, output, what) => assert.ok(
  joined(got.pictures).equals(Buffer.from(output)), `${what}: pictures`);

// The native command line of a list of changes or pictures.
const changeArgs = (changes) => changes.flatMap((c) => [c.column, c.row, c.layer, c.code])
  .map(String);
const pictureArgs = (cells) => cells.flatMap((c) => [c.element, c.terrain, c.layers])
  .map(String);

const t2s = await loadTrk2scene();

// ---- Every sample ---------------------------------------------------------------

const samples = fs.readdirSync(path.join(sourceDir, 'samples')).filter((f) => f.endsWith('.trk'));
let cellsAsked = 0;
for (const file of samples) {
  const track = fs.readFileSync(path.join(sourceDir, 'samples', file));
  expectFact(t2s.trackCells(track, { name: file }), nativeFact(['cells', file, 'out'],
    { [file]: track }), sameCells, `trackCells ${file}`);
  const cells = file === 'circuit.trk'
    ? Array.from({ length: 900 }, (_, i) => [i % 30 + 1, Math.floor(i / 30) + 1])
    : [[1, 1], [8, 17], [19, 11], [30, 30], [15, 15]];
  for (const [column, row] of cells) {
    expectFact(t2s.cellInfo(track, column, row, { name: file }),
               nativeFact(['cell', file, String(column), String(row), 'out'], { [file]: track }),
               sameCell, `cellInfo ${file} (${column},${row})`);
    ++cellsAsked;
  }
  const changes = [{ column: 19, row: 11, layer: 'element', code: 4 },
    { column: 19, row: 11, layer: 'terrain', code: 6 },
    { column: 1, row: 30, layer: 'element', code: 255 }];
  expectFact(t2s.setCells(track, changes, { name: file }),
             nativeFact(['set', file, 'out', ...changeArgs(changes)], { [file]: track }),
             sameTrack, `setCells ${file}`);
}
console.log(`${samples.length} samples: their cells, ${cellsAsked} cells and changes as natively`);

// ---- Changed tracks, worked out by hand -----------------------------------------------

{
  // Element (c, r) is byte 30 (30 - r) + c - 1, terrain (c, r) byte
  // 901 + 30 (r - 1) + c - 1; a short file grows to the changed byte, the
  // bytes it gains before it 255.
  const circuit = fs.readFileSync(path.join(sourceDir, 'samples/circuit.trk'));
  const cases = [
    ['a straight on the circuit', circuit, [{ column: 19, row: 11, layer: 'element', code: 4 }],
      (t) => { t[588] = 4; }],
    ['its cell raised', circuit, [{ column: 19, row: 11, layer: 'terrain', code: 6 }],
      (t) => { t[1219] = 6; }],
    ['the north-west and south-east corners', circuit,
      [{ column: 1, row: 1, layer: 'element', code: 70 },
        { column: 30, row: 30, layer: 'terrain', code: 2 }],
      (t) => { t[870] = 70; t[1800] = 2; }],
    ['an empty file', new Uint8Array(0), [{ column: 2, row: 30, layer: 'element', code: 4 }],
      () => Uint8Array.from([255, 4])],
    ['a file of 900 bytes, a terrain cell', new Uint8Array(900),
      [{ column: 3, row: 1, layer: 'terrain', code: 1 }],
      () => Uint8Array.from([...new Uint8Array(900), 255, 255, 255, 1])],
  ];
  for (const [what, track, changes, make] of cases) {
    const expected = Uint8Array.from(track);
    const made = make(expected) ?? expected;
    const got = t2s.setCells(track, changes);
    assert.equal(got.status, 0, what);
    assert.ok(Buffer.from(got.track).equals(Buffer.from(made)), what);
  }
  console.log(`${cases.length} changed tracks as worked out by hand`);
}

// ---- Codes and pictures, with every kind of list and library ----------------------------

{
  const list = Buffer.from('n 4 t 10 r 0\nn 9 t 99 whr 3\nt 8 hr 1\nn 70 t 8 r 2\n');
  const library = Buffer.from('models 1\r\nmodel 10 my-straight\r\ncolour 1 2 3\r\n' +
                              'box -1 -16 0 1 16 1\r\nend');
  const data = [
    ['the built-in list and library', {}, {}],
    ['a list and library of the caller', { zuxlist: list, mdls4zu: library },
      { zuxlist: list, mdls4zu: library }],
    ['no element list', { zuxlist: null }, { zuxlist: null }],
    ['no model library', { mdls4zu: null }, { mdls4zu: null }],
    ['a malformed list', { zuxlist: 'n 4 t' }, { zuxlist: Buffer.from('n 4 t') }],
    ['a malformed library', { mdls4zu: 'models 1\nmodel 10 x\nbox 1\nend\n' },
      { mdls4zu: Buffer.from('models 1\nmodel 10 x\nbox 1\nend\n') }],
    ['a library of another format', { mdls4zu: ourLibrary.subarray(30) },
      { mdls4zu: ourLibrary.subarray(30) }],
  ];
  let pictures = 0;
  for (const [what, options, files] of data) {
    for (const layer of ['element', 'terrain']) {
      expectFact(t2s.cellCodes(layer, options), nativeFact(['codes', layer, 'out'], {}, files),
                 sameCodes, `cellCodes ${layer}, ${what}`);
    }
    expectFact(t2s.groundPicture(options), nativeFact(['ground', 'out'], {}, files),
               (got, output) => assert.ok(Buffer.from(got.picture).equals(Buffer.from(output)),
                                          `groundPicture, ${what}`), `groundPicture, ${what}`);
    // Every code of our list on every terrain code that places something,
    // and both alone; in batches of the most one call draws.
    const elementCodes = t2s.cellCodes('element').codes.map((c) => c.code);
    const cells = [];
    for (let terrain = 0; terrain <= 18; ++terrain) {
      cells.push({ element: 0, terrain, layers: 'terrain' });
      for (const element of elementCodes) {
        cells.push({ element, terrain, layers: terrain === 0 ? 'element' : 'both' });
      }
    }
    for (let from = 0; from < cells.length; from += 256) {
      const batch = cells.slice(from, from + 256);
      expectFact(t2s.cellPictures(batch, options),
                 nativeFact(['pictures', 'out', ...pictureArgs(batch)], {}, files),
                 samePictures, `cellPictures ${from}.., ${what}`);
      pictures += batch.length;
    }
  }
  console.log(`codes and ${pictures} pictures with ${data.length} lists and libraries as natively`);
}

// ---- Every fault ------------------------------------------------------------------------

{
  const track = new Uint8Array(1801);
  const faults = [
    ['a cell outside the grid', (t) => t.setCells(track, [{ column: 31, row: 1, layer: 'element',
      code: 4 }], { name: 't.trk' }), ['set', 't.trk', 'out', '31', '1', 'element', '4']],
    ['a code beyond a byte', (t) => t.setCells(track, [{ column: 1, row: 1, layer: 'terrain',
      code: 256 }], { name: 't.trk' }), ['set', 't.trk', 'out', '1', '1', 'terrain', '256']],
    ['no change', (t) => t.setCells(track, [], { name: 't.trk' }), ['set', 't.trk', 'out']],
    ['a layer that is none', (t) => t.cellCodes('ground'), ['codes', 'ground', 'out']],
    ['a row outside the grid', (t) => t.cellInfo(track, 1, 0, { name: 't.trk' }),
      ['cell', 't.trk', '1', '0', 'out']],
    ['a picture of code -1', (t) => t.cellPictures([{ element: -1, terrain: 0, layers: 'both' }]),
      ['pictures', 'out', '-1', '0', 'both']],
    ['no picture', (t) => t.cellPictures([]), ['pictures', 'out']],
    ['257 pictures', (t) => t.cellPictures(Array(257).fill({ element: 4, terrain: 1,
      layers: 'both' })), ['pictures', 'out', ...Array(257).fill(['4', '1', 'both']).flat()]],
    ['a track beyond the text form', (t) => t.trackCells(new Uint8Array((1 << 20) + 1),
      { name: 't.trk' }), ['cells', 't.trk', 'out'], { 't.trk': new Uint8Array((1 << 20) + 1) }],
  ];
  for (const [what, call, args, files = { 't.trk': track }] of faults) {
    const want = nativeFact(args, files);
    assert.equal(want.status, 1, `${what}: natively a message`);
    expectFact(call(t2s), want, () => assert.fail(`${what}: a result`), what);
  }
  // Arguments that are not what a fact takes are the caller's error.
  for (const call of [() => t2s.setCells(track, [{ column: 1.5, row: 1, layer: 'element',
    code: 4 }]), () => t2s.setCells(track, { column: 1 }), () => t2s.cellCodes('element\0'),
  () => t2s.cellPictures([{ element: 4, terrain: '1', layers: 'both' }])]) {
    assert.throws(call, TypeError);
  }
  console.log(`${faults.length} faults as natively`);
}

// ---- 2000 calls in a row ----------------------------------------------------------------

{
  const g = generator(20240613);
  const layers = ['terrain', 'element', 'both'];
  const counts = { result: 0, message: 0, compared: 0 };
  for (let i = 0; i < 2000; ++i) {
    const track = randomTrack(g);
    const zuxlist = g.next() < 0.5 ? ourList : randomElementList(g);
    const mdls4zu = randomLibrary(g, ourLibrary);
    const code = () => (g.next() < 0.95 ? g.int(256) : g.pick([-1, 256, 1000]));
    const cell = () => (g.next() < 0.95 ? 1 + g.int(30) : g.pick([0, 31, -5]));
    let call;
    let args;
    let same;
    switch (i % 5) {
    case 0:
      call = (t) => t.trackCells(track, { name: 't.trk' });
      args = ['cells', 't.trk', 'out'];
      same = sameCells;
      break;
    case 1: {
      const changes = Array.from({ length: 1 + g.int(20) }, () => ({
        column: cell(), row: cell(), layer: g.pick(['element', 'terrain']), code: code() }));
      call = (t) => t.setCells(track, changes, { name: 't.trk' });
      args = ['set', 't.trk', 'out', ...changeArgs(changes)];
      same = sameTrack;
      break;
    }
    case 2: {
      const layer = g.pick(['element', 'terrain']);
      call = (t) => t.cellCodes(layer, { zuxlist, mdls4zu });
      args = ['codes', layer, 'out'];
      same = sameCodes;
      break;
    }
    case 3: {
      const [column, row] = [cell(), cell()];
      call = (t) => t.cellInfo(track, column, row, { zuxlist, mdls4zu, name: 't.trk' });
      args = ['cell', 't.trk', String(column), String(row), 'out'];
      same = sameCell;
      break;
    }
    default: {
      const cells = Array.from({ length: 1 + g.int(8) }, () => ({
        element: code(), terrain: code(), layers: g.pick(layers) }));
      call = (t) => t.cellPictures(cells, { zuxlist, mdls4zu });
      args = ['pictures', 'out', ...pictureArgs(cells)];
      same = samePictures;
    }
    }
    const before = t2s.bytesInUse();
    const got = call(t2s);
    const after = t2s.bytesInUse();
    const what = `call ${i} (${args[0]})`;
    assert.equal(after, before, `${what}: bytes in use ${before} before, ${after} after`);
    assert.ok(got.status === 0 || got.status === 1, `${what}: status ${got.status}`);
    if (got.status === 0) {
      ++counts.result;
    } else {
      assert.ok(got.messages.length > 0, `${what}: a message`);
      ++counts.message;
    }
    if (i % 20 === 0) {
      expectFact(got, nativeFact(args, { 't.trk': track }, { zuxlist, mdls4zu }), same, what);
      ++counts.compared;
    }
  }
  console.log(`2000 calls: ${counts.result} results, ${counts.message} messages, bytes in use ` +
              `unchanged by every call, ${counts.compared} compared with the native facts`);
}
console.log('1 passed, 0 failed');
