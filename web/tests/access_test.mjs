// The page by keyboard and for screen readers, and states that say what is
// on screen, in headless Chromium:
//
// - the closed sample list: the arrow keys move the choice and open nothing,
//   Enter opens the sample chosen;
// - every button, tab and field has a name of its own (the accessibility
//   tree as Chromium gives it to screen readers);
// - the tabs: arrow keys, Home and End; only the selected tab in the order of
//   the Tab key;
// - the 3-D view takes the focus, and its keys turn, zoom and move it and
//   step through the objects, naming each; the top view's full size is a
//   button; the converter's status is announced (role "status");
// - a file refused beside a track that converts stays listed as not read;
// - a text that failed, typed back as it was: the page shows the track's
//   own messages and is ready again;
// - a lost WebGL context: the page fails with a message that says so, and
//   shows the scene again when the context comes back.
//
//   node access_test.mjs PAGE NATIVE_BUILD SOURCE_DIR WORK_DIR [timed | untimed]
//
// The page's promises of time (a library too heavy to draw refused at once,
// with no long task) hold only with no other browser beside it: `timed` runs
// them alone, `untimed` the rest, which may run beside other tests (the web
// preset runs the two as web_access_timed, alone, and web_access); neither,
// every test.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { constants, deflateRawSync } from 'node:zlib';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { all, run, watchStates } from './browser.mjs';
import { Native } from './native.mjs';
import { PNG } from 'pngjs';
import { changedBox, colours, openPageUnderTest, pixelsOf, startRed, withCode } from './page.mjs';

const [pageFile, nativeBuild, sourceDir, work] = process.argv.slice(2, 6).map((p) => resolve(p));
const part = process.argv[6];
const timedTest = part === 'untimed' ? () => {} : test;
const untimedTest = part === 'timed' ? () => {} : test;
const scratch = Native.workspace(work);
const native = new Native(nativeBuild, sourceDir, scratch);
const decode = (bytes) => new TextDecoder().decode(bytes);
const sample = (name) => join(sourceDir, 'samples', name);
const circuitMessages = decode(native.track('circuit.trk', readFileSync(sample('circuit.trk')))
  .convert.stdout);

let ui;
before(async () => {
  mkdirSync(join(scratch, 'downloads'));
  ui = await openPageUnderTest(pageFile, join(scratch, 'downloads'));
});
after(async () => {
  await ui?.close();
});

// The page opened anew, with the circuit sample when `circuit`.
async function fresh({ circuit = true } = {}) {
  await ui.page.reload();
  await watchStates(ui.page);
  if (circuit) {
    assert.equal(await ui.hand(sample('circuit.trk')), 'ready');
  }
}

const focused = () => ui.page.evaluate(() => document.activeElement?.id ?? '');
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

untimedTest('the closed sample list: arrow keys choose, Enter opens', async () => {
  await fresh({ circuit: false });
  const names = await all(ui.page, '#sample option', (options) => options.map((o) => o.value));
  await ui.page.focus('#sample');
  for (let i = 0; i < 3; i++) {
    await ui.page.keyboard.press('ArrowDown');
  }
  await pause(500);
  assert.deepEqual(await ui.tracks(), [], 'three arrow keys opened nothing');
  assert.equal(await ui.state(), 'idle');
  assert.equal(await run(ui.page, () => ui.page.keyboard.press('Enter')), 'ready');
  assert.deepEqual(await ui.tracks(), [[names[3], true]]);
});

