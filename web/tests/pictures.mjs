// The pictures of the page in the README and docs/web.md, taken by the
// tests' browser (browser.mjs): the circuit sample in 3-D (its start element
// named, as a click on it or the Start button names it), the 3-D view from
// above, and the top view.
//
//   node web/tests/pictures.mjs PAGE OUT_DIR
//
// writes OUT_DIR/circuit-3d.png, circuit-3d-above.png and circuit-top.png
// (the page at 1280 by 800 CSS pixels).
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { run, startBrowser } from './browser.mjs';

const [page, out] = process.argv.slice(2, 4).map((p) => resolve(p));
const samples = join(dirname(fileURLToPath(import.meta.url)), '../../samples');

const browser = await startBrowser();
try {
  const tab = await browser.openPage(page, { width: 1280, height: 800 });
  const input = await tab.$('#track-file');
  assert.equal(await run(tab, () => input.uploadFile(join(samples, 'circuit.trk'))), 'ready');
  const shot = async (name) => {
    await tab.evaluate(() => new Promise((r) => {
      requestAnimationFrame(() => requestAnimationFrame(r));
    }));
    writeFileSync(join(out, name), await tab.screenshot({ type: 'png' }));
  };
  await tab.click('#view-start');
  await tab.click('#view-first');
  await shot('circuit-3d.png');
  await tab.click('#view-top');
  await shot('circuit-3d-above.png');
  await tab.click('#tab-top');
  await shot('circuit-top.png');
  assert.deepEqual([tab.requests, tab.errors], [[], []]);
} finally {
  await browser.close();
}
