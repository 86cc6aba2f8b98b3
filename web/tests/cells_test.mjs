// The cell editor in headless Chromium, through the page's contract
// (docs/web.md): the cells of #grid and their codes, the choices of
// #palette, strokes, fills, picks, the keyboard, #undo, #redo, #revert,
// #new-track and #share-link; and what they make, worked out by hand from
// the track layout and the scene format (docs/formats.md) and held to the
// native programs.
//
// - The layout: the element code of cell (c, r) is the byte at offset
//   30 (30 - r) + c - 1, its terrain code the byte at 901 + 30 (r - 1) + c - 1.
// - The circuit (docs/samples.md) has empty grass cells at columns 19 to 21
//   of row 11: element bytes 588, 589 and 590, terrain byte 1219 for (19,
//   11). Code 4 places a straight, model 10, unturned (src/zuxlist "n 4 t 10
//   r 0"); the circuit's start (column 8, row 17; element byte 397, terrain
//   byte 1381 + 7 = 1388) stands at x -1.5, y 20, z -2, and a cell is 32
//   scene units: the straights stand at x = -1.5 + 32 (c - 8) = 350.5, 382.5
//   and 414.5, y = 20 - 32 (11 - 17) = 212, z -2. Terrain code 6, the
//   plateau (model 80), raises the cell's ground to z 0.878 x 16 - 2 = 12.048
//   and its element to 0.88 x 16 - 2 = 12.080 (the floats of 0.878 and 0.88).
// - The full-grid sample uses no curve (model 11): a curve painted there is a
//   mesh the 3-D view has not loaded yet.
// - After every change the downloads are the native programs' files for the
//   track made, that track's text gives it back through txt2trk, and the 3-D
//   view shows what a fresh load of that track shows.
//
//   node cells_test.mjs PAGE NATIVE_BUILD SOURCE_DIR WORK_DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { PNG } from 'pngjs';
import { all, run } from './browser.mjs';
import { Native } from './native.mjs';
import { changedBox, glbJson, openPageUnderTest, startRed, withCode } from './page.mjs';

const [pageFile, nativeBuild, sourceDir, work] = process.argv.slice(2, 6).map((p) => resolve(p));
const scratch = Native.workspace(work);
const native = new Native(nativeBuild, sourceDir, scratch);
const circuit = readFileSync(join(sourceDir, 'samples/circuit.trk'));
const decode = (bytes) => new TextDecoder().decode(bytes);
const elementAt = (c, r) => 30 * (30 - r) + c - 1;
const terrainAt = (c, r) => 901 + 30 * (r - 1) + c - 1;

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

// Keeps the screenshots `images` ({ name: image }) in the work folder, to
// look at when a test of them failed.
function keep(images) {
  for (const [name, image] of Object.entries(images)) {
    writeFileSync(join(work, `${name}.png`), PNG.sync.write(image));
  }
}

// The share of pixels that differ between two screenshots of one size.
function difference(a, b) {
  assert.deepEqual([b.width, b.height], [a.width, a.height], 'two pictures of one size');
  let differ = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    differ += a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] ||
      a.data[i + 2] !== b.data[i + 2];
  }
  return differ / (a.width * a.height);
}

// The cells of the map (screenshots of ui.grid()) of which at least a
// fifth of the pixels changed by more than 16 in a colour channel (the
// browser draws the grid's lines a little differently from one time to the
// next, and not only where something changed), as 'column,row'.
function cellsChanged(a, b) {
  assert.deepEqual([b.width, b.height], [a.width, a.height], 'two pictures of one size');
  const cell = a.width / 30;
  const counts = new Map();
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const i = (y * a.width + x) * 4;
      if (Math.max(Math.abs(a.data[i] - b.data[i]), Math.abs(a.data[i + 1] - b.data[i + 1]),
                   Math.abs(a.data[i + 2] - b.data[i + 2])) > 16) {
        const key = `${Math.floor(x / cell) + 1},${Math.floor(y / cell) + 1}`;
        counts.set(key, (counts.get(key) ?? 0) + 1);
      }
    }
  }
  return [...counts].filter(([, n]) => n >= (cell * cell) / 5).map(([key]) => key).sort();
}

