// The module's calls behind the page's Programs (programs.mjs), run in the
// page's worker (worker.mjs): each method takes and gives what structured
// cloning carries (bytes, strings, numbers and plain objects of them).

import { svgShapes } from './svgshapes.mjs';

// The most pictures the module draws in one call.
const picturesPerCall = 256;

export class Programs {
  #t2s;

  constructor(t2s) {
    this.#t2s = t2s;
    // The model number of the start element, which the top view rings and the
    // 3-D view marks, and the size of a track's grid ({ size, cellUnits }).
    this.startModel = t2s.startModel;
    this.grid = t2s.grid;
  }

  // The file names of the track named `trackName` (programs.mjs): its own,
  // as the module takes it (a name it does not take, one of its own
  // folders', stands as "track.trk"), and its outputs': { track, scene, glb,
  // svg, text, trk }.
  namesFor(trackName) {
    const track = this.#t2s.plainName(trackName) ? trackName : 'track.trk';
    const base = track.replace(/\.trk$/i, '') || 'track';
    return {
      track,
      scene: `${base}.scene`,
      glb: `${base}.glb`,
      svg: `${base}.svg`,
      text: `${base}.txt`,
      trk: /\.trk$/i.test(track) ? track : `${base}.trk`,
    };
  }

  // A track through the converter, and its scene through scene2gltf:
  // { convert, glb }, each program's { status, messages, ... } (glb absent
  // without a scene).
  sceneRun(track, names, { zuxlist, mdls4zu }) {
    const convert = this.#t2s.convert(track, { zuxlist, mdls4zu, name: names.track });
    const run = { convert };
    if (convert.scene !== undefined) {
      run.glb = this.#t2s.sceneToGlb(convert.scene, { name: names.scene });
    }
    return run;
  }

  // The rest of what the page shows of a track whose sceneRun gave `scene`:
  // { svg, text, notes, cells, starts }, scene2svg's result (absent without
  // a scene; with the number of shapes its picture draws, svgshapes.mjs, in
  // `shapes`), trk2txt's, the module's notes on what does not look like a
  // track, and the codes of its cells and its start elements for the map
  // (as cells() and starts() give them).
  otherRuns(track, scene, names, { zuxlist }) {
    const runs = {
      text: this.#t2s.trackToText(track, { zuxlist, name: names.track }),
      notes: this.#t2s.trackNotes(track, { zuxlist, name: names.track }),
      cells: this.#t2s.trackCells(track, { name: names.track }),
      starts: this.#t2s.startElements(track, { zuxlist, name: names.track }),
    };
    if (scene !== undefined) {
      runs.svg = this.#t2s.sceneToSvg(scene, { name: names.scene });
      if (runs.svg.svg !== undefined) {
        runs.svg.shapes = svgShapes(new TextDecoder().decode(runs.svg.svg));
      }
    }
    return runs;
  }

  // A change of the track `track` made in one call, with what the 3-D view
  // needs of the track it becomes. `request` is one of
  //   { cells }  the cells [{ column, row, layer, code }] set (setCells)
  //   { text }   the track made of the text `text` (txt2trk)
  //   { to }     the track `to` as it is (an undo, a redo, a revert)
  // with `carry`, { text, draft }: the texts of the track (each a string, or
  // undefined for none) to write the change into (textWithChanges).
  // Gives { track, carried: { text, draft }, scene, worked }: the new
  // track's bytes, textWithChanges' run on each text carried, sceneRun's runs
  // of the new track, and when the work began and ended here ({ from, to },
  // milliseconds since the epoch, as the page's clock counts them too,
  // performance.timeOrigin + performance.now()); { same: true } where
  // the cells held their codes already; or { failed }, the refusing
  // program's { status, messages, program }.
  edit(track, { cells, text, to, carry }, names, data) {
    const from = performance.timeOrigin + performance.now();
    let after = to;
    if (text !== undefined) {
      const back = this.textRun(text, names);
      if (back.status !== 0 || back.track === undefined) {
        return { failed: { ...back, program: 'txt2trk' } };
      }
      after = back.track;
    } else if (cells !== undefined) {
      const made = this.#t2s.setCells(track, cells, { name: names.track });
      if (made.status !== 0 || made.track === undefined) {
        return { failed: { ...made, program: 'setCells' } };
      }
      if (made.track.length === track.length && made.track.every((b, i) => b === track[i])) {
        return { same: true };
      }
      after = made.track;
    }
    const carried = {};
    for (const [which, carriedText] of Object.entries(carry)) {
      if (carriedText !== undefined) {
        carried[which] = this.#textWithChanges(carriedText, track, after, names);
      }
    }
    const scene = this.sceneRun(after, names, data);
    const worked = { from, to: performance.timeOrigin + performance.now() };
    return { track: after, carried, scene, worked };
  }

