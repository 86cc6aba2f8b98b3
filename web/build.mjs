// Makes trk2scene.html: the page's modules (src/), three.js, DOMPurify, the
// WebAssembly module of a WebAssembly build and the sample tracks, bundled by
// esbuild into one script inside one HTML file that needs nothing else.
//
//   node web/build.mjs MODULE SAMPLES_DIR OUTPUT
//
// MODULE is build/wasm/trk2scene-module.mjs (cmake --workflow --preset wasm),
// SAMPLES_DIR the folder of the sample tracks (samples/: every *.trk in it is
// offered by the page), OUTPUT the page to write. The page's
// Content-Security-Policy allows its own script and style, by their SHA-256
// hashes, WebAssembly, and workers and images from blob: addresses (its own
// worker, the top view drawn into a PNG file), and nothing else: no request
// of any kind. The
// output is written to a temporary file and renamed, so that a failed build
// leaves no partial page; the same inputs give the same bytes.
import { createHash } from 'node:crypto';
import { readFile, readdir, rename, writeFile, rm } from 'node:fs/promises';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const here = dirname(fileURLToPath(import.meta.url));

if (process.argv.length !== 5) {
  console.error('usage: node web/build.mjs MODULE SAMPLES_DIR OUTPUT');
  process.exit(2);
}
const [modulePath, samplesDir, output] = process.argv.slice(2).map((p) => resolve(p));

// The sample tracks, as a module of their own: { 'circuit.trk': base64, ... },
// in the order of their names.
async function samplesModule() {
  const names = (await readdir(samplesDir)).filter((n) => n.endsWith('.trk')).sort();
  const entries = [];
  for (const name of names) {
    const bytes = await readFile(join(samplesDir, name));
    entries.push(`  ${JSON.stringify(name)}: ${JSON.stringify(bytes.toString('base64'))},`);
  }
  return `export default {\n${entries.join('\n')}\n};\n`;
}

// 'trk2scene-module' is the module of the WebAssembly build; 'trk2scene-samples'
// the samples; 'trk2scene-worker' the text of the page's worker (src/worker.mjs
// bundled with the module), which the page starts from a blob: address.
let workerText;
const buildInputs = {
  name: 'trk2scene-inputs',
  setup(build) {
    build.onResolve({ filter: /^trk2scene-worker$/ }, () => ({
      path: 'worker', namespace: 'trk2scene-worker',
    }));
    build.onLoad({ filter: /.*/, namespace: 'trk2scene-worker' }, () => ({
      contents: `export default ${JSON.stringify(workerText)};`, loader: 'js',
    }));
    build.onResolve({ filter: /^trk2scene-module$/ }, () => ({ path: modulePath }));
    build.onResolve({ filter: /^trk2scene-samples$/ }, () => ({
      path: 'samples', namespace: 'trk2scene-samples',
    }));
    build.onLoad({ filter: /.*/, namespace: 'trk2scene-samples' }, async () => ({
      contents: await samplesModule(), loader: 'js', watchFiles: [samplesDir],
    }));
  },
};

// The worker is a classic script: a page opened from disk has no origin of
// its own, and browsers start no module worker for it. The module's one use
// of import.meta.url, where its .wasm file would be looked for, is never
// reached (its WebAssembly is handed to it), and stands as a name that
// could not be fetched anyway.
const bundleOf = async (entry, format) => (await esbuild.build({
  entryPoints: [join(here, 'src', entry)],
  bundle: true,
  format,
  define: format === 'iife' ? { 'import.meta.url': '"file:///trk2scene-module.mjs"' } : {},
  target: ['chrome110', 'firefox115'],
  // (TRK2SCENE_PAGE_UNMINIFIED set keeps the names, for a profile of the page.)
  minify: process.env.TRK2SCENE_PAGE_UNMINIFIED === undefined,
  legalComments: 'eof',
  write: false,
  logLevel: 'warning',
  plugins: [buildInputs],
})).outputFiles[0].text;
workerText = await bundleOf('worker.mjs', 'iife');
const script = await bundleOf('main.mjs', 'esm');
const style = await readFile(join(here, 'src', 'page.css'), 'utf8');
const template = await readFile(join(here, 'src', 'page.html'), 'utf8');

// An inline script cannot hold "</script" (nor a style "</style"): it would
// end the element early.
if (/<\/script/i.test(script) || /<\/style/i.test(style)) {
  console.error('build.mjs: the script or the style holds a closing tag');
  process.exit(1);
}
const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  'worker-src blob:',
  'img-src blob:',
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

const page = template
  .replace('@POLICY@', () => policy)
  .replace('@STYLE@', () => style)
  .replace('@SCRIPT@', () => script);
const temporary = join(dirname(output), `.${basename(output)}.tmp`);
try {
  await writeFile(temporary, page);
  await rename(temporary, output);
} catch (error) {
  await rm(temporary, { force: true });
  throw error;
}