// The middle of the pixels of `image` of the colour `rgb`, [x, y].
function centreOf(image, rgb) {
  let [n, x, y] = [0, 0, 0];
  for (let i = 0; i < image.data.length; i += 4) {
    if (image.data[i] === rgb[0] && image.data[i + 1] === rgb[1] && image.data[i + 2] === rgb[2]) {
      n++;
      x += (i / 4) % image.width;
      y += Math.floor(i / 4 / image.width);
    }
  }
  assert.ok(n > 0, 'the colour is there');
  return [x / n, y / n];
}

// The codes of every cell of `bytes` as the layout places them, as
// ui.gridCodes() gives them (255 past the end of a short file).
function codesOf(bytes) {
  const code = (offset) => (offset < bytes.length ? bytes[offset] : 255);
  const codes = {};
  for (let r = 1; r <= 30; r++) {
    for (let c = 1; c <= 30; c++) {
      codes[`${c},${r}`] = [code(elementAt(c, r)), code(terrainAt(c, r))];
    }
  }
  return codes;
}

// The page's downloads after a change of `name`, against the native programs
// on `expected`, the track worked out by hand: the track, its scene, .glb
// and .svg, its text as the text area shows it, and the track that txt2trk
// makes of that text; and the codes of the grid. Returns the scene as text.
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
  assert.deepEqual(await ui.gridCodes(), codesOf(expected), 'the codes of #grid');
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
    const loaded = await ui.view3d();
    keep({ [`${name}-${view}-changed`]: updated[i], [`${name}-${view}-loaded`]: loaded });
    const share = difference(updated[i], loaded);
    assert.ok(share < 0.002, `${view}: the change drawn as a fresh load draws it: ${share} differ`);
  }
  assert.equal(await ui.chooseTrack(list - 1), 'ready');
}

// A screenshot of the top view (the tab "From above") with its texts (the
// heading and the legend, whose counts change with the scene) painted
// over in black, the 3-D tab shown again after it.
async function topView() {
  await ui.click('tab-top');
  const svg = await ui.page.$('#scene-top svg');
  const image = PNG.sync.read(Buffer.from(await svg.screenshot({
    type: 'png', captureBeyondViewport: false, optimizeForSpeed: true,
  })));
  const texts = await svg.evaluate((root) => {
    const origin = root.getBoundingClientRect();
    return [...root.querySelectorAll('text')].map((t) => {
      const box = t.getBoundingClientRect();
      return [box.left - origin.left, box.top - origin.top, box.right - origin.left,
              box.bottom - origin.top].map((v, i) => (i < 2 ? Math.floor(v) : Math.ceil(v)));
    });
  });
  for (const [left, top, right, bottom] of texts) {
    for (let y = Math.max(0, top); y < Math.min(image.height, bottom); y++) {
      image.data.fill(0, (y * image.width + Math.max(0, left)) * 4,
                      (y * image.width + Math.min(image.width, right)) * 4);
    }
  }
  await ui.click('tab-3d');
  return image;
}

// What the page says of cell (column, row) when the pointer is over it.
async function hoverInfo(column, row) {
  const [x, y] = await ui.cellPoint(column, row);
  await ui.page.mouse.move(x, y);
  await ui.page.waitForFunction((c, r) => document.getElementById('cell-info').textContent
    .startsWith(`Column ${c}, row ${r}:`), {}, column, row);
  return ui.text('cell-info');
}

// The start marks of #grid: 'c,r' each, with '*' for the one that turns the
// scene.
const startMarks = () => all(ui.page, '#grid .start', (marks) => marks.map((m) =>
  `${m.dataset.col},${m.dataset.row}${m.classList.contains('turns-scene') ? '*' : ''}`));