untimedTest('every button, tab and field has a name of its own', async () => {
  await fresh();
  const tree = await ui.page.accessibility.snapshot({ interestingOnly: true });
  const named = new Map();
  const unnamed = [];
  const walk = (node) => {
    if (['button', 'tab', 'textbox', 'searchbox', 'combobox', 'application', 'grid']
      .includes(node.role) && !node.disabled) {
      if ((node.name ?? '').trim() === '') {
        unnamed.push(node.role);
      } else {
        named.set(node.name, [...(named.get(node.name) ?? []), node.role]);
      }
    }
    (node.children ?? []).forEach(walk);
  };
  walk(tree);
  assert.deepEqual(unnamed, [], 'controls without a name');
  const twice = [...named].filter(([, roles]) => roles.length > 1);
  assert.deepEqual(twice, [], 'names given to more than one control');
  for (const name of ['Own… element list', 'Own… model library', 'Look from above',
    'From above', 'Text', 'Text file', 'The scene in 3-D']) {
    assert.ok(named.has(name), `a control named "${name}"`);
  }
  assert.equal(await ui.page.$eval('#status', (e) => e.getAttribute('role')), 'status');
});

untimedTest('the tabs follow the arrow keys, Home and End', async () => {
  await fresh();
  const selected = () => all(ui.page, '#tabs [role=tab]', (tabs) => tabs.map((t) =>
    [t.id, t.getAttribute('aria-selected'), t.tabIndex]));
  const shown = () => all(ui.page, '[role=tabpanel]', (panels) =>
    panels.filter((p) => !p.hidden).map((p) => p.id));
  await ui.page.focus('#tab-3d');
  for (const [key, tab, panel] of [['ArrowRight', 'tab-top', 'panel-top'],
    ['ArrowRight', 'tab-text', 'panel-text'], ['ArrowRight', 'tab-3d', 'panel-3d'],
    ['ArrowLeft', 'tab-text', 'panel-text'], ['Home', 'tab-3d', 'panel-3d'],
    ['End', 'tab-text', 'panel-text']]) {
    await ui.page.keyboard.press(key);
    assert.equal(await focused(), tab, `${key}: the focus`);
    assert.deepEqual(await shown(), [panel], `${key}: the view`);
    for (const [id, isSelected, tabIndex] of await selected()) {
      assert.deepEqual([isSelected, tabIndex], id === tab ? ['true', 0] : ['false', -1], id);
    }
  }
});

untimedTest('the 3-D view by keyboard: turn, zoom, move, step through the objects', async () => {
  await fresh();
  const canvas = await ui.page.$('#scene-3d canvas');
  assert.deepEqual(await canvas.evaluate((c) => [c.tabIndex, c.getAttribute('aria-label'),
    document.getElementById(c.getAttribute('aria-describedby'))?.textContent.slice(0, 16)]),
  [0, 'The scene in 3-D', 'Keys in the 3-D ']);
  await canvas.focus();
  for (const keys of [['ArrowLeft'], ['ArrowUp'], ['+'], ['-'], ['Shift', 'ArrowRight']]) {
    const before = await ui.view3d();
    for (const key of keys.slice(0, -1)) {
      await ui.page.keyboard.down(key);
    }
    await ui.page.keyboard.press(keys.at(-1));
    for (const key of keys.slice(0, -1)) {
      await ui.page.keyboard.up(key);
    }
    assert.ok(changedBox(before, await ui.view3d()), `${keys.join('+')} changes the view`);
  }
  // N names the first object of the scene file and frames it, N again the
  // next, Shift+N the one before; Escape lets go.
  const picked = () => ui.text('picked');
  await ui.page.keyboard.press('n');
  const first = await picked();
  assert.match(first, /, line \d+$/);
  await ui.page.keyboard.press('n');
  const second = await picked();
  assert.match(second, /, line \d+$/);
  assert.notEqual(second, first);
  await ui.page.keyboard.down('Shift');
  await ui.page.keyboard.press('N');
  await ui.page.keyboard.up('Shift');
  assert.equal(await picked(), first);
  await ui.page.keyboard.press('Escape');
  assert.equal(await picked(), '');
  assert.equal(await ui.page.$eval('#picked', (e) => e.getAttribute('aria-live')), 'polite');
});

