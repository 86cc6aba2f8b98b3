// trk2scene.html: a track given to the page goes through the WebAssembly
// module's programs, and the page shows what they give: the converter's
// messages, the scene in 3-D and from above, the track as editable text, and
// every file to download.
//
// The page's contract, for tests and anyone who automates it (docs/web.md):
// the track file input is #track-file; #messages holds what the converter
// printed for the track shown (or txt2trk for an edit that failed), byte for
// byte decoded as UTF-8; document.documentElement.dataset.state is "idle"
// before the first track, "working" while the programs run, "ready" when the
// scene of the last run is shown and "failed" when a run ended with a
// message (exit status 1). The time from a track handed to the page to its
// first 3-D frame is the performance measure "trk2scene:first-frame", to
// "ready" "trk2scene:ready"; from the end of a stroke of the cell editor to
// the next 3-D frame, which shows it, "trk2scene:edit".
import { CellEditor } from './celleditor.mjs';
import { DataFile, TrackList } from './files.mjs';
import { Downloads } from './downloads.mjs';
import { Editor } from './editor.mjs';
import { loadPrograms, namesFor } from './programs.mjs';
import { TopView } from './topview.mjs';
import { View3d } from './view3d.mjs';

const $ = (id) => document.getElementById(id);
const decoder = new TextDecoder();
const decode = (bytes) => (bytes === undefined ? '' : decoder.decode(bytes));

function setState(state) {
  document.documentElement.dataset.state = state;
}

function setStatus(text) {
  $('status').textContent = text;
}

// Lets the browser show what has changed before a long synchronous step.
const yieldToBrowser = () => new Promise((resolve) => setTimeout(resolve, 0));

const programsLoaded = loadPrograms();
const view = new View3d($('scene-3d'), {
  onPick: (name) => {
    $('picked').textContent = name ?? '';
  },
});
const topView = new TopView($('scene-top'));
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

const tracks = new TrackList(
  { input: $('track-file'), list: $('tracks'), sample: $('sample'), dropZone: document.body },
  {
    onSelect: () => enqueue(() => convertCurrent({ timed: true })),
    onError: (message) => enqueue(() => refuse(message)),
  });
const dataFile = (which) => new DataFile(
  { input: $(`${which}-file`), name: $(`${which}-name`), reset: $(`${which}-default`) },
  {
    onChange: () => enqueue(() => convertCurrent()),
    onError: (message) => enqueue(() => refuse(message)),
  });
const zuxlist = dataFile('zuxlist');
const mdls4zu = dataFile('mdls4zu');
const editor = new Editor(
  {
    area: $('track-text'), apply: $('apply-text'), state: $('text-state'),
    report: $('text-messages'),
  },
  (text) => enqueue(() => applyText(text)));
const cellEditor = new CellEditor(
  {
    toggle: $('edit-cells'), editor: $('editor'), grid: $('edit-grid'),
    pictures: $('cell-pictures'), elementCodes: $('palette-element'),
    terrainCodes: $('palette-terrain'), brush: $('brush'), info: $('cell-info'),
    messages: $('edit-messages'), undo: $('edit-undo'),
  },
  {
    programs: () => programsLoaded,
    data: () => ({ zuxlist: zuxlist.bytes, mdls4zu: mdls4zu.bytes }),
    onStroke: (track, changes) => enqueue(() => editCells(track, changes)),
    onUndo: (track, bytes) => enqueue(() => changeTrack(track, bytes, { undo: true })),
  });

