// The JavaScript interface of trk2scene-module.mjs: the programs as functions from
// bytes to bytes, with no file system in sight.
//
//   import { loadTrk2scene } from './trk2scene-module.mjs';
//   const t2s = await loadTrk2scene();
//   const { status, messages, scene } = t2s.convert(trackBytes);
//
// Every function runs the very code of its command-line program and gives
// what that program gives: `status` its exit status (0 or 1), `messages` the
// bytes it prints on standard output (CR LF line ends), and its output file's
// bytes under the name of that output, absent (undefined) where the program
// writes none. Inputs are Uint8Array, ArrayBuffer, any typed array or
// DataView, or a string (taken as UTF-8).
//
//   convert(track, { zuxlist, mdls4zu, name })  -> { status, messages, scene }    trk2scene
//   sceneToSvg(scene, { name })                 -> { status, messages, svg }      scene2svg
//   sceneToGlb(scene, { name })                 -> { status, messages, glb }      scene2gltf
//   trackToText(track, { zuxlist, name })       -> { status, messages, text }     trk2txt
//   textToTrack(text, { name })                 -> { status, messages, track }    txt2trk
//                                                  (or { status, messages, at })
//
// A wrong argument (no bytes where bytes belong, options that are not an
// object or name an unknown option, a name that is no plain file name) is a
// TypeError that says what is expected; nothing runs.
//
// `zuxlist`, `mdls4zu` and `elements` stand for the files src/zuxlist,
// src/mdls4zu and src/elements.txt of the working directory: left out, the defaults built into the module (the
// repository's own, `defaults`) are used; null runs the program without that
// file, as on a machine that lacks it. `name` is the input file's name as the
// program would be given it on the command line (a plain file name, no
// folders, no NUL, well-formed UTF-16): messages and the glTF scene name
// quote it. It defaults to "input.trk", "input.scene", "input.trk" and
// "input.txt".
//
// `defaults` holds the built-in element list, model library and element
// descriptions (as `zuxlist`, `mdls4zu` and `elements`), `startModel`
// the model number of the start element (the one scene2svg rings in red),
// `grid` the size of a track's grid ({ size, cellUnits }); `plainName(name)`
// says whether the calls take `name` as a file name. Where textToTrack finds
// the text wrong at a place, `at` is that place as numbers, { line, column }
// (of bytes, from 1; the facts' `fault`), as its message names it.
//
// Each call starts from a clean module and gives back all it allocated
// (`bytesInUse()` is the same before and after); a call that ends with a
// message leaves the module as usable as before. Calls run one after another
// (they are synchronous).

const t2sPrograms = { trk2scene: 0, scene2svg: 1, scene2gltf: 2, trk2txt: 3, txt2trk: 4, facts: 5 };

// The name the output is written under: in a folder of its own, so that no
// input name can meet it. The data files are src/zuxlist and src/mdls4zu, as
// in a working directory.
const t2sOutput = 'output/result';

// A data file left out of a call's options: the built-in one.
const t2sBuiltIn = Symbol('built-in');

// A wrong argument is a TypeError that says what is expected, before
// anything runs.

// Whether `value` is an ArrayBuffer (or a SharedArrayBuffer) itself: their
// byteLength getters refuse anything else, a Proxy of one too.
function t2sIsBuffer(value) {
  for (const kind of [globalThis.ArrayBuffer, globalThis.SharedArrayBuffer]) {
    const getter = kind && Object.getOwnPropertyDescriptor(kind.prototype, 'byteLength').get;
    try {
      getter.call(value);
      return true;
    } catch (e) {
      // Not of this kind.
    }
  }
  return false;
}

function t2sBytes(input, what) {
  if (ArrayBuffer.isView(input)) {
    return input instanceof Uint8Array
      ? input : new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
  }
  if (t2sIsBuffer(input)) {
    return new Uint8Array(input);
  }
  if (typeof input === 'string') {
    return new TextEncoder().encode(input);
  }
  throw new TypeError(`${what}: bytes expected (a Uint8Array, an ArrayBuffer or a string)`);
}

