// The page on every screen, in headless Chromium: a phone (390 by 844,
// touch), a small laptop (1024 by 640) and a desktop (1280 by 800), with the
// circuit sample. In each tab, every control the page shows can be brought
// into sight and lies inside the window's width, uncovered (the element at
// its middle is the control itself), at least 24 pixels high where it is a
// button; and the controls are used as their screen would use them: the tabs
// and the view's buttons tapped or clicked, a straight painted on the map by
// a tap (the downloaded track then has it), the 3-D view turned by a finger.
//
//   node sizes_test.mjs PAGE NATIVE_BUILD SOURCE_DIR WORK_DIR
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { run, startBrowser, watchStates } from './browser.mjs';
import { Native } from './native.mjs';
import { changedBox, PageUnderTest } from './page.mjs';

const [pageFile, , sourceDir, work] = process.argv.slice(2, 6).map((p) => resolve(p));
const scratch = Native.workspace(work);
const sample = (name) => join(sourceDir, 'samples', name);

let browser;
before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

// Every control of the page that is shown now, with why it cannot be used,
// if it cannot: { checked, problems: [[id or description, problem]] }.
async function unreachable(page, width) {
  const controls = await page.$$('button, input, select, textarea, [role=tab], #grid, ' +
                                 '#scene-3d canvas');
  const problems = [];
  let checked = 0;
  for (const control of controls) {
    const what = await control.evaluate((e) => {
      const shown = e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
      const label = e.id || `${e.tagName.toLowerCase()} "${e.textContent.trim().slice(0, 20)}"`;
      // A file input is used through the label around it.
      const target = e.type === 'file' ? e.closest('label') : e;
      return { shown, label, file: e.type === 'file', button: target.matches('button, label') };
    });
    if (!what.shown && !what.file) {
      continue;
    }
    const target = what.file ? await control.evaluateHandle((e) => e.closest('label')) : control;
    if (!await target.evaluate((e) => e.getClientRects().length > 0)) {
      continue;
    }
    checked++;
    await target.evaluate((e) => e.scrollIntoView({ block: 'center', inline: 'nearest' }));
    const box = await target.boundingBox();
    const hit = await target.evaluate((e) => {
      const r = e.getBoundingClientRect();
      const at = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return at === e || e.contains(at) || (e.tagName === 'LABEL' && at?.closest('label') === e);
    });
    if (box === null || box.x < -0.5 || box.x + box.width > width + 0.5) {
      problems.push([what.label, 'outside the window']);
    } else if (!hit) {
      problems.push([what.label, 'covered']);
    } else if (what.button && box.height < 24) {
      problems.push([what.label, `${box.height} pixels high`]);
    }
  }
  return { checked, problems };
}

for (const [width, height, touch] of [[390, 844, true], [1024, 640, false], [1280, 800, false]]) {
  test(`${width} by ${height}${touch ? ', touch' : ''}: every control in reach, and used`, async () => {
    const page = await browser.openPage(pageFile, { width, height });
    if (touch) {
      await page.setViewport({ width, height, hasTouch: true, isMobile: true });
      await page.reload({ waitUntil: 'load' });
      await watchStates(page);
    }
    mkdirSync(join(scratch, `downloads-${width}`), { recursive: true });
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {
      behavior: 'allowAndName', downloadPath: join(scratch, `downloads-${width}`),
      eventsEnabled: true,
    });
    const ui = new PageUnderTest(browser, page, session, join(scratch, `downloads-${width}`));
    assert.equal(await ui.hand(sample('circuit.trk')), 'ready');
    // A press where the element stands once the page holds still: scrolled
    // into view, and its place the same in two frames in a row (on a busy
    // machine the page may still be laying out what the last press showed).
    const press = async (selector) => {
      const element = await page.$(selector);
      await element.evaluate((e) => e.scrollIntoView({ block: 'center' }));
      await element.evaluate((e) => new Promise((done) => {
        let last;
        const check = () => {
          const now = JSON.stringify(e.getBoundingClientRect());
          if (now === last) {
            done();
          } else {
            last = now;
            requestAnimationFrame(check);
          }
        };
        requestAnimationFrame(check);
      }));
      // (Taken anew: the page may have drawn the element again meanwhile.)
      const settled = await page.$(selector);
      if (touch) {
        await settled.tap();
      } else {
        await settled.click();
      }
    };
    const problems = [];
    for (const tab of ['tab-3d', 'tab-top', 'tab-text']) {
      await press(`#${tab}`);
      assert.equal(await page.$eval(`#${tab}`, (t) => t.getAttribute('aria-selected')), 'true');
      const found = await unreachable(page, width);
      // The header's, the side's, the tabs' and the view's own: many.
      assert.ok(found.checked >= (tab === 'tab-3d' ? 70 : 20), `${tab}: ${found.checked} checked`);
      problems.push(...found.problems.map(([c, p]) => `${tab}: ${c}: ${p}`));
    }
    assert.deepEqual(problems, []);

    // The 3-D view: its buttons, and a finger's (or the mouse's) drag turns it.
    await press('#tab-3d');
    await press('#view-first');
    const canvas = await page.$('#scene-3d canvas');
    await canvas.evaluate((c) => c.scrollIntoView({ block: 'center' }));
    const before3d = await ui.view3d();
    const box = await canvas.boundingBox();
    const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
    if (touch) {
      await page.touchscreen.touchStart(x, y);
      await page.touchscreen.touchMove(x + 60, y);
      await page.touchscreen.touchMove(x + 120, y);
      await page.touchscreen.touchEnd();
      // (A tap that follows a drag at once may be taken as its second tap.)
      await new Promise((done) => setTimeout(done, 500));
    } else {
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x + 120, y, { steps: 4 });
      await page.mouse.up();
    }
    assert.ok(changedBox(before3d, await ui.view3d()), 'the drag turned the view');

    // A straight (element code 4) painted on the empty cell (19, 11) by a
    // tap: the element byte at offset 30 x (30 - 11) + 19 - 1 = 588
    // (docs/formats.md).
    await press('#palette [data-element="4"]');
    await press('#tool-paint');
    const cell = await page.$('#grid [data-col="19"][data-row="11"]');
    await cell.evaluate((c) => c.scrollIntoView({ block: 'center', inline: 'center' }));
    assert.equal(await page.$eval('#palette [data-element="4"]', (b) =>
      b.getAttribute('aria-pressed')), 'true', 'straight chosen');
    const state = await run(page, () => (touch ? cell.tap() : cell.click()));
    assert.equal(state, 'ready');
    assert.equal(await cell.evaluate((c) => c.dataset.element), '4');
    const track = await ui.download('track');
    assert.equal(track.bytes[588], 4);
    assert.deepEqual([page.requests, page.errors], [[], []]);
  });
}
