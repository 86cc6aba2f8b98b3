// trk2scene.html: a track given to the page goes through the WebAssembly
// module's programs, and the page shows what they give: the converter's
// messages, the scene in 3-D and from above, the track as editable text and
// as a map of cells to paint, and every file to download.
//
// The page's contract, for tests and anyone who automates it (docs/web.md):
// the track file input is #track-file; #messages holds what the converter
// printed for the track shown (or txt2trk for an edit that failed), byte for
// byte decoded as UTF-8; document.documentElement.dataset.state is "idle"
// before the first track, "working" while the programs run, "ready" when the
// scene of the last run is shown and "failed" when a run ended with a
// message (exit status 1). The time from a track handed to the page to its
// first 3-D frame is the performance measure "trk2scene:first-frame", to
// "ready" "trk2scene:ready"; from the end of a stroke or fill of the cell
// editor to the next 3-D frame, which shows it, "trk2scene:edit".
//
// Every change of a track goes through its document (trackdocument.mjs),
// named when it is asked for, and runs in its turn in one queue; the views
// show the current track once the change is made, the 3-D view first, from
// the one call of the worker that made the change.
import { CellEditor } from './celleditor.mjs';
import { DataFile, TrackList } from './files.mjs';
import { Downloads, save } from './downloads.mjs';
import { Editor } from './editor.mjs';
import { loadPrograms } from './programs.mjs';
import { linkFor, trackOfFragment } from './share.mjs';
import { nextTask } from './tasks.mjs';
import { TopView } from './topview.mjs';
import { View3d } from './view3d.mjs';

const $ = (id) => document.getElementById(id);
const decode = (bytes) => (bytes === undefined ? '' : new TextDecoder().decode(bytes));

// The state of the page, and the one the last run of the track shown ended
// in.
let settled = 'idle';
function setState(state, { run = true } = {}) {
  document.documentElement.dataset.state = state;
  if (run && state !== 'working') {
    settled = state;
  }
}

function setStatus(text) {
  $('status').textContent = text;
}

// Shows a program's messages in `id`, styled by what they are: an `error`
// (the program ended with exit status 1), a `note` (a remark of a program
// that did its work) or a `report` (what the converter tells of a good run).
function showMessages(id, bytes, kind) {
  $(id).textContent = decode(bytes);
  $(id).dataset.kind = kind;
}
const kindOf = (result, fine = 'note') => (result !== undefined && result.status !== 0 ? 'error'
  : fine);
// The first line of a program's messages, for the status.
const firstLine = (bytes) => decode(bytes).split(/\r?\n/)[0];

const programsLoaded = loadPrograms();
const view = new View3d($('scene-3d'), {
  onPick: (name) => {
    $('picked').textContent = name ?? '';
  },
  keysHelp: 'keys-3d',
  // A lost context leaves nothing drawn: the page says so and fails; once
  // the browser gives it back, the track shown is shown again.
  onContext: (lost) => enqueue(() => {
    if (lost) {
      setStatus(`${shown?.name ?? 'The page'}: the 3-D view lost its WebGL context (the ` +
                'browser took it away); the scene is shown again when the browser gives it back.');
      setState('failed');
      return undefined;
    }
    return convertCurrent({ keepView: true });
  }),
});
const topView = new TopView($('scene-top'), $('top-full'));
const downloads = new Downloads({
  scene: $('download-scene'), glb: $('download-glb'), svg: $('download-svg'),
  text: $('download-text'), track: $('download-track'),
});

// One run at a time, in the order asked for.
let queue = Promise.resolve();
function enqueue(job) {
  queue = queue.then(job).catch((error) => {
    console.error(error);
    setStatus(`The page failed: ${error}`);
    setState('failed');
  });
}

const dataFile = (which) => new DataFile(
  { input: $(`${which}-file`), name: $(`${which}-name`), reset: $(`${which}-default`) },
  {
    onChange: () => enqueue(() => convertCurrent()),
    onError: (message) => enqueue(() => refuse(message)),
  });