test('the grid, its rulers, its start marks and what a cell holds', async () => {
  assert.equal(await ui.hand(join(sourceDir, 'samples/circuit.trk')), 'ready');
  await ui.openCellEditor();
  assert.deepEqual(await ui.gridCodes(), codesOf(circuit));
  assert.deepEqual((await ui.gridCodes())['8,17'], [70, 1], 'the start straight on grass');
  // Each ruler's number stands over its column and beside its row.
  const rulers = await all(ui.page, '#grid .rulers text', (texts) => texts.map((t) => {
    const box = t.getBoundingClientRect();
    return [t.textContent, box.left + box.width / 2, box.top + box.height / 2];
  }));
  assert.equal(rulers.length, 60);
  for (let k = 1; k <= 30; k++) {
    const cell = await (await ui.cell(k, k)).boundingBox();
    const [column, row] = rulers.filter(([text]) => text === String(k));
    assert.ok(Math.abs(column[1] - (cell.x + cell.width / 2)) < 1, `column ${k}'s number`);
    assert.ok(Math.abs(row[2] - (cell.y + cell.height / 2)) < 1, `row ${k}'s number`);
    assert.ok(column[2] < cell.y - (k - 1) * cell.height && row[1] < cell.x - (k - 1) *
              cell.width, `the numbers of ${k} above and left of the cells`);
  }
  assert.deepEqual(await startMarks(), ['8,17*']);
  assert.equal(await hoverInfo(8, 17), 'Column 8, row 17: element 70 (start straight, facing north: ' +
    'start-straight), ' +
    'terrain 1 (grass). Bytes 397 and 1388 of the file. The start element by which the ' +
    'converter turns the scene.');
  // What a screen reader hears of that cell: its piece by name.
  assert.equal(await ui.page.$eval('#cell-8-17',
                                   (c) => c.getAttribute('aria-label')),
               'Column 8, row 17: element 70 (start straight, facing north), terrain 1, the ' +
               'start element the scene is turned by');
  // The middle of the mound: code 14, a fenced straight (model 12), on the
  // plateau, terrain code 6.
  assert.equal(await hoverInfo(15, 11), 'Column 15, row 11: element 14 (fenced straight, ' +
    'north-south: fenced-straight), ' +
    `terrain 6 (plateau). Bytes ${elementAt(15, 11)} and ${terrainAt(15, 11)} of the file.`);
});

test('the palette: every code of the list and library in use, searchable', async () => {
  const codes = (layer) => all(ui.page, `#palette [data-${layer}]`, (b, l) =>
    b.map((e) => [Number(e.dataset[l]), e.title]), layer);
  // src/zuxlist defines these codes; 0, the eraser, stands first.
  const elements = await codes('element');
  assert.deepEqual(elements.map(([code]) => code),
                   [0, 4, 5, 14, 15, 24, 25, 36, 37, 38, 39, 56, 57, 58, 59, 60, 70, 71, 72, 73,
                    80, 81, 95, 96, 97, 98]);
  // Code 80: a straight and portal posts (model 99), and the posts' roof
  // (model 133), the companion line the scene file has behind every model 99.
  // Each is named by what it is (src/elements.txt), its models after it.
  assert.deepEqual(elements.find(([code]) => code === 80),
                   [80, 'Element code 80: portal over a north-south straight (straight + ' +
                        'portal-posts + portal-roof)']);
  // The curves and the starts, told apart by their direction.
  const named = await all(ui.page, '#palette [data-element]', (b) => Object.fromEntries(
    b.map((e) => [e.dataset.element, e.getAttribute('aria-label')])));
  assert.deepEqual([36, 37, 38, 39, 70, 71, 72, 73].map((code) => named[code]), [
    '36 curve joining the south and east sides, element',
    '37 curve joining the east and north sides, element',
    '38 curve joining the north and west sides, element',
    '39 curve joining the west and south sides, element',
    '70 start straight, facing north, element', '71 start straight, facing west, element',
    '72 start straight, facing south, element', '73 start straight, facing east, element']);
  assert.deepEqual(elements[0], [0, 'Element code 0: nothing (the eraser)']);
  // Terrain codes 1 to 18 place a ground model each (docs/formats.md).
  const terrain = await codes('terrain');
  assert.deepEqual(terrain.map(([code]) => code), [...Array(19).keys()]);
  assert.deepEqual(terrain[6], [6, 'Terrain code 6: plateau']);

  const shown = () => all(ui.page, '#palette button:not([hidden])', (b) =>
    b.map((e) => (e.dataset.element !== undefined ? `e${e.dataset.element}`
                                                   : `t${e.dataset.terrain}`)));
  for (const [search, expected] of [
    ['curve', ['e36', 'e37', 'e38', 'e39']], ['36', ['e36']], ['1', ['e14', 'e15', 't1', 't10',
      't11', 't12', 't13', 't14', 't15', 't16', 't17', 't18']], ['ERASE', ['e0', 't0']],
    ['portal roof', ['e80', 'e81']], ['facing west', ['e71']], ['rising east', ['e98']],
    ['', elements.map(([c]) => `e${c}`)
      .concat(terrain.map(([c]) => `t${c}`))]]) {
    await ui.page.$eval('#palette-search', (field, value) => {
      field.value = value;
      field.dispatchEvent(new Event('input', { bubbles: true }));
    }, search);
    assert.deepEqual(await shown(), expected, `searching "${search}"`);
  }
});

