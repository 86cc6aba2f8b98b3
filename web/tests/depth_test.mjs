// No depth fighting at any angle: the base plate (the scene's leading
// object, a blue slab level with the ground tiles and 0.018 units under
// them) never shows through the grass. A new track, every cell grass, is
// looked at from straight above down to the lowest angle the camera takes
// (5.4 degrees above the horizon), in steps of 7.5 degrees, from two
// directions, through the 3-D view's own keys, in a window of 1280 by 800
// and a phone's 390 by 844. In each picture every row is scanned: between
// its leftmost and rightmost grass pixel (the ground seen from any angle is
// one convex patch) no pixel may have the plate's colour.
//
//   node depth_test.mjs PAGE NATIVE_BUILD SOURCE_DIR WORK_DIR [firefox]
//
// (NATIVE_BUILD and SOURCE_DIR are not used: the arguments are those of
// every browser test.)
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { PNG } from 'pngjs';
import { resolve } from 'node:path';
import { startBrowser } from './browser.mjs';

const [pageFile] = process.argv.slice(2, 3).map((p) => resolve(p));
const firefox = process.argv[6] === 'firefox';

// The plate's blue, lit from any side, and the grass's green (the sky,
// 140 180 210, is neither).
const isPlate = (r, g, b) => b - r >= 80 && b - g >= 45;
const isGrass = (r, g, b) => g - r >= 40 && g - b >= 40;

// The plate's pixels between the first and the last grass pixel of a row.
function plateInGrass(image) {
  let found = 0;
  const { data, width } = image;
  for (let y = 0; y < image.height; y++) {
    let first = -1;
    let last = -1;
    for (let x = 0, i = y * width * 4; x < width; x++, i += 4) {
      if (isGrass(data[i], data[i + 1], data[i + 2])) {
        first = first < 0 ? x : first;
        last = x;
      }
    }
    for (let x = first + 1, i = (y * width + x) * 4; first >= 0 && x < last; x++, i += 4) {
      found += isPlate(data[i], data[i + 1], data[i + 2]) ? 1 : 0;
    }
  }
  return found;
}

let browser;
before(async () => {
  browser = await startBrowser(firefox ? { firefox: true } : undefined);
});
after(async () => {
  await browser?.close();
});

for (const [width, height] of [[1280, 800], [390, 844]]) {
  test(`no plate in the grass from 90 to 5.4 degrees, ${width} by ${height}`, async () => {
    const page = await browser.openPage(pageFile, { width, height });
    await page.waitForFunction(() => !document.getElementById('new-terrain').disabled,
                               { timeout: 60_000 });
    await page.select('#new-terrain', '1');
    await page.click('#new-track');
    await page.waitForFunction(() => document.documentElement.dataset.state === 'ready',
                               { timeout: 60_000 });
    await page.click('#edit-cells'); // the 3-D view alone, as large as it gets
    const canvas = await page.$('#scene-3d canvas');
    const found = [];
    let pictures = 0;
    for (const turn of [0, 3]) { // from the south, then 45 degrees round
      await page.click('#view-top');
      await canvas.focus();
      for (let i = 0; i < turn; i++) {
        await page.keyboard.press('ArrowRight');
      }
      for (let step = 0; step <= 12; step++) {
        await page.evaluate(() => new Promise((r) => {
          requestAnimationFrame(() => requestAnimationFrame(r));
        }));
        const image = PNG.sync.read(Buffer.from(await canvas.screenshot({
          type: 'png', optimizeForSpeed: !firefox, // (a faster encoding; Firefox has one only)
        })));
        const plate = plateInGrass(image);
        if (plate > 0) {
          found.push(`${15 * turn} degrees round, ${Math.max(90 - 7.5 * step, 5.4)} above: ` +
                     `${plate} pixels`);
        }
        pictures++;
        await page.keyboard.press('ArrowDown');
      }
    }
    assert.equal(pictures, 26);
    assert.deepEqual(found, []);
    assert.deepEqual([page.requests, page.errors], [[], []]);
  });
}
