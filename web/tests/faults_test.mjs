// Two ways the page once lost the reader's work, in headless Chromium,
// through the parts of the page's contract that the text editor has always
// had (#track-file, #tracks, #track-text, #apply-text, #messages, the
// downloads):
//
// - An edit landing on another track: with circuit.trk and start-90.trk in
//   the list, an edited text of the circuit is applied and start-90 is
//   chosen in the list, in either order, both before the page has done
//   either. The edit belongs to the circuit: start-90 stays as it was (its
//   own text, the converter's "Rotated 90.00 degrees", its own bytes), and
//   the circuit holds the edit.
// - Work vanishing: an edit not applied stays with its track while another
//   track is shown; an applied text stays as the reader wrote it, with its
//   comments.
// - A stroke on the wrong track: a cell painted while the page is still
//   reading the cells of the track just chosen goes to the track the map
//   shows, not to the one chosen.
// - A stroke dropped: a cell painted right after a text is applied, before
//   the map shows the applied text, is painted all the same, though the map
//   still shows the cell's old code, the same as the brush's.
// - Typing lost: what is typed into the text while a stroke is being made
//   stays as typed (the stroke is not written into it, and the text says
//   so).
//
// The edit: code 4 (a straight) at the circuit's empty cell (19, 11), the
// element byte at 30 x (30 - 11) + 19 - 1 = 588 (docs/formats.md).
//
//   node faults_test.mjs PAGE NATIVE_BUILD SOURCE_DIR WORK_DIR
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { watchStates } from './browser.mjs';
import { Native } from './native.mjs';
import { openPageUnderTest, withCode } from './page.mjs';

const [pageFile, nativeBuild, sourceDir, work] = process.argv.slice(2, 6).map((p) => resolve(p));
const scratch = Native.workspace(work);
const native = new Native(nativeBuild, sourceDir, scratch);
const decode = (bytes) => new TextDecoder().decode(bytes);
const sample = (name) => join(sourceDir, 'samples', name);
const circuit = readFileSync(sample('circuit.trk'));
const start90 = readFileSync(sample('start-90.trk'));
const edited = Buffer.from(circuit);
edited[588] = 4;

let ui;
before(async () => {
  mkdirSync(join(scratch, 'downloads'));
  ui = await openPageUnderTest(pageFile, join(scratch, 'downloads'));
});
after(async () => {
  await ui?.close();
});

// Does `action` and waits until `runs` runs of the page have ended.
async function settle(action, runs) {
  await ui.page.evaluate(() => {
    window.trk2sceneStates.length = 0;
  });
  await action();
  await ui.page.waitForFunction((n) => window.trk2sceneStates
    .filter((s) => s === 'ready' || s === 'failed').length >= n, { timeout: 60_000 }, runs);
  // Nothing more queued: a moment later the state has not moved on.
  await new Promise((resolve) => setTimeout(resolve, 300));
  return ui.state();
}

// The track shown is `name` with `bytes`, whole: its list entry, its text,
// the converter's messages and the .trk downloaded.
async function expectShown(name, bytes, label) {
  assert.deepEqual((await ui.tracks()).find(([, current]) => current), [label, true]);
  const made = native.track(name, bytes);
  assert.equal(await ui.trackText(), decode(made.text.file(name.replace('.trk', '.txt'))),
               `${name}: its text`);
  assert.equal(await ui.text('messages'), decode(made.convert.stdout), `${name}: messages`);
  const track = await ui.download('track');
  assert.equal(track.name, name);
  assert.ok(Buffer.from(track.bytes).equals(bytes), `${name}: the .trk`);
}

// Both tracks opened anew (a page of their own each time), the circuit's
// text edited, not applied.
async function twoTracks() {
  await ui.page.reload();
  await watchStates(ui.page);
  assert.equal(await ui.hand([sample('circuit.trk'), sample('start-90.trk')]), 'ready');
  await ui.click('tab-text');
  await ui.setTrackText(withCode(await ui.trackText(), 'elements', 19, 11, 4));
}