// Whether the string `s` is well-formed UTF-16: every surrogate in a pair.
function t2sWellFormed(s) {
  for (let i = 0; i < s.length; ++i) {
    const c = s.charCodeAt(i);
    if (c >= 0xd800 && c <= 0xdbff) {
      const next = s.charCodeAt(i + 1);
      if (!(next >= 0xdc00 && next <= 0xdfff)) {
        return false;
      }
      ++i;
    } else if (c >= 0xdc00 && c <= 0xdfff) {
      return false;
    }
  }
  return true;
}

// Whether the module takes `name` as a file name: a plain one, as a
// browser gives it (not one of the module's own folders).
function t2sPlainName(name) {
  return typeof name === 'string' && name !== '' && name !== '.' && name !== '..' &&
    name !== 'src' && name !== 'output' && !name.includes('/') && !name.includes('\0') &&
    t2sWellFormed(name);
}

function t2sFileName(name, what) {
  if (!t2sPlainName(name)) {
    throw new TypeError(`${what}: a plain file name expected (text without '/', NUL or a lone ` +
                        `surrogate), not ${JSON.stringify(name)}`);
  }
  return name;
}

// The options object of a call: left out, or an object with no other keys
// than `known`.
function t2sOptions(options, known, what) {
  if (options === undefined) {
    return {};
  }
  const expected = `{ ${known.join(', ')} }`;
  if (options === null || typeof options !== 'object' || Array.isArray(options)) {
    throw new TypeError(`${what}: options expected as an object ${expected}, not ` +
                        `${options === null ? 'null' : typeof options}`);
  }
  for (const key of Object.keys(options)) {
    if (!known.includes(key)) {
      throw new TypeError(`${what}: unknown option ${JSON.stringify(key)}; the options are ` +
                          expected);
    }
  }
  return options;
}

class Trk2scene {
  #core;
  // The built-in data files, in the module's memory for its whole life: each
  // { at, size }.
  #builtIn;

  constructor(core) {
    this.#core = core;
    const FS = core.FS;
    this.#builtIn = {};
    for (const [path, file] of [['src/zuxlist', 'zuxlist'], ['src/mdls4zu', 'mdls4zu'],
      ['src/elements.txt', 'elements.txt']]) {
      const bytes = FS.readFile(`/defaults/${file}`);
      const at = core._malloc(Math.max(bytes.length, 1));
      core.HEAPU8.set(bytes, at);
      this.#builtIn[path] = { at, size: bytes.length };
    }
    // The default element list, model library and element descriptions, as
    // built in.
    this.defaults = Object.freeze({
      zuxlist: FS.readFile('/defaults/zuxlist'),
      mdls4zu: FS.readFile('/defaults/mdls4zu'),
      elements: FS.readFile('/defaults/elements.txt'),
    });
    // The model number of the start element, the one scene2svg rings in red.
    this.startModel = core._t2s_start_model();
    // A track's grid: `size` cells along each side, each `cellUnits` scene
    // units wide.
    this.grid = Object.freeze({ size: core._t2s_grid_size(), cellUnits: core._t2s_cell_size() });
  }

  // Whether a call takes `name` as a file name (its `name` option): a plain
  // file name, not "src" or "output".
  plainName(name) {
    return t2sPlainName(name);
  }

