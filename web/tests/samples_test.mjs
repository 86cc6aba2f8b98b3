// Every sample through the page, held to the native programs: handed to
// #track-file, the page reaches "ready"; #messages holds exactly what the
// native trk2scene prints, the 3-D and top views' notes what scene2gltf and
// scene2svg print, the text's report what trk2txt prints; the 3-D view shows
// a scene (many colours, none covering nearly all of it) with the red start
// pin exactly when the converter saw a start element, also from above; and
// every download is byte for byte the native programs' file. The base plate
// does not show through the ground. Then several files at once give a list
// to switch between, files dropped on the page join it, and the sample list
// gives the samples. No request leaves the page and no error reaches the
// console.
//
//   node samples_test.mjs PAGE NATIVE_BUILD SOURCE_DIR WORK_DIR
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { Native } from './native.mjs';
import { all, run } from './browser.mjs';
import { colours, openPageUnderTest, pixelsOf, startRed } from './page.mjs';

const [pageFile, nativeBuild, sourceDir, work] = process.argv.slice(2, 6).map((p) => resolve(p));
const scratch = Native.workspace(work);
const native = new Native(nativeBuild, sourceDir, scratch);
const samples = readdirSync(join(sourceDir, 'samples')).filter((n) => n.endsWith('.trk')).sort();
const decode = (bytes) => new TextDecoder().decode(bytes);

let ui;
before(async () => {
  mkdirSync(join(scratch, 'downloads'));
  ui = await openPageUnderTest(pageFile, join(scratch, 'downloads'));
  assert.equal(await ui.state(), 'idle', 'the state before the first track');
});
after(async () => {
  await ui?.close();
});

// A screenshot of the 3-D view shows a scene: not blank, not one colour.
function assertScene(image, what) {
  const { distinct, commonest } = colours(image);
  assert.ok(distinct >= 10, `${what}: ${distinct} colours`);
  assert.ok(commonest < 0.9, `${what}: one colour covers ${Math.round(commonest * 100)} %`);
}

for (const name of samples) {
  test(name, async () => {
    const bytes = readFileSync(join(sourceDir, 'samples', name));
    const expected = native.track(name, bytes);
    const base = basename(name, '.trk');
    assert.equal(expected.convert.status, 0, 'the native converter converts every sample');

    assert.equal(await ui.hand(join(sourceDir, 'samples', name)), 'ready');
    assert.equal(await ui.text('messages'), decode(expected.convert.stdout));
    assert.equal(await ui.text('notes-3d'), decode(expected.glb.stdout));
    assert.equal(await ui.text('notes-top'), decode(expected.svg.stdout));
    assert.equal(await ui.text('text-messages'), decode(expected.text.stdout));
    // The top view is the module's SVG: every object it places is shown,
    // once its tab shows it (until then it holds no picture at all).
    const placed = (decode(expected.svg.file(`${base}.svg`)).match(/<use /g) ?? []).length;
    assert.ok(placed > 0, 'the SVG places its objects');
    assert.equal(await all(ui.page, '#scene-top svg', (s) => s.length), 0,
                 'no picture placed while its tab is not shown');
    await ui.click('tab-top');
    assert.equal(await all(ui.page, '#scene-top svg use', (u) => u.length), placed,
                 'objects placed in the top view');
    await ui.click('tab-3d');

    // The converter prints a rotation line for every start element.
    const hasStart = /Rotated/.test(decode(expected.convert.stdout));
    // (Back from the top view's tab, the canvas has once been caught showing
    // a frame without the pin, in a CI run beside another browser test: a
    // few frames more are allowed for it, none without it.)
    let first = await ui.view3d();
    for (let tries = 0; tries < 3 && hasStart && pixelsOf(first, startRed) <= 20; tries++) {
      first = await ui.view3d();
    }
    assertScene(first, 'first view');
    assert.equal(pixelsOf(first, startRed) > 20, hasStart, 'the start pin in the first view');
    await ui.click('view-top');
    const top = await ui.view3d();
    assertScene(top, 'from above');
    assert.equal(pixelsOf(top, startRed) > 20, hasStart, 'the start pin from above');
    await ui.click('view-first');

    const downloads = {
      scene: [`${base}.scene`, expected.scene],
      glb: [`${base}.glb`, expected.glb.file(`${base}.glb`)],
      svg: [`${base}.svg`, expected.svg.file(`${base}.svg`)],
      text: [`${base}.txt`, expected.text.file(`${base}.txt`)],
      track: [name, bytes],
    };
    for (const [kind, [file, want]] of Object.entries(downloads)) {
      assert.ok(want !== undefined, `the native programs write ${file}`);
      const got = await ui.download(kind);
      assert.equal(got.name, file, `the name of the ${kind} download`);
      assert.ok(Buffer.from(got.bytes).equals(want), `${file}: the download is the native file`);
    }
    // The track download is also what txt2trk makes of the text download.
    const back = native.run('txt2trk', [`${base}.txt`, name],
                            { [`${base}.txt`]: expected.text.file(`${base}.txt`) });
    assert.ok(back.file(name).equals(bytes), 'txt2trk of the text gives the track back');
  });
}