for (const order of ['Apply, then start-90', 'start-90, then Apply']) {
  test(`an edit stays on its track: ${order} in the list`, async () => {
    await twoTracks();
    // Both clicks in one go, before the page runs either.
    const state = await settle(() => ui.page.evaluate((applyFirst) => {
      const apply = document.getElementById('apply-text');
      const other = [...document.querySelectorAll('#tracks button')][1];
      for (const button of applyFirst ? [apply, other] : [other, apply]) {
        button.click();
      }
    }, order.startsWith('Apply')), 2);
    assert.equal(state, 'ready');
    await expectShown('start-90.trk', start90, 'start-90.trk');
    assert.match(await ui.text('messages'), /^Rotated 90\.00 degrees\r\n$/);
    assert.equal(await ui.chooseTrack(0), 'ready');
    await expectShown('circuit.trk', edited, 'circuit.trk (edited)');
  });
}

test('an edit not applied stays with its track', async () => {
  await twoTracks();
  const text = await ui.trackText();
  assert.equal(await ui.chooseTrack(1), 'ready');
  await expectShown('start-90.trk', start90, 'start-90.trk');
  assert.equal(await ui.chooseTrack(0), 'ready');
  assert.equal(await ui.trackText(), text, 'the edit, as it was left');
  assert.equal(await ui.page.$eval('#apply-text', (b) => b.disabled), false);
  assert.equal(await ui.clickAndSettle('apply-text'), 'ready');
  const track = await ui.download('track');
  assert.ok(Buffer.from(track.bytes).equals(edited), 'the edit applied');
});

test('an applied text keeps the reader\'s comments and layout', async () => {
  await twoTracks();
  const mine = `# My circuit, with a straight more.\n${await ui.trackText()}`
    .replace('\nunused 0\n', '\nunused 0   # never read\n\n\n');
  await ui.setTrackText(mine);
  assert.equal(await ui.clickAndSettle('apply-text'), 'ready');
  assert.equal(await ui.trackText(), mine);
  const track = await ui.download('track');
  assert.ok(Buffer.from(track.bytes).equals(edited));
  // Shown again after another track, the text is still the reader's.
  assert.equal(await ui.chooseTrack(1), 'ready');
  assert.equal(await ui.chooseTrack(0), 'ready');
  assert.equal(await ui.trackText(), mine);
});

// Moves the map's cursor to cell (column, row) with the pointer, then takes
// the pointer off the map: Space there paints that cell.
async function cursorTo(column, row) {
  await ui.page.mouse.move(...await ui.cellPoint(column, row));
  await ui.page.mouse.move(0, 0);
}

test('a stroke goes to the track the map shows, not to the one just chosen', async () => {
  await ui.page.reload();
  await watchStates(ui.page);
  // (A new track can be made once the page knows the terrains.)
  await ui.page.waitForFunction(() => !document.getElementById('new-track').disabled,
                                { timeout: 60_000 });
  await ui.page.select('#new-terrain', '1');
  assert.equal(await ui.clickAndSettle('new-track'), 'ready');
  assert.equal(await ui.hand(sample('circuit.trk')), 'ready');
  await ui.choose('element', 4);
  await ui.tool('paint');
  await cursorTo(19, 11);
  // The new track chosen in the list; the stroke at the moment the page has
  // shown the new track's views (#view-start turns off: it has no start)
  // and reads its cells for the map, which still shows the circuit's.
  // (Space on the map: a stroke of the cell at the cursor.)
  await settle(() => ui.page.evaluate(() => {
    const viewStart = document.getElementById('view-start');
    const watch = new MutationObserver(() => {
      watch.disconnect();
      document.getElementById('grid').dispatchEvent(
        new KeyboardEvent('keydown', { key: ' ', bubbles: true, cancelable: true }));
    });
    watch.observe(viewStart, { attributeFilter: ['disabled'] });
    document.querySelectorAll('#tracks button')[0].click();
  }), 1);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.equal(await ui.state(), 'ready');
  // Elements and the unused byte 0, then 900 terrain codes 1: untouched.
  await expectShown('new-track.trk', Buffer.concat([Buffer.alloc(901), Buffer.alloc(900, 1)]),
                    'new-track.trk');
  assert.equal(await ui.chooseTrack(1), 'ready');
  await expectShown('circuit.trk', edited, 'circuit.trk (edited)');
});