  convert(track, options) {
    const { zuxlist, mdls4zu, name = 'input.trk' } =
      t2sOptions(options, ['zuxlist', 'mdls4zu', 'name'], 'convert');
    const input = t2sFileName(name, 'convert: name');
    return this.#run('trk2scene', {
      [input]: t2sBytes(track, 'convert: track'),
      'src/zuxlist': this.#dataFile(zuxlist, 'zuxlist', 'convert'),
      'src/mdls4zu': this.#dataFile(mdls4zu, 'mdls4zu', 'convert'),
    }, [input, t2sOutput], 'scene');
  }

  sceneToSvg(scene, options) {
    const { name = 'input.scene' } = t2sOptions(options, ['name'], 'sceneToSvg');
    const input = t2sFileName(name, 'sceneToSvg: name');
    return this.#run('scene2svg', { [input]: t2sBytes(scene, 'sceneToSvg: scene') },
                     [input, t2sOutput], 'svg');
  }

  sceneToGlb(scene, options) {
    const { name = 'input.scene' } = t2sOptions(options, ['name'], 'sceneToGlb');
    const input = t2sFileName(name, 'sceneToGlb: name');
    return this.#run('scene2gltf', { [input]: t2sBytes(scene, 'sceneToGlb: scene') },
                     [input, t2sOutput], 'glb');
  }

  trackToText(track, options) {
    const { zuxlist, name = 'input.trk' } =
      t2sOptions(options, ['zuxlist', 'name'], 'trackToText');
    const input = t2sFileName(name, 'trackToText: name');
    return this.#run('trk2txt', {
      [input]: t2sBytes(track, 'trackToText: track'),
      'src/zuxlist': this.#dataFile(zuxlist, 'zuxlist', 'trackToText'),
    }, [input, t2sOutput], 'text');
  }

  textToTrack(text, options) {
    const { name = 'input.txt' } = t2sOptions(options, ['name'], 'textToTrack');
    const input = t2sFileName(name, 'textToTrack: name');
    const bytes = t2sBytes(text, 'textToTrack: text');
    const run = this.#run('txt2trk', { [input]: bytes }, [input, t2sOutput], 'track');
    if (run.status === 0) {
      return run;
    }
    const fault = this.#fact({ [input]: bytes }, ['fault', input, t2sOutput]);
    const at = fault.output === undefined ? undefined : t2sJson(fault.output);
    return at?.line === undefined ? run : { ...run, at };
  }

  // The allocator's count of bytes in use in the module.
  bytesInUse() {
    return this.#core._t2s_bytes_in_use();
  }

  // ---- The facts of a track editor (src/trackedit/facts.h) ---------------------
  //
  //   trackCells(track, { name })                   -> { status, messages, element, terrain }
  //   setCells(track, changes, { name })            -> { status, messages, track }
  //   cellCodes(layer, { zuxlist, mdls4zu })        -> { status, messages, codes }
  //   cellInfo(track, column, row, { zuxlist, mdls4zu, name }) -> { status, messages, cell }
  //   startElements(track, { zuxlist, name })       -> { status, messages, starts }
  //   trackNotes(track, { zuxlist, name })          -> { status, messages, notes }
  //   cellPictures(cells, { zuxlist, mdls4zu })     -> { status, messages, pictures }
  //   groundPicture({ mdls4zu })                    -> { status, messages, picture }
  //   newTrack(terrain)                             -> { status, messages, track }
  //   pieceDescriptions({ elements })               -> { status, messages, pieces }
  //   textWithChanges(text, before, after, { name }) -> { status, messages, text }
  //
  // Each runs one fact as the programs are run (the same files, messages and
  // exit status; no result after a message), and takes its arguments as the
  // programs do: a wrong one is a TypeError. `element` and `terrain` are the
  // codes of the 900 cells as the converter reads them (a Uint8Array each,
  // cell (c, r) at index 30 (r - 1) + c - 1). `changes` is a list of
  // { column, row, layer, code }, layer 'element' or 'terrain'; `track` the
  // track file with them made, one after the other. `codes` lists the codes
  // that place something on `layer`, each { code, objects: [{ model, name }] };
  // `cell` is what one cell holds: { column, row, element: { code, offset,
  // inFile, notInList }, terrain: { code, offset, inFile }, objects: [{ layer,
  // model, name }] }. `starts` lists the start elements in the converter's
  // order, each { column, row, code, turns, turnsScene }, turnsScene true for
  // the one the converter turns the scene by. `notes` is a text (Uint8Array,
  // UTF-8, a line each ending in CR LF, empty for a file that looks like a
  // track) of what does not look like a track: the file's length, no or
  // several start elements, codes the list lacks. `cells` lists at most 256 cells
  // as { element, terrain, layers } (layers 'terrain', 'element' or 'both');
  // `pictures` their small pictures seen from above, an SVG document
  // (Uint8Array) each; `picture` the picture of what stands on no cell (the
  // scene's leading object), placed as the picture of cell (1, 30). `newTrack`
  // makes a track whose cells hold element code 0 and terrain code `terrain`.
  // `textWithChanges` writes the change from the track file `before` to the
  // track file `after` into the track text `text` (named `name`, by default
  // "input.txt"), changing only the codes that changed. `pieces` lists what
  // each described code is as a piece of road, in ascending code: { code,
  // family, name, joins: { n, e, s, w: 'ground' or 'deck', where joined },
  // faces, rises (a side, 'n' to 'w', or null), turnCounterClockwise,
  // turnClockwise, mirrorEastWest, mirrorNorthSouth (the partner codes, or
  // null) }.

  trackCells(track, options) {
    const { name = 'input.trk' } = t2sOptions(options, ['name'], 'trackCells');
    const input = t2sFileName(name, 'trackCells: name');
    const { status, messages, output } = this.#fact(
      { [input]: t2sBytes(track, 'trackCells: track') }, ['cells', input, t2sOutput]);
    return output === undefined ? { status, messages }
      : { status, messages, element: output.slice(0, 900), terrain: output.slice(900) };
  }

  setCells(track, changes, options) {
    const { name = 'input.trk' } = t2sOptions(options, ['name'], 'setCells');
    const input = t2sFileName(name, 'setCells: name');
    t2sList(changes, 'setCells: changes');
    const args = changes.flatMap((c) => [
      t2sWhole(c?.column, 'setCells: column'), t2sWhole(c?.row, 'setCells: row'),
      t2sWord(c?.layer, 'setCells: layer'), t2sWhole(c?.code, 'setCells: code')]);
    const { status, messages, output } = this.#fact(
      { [input]: t2sBytes(track, 'setCells: track') }, ['set', input, t2sOutput, ...args]);
    return output === undefined ? { status, messages } : { status, messages, track: output };
  }

  cellCodes(layer, options) {
    const { zuxlist, mdls4zu } = t2sOptions(options, ['zuxlist', 'mdls4zu'], 'cellCodes');
    const { status, messages, output } = this.#fact(
      this.#data(zuxlist, mdls4zu, 'cellCodes'),
      ['codes', t2sWord(layer, 'cellCodes: layer'), t2sOutput]);
    return output === undefined ? { status, messages }
      : { status, messages, codes: t2sJson(output).codes };
  }

  cellInfo(track, column, row, options) {
    const { zuxlist, mdls4zu, name = 'input.trk' } =
      t2sOptions(options, ['zuxlist', 'mdls4zu', 'name'], 'cellInfo');
    const input = t2sFileName(name, 'cellInfo: name');
    const { status, messages, output } = this.#fact(
      {
        ...this.#data(zuxlist, mdls4zu, 'cellInfo'),
        [input]: t2sBytes(track, 'cellInfo: track'),
      },
      ['cell', input, t2sWhole(column, 'cellInfo: column'), t2sWhole(row, 'cellInfo: row'),
       t2sOutput]);
    return output === undefined ? { status, messages }
      : { status, messages, cell: t2sJson(output) };
  }

  startElements(track, options) {
    const { zuxlist, name = 'input.trk' } =
      t2sOptions(options, ['zuxlist', 'name'], 'startElements');
    const input = t2sFileName(name, 'startElements: name');
    const { status, messages, output } = this.#fact(
      {
        'src/zuxlist': this.#dataFile(zuxlist, 'zuxlist', 'startElements'),
        [input]: t2sBytes(track, 'startElements: track'),
      },
      ['starts', input, t2sOutput]);
    return output === undefined ? { status, messages }
      : { status, messages, starts: t2sJson(output).starts };
  }

  trackNotes(track, options) {
    const { zuxlist, name = 'input.trk' } = t2sOptions(options, ['zuxlist', 'name'], 'trackNotes');
    const input = t2sFileName(name, 'trackNotes: name');
    const { status, messages, output } = this.#fact(
      {
        'src/zuxlist': this.#dataFile(zuxlist, 'zuxlist', 'trackNotes'),
        [input]: t2sBytes(track, 'trackNotes: track'),
      },
      ['notes', input, t2sOutput]);
    return output === undefined ? { status, messages } : { status, messages, notes: output };
  }

  cellPictures(cells, options) {
    const { zuxlist, mdls4zu } = t2sOptions(options, ['zuxlist', 'mdls4zu'], 'cellPictures');
    t2sList(cells, 'cellPictures: cells');
    const args = cells.flatMap((c) => [
      t2sWhole(c?.element, 'cellPictures: element'), t2sWhole(c?.terrain, 'cellPictures: terrain'),
      t2sWord(c?.layers, 'cellPictures: layers')]);
    const { status, messages, output } = this.#fact(
      this.#data(zuxlist, mdls4zu, 'cellPictures'), ['pictures', t2sOutput, ...args]);
    if (output === undefined) {
      return { status, messages };
    }
    // Each picture is followed by a NUL byte, which no SVG document holds.
    const pictures = [];
    for (let from = 0; from < output.length;) {
      const end = output.indexOf(0, from);
      pictures.push(output.slice(from, end));
      from = end + 1;
    }
    return { status, messages, pictures };
  }

  groundPicture(options) {
    const { mdls4zu } = t2sOptions(options, ['mdls4zu'], 'groundPicture');
    const { status, messages, output } = this.#fact(
      this.#data(undefined, mdls4zu, 'groundPicture'), ['ground', t2sOutput]);
    return output === undefined ? { status, messages } : { status, messages, picture: output };
  }

  pieceDescriptions(options) {
    const { elements } = t2sOptions(options, ['elements'], 'pieceDescriptions');
    const { status, messages, output } = this.#fact(
      { 'src/elements.txt': this.#dataFile(elements, 'elements', 'pieceDescriptions') },
      ['pieces', t2sOutput]);
    return output === undefined ? { status, messages }
      : { status, messages, pieces: t2sJson(output).pieces };
  }

  newTrack(terrain) {
    const { status, messages, output } = this.#fact(
      {}, ['new', t2sWhole(terrain, 'newTrack: terrain'), t2sOutput]);
    return output === undefined ? { status, messages } : { status, messages, track: output };
  }

  textWithChanges(text, before, after, options) {
    const { name = 'input.txt' } = t2sOptions(options, ['name'], 'textWithChanges');
    const input = t2sFileName(name, 'textWithChanges: name');
    // The two tracks stand in src/, beside the data files, where no input
    // name can meet them.
    const { status, messages, output } = this.#fact(
      {
        [input]: t2sBytes(text, 'textWithChanges: text'),
        'src/before.trk': t2sBytes(before, 'textWithChanges: before'),
        'src/after.trk': t2sBytes(after, 'textWithChanges: after'),
      },
      ['text', input, 'src/before.trk', 'src/after.trk', t2sOutput]);
    return output === undefined ? { status, messages } : { status, messages, text: output };
  }

  // The files src/zuxlist and src/mdls4zu of a fact.
  #data(zuxlist, mdls4zu, what) {
    return {
      'src/zuxlist': this.#dataFile(zuxlist, 'zuxlist', what),
      'src/mdls4zu': this.#dataFile(mdls4zu, 'mdls4zu', what),
    };
  }

  // Runs `facts args...` on `files`: { status, messages, output }.
  #fact(files, args) {
    return this.#run('facts', files, args, 'output');
  }

  #dataFile(given, which, what) {
    if (given === undefined) {
      return t2sBuiltIn;
    }
    return given === null ? null : t2sBytes(given, `${what}: ${which}`);
  }

  // Hands `files` (path -> bytes; null for a file left out, t2sBuiltIn for
  // a built-in data file) to the module, runs `program` on them with `args`
  // and collects what it printed and its output file. Afterwards the module
  // holds none of them: the built-in data files stay where they are, and are
  // never changed (no program writes an input).
  #run(program, files, args, outputKey) {
    const core = this.#core;
    try {
      for (const [path, bytes] of Object.entries(files)) {
        if (bytes === t2sBuiltIn) {
          const { at, size } = this.#builtIn[path];
          this.#withName(path, (name) => core._t2s_refer(name, at, size));
        } else if (bytes !== null) {
          const at = this.#withName(path, (name) => core._t2s_file(name, bytes.length));
          core.HEAPU8.set(bytes, at);
        }
      }
      const status = this.#call(t2sPrograms[program], [program, ...args]);
      const messages = core.HEAPU8.slice(core._t2s_console(),
                                         core._t2s_console() + core._t2s_console_size());
      const result = { status, messages };
      this.#withName(t2sOutput, (name) => {
        const at = core._t2s_file_bytes(name);
        if (at !== 0) {
          result[outputKey] = core.HEAPU8.slice(at, at + core._t2s_file_size(name));
        }
      });
      return result;
    } finally {
      core._t2s_release();
    }
  }

  // Calls `f` with `texts` as NUL-terminated strings in the module's memory
  // (their addresses), and gives their memory back afterwards.
  #withStrings(texts, f) {
    const core = this.#core;
    const encoder = new TextEncoder();
    const pointers = [];
    try {
      for (const text of texts) {
        const bytes = encoder.encode(text + '\0');
        const at = core._malloc(bytes.length);
        pointers.push(at);
        core.HEAPU8.set(bytes, at);
      }
      return f(pointers);
    } finally {
      pointers.forEach((p) => core._free(p));
    }
  }

  // Calls `f` with `text` as a NUL-terminated string in the module's memory.
  #withName(text, f) {
    return this.#withStrings([text], ([at]) => f(at));
  }

  // Calls t2s_run with a command line copied into the module's memory.
  #call(program, args) {
    const core = this.#core;
    return this.#withStrings(args, (pointers) => {
      const argv = core._malloc(4 * (pointers.length + 1));
      try {
        new Uint32Array(core.HEAPU8.buffer, argv, pointers.length + 1).set([...pointers, 0]);
        return core._t2s_run(program, pointers.length, argv);
      } finally {
        core._free(argv);
      }
    });
  }
}

