// Calling the WebAssembly module: everything the page shows and offers comes
// from its five programs, run on the bytes the user gave, under the file
// names the command line would use.
//
// A track named "circuit.trk" gives "circuit.scene", "circuit.glb",
// "circuit.svg" and "circuit.txt": the names the outputs are downloaded
// under, and the names the programs are told (scene2gltf keeps the scene's
// name in the .glb, and messages quote the input's name). So the page gives
// the bytes of
//
//   trk2scene circuit.trk circuit.scene
//   scene2gltf circuit.scene circuit.glb
//   scene2svg circuit.scene circuit.svg
//   trk2txt circuit.trk circuit.txt
//   txt2trk circuit.txt circuit.trk        (for an edited text)
//
// run in a folder whose src/zuxlist and src/mdls4zu are the element list and
// model library in use.
import { loadTrk2scene } from 'trk2scene-module';

// The file names of one track: its own (as the module accepts it) and its
// outputs'.
export function namesFor(trackName) {
  // The module takes a plain file name, as a browser gives it; the few it
  // refuses (the names of its own folders) stand as "track.trk".
  const plain = /^[^/\0]+$/.test(trackName) && !['.', '..', 'src', 'output'].includes(trackName);
  const track = plain ? trackName : 'track.trk';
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

export class Programs {
  #t2s;

  constructor(t2s) {
    this.#t2s = t2s;
    // The model number of the start element, which the top view rings and the
    // 3-D view marks.
    this.startModel = t2s.startModel;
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
  // { svg, text }, scene2svg's result (absent without a scene) and trk2txt's.
  otherRuns(track, scene, names, { zuxlist }) {
    const runs = { text: this.#t2s.trackToText(track, { zuxlist, name: names.track }) };
    if (scene !== undefined) {
      runs.svg = this.#t2s.sceneToSvg(scene, { name: names.scene });
    }
    return runs;
  }

  // An edited text back to a track: txt2trk's { status, messages, track }.
  textRun(text, names) {
    return this.#t2s.textToTrack(text, { name: names.text });
  }
}

export async function loadPrograms() {
  return new Programs(await loadTrk2scene());
}
