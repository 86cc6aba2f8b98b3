// The page in Firefox (Debian's firefox-esr, WebGL by Mesa in software,
// under a virtual display: xvfb-run), on the circuit sample: it reaches
// "ready" with the native converter's messages, draws the scene with the red
// start pin, shows the top view and the text, and a bad edit shows
// txt2trk's message; the cell editor paints, fills a rectangle, picks, and
// Undo, Redo and Revert go back and forth, each time with the downloaded
// track and scene as worked out by hand and as the native programs make
// them, and the 3-D view changed where the cells are. No error reaches the
// console (Firefox reports there whatever the page's Content-Security-Policy
// refuses) and no request is reported. The Chromium tests check everything
// else, and record every request; this one checks that nothing of the page
// is Chromium's alone.
//
// The layout (docs/formats.md): the element code of cell (c, r) is the byte
// at 30 (30 - r) + c - 1, its terrain code the byte at 901 + 30 (r - 1) +
// c - 1.
//
//   xvfb-run -a node firefox_test.mjs PAGE NATIVE_BUILD SOURCE_DIR WORK_DIR
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { PNG } from 'pngjs';
import { all, run, startBrowser } from './browser.mjs';
import { Native } from './native.mjs';
import { changedBox, colours, pixelsOf, startRed, withCode } from './page.mjs';

const [pageFile, nativeBuild, sourceDir, work] = process.argv.slice(2, 6).map((p) => resolve(p));
const scratch = Native.workspace(work);
const native = new Native(nativeBuild, sourceDir, scratch);
const decode = (bytes) => new TextDecoder().decode(bytes);
const circuitFile = join(sourceDir, 'samples/circuit.trk');
const circuit = readFileSync(circuitFile);
const downloads = join(scratch, 'downloads');

let browser;
let page;
before(async () => {
  mkdirSync(downloads);
  browser = await startBrowser({ firefox: true, downloads });
  page = await browser.openPage(pageFile, { width: 1280, height: 800 });
});
after(async () => {
  await browser?.close();
});

const text = (id) => page.$eval(`#${id}`, (e) => e.textContent);
const pressed = (id) => page.$eval(`#${id}`, (e) => e.getAttribute('aria-pressed'));

// `circuit` with the bytes at the offsets of `changes` ({ offset: code }).
function changed(changes) {
  const out = Buffer.from(circuit);
  for (const [offset, code] of Object.entries(changes)) {
    out[Number(offset)] = code;
  }
  return out;
}

