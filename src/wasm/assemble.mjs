// Makes the one-file JavaScript module trk2scene-module.mjs from what
// Emscripten links (its factory as an ES module and the .wasm beside it) and
// our interface, src/wasm/api.js:
//
//   <the factory, createTrk2sceneCore>
//   const t2sWasm = "<the .wasm in base64>";
//   <api.js, which hands the decoded bytes to the factory>
//
// Handed over as bytes, the WebAssembly code is never fetched: not from a
// file beside the module, nor from a data: URL (a browser's fetch() of one
// is still a request that a page's Content-Security-Policy forbids).
//
//   node assemble.mjs FACTORY.mjs MODULE.wasm API.js OUTPUT.mjs
import fs from 'node:fs';

const [factory, wasm, api, output] = process.argv.slice(2);
const text = [
  fs.readFileSync(factory, 'utf8'),
  `const t2sWasm = ${JSON.stringify(fs.readFileSync(wasm).toString('base64'))};\n`,
  fs.readFileSync(api, 'utf8'),
].join('\n');
fs.writeFileSync(`${output}.part`, text);
fs.renameSync(`${output}.part`, output);
