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
//
// The cell editor's facts (the codes of a track's cells, cells changed, the
// codes a list defines, what a cell holds, the start elements, pictures of
// cells, a new track, a text with a change written in) come from the module
// too.
//
// The module runs in a worker of the page's own (worker.mjs, bundled into
// the page as text and started from a blob: address, which the page's
// policy allows for workers), so that the page answers
// input while a program runs: every call returns a promise.
import workerSource from 'trk2scene-worker';

// The methods of Programs (programs_core.mjs), each called in the worker.
const methods = ['namesFor', 'sceneRun', 'edit', 'otherRuns', 'cells', 'codes',
  'cellInfo', 'starts', 'newTrack', 'ground', 'pictures'];

// The page's side of the worker: Programs' methods, each a promise of what
// the worker's Programs gives; `startModel` the model number of the start
// element, which the top view rings and the 3-D view marks, and `grid` the
// size of a track's grid (the module's, programs_core.mjs).
class WorkerPrograms {
  #worker;
  #calls = new Map();
  #next = 0;

  constructor(worker, { startModel, grid }) {
    this.#worker = worker;
    this.startModel = startModel;
    this.grid = grid;
    worker.addEventListener('message', ({ data }) => {
      const call = this.#calls.get(data.id);
      this.#calls.delete(data.id);
      if (data.error === undefined) {
        call?.resolve(data.result);
      } else {
        call?.reject(new Error(data.error));
      }
    });
    worker.addEventListener('error', (event) => {
      event.preventDefault();
      for (const call of this.#calls.values()) {
        call.reject(new Error(`the worker of the programs failed: ${event.message}`));
      }
      this.#calls.clear();
    });
  }

  call(method, args) {
    const id = this.#next++;
    return new Promise((resolve, reject) => {
      this.#calls.set(id, { resolve, reject });
      this.#worker.postMessage({ id, method, args });
    });
  }
}
for (const method of methods) {
  WorkerPrograms.prototype[method] = function call(...args) {
    return this.call(method, args);
  };
}

// Starts the worker and resolves once its module is loaded.
export function loadPrograms() {
  const address = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
  return new Promise((resolve, reject) => {
    const worker = new Worker(address);
    const started = ({ data }) => {
      worker.removeEventListener('message', started);
      worker.removeEventListener('error', failed);
      URL.revokeObjectURL(address);
      if (data.startModel === undefined) {
        reject(new Error(data.error));
      } else {
        resolve(new WorkerPrograms(worker, data));
      }
    };
    const failed = (event) => {
      event.preventDefault();
      URL.revokeObjectURL(address);
      reject(new Error(event.message || 'the worker of the programs could not be started'));
    };
    worker.addEventListener('message', started);
    worker.addEventListener('error', failed);
  });
}
