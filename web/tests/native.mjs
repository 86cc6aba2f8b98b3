// The native programs of a native build, run as a reader would run them: in
// a folder of their own that holds the input files and src/zuxlist and
// src/mdls4zu (the repository's own, or others given), under the file names
// the page uses. What they print and write is what the page must show and
// give.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const programs = {
  trk2scene: 'src/trk2scene',
  scene2svg: 'src/preview/scene2svg',
  scene2gltf: 'src/gltf/scene2gltf',
  trk2txt: 'src/tracktext/trk2txt',
  txt2trk: 'src/tracktext/txt2trk',
};

export class Native {
  #build;
  #source;
  #work;
  #runs = 0;

  constructor(build, source, work) {
    this.#build = build;
    this.#source = source;
    this.#work = work;
    for (const where of Object.values(programs)) {
      if (!existsSync(join(build, where))) {
        throw new Error(`${join(build, where)} is missing: build the native programs first ` +
                        '(cmake --workflow --preset default)');
      }
    }
  }

  // Runs `program` with `args` in a fresh folder holding `files` (name ->
  // bytes) and src/zuxlist and src/mdls4zu: the repository's unless given
  // (bytes). Returns { status, stdout, stderr, file(name) }, file(name) the
  // bytes of a file the run left (undefined for none).
  run(program, args, files, { zuxlist, mdls4zu } = {}) {
    const dir = join(this.#work, `native-${++this.#runs}`);
    rmSync(dir, { recursive: true, force: true });
    mkdirSync(join(dir, 'src'), { recursive: true });
    for (const [file, given] of [['src/zuxlist', zuxlist], ['src/mdls4zu', mdls4zu]]) {
      writeFileSync(join(dir, file), given ?? readFileSync(join(this.#source, file)));
    }
    for (const [name, bytes] of Object.entries(files)) {
      writeFileSync(join(dir, name), bytes);
    }
    const result = spawnSync(join(this.#build, programs[program]), args,
                             { cwd: dir, maxBuffer: 1 << 30 });
    if (result.error) {
      throw result.error;
    }
    return {
      status: result.status,
      stdout: result.stdout,
      stderr: result.stderr,
      file: (name) => (existsSync(join(dir, name)) ? readFileSync(join(dir, name)) : undefined),
    };
  }

  // Everything the page gives for the track `bytes` named `name` (a.trk):
  // the converter's run, and the runs of scene2gltf, scene2svg and trk2txt
  // on the scene and track, under the names the page uses (a.scene, a.glb,
  // a.svg, a.txt).
  track(name, bytes, data = {}) {
    const base = name.replace(/\.trk$/i, '');
    const scene = `${base}.scene`;
    const convert = this.run('trk2scene', [name, scene], { [name]: bytes }, data);
    const result = { convert, scene: convert.file(scene) };
    if (result.scene !== undefined) {
      result.glb = this.run('scene2gltf', [scene, `${base}.glb`], { [scene]: result.scene });
      result.svg = this.run('scene2svg', [scene, `${base}.svg`], { [scene]: result.scene });
    }
    result.text = this.run('trk2txt', [name, `${base}.txt`], { [name]: bytes }, data);
    return result;
  }

  // The workspace of a test, made empty.
  static workspace(work) {
    rmSync(work, { recursive: true, force: true });
    mkdirSync(work, { recursive: true });
    return mkdtempSync(join(work, 'run-'));
  }
}
