// Hostile inputs through the page, each held to the native programs run on
// the same bytes under the same names, and each followed by a good track
// that must convert as usual: an empty file, 10 MB of random bytes, a text
// file, a malformed element list, a model library in a foreign format, a
// model library whose names are markup, a text edit with a bad code, and a
// file over the page's size limit. No request leaves the page and no error
// reaches the console.
//
//   node hostile_test.mjs PAGE NATIVE_BUILD SOURCE_DIR WORK_DIR
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { all } from './browser.mjs';
import { Native } from './native.mjs';
import { glbJson, openPageUnderTest, pixelsOf, startRed, withCode } from './page.mjs';

const [pageFile, nativeBuild, sourceDir, work] = process.argv.slice(2, 6).map((p) => resolve(p));
const scratch = Native.workspace(work);
const native = new Native(nativeBuild, sourceDir, scratch);
const decode = (bytes) => new TextDecoder().decode(bytes);
const circuit = join(sourceDir, 'samples/circuit.trk');
const circuitBytes = readFileSync(circuit);

// Writes `bytes` as `name` into a folder of its own (the name is what the
// page sees) and returns its path.
let files = 0;
function file(name, bytes) {
  const dir = join(scratch, `file-${++files}`);
  mkdirSync(dir);
  writeFileSync(join(dir, name), bytes);
  return join(dir, name);
}

// Seeded random bytes (xorshift32), the same on every run.
function randomBytes(count, seed) {
  const bytes = new Uint8Array(count);
  let x = seed >>> 0;
  for (let i = 0; i < count; i++) {
    x ^= x << 13;
    x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    bytes[i] = x & 0xff;
  }
  return bytes;
}

let ui;
before(async () => {
  mkdirSync(join(scratch, 'downloads'));
  ui = await openPageUnderTest(pageFile, join(scratch, 'downloads'));
});
after(async () => {
  await ui?.close();
});

// The page goes on: the next good track converts as natively.
async function nextGoodTrack() {
  const name = 'start-180.trk';
  assert.equal(await ui.hand(join(sourceDir, 'samples', name)), 'ready', 'the next good track');
  const expected = native.track(name, readFileSync(join(sourceDir, 'samples', name)));
  assert.equal(await ui.text('messages'), decode(expected.convert.stdout));
}

// The page's state after the native runs `expected` (Native.track): "ready"
// when the converter, scene2gltf and scene2svg ended with status 0.
const stateFor = (expected) => ([expected.convert, expected.glb, expected.svg]
  .every((run) => run?.status === 0) ? 'ready' : 'failed');

// Tracks that are no tracks: the page shows what the native programs print
// and gives what they write.
const tracks = [
  ['an empty file', 'empty.trk', new Uint8Array(0)],
  ['10 MB of random bytes', 'noise.trk', randomBytes(10 * 1000 * 1000, 20)],
  ['a text file', 'README.md', readFileSync(join(sourceDir, 'README.md'))],
];
for (const [what, name, bytes] of tracks) {
  test(what, async () => {
    const expected = native.track(name, bytes);
    const base = name.replace(/\.trk$/i, '');
    assert.equal(await ui.hand(file(name, bytes)), stateFor(expected));
    assert.equal(await ui.text('messages'), decode(expected.convert.stdout));
    assert.equal(await ui.text('notes-3d'), decode(expected.glb?.stdout ?? ''));
    assert.equal(await ui.text('text-messages'), decode(expected.text.stdout));
    const downloads = [
      ['scene', expected.scene],
      ['glb', expected.glb?.file(`${base}.glb`)],
      ['svg', expected.svg?.file(`${base}.svg`)],
      ['text', expected.text.file(`${base}.txt`)],
      ['track', bytes],
    ];
    for (const [kind, want] of downloads) {
      if (want !== undefined) {
        const got = await ui.download(kind);
        assert.ok(Buffer.from(got.bytes).equals(Buffer.from(want)), `the ${kind} download`);
      } else {
        assert.equal(await ui.page.$eval(`#download-${kind}`, (b) => b.disabled), true);
      }
    }
    await nextGoodTrack();
  });
}

// An element list or model library of the user's own, with the circuit:
// what the native programs print with it in src/.
async function withDataFile(which, name, bytes) {
  assert.equal(await ui.hand(circuit), 'ready');
  const expected = native.track('circuit.trk', circuitBytes, { [which]: bytes });
  assert.equal(await ui.hand(file(name, bytes), `${which}-file`),
               stateFor(expected));
  assert.equal(await ui.text('messages'), decode(expected.convert.stdout));
  return expected;
}

async function builtIn(which) {
  assert.equal(await ui.clickAndSettle(`${which}-default`), 'ready');
}

