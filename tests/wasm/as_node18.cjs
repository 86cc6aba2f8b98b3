// Makes a newer Node.js look like Node.js 18, Debian 12's own, to whatever
// runs after it in the process and in its worker threads:
//
//   node --require tests/wasm/as_node18.cjs ...      NODE_OPTIONS="--require ..."
//
// It takes away the globals and methods that came after Node.js 18, so that
// code that needs one of them fails here as it fails there. Above all
// globalThis.crypto: Node.js 18 has it only behind a flag, and Emscripten's
// runtime ends a module with abort("randomDevice") where it wants random
// bytes and finds none (an ES module sees no require('crypto') either).
'use strict';

const later = {
  globals: ['crypto', 'File', 'navigator', 'CustomEvent', 'Iterator'],
  methods: [
    [String.prototype, ['isWellFormed', 'toWellFormed']],
    [Array.prototype, ['toSorted', 'toReversed', 'toSpliced', 'with']],
    [Object.getPrototypeOf(Uint8Array.prototype), ['toSorted', 'toReversed', 'with']],
    [ArrayBuffer.prototype, ['transfer', 'transferToFixedLength', 'resize']],
    [Array, ['fromAsync']],
    [Object, ['groupBy']],
    [Map, ['groupBy']],
    [Promise, ['withResolvers', 'try']],
    [Set.prototype, ['union', 'intersection', 'difference', 'symmetricDifference',
      'isSubsetOf', 'isSupersetOf', 'isDisjointFrom']],
  ],
};

for (const name of later.globals) {
  delete globalThis[name];
  if (name in globalThis) {
    throw new Error(`as_node18.cjs: globalThis.${name} could not be taken away`);
  }
}
for (const [owner, names] of later.methods) {
  for (const name of names) {
    delete owner[name];
    if (name in owner) {
      throw new Error(`as_node18.cjs: ${name} could not be taken away`);
    }
  }
}