const zuxlist = dataFile('zuxlist');
const mdls4zu = dataFile('mdls4zu');
const data = () => ({ zuxlist: zuxlist.bytes, mdls4zu: mdls4zu.bytes });
const tracks = new TrackList(
  { input: $('track-file'), list: $('tracks'), sample: $('sample'), dropZone: document.body },
  {
    onSelect: () => enqueue(() => convertCurrent({ timed: true })),
    onError: (message) => enqueue(() => refuse(message)),
    context: { programs: () => programsLoaded, data },
  });
const editor = new Editor(
  {
    area: $('track-text'), apply: $('apply-text'), discard: $('discard-text'),
    state: $('text-state'), report: $('text-messages'), error: $('text-error'),
  },
  (track, text) => change(track, { text }, `Making ${track.name} from its text…`,
                         { onFailed: (failed) => editor.markError(track, failed) }),
  // A text that failed, typed back or discarded: the page shows the track
  // as it is again, its converter's messages and state, not the failure.
  (track) => {
    if (track === shown && settled === 'failed') {
      enqueue(() => (track === shown ? convertCurrent({ keepView: true, edit: true }) : undefined));
    }
  });
const cellEditor = new CellEditor(
  {
    toggle: $('edit-cells'), editor: $('editor'), palette: $('palette'), grid: $('grid'),
    pictures: $('cell-pictures'), elementCodes: $('palette-element'),
    terrainCodes: $('palette-terrain'), search: $('palette-search'),
    noMatch: $('palette-none'),
    tools: { paint: $('tool-paint'), fill: $('tool-fill'), pick: $('tool-pick') },
    brush: $('brush'), info: $('cell-info'), starts: $('grid-starts'),
    messages: $('edit-messages'), newTerrain: $('new-terrain'), newTrack: $('new-track'),
  },
  {
    programs: () => programsLoaded, data,
    onChange: (track, cells, what) => change(track, { cells, what },
                                             `Changing ${what.replace(/^the /, '')} of ` +
                                             `${track.name}…`, { stroke: true }),
  });

// The track the views show, once its run has ended.
let shown;