// A whole number of a fact's command line, as text.
function t2sWhole(value, what) {
  if (!Number.isSafeInteger(value)) {
    throw new TypeError(`${what}: a whole number expected, not ${JSON.stringify(value)}`);
  }
  return String(value);
}

// A word of a fact's command line ('element', 'terrain', 'both').
function t2sWord(value, what) {
  if (typeof value !== 'string' || !/^[a-z]+$/.test(value)) {
    throw new TypeError(`${what}: a word expected, not ${JSON.stringify(value)}`);
  }
  return value;
}

function t2sList(value, what) {
  if (!Array.isArray(value)) {
    throw new TypeError(`${what}: a list expected`);
  }
}

function t2sJson(bytes) {
  return JSON.parse(new TextDecoder().decode(bytes));
}

// The WebAssembly code, from the base64 text that the build puts in front of
// this file (t2sWasm).
function t2sWasmBytes() {
  const text = atob(t2sWasm);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) {
    bytes[i] = text.charCodeAt(i);
  }
  return bytes;
}

// Loads the module: one instance, many calls. Nothing is fetched: the
// WebAssembly code is inside this file.
export async function loadTrk2scene() {
  return new Trk2scene(await createTrk2sceneCore({ wasmBinary: t2sWasmBytes() }));
}
