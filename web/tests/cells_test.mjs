// The cell editor in headless Chromium, through the page's contract
// (docs/web.md): strokes on #edit-grid with codes chosen in the palette, and
// what they make, worked out by hand from the track layout and the scene
// format (docs/formats.md) and held to the native programs.
//
// - The circuit (docs/samples.md) has empty grass cells at columns 19 to 21
//   of row 11. The element code of cell (c, r) is the byte at offset
//   30 (30 - r) + c - 1: 588, 589 and 590; its terrain code the byte at
//   901 + 30 (r - 1) + c - 1: 1219 for (19, 11). Code 4 places a straight,
//   model 10, unturned (src/zuxlist "n 4 t 10 r 0"); the circuit's start
//   (column 8, row 17) stands at x -1.5, y 20, z -2, and a cell is 32 scene
//   units: the straights stand at x = -1.5 + 32 (c - 8) = 350.5, 382.5 and
//   414.5, y = 20 - 32 (11 - 17) = 212, z -2. Terrain code 6, the plateau
//   (model 80), raises the cell's ground to z 0.878 x 16 - 2 = 12.048 and its
//   element to 0.88 x 16 - 2 = 12.080 (the floats of 0.878 and 0.88).
// - The full-grid sample uses no curve (model 11): a curve painted there is a
//   mesh the 3-D view has not loaded yet.
// - After every stroke the downloads are the native programs' files for the
//   track made, that track's text gives it back through txt2trk, and the 3-D
//   view shows what a fresh load of that track shows.
//
//   node cells_test.mjs PAGE NATIVE_BUILD SOURCE_DIR WORK_DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { run } from './browser.mjs';
import { Native } from './native.mjs';
import { changedBox, glbJson, openPageUnderTest } from './page.mjs';

const [pageFile, nativeBuild, sourceDir, work] = process.argv.slice(2, 6).map((p) => resolve(p));
const scratch = Native.workspace(work);
const native = new Native(nativeBuild, sourceDir, scratch);
const circuit = readFileSync(join(sourceDir, 'samples/circuit.trk'));
const decode = (bytes) => new TextDecoder().decode(bytes);

let ui;
before(async () => {
  mkdirSync(join(scratch, 'downloads'));
  ui = await openPageUnderTest(pageFile, join(scratch, 'downloads'));
});
after(async () => {
  await ui?.close();
});

// `bytes` with the bytes at the offsets of `changes` ({ offset: code }).
function changed(bytes, changes) {
  const out = Buffer.from(bytes);
  for (const [offset, code] of Object.entries(changes)) {
    out[Number(offset)] = code;
  }
  return out;
}

// The share of pixels that differ between two screenshots of one size.
function difference(a, b) {
  let differ = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    differ += a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] ||
      a.data[i + 2] !== b.data[i + 2];
  }
  return differ / (a.width * a.height);
}

// The cells of the grid (screenshots of #edit-grid) of which at least a
// fifth of the pixels differ, as 'column,row'.
function cellsChanged(a, b) {
  const cell = a.width / 30;
  const counts = new Map();
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const i = (y * a.width + x) * 4;
      if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] ||
          a.data[i + 2] !== b.data[i + 2]) {
        const key = `${Math.floor(x / cell) + 1},${Math.floor(y / cell) + 1}`;
        counts.set(key, (counts.get(key) ?? 0) + 1);
      }
    }
  }
  return [...counts].filter(([, n]) => n >= (cell * cell) / 5).map(([key]) => key).sort();
}

// The page's downloads after a change of `name`, against the native programs
// on `expected`, the track worked out by hand: the track, its scene, .glb
// and .svg, its text as the text area shows it, and the track that txt2trk
// makes of that text. Returns the scene as text.
async function expectDownloads(name, expected) {
  const track = await ui.download('track');
  assert.equal(track.name, name);
  assert.ok(Buffer.from(track.bytes).equals(expected), 'the track made');
  const base = name.replace(/\.trk$/, '');
  const made = native.track(name, expected);
  for (const [kind, file, bytes] of [['scene', `${base}.scene`, made.scene],
    ['glb', `${base}.glb`, made.glb.file(`${base}.glb`)],
    ['svg', `${base}.svg`, made.svg.file(`${base}.svg`)],
    ['text', `${base}.txt`, made.text.file(`${base}.txt`)]]) {
    const got = await ui.download(kind);
    assert.equal(got.name, file);
    assert.ok(Buffer.from(got.bytes).equals(bytes), `the ${kind} of the track made`);
  }
  const text = made.text.file(`${base}.txt`);
  assert.equal(await ui.trackText(), decode(text));
  const back = native.run('txt2trk', [`${base}.txt`, name], { [`${base}.txt`]: text });
  assert.ok(back.file(name).equals(expected), 'txt2trk gives the track back from its text');
  assert.equal(await ui.text('messages'), decode(made.convert.stdout));
  return decode(made.scene);
}

