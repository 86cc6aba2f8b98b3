// An edit of the track text: a straight added by hand to the circuit, on
// the empty grass cell at column 19, row 11 (inside the north-east quarter
// of the circuit; docs/samples.md). Applying it changes the downloaded track,
// the scene and the 3-D view exactly as the text says:
//
// - the track: the element cell (c, r) is the byte at offset
//   30 x (30 - r) + c - 1 (docs/formats.md): offset 30 x 19 + 18 = 588, from
//   0 to 4;
// - the scene: one object more, a straight. Code 4 places model 10 unturned
//   (src/zuxlist: "n 4 t 10 r 0"). The circuit's start (column 8, row 17)
//   stands at x -1.5, y 20, z -2 on the grass, unturned (docs/samples.md,
//   "Rotated 0.00 degrees"), and a cell is 32 scene units wide, x growing
//   with the column and y shrinking with the row: the straight stands at
//   x = -1.5 + 32 x (19 - 8) = 350.5, y = 20 - 32 x (11 - 17) = 212, z -2,
//   angle 0 (the object line "10 -2.000 350.500 212.000 0 0 0.000 1 0");
// - the glTF file: a node named "10 straight, line L" more, at the
//   translation (x, z, -y) = (350.5, -2, -212), without a rotation
//   (docs/gltf.md);
// - the 3-D view from above changes in one small place, and a click there
//   names that node.
//
//   node edit_test.mjs PAGE NATIVE_BUILD SOURCE_DIR WORK_DIR
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { Native } from './native.mjs';
import { changedBox, glbJson, openPageUnderTest, withCode } from './page.mjs';

const [pageFile, nativeBuild, sourceDir, work] = process.argv.slice(2, 6).map((p) => resolve(p));
const scratch = Native.workspace(work);
const native = new Native(nativeBuild, sourceDir, scratch);
const circuit = readFileSync(join(sourceDir, 'samples/circuit.trk'));

let ui;
before(async () => {
  mkdirSync(join(scratch, 'downloads'));
  ui = await openPageUnderTest(pageFile, join(scratch, 'downloads'));
});
after(async () => {
  await ui?.close();
});

test('a straight added by hand', async () => {
  assert.equal(await ui.hand(join(sourceDir, 'samples/circuit.trk')), 'ready');
  const glbBefore = glbJson((await ui.download('glb')).bytes);
  await ui.click('view-top');
  const viewBefore = await ui.view3d();

  await ui.click('tab-text');
  const text = await ui.trackText();
  const edited = withCode(text, 'elements', 19, 11, 4);
  assert.notEqual(edited, text);
  await ui.setTrackText(edited);
  assert.equal(await ui.clickAndSettle('apply-text'), 'ready');
  await ui.click('tab-3d');

  // The track.
  const expectedTrack = Buffer.from(circuit);
  assert.equal(expectedTrack[588], 0);
  expectedTrack[588] = 4;
  const track = await ui.download('track');
  assert.equal(track.name, 'circuit.trk');
  assert.ok(Buffer.from(track.bytes).equals(expectedTrack), 'the edited track');
  const made = native.run('txt2trk', ['circuit.txt', 'circuit.trk'], { 'circuit.txt': edited });
  assert.ok(made.file('circuit.trk').equals(expectedTrack), 'as txt2trk makes it');
  assert.deepEqual((await ui.tracks()).at(-1), ['circuit.trk (edited)', true]);

  // The scene and its glTF file.
  const scene = new TextDecoder().decode((await ui.download('scene')).bytes);
  assert.match(scene, /\r\nobjects 981\r\n/, 'one object more than the 980 of the circuit');
  assert.match(scene, /\r\n10 -2\.000 350\.500 212\.000 0 0 0\.000 1 0\r\n/, 'the straight');
  const glbAfter = glbJson((await ui.download('glb')).bytes);
  assert.equal(glbAfter.nodes.length, glbBefore.nodes.length + 1);
  const added = glbAfter.nodes.filter((n) => n.translation?.[0] === 350.5 &&
                                             n.translation[1] === -2 && n.translation[2] === -212);
  assert.equal(added.length, 1, 'one node at the cell');
  assert.match(added[0].name, /^10 straight, line \d+$/);
  assert.equal(added[0].rotation, undefined);
  const expected = native.track('circuit.trk', expectedTrack);
  assert.ok(Buffer.from((await ui.download('glb')).bytes).equals(expected.glb.file('circuit.glb')));

  // The 3-D view: the camera stayed where it was (from above); the change is
  // one cell's worth of pixels, and clicking amid it names the new node.
  const viewAfter = await ui.view3d();
  const box = changedBox(viewBefore, viewAfter);
  assert.ok(box, 'the view changed');
  const cell = viewAfter.width / 30;
  assert.ok(box.right - box.left < 2 * cell && box.bottom - box.top < 2 * cell,
            `the change is about one cell: ${JSON.stringify(box)}, a cell ~${cell} pixels`);
  const canvas = await ui.page.$('#scene-3d canvas');
  const at = await canvas.boundingBox();
  const scale = at.width / viewAfter.width;
  await ui.page.mouse.click(at.x + ((box.left + box.right) / 2) * scale,
                            at.y + ((box.top + box.bottom) / 2) * scale);
  assert.equal(await ui.text('picked'), added[0].name);
});

test('no request left the page and no error reached the console', () => {
  assert.deepEqual(ui.requests, []);
  assert.deepEqual(ui.errors, []);
});
