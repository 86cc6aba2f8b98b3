// The pictures of the page in the README and docs/web.md, taken by the
// tests' browser (browser.mjs): the circuit sample in 3-D (its start element
// named, as a click on it or the Start button names it; the cell editor put
// away), the 3-D view from above, the top view, and the cell editor beside
// the 3-D view with three straights just painted, on a desktop and on a
// phone.
//
//   node web/tests/pictures.mjs PAGE OUT_DIR
//
// writes OUT_DIR/circuit-3d.png, circuit-3d-above.png, circuit-top.png and
// circuit-edit.png (the page at 1280 by 800 CSS pixels),
// circuit-edit-laptop.png (1024 by 640) and circuit-edit-phone.png (390 by
// 844, scrolled to the views).
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { cellCentre, run, startBrowser } from './browser.mjs';

const [page, out] = process.argv.slice(2, 4).map((p) => resolve(p));
const samples = join(dirname(fileURLToPath(import.meta.url)), '../../samples');

// The circuit in a new tab of `width` by `height`.
async function circuitIn(browser, width, height) {
  const tab = await browser.openPage(page, { width, height });
  const input = await tab.$('#track-file');
  assert.equal(await run(tab, () => input.uploadFile(join(samples, 'circuit.trk'))), 'ready');
  return tab;
}

async function shot(tab, name) {
  await tab.evaluate(() => new Promise((r) => {
    requestAnimationFrame(() => requestAnimationFrame(r));
  }));
  writeFileSync(join(out, name), await tab.screenshot({ type: 'png' }));
}

// The 3-D view fitted beside the cell editor, and a straight (code 4)
// painted on cells 19 to 21 of row 11, the pointer left on the last.
async function paintStraights(tab) {
  await tab.click('#view-first');
  await tab.click('#palette [data-element="4"]');
  const [from, to] = [await cellCentre(tab, 19, 11), await cellCentre(tab, 21, 11)];
  assert.equal(await run(tab, async () => {
    await tab.mouse.move(...from);
    await tab.mouse.down();
    await tab.mouse.move(...to, { steps: 3 });
    await tab.mouse.up();
  }), 'ready');
}

const browser = await startBrowser();
try {
  const tab = await circuitIn(browser, 1280, 800);
  // The 3-D view alone first: the cell editor put away.
  await tab.click('#edit-cells');
  await tab.click('#view-start');
  await tab.click('#view-first');
  await shot(tab, 'circuit-3d.png');
  await tab.click('#view-top');
  await shot(tab, 'circuit-3d-above.png');
  await tab.click('#tab-top');
  await shot(tab, 'circuit-top.png');
  await tab.click('#tab-3d');
  await tab.click('#edit-cells');
  await paintStraights(tab);
  await shot(tab, 'circuit-edit.png');

  const laptop = await circuitIn(browser, 1024, 640);
  await paintStraights(laptop);
  await shot(laptop, 'circuit-edit-laptop.png');

  const phone = await circuitIn(browser, 390, 844);
  await paintStraights(phone);
  await phone.$eval('.tabbar', (bar) => window.scrollTo(0, bar.getBoundingClientRect().top +
                                                            window.scrollY));
  await shot(phone, 'circuit-edit-phone.png');
  assert.deepEqual([tab.requests, tab.errors, laptop.requests, laptop.errors, phone.requests,
    phone.errors], [[], [], [], [], [], []]);
} finally {
  await browser.close();
}