// The current track through the converter and the programs that show it.
// `keepView` keeps the camera (an edit of the same track); `timed` measures
// the time from the track handed to the page to the first frame. `edit`
// says that the track is a changed version of the one shown, under the same
// element list and model library: the 3-D view then only draws the change;
// `stroke` that the change is a stroke or fill of the cell editor, whose
// time to the 3-D frame is measured. `made`: the converter's and
// scene2gltf's runs of the track, where its change gave them already.
async function convertCurrent({ keepView = false, timed = false, edit = false,
                                stroke = false, made = undefined } = {}) {
  const track = tracks.current;
  if (!track) {
    await cellEditor.showData();
    return;
  }
  const names = await track.names;
  setState('working');
  setStatus(`Converting ${track.name}…`);
  downloads.clear();
  // The browser shows "working" before the programs run (an edit's take a
  // few milliseconds: it goes straight on).
  if (!edit) {
    await nextTask();
  }
  const programs = await programsLoaded;
  const given = data();

  // The converter and the 3-D view first, then the rest.
  let run = made;
  if (run === undefined) {
    performance.mark('trk2scene:programs');
    run = await programs.sceneRun(track.bytes, names, given);
    performance.measure('trk2scene:programs', 'trk2scene:programs');
  }
  showMessages('messages', run.convert.messages, kindOf(run.convert, 'report'));
  showMessages('notes-3d', run.glb?.messages, kindOf(run.glb));
  downloads.offer('scene', names.scene, run.convert.scene, 'text/plain');
  downloads.offer('glb', names.glb, run.glb?.glb, 'model/gltf-binary');
  downloads.offer('track', names.trk, track.bytes);
  // A scene beyond what the 3-D view draws is not drawn (the rest is shown).
  const refused = run.glb?.glb === undefined ? undefined : view.refusal(run.glb.glb);
  if (refused !== undefined) {
    view.clear(`Not shown in 3-D: ${refused}.`);
  } else if (run.glb?.glb !== undefined && view.start() && !view.lost) {
    if (edit && shown === track) {
      await view.update(run.glb.glb, { startModel: programs.startModel });
    } else {
      await view.show(run.glb.glb, { startModel: programs.startModel, keepView });
    }
    if (timed && performance.getEntriesByName('trk2scene:track-given').length > 0) {
      performance.measure('trk2scene:first-frame', 'trk2scene:track-given');
    }
    if (stroke) {
      performance.measure('trk2scene:edit', 'trk2scene:stroke');
    }
  } else if (!view.lost) {
    view.clear('No scene to show in 3-D.');
  }
  shown = track;

  Object.assign(run, await programs.otherRuns(track.bytes, run.convert.scene, names, given));
  showMessages('notes-top', run.svg?.messages, kindOf(run.svg));
  // What does not look like a track (nothing where the element list cannot
  // be read: the converter has said so).
  $('track-notes').textContent = decode(run.notes.notes);
  downloads.offer('svg', names.svg, run.svg?.svg, 'image/svg+xml');
  // The track's text: the reader's own, or trk2txt's.
  downloads.offer('text', names.text, track.text === undefined ? run.text.text
    : new TextEncoder().encode(track.text), 'text/plain');
  editor.show(track, run.text.text, decode(run.text.messages), track.note,
              kindOf(run.text, 'report'));
  await nextTask();
  if (run.svg?.svg !== undefined) {
    $('save-top').disabled = !(await topView.show(run.svg.svg, run.svg.shapes));
  } else {
    topView.clear('No scene to show from above.');
    $('save-top').disabled = true;
  }
  for (const id of ['view-first', 'view-top', 'save-3d']) {
    $(id).disabled = !view.hasScene;
  }

  $('view-start').disabled = !view.hasStart;
  $('share-link').disabled = false;
  showActions();
  await nextTask();
  await cellEditor.show(track, names, { cells: run.cells, starts: run.starts });

  // The verdict in plain words first, the program and its exit status after.
  const failed = [['trk2scene', run.convert, 'Not converted'],
    ['scene2gltf', run.glb, 'Converted, but not shown in 3-D'],
    ['scene2svg', run.svg, 'Converted, but not drawn from above']]
    .find(([, result]) => result !== undefined && result.status !== 0);
  if (failed) {
    const [program, result, verdict] = failed;
    setStatus(`${verdict}: ${track.name}: ${firstLine(result.messages)} (${program}, exit status ` +
              `${result.status}).`);
    setState('failed');
    return;
  }
  if (refused !== undefined) {
    setStatus(`Converted, but not shown in 3-D: ${track.name}: ${refused} (exit status 0).`);
    setState('failed');
    return;
  }
  if (view.lost) {
    setStatus(`Converted, but not shown: ${track.name}: the 3-D view has lost its WebGL context; ` +
              'the scene is shown again when the browser gives it back (exit status 0).');
    setState('failed');
    return;
  }
  if (!view.hasScene) {
    setStatus(`Converted, but not shown: ${track.name}: this browser cannot show 3-D ` +
              '(exit status 0).');
    setState('failed');
    return;
  }
  setStatus(`Converted: ${track.name} (exit status 0).`);
  setState('ready');
  if (timed && performance.getEntriesByName('trk2scene:track-given').length > 0) {
    performance.measure('trk2scene:ready', 'trk2scene:track-given');
  }
}

