// The page under test, worked through its contract (docs/web.md): files
// handed to #track-file and the other inputs, the state in
// document.documentElement.dataset.state, the messages in #messages, the
// downloads, and screenshots of the 3-D view.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { PNG } from 'pngjs';
import { all, cellCentre, run, startBrowser } from './browser.mjs';

// The red of the start pins (web/src/view3d.mjs), drawn unlit.
export const startRed = [0xe6, 0x1e, 0x28];

export async function openPageUnderTest(pageFile, downloads) {
  const browser = await startBrowser();
  const page = await browser.openPage(pageFile, { width: 1280, height: 800 });
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {
    behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true,
  });
  return new PageUnderTest(browser, page, session, downloads);
}

export class PageUnderTest {
  // When the last downloads began (see download()).
  #downloadTimes = [];

  constructor(browser, page, session, downloads) {
    this.browser = browser;
    this.page = page;
    this.session = session;
    this.downloads = downloads;
  }

  // Every request the page made, and every console error; both must stay
  // empty.
  get requests() {
    return this.page.requests;
  }

  get errors() {
    return this.page.errors;
  }

  // Hands the files at `paths` to the input `id` (#track-file unless said)
  // and returns the state the page settles in.
  async hand(paths, id = 'track-file') {
    const input = await this.page.$(`#${id}`);
    return run(this.page, () => input.uploadFile(...[paths].flat()));
  }

  // Clicks the button `id`, which starts a run, and returns the state the
  // page settles in.
  async clickAndSettle(id) {
    return run(this.page, () => this.page.click(`#${id}`));
  }

  async click(id) {
    await this.page.click(`#${id}`);
  }

  async state() {
    return this.page.evaluate(() => document.documentElement.dataset.state);
  }

  async text(id) {
    return this.page.$eval(`#${id}`, (e) => e.textContent);
  }

  // The tracks of the list, as [label, whether current].
  async tracks() {
    return all(this.page, '#tracks button', (buttons) => buttons.map((b) => [b.textContent,
      b.getAttribute('aria-current') === 'true']));
  }

  // Makes the track at `index` of the list current.
  async chooseTrack(index) {
    const button = (await this.page.$$('#tracks button'))[index];
    return run(this.page, () => button.click());
  }

  // Chooses the sample `name` in the sample list.
  async sample(name) {
    return run(this.page, () => this.page.select('#sample', name));
  }

  async setTrackText(text) {
    await this.page.$eval('#track-text', (area, value) => {
      area.value = value;
      area.dispatchEvent(new Event('input', { bubbles: true }));
    }, text);
  }

  async trackText() {
    return this.page.$eval('#track-text', (area) => area.value);
  }

  // Opens the cell editor (#edit-cells) unless it is open.
  async openCellEditor() {
    if (await this.page.$eval('#edit-cells', (b) => b.getAttribute('aria-pressed')) !== 'true') {
      await this.click('edit-cells');
    }
  }

  // The cell (column, row) of #grid.
  async cell(column, row) {
    return this.page.$(`#grid [data-col="${column}"][data-row="${row}"]`);
  }

  // The codes of every cell of #grid as its data-element and data-terrain
  // say: { 'c,r': [element, terrain] }.
  async gridCodes() {
    return all(this.page, '#grid [data-col]', (cells) => Object.fromEntries(cells.map((c) =>
      [`${c.dataset.col},${c.dataset.row}`, [Number(c.dataset.element),
                                             Number(c.dataset.terrain)]])));
  }

  // The point of the page at the middle of cell (column, row), the grid
  // scrolled into sight.
  async cellPoint(column, row) {
    return cellCentre(this.page, column, row);
  }

  // Chooses `code` of `layer` ('element' or 'terrain') in #palette.
  async choose(layer, code) {
    await this.openCellEditor();
    await this.page.click(`#palette [data-${layer}="${code}"]`);
  }

  // Chooses the tool `tool` ('paint', 'fill', 'pick').
  async tool(tool) {
    await this.page.click(`#tool-${tool}`);
  }

  // Presses the pointer on the first of `cells` ([column, row] each), moves
  // it through the others and lets go; returns the state the page settles
  // in when `settles`, else once the pointer is released.
  async drag(cells, { settles = true } = {}) {
    const points = [];
    for (const [column, row] of cells) {
      points.push(await this.cellPoint(column, row));
    }
    const mouse = this.page.mouse;
    const gesture = async () => {
      await mouse.move(...points[0]);
      await mouse.down();
      for (const point of points.slice(1)) {
        await mouse.move(...point, { steps: 2 });
      }
      await mouse.up();
    };
    return settles ? run(this.page, gesture) : gesture();
  }

  // Chooses `code` of `layer` and paints it in one stroke through `cells`
  // with the paint tool. Returns the state the page settles in.
  async paint(layer, code, cells) {
    await this.choose(layer, code);
    await this.tool('paint');
    return this.drag(cells);
  }

  // Chooses `code` of `layer` and fills the rectangle between the cells
  // `from` and `to` with it. Returns the state the page settles in.
  async fill(layer, code, from, to) {
    await this.choose(layer, code);
    await this.tool('fill');
    return this.drag([from, to]);
  }

  // Picks the codes of cell (column, row) with the pick tool.
  async pick(column, row) {
    await this.openCellEditor();
    await this.tool('pick');
    const [x, y] = await this.cellPoint(column, row);
    await this.page.mouse.click(x, y);
  }

  // The codes chosen in the palette: { element, terrain }, each a number or
  // undefined.
  async chosen() {
    return this.page.$eval('#palette', (palette) => Object.fromEntries(['element', 'terrain']
      .map((layer) => [layer, palette.querySelector(`[data-${layer}][aria-pressed=true]`)
        ?.dataset[layer]]).map(([layer, code]) => [layer, code && Number(code)])));
  }