test('a stroke paints three straights, at once in the 3-D view and from above', async () => {
  await ui.click('view-top');
  const viewBefore = await ui.view3d();
  await ui.page.mouse.move(0, 0); // the map without its cursor
  const gridBefore = await ui.grid();
  const topBefore = await topView();
  assert.equal(await ui.paint('element', 4, [[19, 11], [21, 11]]), 'ready');
  const edit = await ui.page.evaluate(() => performance.getEntriesByName('trk2scene:edit')
    .map((e) => e.duration));
  assert.equal(edit.length, 1, 'the stroke to the next 3-D frame is measured');
  assert.equal(await ui.text('cell-info'), 'Column 21, row 11: element 4 (straight, ' +
               'north-south: straight), ' +
               'terrain 1 (grass). Bytes 590 and 1221 of the file.');

  const expected = changed(circuit, { 588: 4, 589: 4, 590: 4 });
  const scene = await expectDownloads('circuit.trk', expected);
  assert.match(scene, /\r\nobjects 983\r\n/, 'three objects more than the 980 of the circuit');
  for (const x of ['350.500', '382.500', '414.500']) {
    assert.ok(scene.includes(`\r\n10 -2.000 ${x} 212.000 0 0 0.000 1 0\r\n`), `a straight at ${x}`);
  }
  assert.deepEqual((await ui.tracks()).find(([, current]) => current),
                   ['circuit.trk (edited)', true]);

  // The map changed in those three cells (the pictures of a straight on
  // grass, and the cursor on the last one), and nowhere else but for a
  // pixel here and there.
  assert.deepEqual(cellsChanged(gridBefore, await ui.grid()), ['19,11', '20,11', '21,11']);
  // The top view (north up) changed in a small box where the three cells
  // are: 12 columns east and 6 rows north of the start's red ring at (8,
  // 17), twice as far across as up.
  const topAfter = await topView();
  const top = changedBox(topBefore, topAfter);
  assert.ok(top && top.right - top.left < topAfter.width / 8 &&
            top.bottom - top.top < topAfter.height / 8, `the top view: ${JSON.stringify(top)}`);
  const ring = centreOf(topAfter, startRed);
  const [dx, dy] = [(top.left + top.right) / 2 - ring[0], ring[1] - (top.top + top.bottom) / 2];
  assert.ok(dx > 0 && dy > 0 && dx / dy > 1.6 && dx / dy < 2.5,
            `east and north of the start ring, twice as far across: ${dx}, ${dy}`);
  // The 3-D view, from above as before, changed in a row of three cells, and
  // a click amid the change names the middle straight.
  const viewAfter = await ui.view3d();
  const box = changedBox(viewBefore, viewAfter);
  const cell3d = viewAfter.width / 30;
  keep({ 'stroke-before': viewBefore, 'stroke-after': viewAfter });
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

// The grass of columns 24 to 26, rows 3 and 4, becomes plateau: terrain
// bytes 901 + 60 + 23 = 984 to 986 and 1014 to 1016; the plateaus stand at
// x = -1.5 + 32 x (24 - 8) = 510.5, 542.5 and 574.5, y = 20 - 32 x (3 - 17)
// = 468 and 436.
const filled = { 984: 6, 985: 6, 986: 6, 1014: 6, 1015: 6, 1016: 6 };

test('a rectangle filled, from one corner to the other', async () => {
  await ui.click('view-top');
  const viewBefore = await ui.view3d();
  await ui.page.mouse.move(0, 0); // the map without its cursor
  const gridBefore = await ui.grid();
  // From the south-east corner to the north-west one.
  assert.equal(await ui.fill('terrain', 6, [26, 4], [24, 3]), 'ready');
  const expected = changed(circuit, { 588: 4, 589: 4, 590: 4, 1219: 6, ...filled });
  const scene = await expectDownloads('circuit.trk', expected);
  for (const x of ['510.500', '542.500', '574.500']) {
    for (const y of ['468.000', '436.000']) {
      assert.ok(scene.includes(`\r\n80 12.048 ${x} ${y} 0 0 0.000 1 0\r\n`), `(${x}, ${y})`);
    }
  }
  assert.deepEqual(cellsChanged(gridBefore, await ui.grid()),
                   ['24,3', '24,4', '25,3', '25,4', '26,3', '26,4']);
  const viewAfter = await ui.view3d();
  const box = changedBox(viewBefore, viewAfter);
  const cell3d = viewBefore.width / 30;
  keep({ 'fill-before': viewBefore, 'fill-after': viewAfter });
  assert.ok(box.right - box.left < 4 * cell3d && box.bottom - box.top < 3 * cell3d,
            `the change is three cells by two: ${JSON.stringify(box)}`);
  assert.equal(await ui.page.$eval('#tool-fill', (b) => b.getAttribute('aria-pressed')), 'true');
});

test('a pick takes a cell\'s codes; a second start element turns the scene', async () => {
  await ui.choose('element', 4);
  // The palette filtered to the ramps: the codes picked show all the same.
  await ui.page.$eval('#palette-search', (field) => {
    field.value = 'ramp';
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
  await ui.pick(8, 17);
  assert.deepEqual(await ui.chosen(), { element: 70, terrain: 1 });
  assert.deepEqual(await all(ui.page, '#palette [aria-pressed=true]', (buttons) =>
    buttons.map((b) => b.hidden)), [false, false], 'the codes picked are shown');
  await ui.page.$eval('#palette-search', (field) => {
    field.value = '';
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
  // The tool is the brush again, and paints the start straight at (3, 25),
  // element byte 30 x 5 + 2 = 152: met after (8, 17), it turns the scene.
  assert.equal(await ui.page.$eval('#tool-paint', (b) => b.getAttribute('aria-pressed')), 'true');
  assert.equal(await ui.drag([[3, 25]]), 'ready');
  const expected = changed(circuit, { 588: 4, 589: 4, 590: 4, 1219: 6, ...filled, 152: 70 });
  await expectDownloads('circuit.trk', expected);
  assert.deepEqual(await startMarks(), ['8,17', '3,25*']);
  assert.equal(await hoverInfo(8, 17), 'Column 8, row 17: element 70 (start straight, facing north: ' +
    'start-straight), ' +
    'terrain 1 (grass). Bytes 397 and 1388 of the file. A start element; the converter turns ' +
    'the scene by the one at column 3, row 25.');
});

test('Undo, Redo and Revert go back and forth, each a step of its own', async () => {
  const steps = [
    circuit,
    changed(circuit, { 588: 4, 589: 4, 590: 4 }),
    changed(circuit, { 588: 4, 589: 4, 590: 4, 1219: 6 }),
    changed(circuit, { 588: 4, 589: 4, 590: 4, 1219: 6, ...filled }),
    changed(circuit, { 588: 4, 589: 4, 590: 4, 1219: 6, ...filled, 152: 70 }),
  ];
  const title = (id) => ui.page.$eval(`#${id}`, (b) => b.title);
  assert.equal(await title('undo'), 'Undo: the stroke of 1 cell');
  assert.equal(await ui.clickAndSettle('undo'), 'ready');
  await expectDownloads('circuit.trk', steps[3]);
  assert.equal(await title('redo'), 'Redo: the stroke of 1 cell');
  assert.equal(await title('undo'), 'Undo: the fill of 6 cells');
  assert.equal(await ui.clickAndSettle('redo'), 'ready');
  await expectDownloads('circuit.trk', steps[4]);
  assert.equal(await ui.page.$eval('#redo', (b) => b.disabled), true);
  // Revert: the track as opened, a step that Undo takes back.
  assert.equal(await ui.clickAndSettle('revert'), 'ready');
  await expectDownloads('circuit.trk', circuit);
  assert.deepEqual((await ui.tracks()).find(([, current]) => current), ['circuit.trk', true]);
  assert.equal(await ui.page.$eval('#revert', (b) => b.disabled), true);
  assert.equal(await ui.clickAndSettle('undo'), 'ready');
  await expectDownloads('circuit.trk', steps[4]);
  for (const step of [3, 2, 1, 0]) {
    assert.equal(await ui.clickAndSettle('undo'), 'ready');
    await expectDownloads('circuit.trk', steps[step]);
  }
  assert.equal(await ui.page.$eval('#undo', (b) => b.disabled), true);
  // Ctrl+Y and Ctrl+Z, on the map.
  await ui.page.$eval('#grid', (grid) => grid.focus());
  assert.equal(await run(ui.page, () => ui.page.keyboard.down('Control').then(() =>
    ui.page.keyboard.press('y')).then(() => ui.page.keyboard.up('Control'))), 'ready');
  await expectDownloads('circuit.trk', steps[1]);
  assert.equal(await run(ui.page, () => ui.page.keyboard.down('Control').then(() =>
    ui.page.keyboard.press('z')).then(() => ui.page.keyboard.up('Control'))), 'ready');
  await expectDownloads('circuit.trk', circuit);
});

test('the keyboard moves, paints, fills and picks', async () => {
  await ui.choose('element', 60);
  await ui.tool('paint');
  // The cursor starts where the pointer was last: (1, 1).
  await ui.page.mouse.move(...await ui.cellPoint(1, 1));
  await ui.page.mouse.move(0, 0);
  await ui.page.$eval('#grid', (grid) => grid.focus());
  await ui.page.keyboard.press('ArrowRight');
  await ui.page.keyboard.press('ArrowDown');
  // Cell (2, 2): element byte 30 x 28 + 1 = 841, terrain byte 901 + 30 + 1.
  await ui.page.waitForFunction(() => document.getElementById('cell-info').textContent ===
    'Column 2, row 2: element 0 (nothing), terrain 1 (grass). Bytes 841 and 932 of the file.');
  assert.equal(await ui.page.$eval('#grid', (g) => g.getAttribute('aria-activedescendant')),
               'cell-2-2');
  assert.equal(await run(ui.page, () => ui.page.keyboard.press('Space')), 'ready');
  await expectDownloads('circuit.trk', changed(circuit, { 841: 60 }));
  // The fill tool: Space on (2, 2) and on (3, 3) fills (2..3, 2..3) with 60:
  // bytes 841, 842, 811 and 812. (The cursor stays where it was.)
  await ui.tool('fill');
  await ui.page.$eval('#grid', (grid) => grid.focus());
  await ui.page.keyboard.press('Space');
  await ui.page.keyboard.press('ArrowRight');
  await ui.page.keyboard.press('ArrowDown');
  assert.equal(await run(ui.page, () => ui.page.keyboard.press('Space')), 'ready');
  await expectDownloads('circuit.trk', changed(circuit, { 841: 60, 842: 60, 811: 60, 812: 60 }));
  // P picks the start straight's codes at (8, 17).
  await ui.page.$eval('#grid', (grid) => grid.focus());
  for (let k = 0; k < 5; k++) {
    await ui.page.keyboard.press('ArrowRight');
  }
  for (let k = 0; k < 14; k++) {
    await ui.page.keyboard.press('ArrowDown');
  }
  await ui.page.keyboard.press('p');
  assert.deepEqual(await ui.chosen(), { element: 70, terrain: 1 });
  // R turns the curve at (8, 8), code 36 (element byte 30 x 22 + 7 = 667),
  // a quarter turn counter-clockwise: it joined south and east, now east
  // and north, code 37 (src/elements.txt). Shift+R turns it back.
  for (let k = 0; k < 9; k++) {
    await ui.page.keyboard.press('ArrowUp');
  }
  const filled = { 841: 60, 842: 60, 811: 60, 812: 60 };
  assert.equal(await run(ui.page, () => ui.page.keyboard.press('r')), 'ready');
  await expectDownloads('circuit.trk', changed(circuit, { ...filled, 667: 37 }));
  assert.equal(await ui.page.$eval('#undo', (b) => b.title), 'Undo: the turn of 1 cell');
  await ui.page.$eval('#grid', (grid) => grid.focus());
  assert.equal(await run(ui.page, async () => {
    await ui.page.keyboard.down('Shift');
    await ui.page.keyboard.press('R');
    await ui.page.keyboard.up('Shift');
  }), 'ready');
  await expectDownloads('circuit.trk', changed(circuit, filled));
});

test('the text stays the reader\'s: comments kept, a stroke changes one number', async () => {
  await ui.click('tab-text');
  const text = await ui.trackText();
  // The reader's note, and cell (25, 12) given code 5 by hand: element byte
  // 30 x 18 + 24 = 564.
  const mine = withCode(text, 'elements', 25, 12, 5).replace('\nsize 1801\n',
    '\nsize 1801  # my own note\n# and a line of my own\n');
  assert.notEqual(mine, text);
  await ui.setTrackText(mine);
  assert.equal(await ui.clickAndSettle('apply-text'), 'ready');
  assert.equal(await ui.trackText(), mine, 'the applied text as the reader wrote it');
  const track = changed(circuit, { 841: 60, 842: 60, 811: 60, 812: 60, 564: 5 });
  assert.ok(Buffer.from((await ui.download('track')).bytes).equals(track));
  assert.equal(decode((await ui.download('text')).bytes), mine, 'the text downloaded');

  // A stroke at (26, 12), byte 565: the text changes in that one code.
  await ui.click('tab-3d');
  assert.equal(await ui.paint('element', 5, [[26, 12]]), 'ready');
  const after = withCode(mine, 'elements', 26, 12, 5);
  assert.equal(await ui.trackText(), after);
  const download = (await ui.download('text')).bytes;
  assert.equal(decode(download), after);
  const back = native.run('txt2trk', ['circuit.txt', 'circuit.trk'], { 'circuit.txt': download });
  const made = changed(track, { 565: 5 });
  assert.ok(back.file('circuit.trk').equals(made), 'txt2trk of the text is the track');
  assert.ok(Buffer.from((await ui.download('track')).bytes).equals(made));
  // Undo brings back the text as applied, and again the text before it.
  assert.equal(await ui.clickAndSettle('undo'), 'ready');
  assert.equal(await ui.trackText(), mine);
  assert.equal(await ui.clickAndSettle('undo'), 'ready');
  assert.equal(await ui.trackText(), text);
});

test('a new track, every cell on the terrain chosen', async () => {
  await ui.page.select('#new-terrain', '6');
  const list = (await ui.tracks()).length;
  assert.equal(await run(ui.page, () => ui.click('new-track')), 'ready');
  assert.deepEqual((await ui.tracks())[list], ['new-track.trk', true]);
  // Elements and the unused byte 0, then 900 terrain codes 6.
  const expected = Buffer.concat([Buffer.alloc(901), Buffer.alloc(900, 6)]);
  await expectDownloads('new-track.trk', expected);
  // Painted at once: a straight at (1, 1), element byte 870.
  assert.equal(await ui.paint('element', 4, [[1, 1]]), 'ready');
  await expectDownloads('new-track.trk', changed(expected, { 870: 4 }));
  assert.equal(await run(ui.page, () => ui.click('new-track')), 'ready');
  assert.deepEqual((await ui.tracks())[list + 1], ['new-track-2.trk', true]);
  // Each track its own history: the second new track has none; the first
  // has its stroke, which Undo takes back there alone.
  assert.equal(await ui.page.$eval('#undo', (b) => b.disabled), true);
  assert.equal(await ui.chooseTrack(list), 'ready');
  assert.equal(await ui.page.$eval('#undo', (b) => b.title), 'Undo: the stroke of 1 cell');
  assert.equal(await ui.clickAndSettle('undo'), 'ready');
  await expectDownloads('new-track.trk', expected);
  assert.equal(await ui.chooseTrack(list + 1), 'ready');
  await expectDownloads('new-track-2.trk', expected);
  assert.equal(await ui.page.$eval('#undo', (b) => b.disabled), true);
});

test('a track shared as a link opens with the page', async () => {
  // The circuit as opened, with a straight on the grass at (24, 14).
  assert.equal(await ui.chooseTrack(0), 'ready');
  assert.equal(await ui.clickAndSettle('revert'), 'ready');
  assert.equal(await ui.paint('element', 4, [[24, 14]]), 'ready');
  const expected = changed(circuit, { [elementAt(24, 14)]: 4 });
  await ui.click('share-link');
  await ui.page.waitForFunction(() => document.getElementById('share-url').value !== '');
  const link = await ui.page.$eval('#share-url', (field) => field.value);
  const [address, fragment] = link.split('#');
  assert.equal(address, (await ui.page.evaluate(() => location.href)).replace(/#.*/, ''));
  // The track is only in the fragment, which no request carries.
  assert.ok(/^name=circuit\.trk&track=[A-Za-z0-9_-]+$/.test(fragment), fragment);
  const tab = await ui.browser.openPage(pageFile, { fragment });
  await tab.waitForFunction(() => ['ready', 'failed'].includes(document.documentElement.dataset
    .state), { timeout: 60_000 });
  assert.equal(await tab.evaluate(() => document.documentElement.dataset.state), 'ready');
  const made = native.track('circuit.trk', expected);
  assert.equal(await tab.$eval('#track-text', (a) => a.value),
               decode(made.text.file('circuit.txt')),
               'the track of the link (its text, which holds every byte)');
  assert.equal(await tab.$eval('#messages', (m) => m.textContent), decode(made.convert.stdout));
  assert.deepEqual(await all(tab, '#tracks button', (b) => b.map((e) => e.textContent)),
                   ['circuit.trk']);
  // A link cut short is refused with a message.
  const cut = await ui.browser.openPage(pageFile, { fragment: fragment.slice(0, -6) });
  await cut.waitForFunction(() => document.documentElement.dataset.state === 'failed');
  assert.match(await cut.$eval('#status', (s) => s.textContent), /cannot be read/);
  for (const page of [tab, cut]) {
    assert.deepEqual([page.requests, page.errors], [[], []]);
    await page.close();
  }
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
  assert.equal(await ui.page.$eval('#grid', (g) => g.classList.contains('disabled')), true);
  assert.equal(await all(ui.page, '#grid [data-element]', (cells) => cells.length), 0);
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
  assert.equal(await all(ui.page, '#palette [data-element]', (b) => b.length), 0);
  assert.equal(await all(ui.page, '#palette [data-terrain]', (b) => b.length), 19);
  // The map still shows the terrain: the circuit's grass, most of the grid.
  const grid = await ui.grid();
  let green = 0;
  for (let i = 0; i < grid.data.length; i += 4) {
    green += grid.data[i + 1] > grid.data[i] + 30 && grid.data[i + 1] > grid.data[i + 2] + 30;
  }
  assert.ok(green > 0.5 * grid.width * grid.height, `grass on ${green} pixels of the map`);
  // A list of one's own: its codes, named after the built-in library's
  // models (model 10 "straight", model 8 "start-straight").
  const own = join(scratch, 'own-list');
  writeFileSync(own, 'n 4 t 10 r 0\nn 200 t 8 r 1\n');
  assert.equal(await ui.hand(own, 'zuxlist-file'), 'ready');
  assert.deepEqual(await all(ui.page, '#palette [data-element]', (b) => b.map((e) => e.title)),
                   ['Element code 0: nothing (the eraser)', 'Element code 4: straight',
                    'Element code 200: start-straight']);
  assert.equal(await ui.clickAndSettle('zuxlist-default'), 'ready');
  assert.equal(await all(ui.page, '#palette [data-element]', (b) => b.length), 26);
});

test('no request left the page and no error reached the console', () => {
  assert.deepEqual(ui.requests, []);
  assert.deepEqual(ui.errors, []);
});