// The change `step` of `track` (TrackDocument's change), in its turn: the
// track shown is shown again once it holds the change, from the runs its
// change gave; a change of a track not shown only changes that track. A
// change the module refused leaves the track as it was and shows the
// module's message. The worker's answer to a stroke is the measure
// "trk2scene:programs"; within it, the wait for the worker
// "trk2scene:to-worker", the module's work "trk2scene:module" and the way
// back until the page takes the answer "trk2scene:from-worker".
function change(track, step, working, { stroke = false, onFailed = () => {} } = {}) {
  if (!stroke) {
    // The map does not show this change until the track is converted again.
    cellEditor.stale(track);
  }
  enqueue(async () => {
    setState('working');
    setStatus(working);
    if (stroke) {
      performance.mark('trk2scene:programs');
    }
    const { failed, run, worked } = await track.change(step);
    if (stroke) {
      performance.measure('trk2scene:programs', 'trk2scene:programs');
      if (worked !== undefined) {
        const [from, to] = [worked.from, worked.to].map((t) => t - performance.timeOrigin);
        performance.measure('trk2scene:to-worker', { start: 'trk2scene:programs', end: from });
        performance.measure('trk2scene:module', { start: from, end: to });
        performance.measure('trk2scene:from-worker', { start: to, end: performance.now() });
      }
    }
    showActions();
    if (failed) {
      // (The text area keeps the text that was not applied.)
      if (track === tracks.current) {
        showMessages('messages', failed.messages, 'error');
        await cellEditor.show(track, await track.names);
        onFailed(failed);
      }
      setStatus(`${failed.verdict}: ${track.name}: ${firstLine(failed.messages)} (${failed.what}); ` +
                'the track is as it was.');
      setState('failed');
      return;
    }
    if (track === tracks.current) {
      await convertCurrent({ keepView: true, edit: true, stroke, made: run });
    } else {
      setStatus(`${track.name} changed; ${tracks.current?.name} is shown.`);
      setState(settled, { run: false });
    }
  });
}

// Undo, Redo and Revert of the track shown, named by what they do.
function showActions() {
  const history = shown?.history;
  const actions = [['undo', 'Undo', history?.undoWhat], ['redo', 'Redo', history?.redoWhat],
    ['revert', 'Revert', shown && (shown.edited || shown.text !== undefined)
      ? 'the track as it was opened' : undefined]];
  for (const [id, verb, what] of actions) {
    $(id).disabled = what === undefined;
    $(id).title = what === undefined ? `${verb}: nothing to ${verb.toLowerCase()}`
      : `${verb}: ${id === 'revert' ? 'back to ' : ''}${what}`;
  }
}
for (const [id, verb] of [['undo', 'Undoing'], ['redo', 'Redoing'], ['revert', 'Reverting']]) {
  $(id).addEventListener('click', () => {
    const track = shown;
    if (track) {
      change(track, { [id]: true }, `${verb} a change of ${track.name}…`);
    }
  });
}
// Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z) wherever a text field does not take
// them for itself.
document.addEventListener('keydown', (e) => {
  if (!(e.ctrlKey || e.metaKey) || e.altKey || e.target.closest('textarea, input, select')) {
    return;
  }
  const key = e.key.toLowerCase();
  const id = key === 'y' || (key === 'z' && e.shiftKey) ? 'redo' : key === 'z' ? 'undo' : '';
  if (id !== '') {
    e.preventDefault();
    $(id).click();
  }
});

// A new track, every cell empty on the terrain chosen for it.
$('new-track').addEventListener('click', () => enqueue(async () => {
  const terrain = cellEditor.newTerrain;
  if (terrain === undefined) {
    return;
  }
  const programs = await programsLoaded;
  const made = await programs.newTrack(terrain);
  if (made.status !== 0) {
    refuse(decode(made.messages).trim());
    return;
  }
  if ($('edit-cells').getAttribute('aria-pressed') !== 'true') {
    $('edit-cells').click();
  }
  $('tab-3d').click();
  tracks.add([{ name: tracks.freeName('new-track.trk'), bytes: made.track }]);
}));