// Clicks the download button of `kind` and returns { name, bytes } of the
// file Firefox saved.
async function download(kind) {
  rmSync(downloads, { recursive: true, force: true });
  mkdirSync(downloads);
  await page.click(`#download-${kind}`);
  for (let wait = 0; wait < 200; wait++) {
    const files = readdirSync(downloads);
    if (files.length === 1 && !files[0].endsWith('.part')) {
      const file = join(downloads, files[0]);
      const size = statSync(file).size;
      await new Promise((r) => setTimeout(r, 50));
      if (statSync(file).size === size && readdirSync(downloads).length === 1) {
        return { name: files[0], bytes: readFileSync(file) };
      }
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`no download of ${kind}`);
}

// The downloaded track is `expected`, the scene the native converter's for
// it, and the text and messages are those of the native programs.
async function expectTrack(expected) {
  const track = await download('track');
  assert.equal(track.name, 'circuit.trk');
  assert.ok(track.bytes.equals(expected), 'the track');
  const made = native.track('circuit.trk', expected);
  const scene = await download('scene');
  assert.equal(scene.name, 'circuit.scene');
  assert.ok(scene.bytes.equals(made.scene), 'the scene');
  assert.equal(await page.$eval('#track-text', (a) => a.value),
               decode(made.text.file('circuit.txt')));
  assert.equal(await text('messages'), decode(made.convert.stdout));
}

// The middle of cell (column, row) of #grid, the grid scrolled into sight.
async function cellPoint(column, row) {
  const cell = await page.$(`#grid [data-col="${column}"][data-row="${row}"]`);
  await cell.evaluate((c) => c.scrollIntoView({ block: 'nearest', inline: 'nearest' }));
  const box = await cell.boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

// A press on the first of `cells`, the pointer moved to the last, the
// release; the state the page settles in.
async function drag(cells) {
  const points = [];
  for (const [column, row] of cells) {
    points.push(await cellPoint(column, row));
  }
  return run(page, async () => {
    await page.mouse.move(...points[0]);
    await page.mouse.down();
    for (const point of points.slice(1)) {
      await page.mouse.move(...point, { steps: 2 });
    }
    await page.mouse.up();
  });
}

async function view3d() {
  await page.evaluate(() => new Promise((r) => {
    requestAnimationFrame(() => requestAnimationFrame(r));
  }));
  const canvas = await page.$('#scene-3d canvas');
  return PNG.sync.read(Buffer.from(await canvas.screenshot({
    type: 'png', captureBeyondViewport: false,
  })));
}

test('the circuit in Firefox', async () => {
  const expected = native.track('circuit.trk', circuit);
  const input = await page.$('#track-file');
  assert.equal(await run(page, () => input.uploadFile(circuitFile)), 'ready');
  assert.equal(await text('messages'), decode(expected.convert.stdout));
  assert.equal(await text('text-messages'), decode(expected.text.stdout));

  const image = await view3d();
  assert.ok(colours(image).distinct >= 10 && colours(image).commonest < 0.9, 'a scene');
  assert.ok(pixelsOf(image, startRed) > 20, 'the start pin');

  await page.click('#tab-top');
  const legend = await all(page, '#scene-top text', (t) => t.map((e) => e.textContent));
  assert.ok(legend.includes('8 start-straight: 1'), 'the top view and its legend');

  await page.click('#tab-text');
  const bad = withCode(await page.$eval('#track-text', (a) => a.value), 'terrain', 1, 1, 'x');
  const refused = native.run('txt2trk', ['circuit.txt', 'circuit.trk'], { 'circuit.txt': bad });
  assert.equal(refused.status, 1);
  await page.$eval('#track-text', (area, value) => {
    area.value = value;
    area.dispatchEvent(new Event('input', { bubbles: true }));
  }, bad);
  assert.equal(await run(page, () => page.click('#apply-text')), 'failed');
  assert.equal(await text('messages'), decode(refused.stdout));
  // The refused text stays, not applied, until it is discarded.
  assert.equal(await page.$eval('#track-text', (a) => a.value), bad);
  await page.click('#discard-text');
  assert.equal(await page.$eval('#track-text', (a) => a.value),
               decode(expected.text.file('circuit.txt')));
});

// A straight (code 4) on the empty grass cell (19, 11): element byte 588.
test('a stroke of the cell editor in Firefox', async () => {
  await page.click('#tab-3d');
  assert.equal(await pressed('edit-cells'), 'true');
  await page.click('#view-top');
  const before = await view3d();
  await page.click('#palette [data-element="4"]');
  assert.equal(await drag([[19, 11]]), 'ready');
  await expectTrack(changed({ 588: 4 }));
  const box = changedBox(before, await view3d());
  const cell = before.width / 30;
  assert.ok(box && box.right - box.left < 2 * cell && box.bottom - box.top < 2 * cell,
            `the 3-D view changed in about one cell: ${JSON.stringify(box)}`);
  assert.equal(await page.$eval('#grid [data-col="19"][data-row="11"]',
                                (c) => c.dataset.element), '4');
  assert.equal(await page.evaluate(() => performance.getEntriesByName('trk2scene:edit').length),
               1);
});

// Terrain code 6 over columns 24 to 26 of rows 3 and 4: terrain bytes
// 901 + 60 + 23 = 984 to 986, and 1014 to 1016.
const filled = { 588: 4, 984: 6, 985: 6, 986: 6, 1014: 6, 1015: 6, 1016: 6 };

test('a rectangle filled in Firefox', async () => {
  await page.click('#palette [data-terrain="6"]');
  await page.click('#tool-fill');
  assert.equal(await drag([[24, 3], [26, 4]]), 'ready');
  await expectTrack(changed(filled));
});

// The start straight's codes (70 on terrain 1) picked at (8, 17) and
// painted at (3, 25): element byte 30 x 5 + 2 = 152.
test('a pick in Firefox', async () => {
  await page.click('#palette [data-element="4"]');
  await page.click('#tool-pick');
  const [x, y] = await cellPoint(8, 17);
  await page.mouse.click(x, y);
  assert.equal(await page.$eval('#palette [data-element][aria-pressed=true]',
                                (b) => b.dataset.element), '70');
  assert.equal(await pressed('tool-paint'), 'true');
  assert.equal(await drag([[3, 25]]), 'ready');
  await expectTrack(changed({ ...filled, 152: 70 }));
});

test('Undo, Redo and Revert in Firefox', async () => {
  assert.equal(await run(page, () => page.click('#undo')), 'ready');
  await expectTrack(changed(filled));
  assert.equal(await run(page, () => page.click('#redo')), 'ready');
  await expectTrack(changed({ ...filled, 152: 70 }));
  assert.equal(await run(page, () => page.click('#revert')), 'ready');
  await expectTrack(circuit);
  assert.equal(await run(page, () => page.click('#undo')), 'ready');
  await expectTrack(changed({ ...filled, 152: 70 }));
});

// A text that puts a straight on (1, 25) (element byte 30 x 5 + 0 = 150,
// empty), applied, and at once, before the map shows it, a stroke of
// element 0 there: the stroke erases it again, though the map still shows
// the 0 it held before the text.
test('a stroke right after Apply in Firefox', async () => {
  await page.click('#palette [data-element="0"]');
  await page.click('#tool-paint');
  await page.mouse.move(...await cellPoint(1, 25));
  await page.mouse.move(0, 0);
  await page.click('#tab-text');
  await page.$eval('#track-text', (area, value) => {
    area.value = value;
    area.dispatchEvent(new Event('input', { bubbles: true }));
  }, withCode(await page.$eval('#track-text', (a) => a.value), 'elements', 1, 25, 4));
  await page.evaluate(() => {
    window.trk2sceneStates.length = 0;
    document.getElementById('apply-text').click();
    document.getElementById('grid').dispatchEvent(
      new KeyboardEvent('keydown', { key: ' ', bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => window.trk2sceneStates
    .filter((s) => s === 'ready' || s === 'failed').length >= 2, { timeout: 60_000 });
  assert.equal(await page.$eval('html', (html) => html.dataset.state), 'ready');
  await expectTrack(changed({ ...filled, 152: 70 }));
  assert.equal(await page.$eval('#undo', (b) => b.title), 'Undo: the stroke of 1 cell');
  await page.click('#tab-3d');
});

// A new track of grass made, the circuit chosen again in the list, then
// the new track chosen, and a stroke of a straight at (20, 11) made at the
// moment the page has shown the new track's views (#view-start turns off:
// it has no start) and reads its cells for the map, which still shows the
// circuit's: the straight goes to the circuit (element byte 589), the new
// track stays grass.
test('a stroke goes to the track the map shows in Firefox', async () => {
  await page.select('#new-terrain', '1');
  assert.equal(await run(page, () => page.click('#new-track')), 'ready');
  const chooseTrack = (index) => run(page, () => page.evaluate((i) => {
    document.querySelectorAll('#tracks button')[i].click();
  }, index));
  assert.equal(await chooseTrack(0), 'ready');
  await page.click('#palette [data-element="4"]');
  await page.mouse.move(...await cellPoint(20, 11));
  await page.mouse.move(0, 0);
  await page.evaluate(() => {
    window.trk2sceneStates.length = 0;
    const watch = new MutationObserver(() => {
      watch.disconnect();
      document.getElementById('grid').dispatchEvent(
        new KeyboardEvent('keydown', { key: ' ', bubbles: true, cancelable: true }));
    });
    watch.observe(document.getElementById('view-start'), { attributeFilter: ['disabled'] });
    document.querySelectorAll('#tracks button')[1].click();
  });
  await page.waitForFunction(() => window.trk2sceneStates
    .some((s) => s === 'ready' || s === 'failed'), { timeout: 60_000 });
  await new Promise((r) => setTimeout(r, 1000));
  const grass = await download('track');
  assert.equal(grass.name, 'new-track.trk');
  assert.ok(grass.bytes.equals(Buffer.concat([Buffer.alloc(901), Buffer.alloc(900, 1)])),
            'the new track untouched');
  assert.equal(await chooseTrack(0), 'ready');
  await expectTrack(changed({ ...filled, 152: 70, 589: 4 }));
});

test('no request left the page and no error reached the console', () => {
  assert.deepEqual(page.requests, []);
  assert.deepEqual(page.errors, []);
});