// The 3-D view in the first view and from above after a change, against the
// same views of a fresh load of `expected` (a track of its own in the list,
// which the test then leaves again): the change drawn as a new scene is
// drawn.
async function expectViewAsLoaded(name, expected) {
  const views = ['view-first', 'view-top'];
  const updated = [];
  for (const view of views) {
    await ui.click(view);
    updated.push(await ui.view3d());
  }
  const file = join(scratch, name);
  writeFileSync(file, expected);
  const list = (await ui.tracks()).length;
  assert.equal(await ui.hand(file), 'ready');
  for (const [i, view] of views.entries()) {
    await ui.click(view);
    const share = difference(updated[i], await ui.view3d());
    assert.ok(share < 0.002, `${view}: the change drawn as a fresh load draws it: ${share} differ`);
  }
  assert.equal(await ui.chooseTrack(list - 1), 'ready');
}

test('the palette: the codes of the element list and the terrain codes', async () => {
  assert.equal(await ui.hand(join(sourceDir, 'samples/circuit.trk')), 'ready');
  await ui.openCellEditor();
  const codes = (layer) => ui.page.$$eval(`#palette-${layer} button`,
                                          (b) => b.map((e) => [Number(e.dataset.code), e.title]));
  // src/zuxlist defines these codes; 0, "nothing", stands first.
  const elements = await codes('element');
  assert.deepEqual(elements.map(([code]) => code),
                   [0, 4, 5, 14, 15, 24, 25, 36, 37, 38, 39, 56, 57, 58, 59, 60, 70, 71, 72, 73,
                    80, 81, 95, 96, 97, 98]);
  // Code 80: a straight and portal posts (model 99), and the posts' roof
  // (model 133), the companion line the scene file has behind every model 99.
  assert.deepEqual(elements.find(([code]) => code === 80),
                   [80, 'Element code 80: straight + portal-posts + portal-roof']);
  assert.deepEqual(elements[0], [0, 'Element code 0: nothing']);
  // Terrain codes 1 to 18 place a ground model each (docs/formats.md).
  const terrain = await codes('terrain');
  assert.deepEqual(terrain.map(([code]) => code), [...Array(19).keys()]);
  assert.deepEqual(terrain[6], [6, 'Terrain code 6: plateau']);
});

test('a stroke paints three straights, drawn as a new scene is drawn', async () => {
  await ui.click('view-top');
  const viewBefore = await ui.view3d();
  const gridBefore = await ui.grid();
  assert.equal(await ui.paint('element', 4, [[19, 11], [21, 11]]), 'ready');
  const edit = await ui.page.evaluate(() => performance.getEntriesByName('trk2scene:edit')
    .map((e) => e.duration));
  assert.equal(edit.length, 1, 'the stroke to the next 3-D frame is measured');
  assert.equal(await ui.text('cell-info'), 'Cell (21,11): element 4 (byte 590), ' +
               'terrain 1 (byte 1221); places grass + straight');

  const expected = changed(circuit, { 588: 4, 589: 4, 590: 4 });
  const scene = await expectDownloads('circuit.trk', expected);
  assert.match(scene, /\r\nobjects 983\r\n/, 'three objects more than the 980 of the circuit');
  for (const x of ['350.500', '382.500', '414.500']) {
    assert.ok(scene.includes(`\r\n10 -2.000 ${x} 212.000 0 0 0.000 1 0\r\n`), `a straight at ${x}`);
  }
  assert.deepEqual((await ui.tracks()).find(([, current]) => current),
                   ['circuit.trk (edited)', true]);

  // The grid changed in those three cells (the pictures of a straight on
  // grass, and the cursor on the last one), and nowhere else but for a
  // pixel here and there.
  assert.deepEqual(cellsChanged(gridBefore, await ui.grid()), ['19,11', '20,11', '21,11']);
  // The 3-D view, from above as before, changed in a row of three cells, and
  // a click amid the change names the middle straight.
  const viewAfter = await ui.view3d();
  const box = changedBox(viewBefore, viewAfter);
  const cell3d = viewAfter.width / 30;
  assert.ok(box.right - box.left < 4 * cell3d && box.bottom - box.top < 2 * cell3d,
            `the change is a row of three cells: ${JSON.stringify(box)}, a cell ~${cell3d}`);
  const glb = glbJson((await ui.download('glb')).bytes);
  // The middle straight: at the translation (x, z, -y) of docs/gltf.md.
  const middle = glb.nodes.find((n) => n.translation?.[0] === 382.5 &&
                                       n.translation[1] === -2 && n.translation[2] === -212);
  const canvas = await (await ui.page.$('#scene-3d canvas')).boundingBox();
  const scale = canvas.width / viewAfter.width;
  await ui.page.mouse.click(canvas.x + ((box.left + box.right) / 2) * scale,
                            canvas.y + ((box.top + box.bottom) / 2) * scale);
  assert.equal(await ui.text('picked'), middle.name);
  assert.match(middle.name, /^10 straight, line \d+$/);

  await expectViewAsLoaded('circuit-edited.trk', expected);
});