untimedTest('the top view at full size by keyboard', async () => {
  await fresh();
  await ui.click('tab-top');
  await ui.page.focus('#top-full');
  await ui.page.keyboard.press('Enter');
  assert.deepEqual(await ui.page.evaluate(() => [
    document.getElementById('top-full').getAttribute('aria-pressed'),
    document.getElementById('scene-top').classList.contains('full')]), ['true', true]);
  await ui.page.keyboard.press('Space');
  assert.deepEqual(await ui.page.evaluate(() => [
    document.getElementById('top-full').getAttribute('aria-pressed'),
    document.getElementById('scene-top').classList.contains('full')]), ['false', false]);
});

untimedTest('a file refused beside a track that converts stays listed', async () => {
  await fresh({ circuit: false });
  const big = join(scratch, 'big.trk');
  writeFileSync(big, Buffer.alloc(16 * 1024 * 1024 + 1));
  await ui.page.$('#track-file').then((input) => input.uploadFile(big, sample('circuit.trk')));
  await ui.page.waitForFunction(() => document.documentElement.dataset.state === 'ready' &&
    document.getElementById('status').textContent.startsWith('Converted: circuit.trk'),
  { timeout: 60_000 });
  assert.deepEqual(await ui.tracks(), [['circuit.trk', true]]);
  const refused = "'big.trk' is 16777217 bytes; this page reads files of at most 16777216 bytes";
  assert.deepEqual(await all(ui.page, '#refused li span', (items) =>
    items.map((i) => i.textContent)), [`Not read: ${refused}`]);
  await ui.page.click('#refused button');
  assert.equal(await ui.page.$eval('#refused', (list) => list.hidden), true);
});

untimedTest('messages styled by what they are, the verdict in plain words first', async () => {
  await fresh();
  assert.equal(await ui.text('status'), 'Converted: circuit.trk (exit status 0).');
  assert.equal(await ui.text('messages'), circuitMessages);
  assert.equal(await ui.page.$eval('#messages', (e) => e.dataset.kind), 'report');
  assert.equal(await ui.page.$eval('#messages', (e) => getComputedStyle(e).borderLeftWidth),
               '1px', 'a report is not framed as an error');
  // A file that is no track the converter can read: its message an error.
  const list = join(scratch, 'broken-list');
  writeFileSync(list, 'n 4 t\n');
  assert.equal(await ui.hand(list, 'zuxlist-file'), 'failed');
  const messages = await ui.text('messages');
  assert.equal(await ui.page.$eval('#messages', (e) => e.dataset.kind), 'error');
  assert.equal(await ui.page.$eval('#messages', (e) => getComputedStyle(e).borderLeftWidth),
               '4px');
  assert.equal(await ui.text('status'),
               `Not converted: circuit.trk: ${messages.split('\r\n')[0]} (trk2scene, exit ` +
               'status 1).');
});

untimedTest('a file that does not look like a track says so', async () => {
  await fresh();
  assert.equal(await ui.text('track-notes'), '', 'the circuit looks like a track');
  // 17 bytes: the cells of row 30, columns 1 to 17, hold element code 0; the
  // other 883 read as 255, which our element list does not define; no start.
  const short = join(scratch, 'short.trk');
  writeFileSync(short, Buffer.alloc(17));
  assert.equal(await ui.hand(short), 'ready');
  assert.equal(await ui.text('track-notes'),
               "'short.trk' is 17 bytes long, not the 1801 of a track file: the converter " +
               'reads every byte past its end as 255\r\n' +
               'No start element: the scene is not turned\r\n' +
               'Element codes not in the element list, which place nothing: 255 (883 cells)\r\n');
});

