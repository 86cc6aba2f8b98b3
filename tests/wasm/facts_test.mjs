// The track editor's facts in the JavaScript module (trackCells, setCells,
// cellCodes, cellInfo, startElements, trackNotes, cellPictures,
// groundPicture, newTrack, textWithChanges, pieceDescriptions), held to the
// native build's facts (tests/edit_facts, the same C++ run natively), in
// Node.js.
//
//   node facts_test.mjs MODULE NATIVE_BUILD SOURCE_DIR
//
// - Every sample: the codes of its cells, every cell of the circuit and a
//   few of each other sample as cellInfo, its start elements, changes on
//   both layers and its text with them written in, as the native facts give
//   them; the changed tracks also as worked out by hand from the track
//   layout (docs/formats.md), and new tracks.
// - The codes of both layers, the pictures of every code the list defines
//   on every terrain code that places something (and of each layer alone)
//   and the picture of the ground, with the default list and library, a list and library of the
//   caller's, none, and malformed ones.
// - Every fault as the native facts report it: status 1, the same message,
//   no result; arguments of the wrong kind a TypeError that says what is
//   expected, before anything runs.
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
const sameStarts = (got, output, what) => assert.deepEqual(got.starts, json(output).starts, what);
const sameNotes = (got, output, what) => assert.ok(
  Buffer.from(got.notes).equals(Buffer.from(output)), `${what}: notes`);