test('terrain raises a cell and the straight on it', async () => {
  assert.equal(await ui.paint('terrain', 6, [[19, 11]]), 'ready');
  const expected = changed(circuit, { 588: 4, 589: 4, 590: 4, 1219: 6 });
  const scene = await expectDownloads('circuit.trk', expected);
  assert.match(scene, /\r\nobjects 983\r\n/);
  assert.ok(scene.includes('\r\n80 12.048 350.500 212.000 0 0 0.000 1 0\r\n'), 'the plateau');
  assert.ok(scene.includes('\r\n10 12.080 350.500 212.000 0 0 0.000 1 0\r\n'), 'its straight');
});

test('Undo goes back one change at a time, to the track as given', async () => {
  assert.equal(await ui.clickAndSettle('edit-undo'), 'ready');
  await expectDownloads('circuit.trk', changed(circuit, { 588: 4, 589: 4, 590: 4 }));
  assert.equal(await ui.clickAndSettle('edit-undo'), 'ready');
  await expectDownloads('circuit.trk', circuit);
  assert.deepEqual((await ui.tracks()).find(([, current]) => current), ['circuit.trk', true]);
  assert.equal(await ui.page.$eval('#edit-undo', (b) => b.disabled), true);
});

test('the keyboard paints the cell under its cursor', async () => {
  await ui.page.click('#palette-element button[data-code="60"]');
  await ui.page.mouse.move(0, 0); // off the grid: the cursor starts at (1, 1)
  await ui.page.$eval('#edit-grid', (grid) => grid.focus());
  await ui.page.keyboard.press('ArrowRight');
  await ui.page.keyboard.press('ArrowDown');
  // Cell (2, 2): element byte 30 x 28 + 1 = 841, terrain byte 901 + 30 + 1.
  await ui.page.waitForFunction(() => document.getElementById('cell-info').textContent ===
    'Cell (2,2): element 0 (byte 841), terrain 1 (byte 932); places grass');
  assert.equal(await run(ui.page, () => ui.page.keyboard.press('Space')), 'ready');
  await expectDownloads('circuit.trk', changed(circuit, { 841: 60 }));
});

test('a model the 3-D view has not loaded yet', async () => {
  const fullGrid = readFileSync(join(sourceDir, 'samples/full-grid.trk'));
  assert.equal(await ui.hand(join(sourceDir, 'samples/full-grid.trk')), 'ready');
  // Code 36, a curve (model 11), at cell (1, 1): element byte 870.
  assert.equal(await ui.paint('element', 36, [[1, 1]]), 'ready');
  const expected = changed(fullGrid, { 870: 36 });
  const scene = await expectDownloads('full-grid.trk', expected);
  assert.match(scene, /\r\n11 /, 'a curve in the scene');
  await expectViewAsLoaded('full-grid-edited.trk', expected);
});

test('a track beyond the text form is shown but not edited', async () => {
  const big = join(scratch, 'big.trk');
  writeFileSync(big, Buffer.concat([circuit, Buffer.alloc((1 << 20) + 1 - circuit.length)]));
  assert.equal(await ui.hand(big), 'ready');
  const facts = spawnSync(join(nativeBuild, 'tests/edit_facts'), ['cells', 'big.trk', 'out'],
                          { cwd: scratch });
  assert.equal(facts.status, 1);
  assert.equal(await ui.text('edit-messages'), decode(facts.stdout));
  assert.equal(await ui.page.$eval('#edit-grid', (g) => g.classList.contains('disabled')), true);
});

test('an element list that cannot be read leaves the terrain to paint', async () => {
  const list = join(scratch, 'broken-list');
  writeFileSync(list, 'n 4 t');
  assert.equal(await ui.hand(join(sourceDir, 'samples/circuit.trk')), 'ready');
  assert.equal(await ui.hand(list, 'zuxlist-file'), 'failed');
  const dir = join(scratch, 'broken');
  mkdirSync(join(dir, 'src'), { recursive: true });
  writeFileSync(join(dir, 'src/zuxlist'), 'n 4 t');
  writeFileSync(join(dir, 'src/mdls4zu'), readFileSync(join(sourceDir, 'src/mdls4zu')));
  const facts = spawnSync(join(nativeBuild, 'tests/edit_facts'), ['codes', 'element', 'out'],
                          { cwd: dir });
  assert.equal(facts.status, 1);
  assert.ok((await ui.text('edit-messages')).startsWith(decode(facts.stdout)));
  assert.equal(await ui.page.$$eval('#palette-element button', (b) => b.length), 0);
  assert.equal(await ui.page.$$eval('#palette-terrain button', (b) => b.length), 19);
  // The map still shows the terrain: the circuit's grass, most of the grid.
  const grid = await ui.grid();
  let green = 0;
  for (let i = 0; i < grid.data.length; i += 4) {
    green += grid.data[i + 1] > grid.data[i] + 30 && grid.data[i + 1] > grid.data[i + 2] + 30;
  }
  assert.ok(green > 0.5 * grid.width * grid.height, `grass on ${green} pixels of the map`);
  assert.equal(await ui.clickAndSettle('zuxlist-default'), 'ready');
  assert.equal(await ui.page.$$eval('#palette-element button', (b) => b.length), 26);
});

test('no request left the page and no error reached the console', () => {
  assert.deepEqual(ui.requests, []);
  assert.deepEqual(ui.errors, []);
});