untimedTest('a text that failed: marked where it failed; typed back, the track as it is', async () => {
  await fresh();
  await ui.click('tab-text');
  const text = await ui.trackText();
  // Row 11 of the elements, column 19: 999 where trk2txt wrote the code.
  const bad = withCode(text, 'elements', 19, 11, 999);
  await ui.setTrackText(bad);
  assert.equal(await ui.clickAndSettle('apply-text'), 'failed');
  const message = await ui.text('messages');
  const [, line, column] = /line (\d+), column (\d+): code '999' out of range/.exec(message);
  assert.equal(await ui.page.$eval('#messages', (e) => e.dataset.kind), 'error');
  assert.match(await ui.text('status'), /^Not applied: circuit\.trk: .*\(txt2trk, exit status 1\); the track is as it was\.$/);
  // Beside the text, and the text area on the code, at that line and column.
  assert.deepEqual(await ui.page.$eval('#text-error', (e) => [e.hidden, e.getAttribute('role'),
    e.textContent]), [false, 'alert', message.trim()]);
  const lines = bad.split('\n');
  const offset = lines.slice(0, line - 1).join('\n').length + 1 + (column - 1);
  assert.deepEqual(await ui.page.$eval('#track-text', (area) => [document.activeElement === area,
    area.selectionStart, area.selectionEnd]), [true, offset, offset + 3]);
  assert.equal(bad.slice(offset, offset + 3), '999');
  // Typed back as it was: the track's own messages, ready, and no error.
  assert.equal(await run(ui.page, () => ui.setTrackText(text)), 'ready');
  assert.equal(await ui.text('messages'), circuitMessages);
  assert.equal(await ui.text('status'), 'Converted: circuit.trk (exit status 0).');
  assert.equal(await ui.page.$eval('#text-error', (e) => e.hidden), true);
  assert.deepEqual(await ui.tracks(), [['circuit.trk', true]]);
});

untimedTest('a lost WebGL context fails the page, and its return shows the scene again', async () => {
  await fresh();
  const lose = () => ui.page.evaluate(() => {
    window.loseContext = document.querySelector('#scene-3d canvas').getContext('webgl2')
      .getExtension('WEBGL_lose_context');
    window.loseContext.loseContext();
  });
  assert.equal(await run(ui.page, lose), 'failed');
  assert.match(await ui.text('status'), /lost its WebGL context/);
  assert.equal(await ui.page.$eval('#scene-3d canvas', (c) => c.hidden), true);
  // Another track meanwhile is converted, but not called shown.
  assert.equal(await ui.sample('start-90.trk'), 'failed');
  assert.match(await ui.text('status'),
               /^Converted, but not shown: start-90\.trk: .*lost its WebGL context/);
  const back = await run(ui.page, () => ui.page.evaluate(() => window.loseContext
    .restoreContext()));
  assert.equal(back, 'ready');
  assert.equal(await ui.text('status'), 'Converted: start-90.trk (exit status 0).');
  assert.equal(await ui.page.$eval('#scene-3d canvas', (c) => c.hidden), false);
});

// The grass, on most cells of the circuit, made of 300 full rings (300 x 24
// steps x 8 triangles each, about 48 million triangles to draw), or of
// 20,000 (a top view of 17 million polygons, 11 MB of SVG).
for (const rings of [300, 20_000]) {
  timedTest(`a library that would freeze the views (${rings} rings): refused at once, never ` +
            'a long task', async () => {
    await fresh();
    const ours = readFileSync(join(sourceDir, 'src/mdls4zu'), 'utf8');
    const grass = /model 82 grass\n(colour [^\n]*\n)box [^\n]*\n/;
    assert.match(ours, grass);
    const heavy = join(scratch, 'rings.mdls4zu');
    writeFileSync(heavy, ours.replace(grass, (all, colour) =>
      `model 82 grass\n${colour}${'arc 0 0 1 2 0 360 0 1\n'.repeat(rings)}`));
    await ui.page.evaluate(() => {
      window.longTasks = [];
      new PerformanceObserver((list) => {
        window.longTasks.push(...list.getEntries().map((e) => Math.round(e.duration)));
      }).observe({ type: 'longtask' });
    });
    const started = Date.now();
    assert.equal(await ui.hand(heavy, 'mdls4zu-file'), 'failed');
    // (Under half a second on a quiet machine, docs/performance.md; the bound here
    // leaves room for a machine busy with other builds, and still fails the
    // page that drew the scene, which froze for minutes.)
    // (The 20,000 rings take the page's worker some seconds to convert; the
    // page answers meanwhile.)
    const took = Date.now() - started;
    assert.ok(took < (rings === 300 ? 5000 : 30_000), `settled after ${took} ms`);
    assert.match(await ui.text('status'), /^Converted, but not shown in 3-D: circuit\.trk: the scene has \d+ triangles to draw, more than the 1000000 this 3-D view draws \(exit status 0\)\.$/);
    // A moment for whatever the page still draws, then no task of 200 ms or more.
    await pause(500);
    const long = await ui.page.evaluate(() => window.longTasks);
    assert.ok(long.every((ms) => ms < 200), `long tasks: ${long.join(', ')} ms`);
    // Nor is the top view: 839 grass cells of `rings` rings each, a polygon
    // a ring. The rest is shown, and the built-in library brings both back.
    assert.match(await ui.text('scene-top'), /^The picture from above has \d+ shapes to draw, more than the 100000 this page draws: download the \.svg to see it\.$/);
    assert.equal(await ui.page.$eval('#download-svg', (b) => b.disabled), false);
    assert.equal(await run(ui.page, () => ui.click('mdls4zu-default')), 'ready');
  });
}