test('a stroke right after Apply is painted, though the map shows the old code', async () => {
  await ui.page.reload();
  await watchStates(ui.page);
  assert.equal(await ui.hand(sample('circuit.trk')), 'ready');
  // (1, 25): element byte 30 x (30 - 25) + 1 - 1 = 150, empty (0) in the
  // circuit; the text puts a straight there, the stroke erases it again.
  assert.equal(circuit[150], 0);
  await ui.choose('element', 0);
  await ui.tool('paint');
  await cursorTo(1, 25);
  await ui.click('tab-text');
  await ui.setTrackText(withCode(await ui.trackText(), 'elements', 1, 25, 4));
  const state = await settle(() => ui.page.evaluate(() => {
    document.getElementById('apply-text').click();
    document.getElementById('grid').dispatchEvent(
      new KeyboardEvent('keydown', { key: ' ', bubbles: true, cancelable: true }));
  }), 2);
  assert.equal(state, 'ready');
  const track = await ui.download('track');
  assert.ok(Buffer.from(track.bytes).equals(circuit), 'the straight of the text erased');
  assert.equal(await ui.page.$eval('#undo', (b) => b.title), 'Undo: the stroke of 1 cell');
});

// Typing into the text while a stroke is made, at two moments: as the page
// starts its run (state "working"; the stroke is then written into what was
// typed), and right after the page has asked its worker for the change (the
// change is not written in, and the text says so). Either way nothing typed
// is lost, and the track gets the straight.
for (const [moment, written] of [['as the run starts', true], ['while the worker works', false]]) {
  test(`what is typed ${moment} stays as typed`, async () => {
    await ui.page.reload();
    await watchStates(ui.page);
    assert.equal(await ui.hand(sample('circuit.trk')), 'ready');
    await ui.choose('element', 4);
    await ui.tool('paint');
    await cursorTo(19, 11);
    await ui.click('tab-text');
    const text = await ui.trackText();
    const typed = `# typed while the straight was painted\n${text}`;
    const state = await settle(() => ui.page.evaluate((newText, atStart) => {
      const type = () => {
        const area = document.getElementById('track-text');
        area.value = newText;
        area.dispatchEvent(new Event('input', { bubbles: true }));
      };
      if (atStart) {
        const watch = new MutationObserver(() => {
          if (document.documentElement.dataset.state === 'working') {
            watch.disconnect();
            type();
          }
        });
        watch.observe(document.documentElement, { attributeFilter: ['data-state'] });
      } else {
        const post = Worker.prototype.postMessage;
        Worker.prototype.postMessage = function postAndType(message, ...rest) {
          post.call(this, message, ...rest);
          if (message?.method === 'edit') {
            Worker.prototype.postMessage = post;
            type();
          }
        };
      }
      document.getElementById('grid').dispatchEvent(
        new KeyboardEvent('keydown', { key: ' ', bubbles: true, cancelable: true }));
    }, typed, written), 1);
    assert.equal(state, 'ready');
    const track = await ui.download('track');
    assert.ok(Buffer.from(track.bytes).equals(edited), 'the straight painted');
    // (Row 11 of the elements, column 19: the straight written in.)
    assert.equal(await ui.trackText(), written ? withCode(typed, 'elements', 19, 11, 4) : typed);
    assert.equal(await ui.page.$eval('#apply-text', (b) => b.disabled), false);
    assert.equal(/you typed while it was made/.test(await ui.text('text-state')), !written);
  });
}

test('no request left the page and no error reached the console', () => {
  assert.deepEqual(ui.requests, []);
  assert.deepEqual(ui.errors, []);
});