// The pixels of a screenshot that show the scene (not the background, the
// colour of its first pixel) and, among them, those of the base plate's
// water (much bluer than green and red: the circuit has nothing else so
// blue).
function water(image) {
  const d = image.data;
  let scene = 0;
  let blue = 0;
  for (let i = 0; i < d.length; i += 4) {
    if (Math.abs(d[i] - d[0]) + Math.abs(d[i + 1] - d[1]) + Math.abs(d[i + 2] - d[2]) > 6) {
      scene++;
      if (d[i + 2] - d[i + 1] > 30 && d[i + 2] - d[i] > 60) {
        blue++;
      }
    }
  }
  return blue / scene;
}

// The base plate of a converted scene lies 0.018 units under the ground
// tiles; where they fight, the plate's blue shows through the grass in
// patches. In the circuit the plate is seen only around the grid and in the
// river. From above (docs/samples.md, docs/preview.md): the plate is 1000 by
// 1000 units, the grid 960 by 960 inside it, leaving 78,400 units²; the river
// is 28 shore cells, each 32 wide with 12 units of open water and 6 of sand
// sloping from the water's level to 1 unit under it (under the water),
// 28 x 32 x 18 = 16,128 units², less the bridge deck, 14 units wide over
// 18 units of water in each of its 2 cells (504): 94,024 units² of water,
// 9.4 % of the plate. From the first view the water lies on the far side and
// the plate's near sides add a little: less than half as much again. So it
// is in a narrow window and on a phone, where the scene covers fewer pixels
// and their depth is worked out less exactly.
test('the ground and the tiles do not fight', async () => {
  assert.equal(await ui.hand(join(sourceDir, 'samples/circuit.trk')), 'ready');
  for (const [width, height] of [[1280, 800], [800, 800], [390, 844]]) {
    await ui.page.setViewport({ width, height });
    await ui.click('view-top');
    const above = water(await ui.view3d());
    assert.ok(Math.abs(above - 0.094) < 0.015,
              `${width} by ${height}, from above, ${(above * 100).toFixed(2)} % water`);
    await ui.click('view-first');
    const first = water(await ui.view3d());
    assert.ok(first < 0.094 * 1.5,
              `${width} by ${height}, in the first view, ${(first * 100).toFixed(2)} % water`);
  }
  await ui.page.setViewport({ width: 1280, height: 800 });
});

test('several tracks at once make a list to switch between', async () => {
  const names = ['start-90.trk', 'start-270.trk'];
  assert.equal(await ui.hand(names.map((n) => join(sourceDir, 'samples', n))), 'ready');
  const list = await ui.tracks();
  assert.deepEqual(list.slice(-2), [['start-90.trk', true], ['start-270.trk', false]]);
  const expected = (n) => decode(native.track(n, readFileSync(join(sourceDir, 'samples', n)))
    .convert.stdout);
  assert.equal(await ui.text('messages'), expected('start-90.trk'));
  assert.equal(await ui.chooseTrack(list.length - 1), 'ready');
  assert.equal(await ui.text('messages'), expected('start-270.trk'));
  assert.deepEqual((await ui.tracks()).slice(-2),
                   [['start-90.trk', false], ['start-270.trk', true]]);
});

test('tracks dropped on the page', async () => {
  // A drop as the browser delivers it: a dragover, then a drop whose
  // DataTransfer holds the files.
  const name = 'start-0.trk';
  const bytes = readFileSync(join(sourceDir, 'samples', name));
  const state = await run(ui.page, () => ui.page.evaluate((fileName, content) => {
    const files = new DataTransfer();
    files.items.add(new File([new Uint8Array(content)], fileName));
    for (const type of ['dragover', 'drop']) {
      document.body.dispatchEvent(new DragEvent(type, { dataTransfer: files, bubbles: true,
                                                        cancelable: true }));
    }
  }, name, [...bytes]));
  assert.equal(state, 'ready');
  assert.deepEqual((await ui.tracks()).at(-1), [name, true]);
  assert.equal(await ui.text('messages'), decode(native.track(name, bytes).convert.stdout));
});

test('the samples are built in', async () => {
  const options = await all(ui.page, '#sample option', (o) => o.map((e) => e.value));
  assert.deepEqual(options.filter((o) => o !== ''), samples);
  assert.equal(await ui.sample('circuit.trk'), 'ready');
  const bytes = readFileSync(join(sourceDir, 'samples/circuit.trk'));
  const expected = native.track('circuit.trk', bytes);
  assert.equal(await ui.text('messages'), decode(expected.convert.stdout));
  const glb = await ui.download('glb');
  assert.ok(Buffer.from(glb.bytes).equals(expected.glb.file('circuit.glb')));
});

test('no request left the page and no error reached the console', () => {
  assert.deepEqual(ui.requests, []);
  assert.deepEqual(ui.errors, []);
});