test('a malformed element list', async () => {
  const expected = await withDataFile('zuxlist', 'my-list', 'n 4 t 10 r 0\nn 5 x 10 r 1\n');
  assert.equal(expected.convert.status, 1);
  assert.match(decode(expected.convert.stdout), /zuxlist/, 'the message names the list');
  assert.equal(await ui.page.$eval('#scene-3d canvas', (c) => c.hidden), true,
               'no scene shown in 3-D, not even the last one');
  assert.equal(await all(ui.page, '#scene-top svg', (e) => e.length), 0, 'none from above');
  await builtIn('zuxlist');
  await nextGoodTrack();
});

test('a model library in a foreign format', async () => {
  const obj = '# an OBJ file\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n';
  const expected = await withDataFile('mdls4zu', 'cube.obj', obj);
  assert.equal(expected.convert.status, 0);
  assert.match(decode(expected.glb.stdout), /^Note: /, 'scene2gltf notes the foreign library');
  assert.equal(await ui.text('notes-3d'), decode(expected.glb.stdout));
  assert.equal(await ui.text('notes-top'), decode(expected.svg.stdout));
  const glb = await ui.download('glb');
  assert.ok(Buffer.from(glb.bytes).equals(expected.glb.file('circuit.glb')));
  await builtIn('mdls4zu');
  await nextGoodTrack();
});

test('names that look like markup stay text', async () => {
  // A track file named like markup: the top view's title and the glTF
  // scene name give the scene file's name.
  const name = '<img src=x onerror=alert(1)>&amp;<b>.trk';
  const base = name.slice(0, -'.trk'.length);
  const expected = native.track(name, circuitBytes);
  assert.equal(await ui.hand(file(name, circuitBytes)), 'ready');
  await ui.click('tab-top');
  const texts = await all(ui.page, '#scene-top text', (t) => t.map((e) => e.textContent));
  assert.ok(texts.some((t) => t.includes(`${base}.scene`)), 'the name shows as text');
  const svg = await ui.download('svg');
  assert.ok(Buffer.from(svg.bytes).equals(expected.svg.file(`${base}.svg`)));
  const glb = await ui.download('glb');
  assert.ok(Buffer.from(glb.bytes).equals(expected.glb.file(`${base}.glb`)));
  await ui.click('tab-3d');

  // A model name with blanks is no name: scene2gltf and scene2svg quote the
  // line, markup and all, in their messages.
  const library = readFileSync(join(sourceDir, 'src/mdls4zu'), 'latin1')
    .replace('model 8 start-straight', 'model 8 <img src=x onerror=alert(2)>');
  const quoted = await withDataFile('mdls4zu', 'markup', Buffer.from(library, 'latin1'));
  assert.equal(quoted.convert.status, 0);
  assert.equal(quoted.glb.status, 1);
  assert.equal(await ui.state(), 'failed');
  assert.equal(await ui.text('notes-3d'), decode(quoted.glb.stdout));
  assert.equal(await ui.text('notes-top'), decode(quoted.svg.stdout));

  assert.deepEqual(await ui.page.evaluate(() => [document.scripts.length,
    document.querySelectorAll('img, foreignObject').length]), [1, 0], 'no element made of a name');
  await builtIn('mdls4zu');
  await nextGoodTrack();
});

test('a text edit with a bad code', async () => {
  assert.equal(await ui.hand(circuit), 'ready');
  const before = await ui.view3d();
  await ui.click('tab-text');
  const text = await ui.trackText();
  // The straight (4) at column 8, row 9 becomes 256.
  const bad = withCode(text, 'elements', 8, 9, 256);
  assert.notEqual(bad, text, 'the edit was made');
  await ui.setTrackText(bad);
  const expected = native.run('txt2trk', ['circuit.txt', 'circuit.trk'], { 'circuit.txt': bad });
  assert.equal(expected.status, 1);
  assert.match(decode(expected.stdout), /line \d+, column \d+/);
  assert.equal(await ui.clickAndSettle('apply-text'), 'failed');
  assert.equal(await ui.text('messages'), decode(expected.stdout));
  assert.equal(await ui.trackText(), bad, 'the edit stays to be mended');
  await ui.click('tab-3d');
  const after = await ui.view3d();
  assert.ok(after.data.equals(before.data), 'the last good scene stays on screen');
  assert.ok(pixelsOf(after, startRed) > 20);
  const track = await ui.download('track');
  assert.ok(Buffer.from(track.bytes).equals(circuitBytes), 'the track is still the last good one');
  await nextGoodTrack();
});

test('a file over the page\'s limit', async () => {
  const path = file('huge.trk', new Uint8Array(16 * 1024 * 1024 + 1));
  assert.equal(await ui.hand(path), 'failed');
  assert.equal(await ui.text('status'),
               `'huge.trk' is ${16 * 1024 * 1024 + 1} bytes; this page reads files of at most ` +
               `${16 * 1024 * 1024} bytes`);
  await nextGoodTrack();
});

test('no request left the page and no error reached the console', () => {
  assert.deepEqual(ui.requests, []);
  assert.deepEqual(ui.errors, []);
});
