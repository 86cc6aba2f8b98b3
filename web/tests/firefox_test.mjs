// The page in Firefox (Debian's firefox-esr, WebGL by Mesa in software,
// under a virtual display: xvfb-run), on the circuit sample: it reaches
// "ready" with the native converter's messages, draws the scene with the red
// start pin, shows the top view and the text, and a bad edit shows
// txt2trk's message, and a stroke of the cell editor makes the track; no error
// reaches the console (Firefox reports there
// whatever the page's Content-Security-Policy refuses) and no request is
// reported. The Chromium tests check everything else, and record every
// request; this one checks that nothing of the page is Chromium's alone.
//
//   xvfb-run -a node firefox_test.mjs PAGE NATIVE_BUILD SOURCE_DIR WORK_DIR
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { PNG } from 'pngjs';
import { run, startBrowser } from './browser.mjs';
import { Native } from './native.mjs';
import { colours, pixelsOf, startRed, withCode } from './page.mjs';

const [pageFile, nativeBuild, sourceDir, work] = process.argv.slice(2, 6).map((p) => resolve(p));
const native = new Native(nativeBuild, sourceDir, Native.workspace(work));
const decode = (bytes) => new TextDecoder().decode(bytes);
const circuit = join(sourceDir, 'samples/circuit.trk');

let browser;
let page;
before(async () => {
  browser = await startBrowser({ firefox: true });
  page = await browser.openPage(pageFile, { width: 1280, height: 800 });
});
after(async () => {
  await browser?.close();
});

const text = (id) => page.$eval(`#${id}`, (e) => e.textContent);

test('the circuit in Firefox', async () => {
  const expected = native.track('circuit.trk', readFileSync(circuit));
  const input = await page.$('#track-file');
  assert.equal(await run(page, () => input.uploadFile(circuit)), 'ready');
  assert.equal(await text('messages'), decode(expected.convert.stdout));
  assert.equal(await text('text-messages'), decode(expected.text.stdout));

  await page.evaluate(() => new Promise((r) => {
    requestAnimationFrame(() => requestAnimationFrame(r));
  }));
  const canvas = await page.$('#scene-3d canvas');
  const image = PNG.sync.read(Buffer.from(await canvas.screenshot({ type: 'png' })));
  assert.ok(colours(image).distinct >= 10 && colours(image).commonest < 0.9, 'a scene');
  assert.ok(pixelsOf(image, startRed) > 20, 'the start pin');

  await page.click('#tab-top');
  const legend = await page.$$eval('#scene-top text', (t) => t.map((e) => e.textContent));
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
});

// A stroke of the cell editor, on the circuit whose bad edit was refused: a
// straight (code 4) on the empty grass cell (19, 11), whose element code is
// the byte at offset 30 x (30 - 11) + 19 - 1 = 588. The text is the track's
// (the refused edit is gone), and the messages are the converter's.
test('a stroke of the cell editor in Firefox', async () => {
  await page.click('#tab-3d');
  await page.click('#edit-cells');
  await page.click('#palette-element button[data-code="4"]');
  await page.$eval('#edit-grid', (grid) => grid.scrollIntoView({ block: 'nearest' }));
  const box = await (await page.$('#edit-grid')).boundingBox();
  const [x, y] = [box.x + (18.5 * box.width) / 30, box.y + (10.5 * box.height) / 30];
  assert.equal(await run(page, async () => {
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.up();
  }), 'ready');
  const track = Buffer.from(readFileSync(circuit));
  track[588] = 4;
  const made = native.track('circuit.trk', track);
  assert.equal(await page.$eval('#track-text', (a) => a.value),
               decode(made.text.file('circuit.txt')));
  assert.equal(await text('messages'), decode(made.convert.stdout));
  assert.equal(await page.evaluate(() => performance.getEntriesByName('trk2scene:edit').length),
               1);
});

test('no request left the page and no error reached the console', () => {
  assert.deepEqual(page.requests, []);
  assert.deepEqual(page.errors, []);
});