// The raw deflate (RFC 1951) of `mebibytes` MiB of zeros: a MiB deflated
// once and ended by a full flush (its blocks not the last, nothing after it
// looking back into it), that many times, then an empty last block (fixed
// codes: the bits 1, 01 and the end of block, 0000000).
function deflatedZeros(mebibytes) {
  const mebibyte = deflateRawSync(Buffer.alloc(1 << 20), {
    level: 9, finishFlush: constants.Z_FULL_FLUSH,
  });
  return Buffer.concat([...Array(mebibytes).fill(mebibyte), Buffer.from([0x03, 0x00])]);
}

// The part after '#' of `hash` taken by the page open: the time from the
// change of address to the page's refusal (state "failed"), the main
// thread's long tasks meanwhile, and the refusal said.
async function refusedLink(hash) {
  await fresh({ circuit: false });
  await ui.page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => {
      window.longTasks.push(...list.getEntries().map((e) => Math.round(e.duration)));
    }).observe({ type: 'longtask' });
  });
  const took = await ui.page.evaluate((fragment) => new Promise((done) => {
    const started = performance.now();
    new MutationObserver((records, watch) => {
      if (document.documentElement.dataset.state === 'failed') {
        watch.disconnect();
        done(performance.now() - started);
      }
    }).observe(document.documentElement, { attributeFilter: ['data-state'] });
    location.hash = fragment;
  }), hash);
  await pause(300);
  return { took, long: await ui.page.evaluate(() => window.longTasks),
           status: await ui.text('status') };
}

timedTest('a link that inflates to gigabytes: refused at once, never a long task', async () => {
  // 700 MiB of zeros deflate to some 700 KB, about 950,000 characters of
  // base64url: a link shorter than the longest the page makes, whose track
  // is more than the 16 MiB the page reads.
  const bomb = deflatedZeros(700).toString('base64url');
  assert.ok(bomb.length < 1_000_000);
  const inflating = await refusedLink(`#name=zeros.trk&track=${bomb}`);
  assert.equal(inflating.status, 'The track of this link is larger than 16777216 bytes, the ' +
                                 'most this page reads');
  assert.ok(inflating.took < 1000, `refused after ${Math.round(inflating.took)} ms`);
  assert.ok(inflating.long.every((ms) => ms < 200), `long tasks: ${inflating.long.join(', ')} ms`);
  // Longer than the longest link the page makes: refused unread.
  const fragment = `#name=long.trk&track=${'A'.repeat(1_000_000)}`;
  const long = await refusedLink(fragment);
  assert.equal(long.status, `This link is ${fragment.length} characters long after its '#', ` +
                            'more than the 1000000 of the longest link this page makes: it is ' +
                            'not read');
  assert.ok(long.took < 1000, `refused after ${Math.round(long.took)} ms`);
  assert.ok(long.long.every((ms) => ms < 200), `long tasks: ${long.long.join(', ')} ms`);
  // (The page's address without the link again, for the tests after it.)
  await ui.page.evaluate(() => history.replaceState(null, '', location.pathname));
});