// The link that carries the track shown, in #share-url, and on the
// clipboard where the browser lets the page write there.
$('share-link').addEventListener('click', async () => {
  const track = shown;
  if (!track) {
    return;
  }
  const address = location.href.replace(/#.*$/, '');
  const [url, state] = [$('share-url'), $('share-state')];
  try {
    url.value = await linkFor(address, track.name, track.bytes);
  } catch (error) {
    url.value = '';
    url.hidden = true;
    state.textContent = error.message;
    return;
  }
  url.hidden = false;
  url.select();
  try {
    await navigator.clipboard.writeText(url.value);
    state.textContent = `The link to ${track.name} as it is now, copied to the clipboard.`;
  } catch {
    state.textContent = `The link to ${track.name} as it is now: copy it from the field.`;
  }
});

// A track carried by the page's address (a shared link), on opening and
// when the address changes to another.
async function openFragment() {
  try {
    const track = await trackOfFragment(location.hash);
    if (track) {
      tracks.add([track]);
    }
  } catch (error) {
    enqueue(() => refuse(error.message));
  }
}
window.addEventListener('hashchange', openFragment);

// A file the page does not read (too large, unreadable), or a link or new
// track it could not open: said in the status, and kept in a list under the
// tracks until dismissed, whatever the page shows next.
function refuse(message) {
  setStatus(message);
  setState('failed');
  const item = document.createElement('li');
  const text = document.createElement('span');
  text.textContent = `Not read: ${message}`;
  const dismiss = document.createElement('button');
  dismiss.type = 'button';
  dismiss.textContent = '×';
  dismiss.setAttribute('aria-label', `Dismiss: ${message}`);
  dismiss.title = 'Dismiss';
  dismiss.addEventListener('click', () => {
    item.remove();
    $('refused').hidden = $('refused').childElementCount === 0;
  });
  item.append(text, dismiss);
  $('refused').append(item);
  $('refused').hidden = false;
}

// The tabs of the three views: a click, or the arrow keys, Home and End on
// the focused tab, shows a tab's view; only the selected tab is in the
// order of the Tab key.
const tabs = [...document.querySelectorAll('#tabs [role=tab]')];
for (const tab of tabs) {
  tab.addEventListener('click', () => {
    for (const other of tabs) {
      other.setAttribute('aria-selected', String(other === tab));
      other.tabIndex = other === tab ? 0 : -1;
      $(other.getAttribute('aria-controls')).hidden = other !== tab;
    }
    topView.placeIfShown();
  });
  tab.addEventListener('keydown', (e) => {
    const at = tabs.indexOf(tab);
    const to = { ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: tabs.length - 1 }[e.key];
    if (to !== undefined && !e.altKey && !e.ctrlKey && !e.metaKey) {
      e.preventDefault();
      const next = tabs[(to + tabs.length) % tabs.length];
      next.click();
      next.focus();
    }
  });
}
// Pictures of the views, as PNG files named after the track shown.
const pictureName = async (what) => {
  const names = shown === undefined ? undefined : await shown.names;
  return `${names?.scene.replace(/\.scene$/, '') ?? 'track'}-${what}.png`;
};
$('save-3d').addEventListener('click', async () => {
  const size = $('picture-size-3d').value;
  const [width, height] = size === '' ? view.shownSize : size.split('x').map(Number);
  const picture = await view.picture(width, height);
  if (picture) {
    save(await pictureName('3d'), picture);
  }
});
$('save-top').addEventListener('click', async () => {
  const picture = await topView.picture(Number($('picture-size-top').value));
  if (picture) {
    save(await pictureName('top'), picture);
  }
});
$('print-top').addEventListener('click', () => window.print());
$('view-first').addEventListener('click', () => view.firstView());
$('view-top').addEventListener('click', () => view.topView());
$('view-start').addEventListener('click', () => view.startView());

// WebGL is started and the palette made while the page waits for its first
// track; the time from the page's start to the module loaded and WebGL
// started is the measure "trk2scene:load".
programsLoaded.then(() => {
  view.start();
  performance.measure('trk2scene:load');
  enqueue(() => cellEditor.showData());
  openFragment();
}, (error) => {
  console.error(error);
  setStatus(`The converter could not be started in this browser: ${error}`);
  setState('failed');
});