const sameText = (got, output, what) => assert.ok(
  Buffer.from(got.text).equals(Buffer.from(output)), `${what}: text`);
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
  const changed = t2s.setCells(track, changes, { name: file });
  expectFact(changed, nativeFact(['set', file, 'out', ...changeArgs(changes)], { [file]: track }),
             sameTrack, `setCells ${file}`);
  expectFact(t2s.startElements(track, { name: file }),
             nativeFact(['starts', file, 'out'], { [file]: track }), sameStarts,
             `startElements ${file}`);
  expectFact(t2s.trackNotes(track, { name: file }),
             nativeFact(['notes', file, 'out'], { [file]: track }), sameNotes,
             `trackNotes ${file}`);
  const text = t2s.trackToText(track).text;
  expectFact(t2s.textWithChanges(text, track, changed.track, { name: 'my.txt' }),
             nativeFact(['text', 'my.txt', 'a.trk', 'b.trk', 'out'],
                        { 'my.txt': text, 'a.trk': track, 'b.trk': changed.track }),
             sameText, `textWithChanges ${file}`);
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
  // A new track: elements and the unused byte 0, then 900 terrain codes.
  for (const terrain of [0, 1, 18, 255]) {
    const made = t2s.newTrack(terrain);
    assert.equal(made.status, 0);
    assert.ok(Buffer.from(made.track).equals(Buffer.concat([Buffer.alloc(901),
      Buffer.alloc(900, terrain)])), `a new track on terrain ${terrain}`);
  }
  console.log(`${cases.length} changed tracks and 4 new ones as worked out by hand`);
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
    // The ground needs no element list, and takes none.
    const library = 'mdls4zu' in options ? { mdls4zu: options.mdls4zu } : {};
    expectFact(t2s.groundPicture(library), nativeFact(['ground', 'out'], {}, files),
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

// ---- What each code is as a piece of road ----------------------------------------------

{
  const ours = fs.readFileSync(path.join(sourceDir, 'src/elements.txt'));
  const samePieces = (got, output, what) => assert.deepEqual(got.pieces, json(output).pieces,
                                                             what);
  const descriptions = [
    ['the built-in descriptions', {}, { 'src/elements.txt': ours }],
    ['descriptions of the caller', { elements: '36 curve joins s e : c\n37 curve joins e n : d\n' },
      { 'src/elements.txt': '36 curve joins s e : c\n37 curve joins e n : d\n' }],
    ['no descriptions', { elements: null }, {}],
    ['malformed ones', { elements: '4 straight joins n north : a\n' },
      { 'src/elements.txt': '4 straight joins n north : a\n' }],
    ['a name with a quote and a backslash', { elements: '4 straight joins n s : "a\\b"\n' },
      { 'src/elements.txt': '4 straight joins n s : "a\\b"\n' }],
  ];
  for (const [what, options, files] of descriptions) {
    expectFact(t2s.pieceDescriptions(options), nativeFact(['pieces', 'out'], files),
               samePieces, `pieceDescriptions, ${what}`);
  }
  assert.ok(Buffer.from(t2s.defaults.elements).equals(ours), 'the built-in descriptions are ours');
  // By hand, from src/elements.txt: the curve 36 joins s and e (listed n, e,
  // s, w); turned counter-clockwise it joins e and n (37), clockwise w and s
  // (39); mirrored east-west s and w (39), north-south n and e (37).
  const curve = t2s.pieceDescriptions().pieces.find((p) => p.code === 36);
  assert.deepEqual(curve, {
    code: 36, family: 'curve', name: 'curve joining the south and east sides',
    joins: { e: 'ground', s: 'ground' }, faces: null, rises: null,
    turnCounterClockwise: 37, turnClockwise: 39, mirrorEastWest: 39, mirrorNorthSouth: 37,
  });
  const fault = t2s.pieceDescriptions({ elements: '4 straight joins n north : a\n' });
  assert.equal(decode(fault.messages),
               "File 'src/elements.txt', line 1: side 'north' not recognized\r\n");
  assert.throws(() => t2s.pieceDescriptions({ zuxlist: null }),
                (e) => e instanceof TypeError && e.message ===
                  'pieceDescriptions: unknown option "zuxlist"; the options are { elements }');
  console.log(`pieceDescriptions with ${descriptions.length} kinds of descriptions as natively`);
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
    ['a new track on terrain 256', (t) => t.newTrack(256), ['new', '256', 'out']],
    ['starts under a malformed list', (t) => t.startElements(track, { zuxlist: 'n 4 t',
      name: 't.trk' }), ['starts', 't.trk', 'out'], { 't.trk': track },
    { zuxlist: Buffer.from('n 4 t') }],
    ['a text that is none', (t) => t.textWithChanges('trk2scene-track 2\n', track, track,
      { name: 't.txt' }), ['text', 't.txt', 'a.trk', 'a.trk', 'out'],
    { 't.txt': 'trk2scene-track 2\n', 'a.trk': track }],
    ['a change of the tail', (t) => t.textWithChanges(t.trackToText(track).text,
      Uint8Array.of(...track, 1), Uint8Array.of(...track, 2), { name: 't.txt' }),
    ['text', 't.txt', 'a.trk', 'b.trk', 'out'], { 't.txt': t2s.trackToText(track).text,
      'a.trk': Uint8Array.of(...track, 1), 'b.trk': Uint8Array.of(...track, 2) }],
  ];
  for (const [what, call, args, files = { 't.trk': track }, data] of faults) {
    const want = nativeFact(args, files, data);
    assert.equal(want.status, 1, `${what}: natively a message`);
    expectFact(call(t2s), want, () => assert.fail(`${what}: a result`), what);
  }
  // Arguments that are not what a fact takes are the caller's error: a
  // TypeError that says what is expected, with nothing run.
  const noBytes = 'bytes expected (a Uint8Array, an ArrayBuffer or a string)';
  const before = t2s.bytesInUse();
  const wrong = [
    [() => t2s.setCells(track, [{ column: 1.5, row: 1, layer: 'element', code: 4 }]),
      'setCells: column: a whole number expected, not 1.5'],
    [() => t2s.setCells(track, { column: 1 }), 'setCells: changes: a list expected'],
    [() => t2s.cellCodes('element\0'), 'cellCodes: layer: a word expected, not "element\\u0000"'],
    [() => t2s.cellPictures([{ element: 4, terrain: '1', layers: 'both' }]),
      'cellPictures: terrain: a whole number expected, not "1"'],
    [() => t2s.trackCells(track, 't.trk'),
      'trackCells: options expected as an object { name }, not string'],
    [() => t2s.setCells(track, [], null),
      'setCells: options expected as an object { name }, not null'],
    [() => t2s.cellCodes('element', { zuxlist: null, mdl4zu: null }),
      'cellCodes: unknown option "mdl4zu"; the options are { zuxlist, mdls4zu }'],
    [() => t2s.cellInfo(track, 1, 1, ['t.trk']),
      'cellInfo: options expected as an object { zuxlist, mdls4zu, name }, not object'],
    [() => t2s.cellInfo(track, 1, '1'), 'cellInfo: row: a whole number expected, not "1"'],
    [() => t2s.startElements(track, { mdls4zu: null }),
      'startElements: unknown option "mdls4zu"; the options are { zuxlist, name }'],
    [() => t2s.trackNotes(track, { mdls4zu: null }),
      'trackNotes: unknown option "mdls4zu"; the options are { zuxlist, name }'],
    [() => t2s.startElements(track, { name: 'a/b.trk' }),
      'startElements: name: a plain file name expected (text without \'/\', NUL or a lone ' +
      'surrogate), not "a/b.trk"'],
    [() => t2s.cellPictures([], 3),
      'cellPictures: options expected as an object { zuxlist, mdls4zu }, not number'],
    [() => t2s.groundPicture({ zuxlist: null }),
      'groundPicture: unknown option "zuxlist"; the options are { mdls4zu }'],
    [() => t2s.newTrack(), 'newTrack: terrain: a whole number expected, not undefined'],
    [() => t2s.textWithChanges('', track, 42), `textWithChanges: after: ${noBytes}`],
    [() => t2s.textWithChanges({}, track, track), `textWithChanges: text: ${noBytes}`],
    [() => t2s.textWithChanges('', track, track, { name: 'src' }),
      'textWithChanges: name: a plain file name expected (text without \'/\', NUL or a lone ' +
      'surrogate), not "src"'],
  ];
  for (const [call, message] of wrong) {
    assert.throws(call, (e) => e instanceof TypeError && e.message === message,
                  `a TypeError "${message}"`);
  }
  assert.equal(t2s.bytesInUse(), before, 'nothing allocated by a refused call');
  console.log(`${faults.length} faults as natively, ${wrong.length} wrong arguments refused`);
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
    let files = {};
    switch (i % 7) {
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
    case 4:
      if (g.next() < 0.5) {
        call = (t) => t.startElements(track, { zuxlist, name: 't.trk' });
        args = ['starts', 't.trk', 'out'];
        same = sameStarts;
      } else {
        call = (t) => t.trackNotes(track, { zuxlist, name: 't.trk' });
        args = ['notes', 't.trk', 'out'];
        same = sameNotes;
      }
      break;
    case 5: {
      // The text of another random track, with the change from this track
      // to a third one.
      const text = t2s.trackToText(randomTrack(g)).text;
      const after = g.next() < 0.8 ? t2s.setCells(track, [{ column: cell(), row: cell(),
        layer: 'element', code: code() }]).track ?? track : randomTrack(g);
      call = (t) => t.textWithChanges(text, track, after, { name: 't.txt' });
      args = ['text', 't.txt', 't.trk', 'after.trk', 'out'];
      files = { 't.txt': text, 'after.trk': after };
      same = sameText;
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
    if (i % 20 === 0 || i % 7 === 5) {
      expectFact(got, nativeFact(args, { 't.trk': track, ...files }, { zuxlist, mdls4zu }), same,
                 what);
      ++counts.compared;
    }
  }
  console.log(`2000 calls: ${counts.result} results, ${counts.message} messages, bytes in use ` +
              `unchanged by every call, ${counts.compared} compared with the native facts`);
}
console.log('1 passed, 0 failed');