  // A screenshot of the cell editor's map (the cells, from the top left
  // corner of cell (1, 1) to the bottom right one of (30, 30), without the
  // rulers), as the view3d screenshots.
  async grid() {
    await this.cellPoint(30, 30);
    const first = await (await this.cell(1, 1)).boundingBox();
    const last = await (await this.cell(30, 30)).boundingBox();
    return PNG.sync.read(Buffer.from(await this.page.screenshot({
      type: 'png',
      captureBeyondViewport: false,
      optimizeForSpeed: true,
      clip: { x: first.x, y: first.y, width: last.x + last.width - first.x,
              height: last.y + last.height - first.y },
    })));
  }

  // Clicks the download button of `kind` (or the button `selector`) and
  // returns { name, bytes }: the name the page gave the file and what the
  // browser saved.
  async download(kind, selector = `#download-${kind}`) {
    const session = this.session;
    const saved = new Promise((resolve, reject) => {
      let name;
      const begin = (e) => {
        name = e.suggestedFilename;
      };
      const progress = (e) => {
        if (e.state === 'completed' || e.state === 'canceled') {
          session.off('Browser.downloadWillBegin', begin);
          session.off('Browser.downloadProgress', progress);
          if (e.state === 'completed') {
            resolve({ name, bytes: readFileSync(join(this.downloads, e.guid)) });
          } else {
            reject(new Error(`the download of ${kind} was cancelled`));
          }
        }
      };
      session.on('Browser.downloadWillBegin', begin);
      session.on('Browser.downloadProgress', progress);
    });
    // Chromium starts no more than ten downloads a second from a page, and
    // drops the rest without a word; the tests take them faster than that.
    const now = Date.now();
    this.#downloadTimes = this.#downloadTimes.filter((t) => now - t < 1100);
    if (this.#downloadTimes.length >= 9) {
      await new Promise((wait) => setTimeout(wait, 1100 - (now - this.#downloadTimes[0])));
    }
    this.#downloadTimes.push(Date.now());
    await this.page.click(selector);
    return saved;
  }

  // A screenshot of the 3-D view's canvas as { width, height, data } (RGBA).
  // (Of the page as it stands: a screenshot beyond the viewport would lay
  // the page out anew at another size, and catch the canvas cleared for it.)
  async view3d() {
    // Two frames, so that whatever the last click asked for is drawn.
    await this.page.evaluate(() => new Promise((resolve) => {
      requestAnimationFrame(() => requestAnimationFrame(resolve));
    }));
    const canvas = await this.page.$('#scene-3d canvas');
    return PNG.sync.read(Buffer.from(await canvas.screenshot({
      type: 'png', captureBeyondViewport: false, optimizeForSpeed: true,
    })));
  }

  async close() {
    await this.browser.close();
  }
}

// How many pixels of `image` are within `tolerance` of the colour `rgb`.
export function pixelsOf(image, rgb, tolerance = 3) {
  let count = 0;
  for (let i = 0; i < image.data.length; i += 4) {
    if (Math.abs(image.data[i] - rgb[0]) <= tolerance &&
        Math.abs(image.data[i + 1] - rgb[1]) <= tolerance &&
        Math.abs(image.data[i + 2] - rgb[2]) <= tolerance) {
      count++;
    }
  }
  return count;
}

// The number of different colours in `image` and the share of the commonest.
export function colours(image) {
  const counts = new Map();
  for (let i = 0; i < image.data.length; i += 4) {
    const c = (image.data[i] << 16) | (image.data[i + 1] << 8) | image.data[i + 2];
    counts.set(c, (counts.get(c) ?? 0) + 1);
  }
  const pixels = image.data.length / 4;
  return { distinct: counts.size, commonest: Math.max(...counts.values()) / pixels };
}

// The box { left, top, right, bottom } of the pixels that differ between two
// screenshots of one size, or undefined where none does.
export function changedBox(a, b) {
  assert.deepEqual([b.width, b.height], [a.width, a.height], 'two pictures of one size');
  let box;
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const i = (y * a.width + x) * 4;
      if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] ||
          a.data[i + 2] !== b.data[i + 2]) {
        box ??= { left: x, top: y, right: x, bottom: y };
        box.left = Math.min(box.left, x);
        box.right = Math.max(box.right, x);
        box.top = Math.min(box.top, y);
        box.bottom = Math.max(box.bottom, y);
      }
    }
  }
  return box;
}

// The JSON document of a .glb (its first chunk), as binary glTF 2.0 lays
// the file out: a 12-byte header, then chunks of a 4-byte length, a 4-byte
// type and the data.
export function glbJson(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (view.getUint32(0, true) !== 0x46546c67 || view.getUint32(16, true) !== 0x4e4f534a) {
    throw new Error('not a binary glTF file with a JSON chunk');
  }
  const length = view.getUint32(12, true);
  return JSON.parse(new TextDecoder().decode(bytes.subarray(20, 20 + length)));
}

// The track text `text` (as trk2txt writes it: a keyword line "elements" or
// "terrain", then 30 rows of 30 codes, '#' starting a comment) with the code
// of cell (column, row) of `layer` replaced by `code`, the rest of the line
// as it was.
export function withCode(text, layer, column, row, code) {
  const lines = text.split('\n');
  let at = lines.findIndex((line) => line.trim() === layer);
  assert.ok(at >= 0, `no ${layer} line`);
  for (let seen = 0; seen < row;) {
    at++;
    if (lines[at].replace(/#.*/, '').trim() !== '') {
      seen++;
    }
  }
  let field = 0;
  lines[at] = lines[at].replace(/\S+/g, (word) => (++field === column ? String(code) : word));
  return lines.join('\n');
}