  // An edited text back to a track: txt2trk's { status, messages, track }.
  textRun(text, names) {
    return this.#t2s.textToTrack(text, { name: names.text });
  }

  // The codes of the cells of `track`: { status, messages, element, terrain }
  // (the codes of cell (c, r) at index size (r - 1) + c - 1 of each, where
  // size is grid.size).
  async cells(track, names) {
    return this.#t2s.trackCells(track, { name: names.track });
  }

  // The codes that place something on `layer` ('element' or 'terrain'), with
  // the names of their models: { status, messages, codes }. The element
  // codes of the built-in list come each with its `piece`, what it is as a
  // piece of road (pieceDescriptions): our descriptions are of our list, and
  // a list of the reader's own is named by its models alone.
  async codes(layer, { zuxlist, mdls4zu }) {
    const run = this.#t2s.cellCodes(layer, { zuxlist, mdls4zu });
    if (layer === 'element' && zuxlist === undefined && run.status === 0) {
      const described = this.#t2s.pieceDescriptions();
      const pieces = new Map((described.pieces ?? []).map((p) => [p.code, p]));
      run.codes = run.codes.map((c) => ({ ...c, piece: pieces.get(c.code) }));
    }
    return run;
  }

  // What cell (column, row) of `track` holds: { status, messages, cell }.
  async cellInfo(track, column, row, names, { zuxlist, mdls4zu }) {
    return this.#t2s.cellInfo(track, column, row, { zuxlist, mdls4zu, name: names.track });
  }

  // The start elements of `track` in the converter's order, the one it turns
  // the scene by marked: { status, messages, starts }.
  async starts(track, names, { zuxlist }) {
    return this.#t2s.startElements(track, { zuxlist, name: names.track });
  }

  // A new track whose cells hold element code 0 and terrain code `terrain`:
  // { status, messages, track }.
  async newTrack(terrain) {
    return this.#t2s.newTrack(terrain);
  }

  // The track text `text` (a string, the text of the track named `names`)
  // with the change from the track `before` to `after` written into it:
  // { status, messages, text } (text a string).
  #textWithChanges(text, before, after, names) {
    const run = this.#t2s.textWithChanges(text, before, after, { name: names.text });
    return run.text === undefined ? run : { ...run, text: new TextDecoder().decode(run.text) };
  }

  // The small picture of what stands on no cell, placed as the picture of
  // the cell at the south-west corner (column 1 of the last row):
  // { status, messages, picture }.
  async ground({ mdls4zu }) {
    return this.#t2s.groundPicture({ mdls4zu });
  }

  // The small pictures of `cells` ([{ element, terrain, layers }]), in as
  // many calls as it takes: { status, messages, pictures }, or the status
  // and messages of the first call that failed.
  async pictures(cells, { zuxlist, mdls4zu }) {
    const pictures = [];
    for (let from = 0; from < cells.length; from += picturesPerCall) {
      const run = this.#t2s.cellPictures(cells.slice(from, from + picturesPerCall),
                                         { zuxlist, mdls4zu });
      if (run.status !== 0) {
        return run;
      }
      pictures.push(...run.pictures);
    }
    return { status: 0, messages: new Uint8Array(0), pictures };
  }
}