untimedTest('pictures of the views as PNG files, and the top view printed on one page', async () => {
  await fresh();
  await ui.page.select('#picture-size-3d', '1920x1080');
  const threeD = await ui.download('3-D picture', '#save-3d');
  assert.equal(threeD.name, 'circuit-3d.png');
  const picture = PNG.sync.read(Buffer.from(threeD.bytes));
  assert.deepEqual([picture.width, picture.height], [1920, 1080]);
  assert.ok(colours(picture).distinct > 50 && colours(picture).commonest < 0.9, 'a scene');
  assert.ok(pixelsOf(picture, startRed, 10) > 0, 'the start pin');
  await ui.click('tab-top');
  await ui.page.select('#picture-size-top', '1000');
  const top = await ui.download('top picture', '#save-top');
  assert.equal(top.name, 'circuit-top.png');
  const drawn = PNG.sync.read(Buffer.from(top.bytes));
  assert.equal(drawn.width, 1000);
  assert.ok(colours(drawn).distinct > 50, 'a picture');
  // Printed: one page, the top view's SVG alone with its legend.
  const pdf = Buffer.from(await ui.page.pdf({ format: 'A4' })).toString('latin1');
  assert.equal((pdf.match(/\/Type\s*\/Page[^s]/g) ?? []).length, 1, 'one page');
  await ui.page.emulateMediaType('print');
  const shown = await ui.page.evaluate(() => [...document.querySelectorAll('header, aside, ' +
    '#panel-3d, #panel-text, #scene-top svg')].map((e) => [e.tagName === 'svg' ? 'svg' : e.id ||
    e.tagName.toLowerCase(), e.getClientRects().length > 0]));
  await ui.page.emulateMediaType(null);
  assert.deepEqual(shown, [['header', false], ['aside', false], ['panel-3d', false],
    ['svg', true], ['panel-text', false]]);
});

// axe-core's rules for WCAG 2.1, levels A and AA, over the whole page.
const axeSource = readFileSync(join(sourceDir, 'web/node_modules/axe-core/axe.min.js'), 'utf8');
async function violations(state) {
  const found = await ui.page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
    });
    return result.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.length}: ${
      v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')})`);
  });
  return found.map((v) => `${state}: ${v}`);
}

untimedTest('axe-core: no violation of WCAG 2.1 A and AA in any state', async () => {
  // (axe-core is a script of the test's: the page's own policy would refuse
  // it, so it is set aside for this test alone.)
  await ui.page.setBypassCSP(true);
  await fresh({ circuit: false });
  await ui.page.addScriptTag({ content: axeSource });
  const found = await violations('idle');
  assert.equal(await ui.hand(sample('circuit.trk')), 'ready');
  found.push(...await violations('ready, 3-D with the cell editor'));
  await ui.click('edit-cells');
  found.push(...await violations('ready, 3-D without the cell editor'));
  await ui.click('edit-cells');
  await ui.click('tab-top');
  found.push(...await violations('ready, from above'));
  await ui.click('tab-text');
  found.push(...await violations('ready, text'));
  await ui.setTrackText(withCode(await ui.trackText(), 'elements', 19, 11, 999));
  assert.equal(await ui.clickAndSettle('apply-text'), 'failed');
  found.push(...await violations('failed, text'));
  await ui.click('tab-3d');
  found.push(...await violations('failed, 3-D'));
  assert.deepEqual(found, []);
  await ui.page.setBypassCSP(false);
});

test('no request left the page and no error reached the console', () => {
  assert.deepEqual(ui.requests, []);
  assert.deepEqual(ui.errors, []);
});