// The current track through the converter and the programs that show it.
// `keepView` keeps the camera (an edit of the same track); `timed` measures
// the time from the track handed to the page to the first frame. `edit`
// says that the track is a changed version of the one shown, under the same
// element list and model library: the 3-D view then only draws the change;
// `stroke` that the change is a stroke of the cell editor, whose time to the
// 3-D frame is measured.
async function convertCurrent({ keepView = false, timed = false, edit = false,
                                stroke = false } = {}) {
  const track = tracks.current;
  if (!track) {
    return;
  }
  const names = namesFor(track.name);
  setState('working');
  setStatus(`Converting ${track.name}…`);
  downloads.clear();
  // (An edit's programs take a few milliseconds: it goes straight on.)
  if (!edit) {
    await yieldToBrowser();
  }
  const programs = await programsLoaded;
  const data = { zuxlist: zuxlist.bytes, mdls4zu: mdls4zu.bytes };

  // The converter and the 3-D view first, then the rest.
  performance.mark('trk2scene:programs');
  const run = programs.sceneRun(track.bytes, names, data);
  performance.measure('trk2scene:programs', 'trk2scene:programs');
  $('messages').textContent = decode(run.convert.messages);
  $('notes-3d').textContent = decode(run.glb?.messages);
  downloads.offer('scene', names.scene, run.convert.scene, 'text/plain');
  downloads.offer('glb', names.glb, run.glb?.glb, 'model/gltf-binary');
  downloads.offer('track', names.trk, track.bytes);
  if (run.glb?.glb !== undefined && view.start()) {
    if (edit) {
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
  } else {
    view.clear('No scene to show in 3-D.');
  }

  Object.assign(run, programs.otherRuns(track.bytes, run.convert.scene, names, data));
  $('notes-top').textContent = decode(run.svg?.messages);
  downloads.offer('svg', names.svg, run.svg?.svg, 'image/svg+xml');
  downloads.offer('text', names.text, run.text.text, 'text/plain');
  editor.show(run.text.text, decode(run.text.messages));
  if (run.svg?.svg !== undefined) {
    topView.show(run.svg.svg);
  } else {
    topView.clear('No scene to show from above.');
  }
  for (const id of ['view-first', 'view-top']) {
    $(id).disabled = !view.hasScene;
  }
  $('view-start').disabled = !view.hasStart;
  await cellEditor.show(track, names);

  const failed = [['trk2scene', run.convert], ['scene2gltf', run.glb], ['scene2svg', run.svg]]
    .find(([, result]) => result !== undefined && result.status !== 0);
  if (failed) {
    setStatus(`${track.name}: ${failed[0]} ended with exit status ${failed[1].status}.`);
    setState('failed');
    return;
  }
  if (!view.hasScene) {
    setStatus(`${track.name}: converted (exit status 0), but this browser cannot show it in 3-D.`);
    setState('failed');
    return;
  }
  setStatus(`${track.name}: converted (exit status 0).`);
  setState('ready');
  if (timed && performance.getEntriesByName('trk2scene:track-given').length > 0) {
    performance.measure('trk2scene:ready', 'trk2scene:track-given');
  }
}

// An edited text: txt2trk makes the track, which replaces the current one
// and is converted; a text with a fault leaves everything as it was and
// shows txt2trk's message.
async function applyText(text) {
  const track = tracks.current;
  if (!track) {
    return;
  }
  const names = namesFor(track.name);
  setState('working');
  setStatus(`Making the track from ${names.text}…`);
  await yieldToBrowser();
  const programs = await programsLoaded;
  const back = programs.textRun(text, names);
  if (back.status !== 0 || back.track === undefined) {
    $('messages').textContent = decode(back.messages);
    setStatus(`${names.text}: txt2trk ended with exit status ${back.status}; ` +
              'the scene shown is the last good one.');
    setState('failed');
    return;
  }
  await changeTrack(track, back.track);
}

// A stroke of the cell editor on `track`: the module makes the track with
// `changes`, which is converted; changes it refuses leave the track as it was
// and show its message.
async function editCells(track, changes) {
  const names = namesFor(track.name);
  setState('working');
  setStatus(`Changing ${changes.length} ${changes.length === 1 ? 'cell' : 'cells'} of ` +
            `${track.name}…`);
  const programs = await programsLoaded;
  const made = await programs.setCells(track.bytes, changes, names);
  if (made.status !== 0 || made.track === undefined) {
    $('messages').textContent = decode(made.messages);
    setStatus(`${track.name}: the cells could not be changed; the track is as it was.`);
    await cellEditor.show(track, names);
    setState('failed');
    return;
  }
  await changeTrack(track, made.track, { stroke: true });
}

// `track` becomes `bytes` (a change of the text, of cells, or an Undo, which
// is not remembered for Undo) and is converted again when it is the one
// shown.
async function changeTrack(track, bytes, { stroke = false, undo = false } = {}) {
  if (!undo) {
    cellEditor.remember(track, track.bytes);
  }
  tracks.replace(bytes, track);
  if (track === tracks.current) {
    await convertCurrent({ keepView: true, edit: true, stroke });
  }
}

// A file the page does not read (too large, unreadable).
function refuse(message) {
  setStatus(message);
  setState('failed');
}

// The tabs of the three views.
const tabs = [...document.querySelectorAll('#tabs [role=tab]')];
for (const tab of tabs) {
  tab.addEventListener('click', () => {
    for (const other of tabs) {
      other.setAttribute('aria-selected', String(other === tab));
      $(other.getAttribute('aria-controls')).hidden = other !== tab;
    }
  });
}
$('view-first').addEventListener('click', () => view.firstView());
$('view-top').addEventListener('click', () => view.topView());
$('view-start').addEventListener('click', () => view.startView());

// WebGL is started while the page waits for its first track; the time from
// the page's start to the module loaded and WebGL started is the measure
// "trk2scene:load".
programsLoaded.then(() => {
  view.start();
  performance.measure('trk2scene:load');
}, (error) => {
  console.error(error);
  setStatus(`The converter could not be started in this browser: ${error}`);
  setState('failed');
});
