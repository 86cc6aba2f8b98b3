// The 3-D view: the .glb of scene2gltf, read by three.js's glTF loader and
// drawn with WebGL, with orbit, pan and zoom (three.js's OrbitControls), three
// ready-made views (the first one, from above, the start), a red pin over
// every start element, and a click on an object naming it by its node name.
//
// How it is drawn:
// - The glTF file gives one node per object line, all of a model sharing its
//   mesh. The loader is asked to leave the mesh shared (it would clone it for
//   every node), and every mesh part (geometry and material) is drawn once
//   for all the nodes that use it, as one instanced mesh: a few dozen draw
//   calls for a full grid instead of thousands. The loader's nodes are kept
//   for their names and places.
// - Drawing happens only when something changed (a new scene, the camera, the
//   size), not in a loop. The near and far planes follow the camera, so that
//   the depth buffer keeps its precision where the scene is; the leading
//   object (the first node, a converted scene's base plate, level with the
//   ground tiles) is drawn a little deeper, so that whatever lies level with
//   it wins everywhere and from every side.
// - While the page waits for its first track, WebGL is started and the
//   shaders the scenes use are compiled.
// - A changed version of the scene shown (an edit of its track) is drawn
//   from the new file's nodes with the meshes already loaded (update): the
//   file's JSON is read, only meshes not loaded before are loaded, and the
//   instanced meshes are made again; so a change is drawn in a fraction of
//   the time a new scene takes.
import {
  AmbientLight, Box3, Box3Helper, BoxGeometry, BufferGeometry, Color, ConeGeometry,
  DirectionalLight, Group, InstancedMesh, Matrix4, Mesh, MeshBasicMaterial, MeshStandardMaterial,
  Object3D, PerspectiveCamera, Raycaster, Scene, Spherical, SRGBColorSpace, TorusGeometry, Vector2,
  Vector3, WebGLRenderer, WebGLRenderTarget,
} from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';

// The colour of the start pins and rings: the red of the top view's start
// ring.
export const startColour = 0xe61e28;
// three.js lights a surface physically: a light of intensity 1 gives a white
// surface facing it 1/pi. The scene's lighting header counts in the older
// way, where that light gives the surface's full colour.
const legacyLight = Math.PI;
const fieldOfView = 40;
// The first view looks at the scene's centre from the south-east and above.
const firstDirection = new Vector3(0.55, 0.8, 0.75).normalize();
// The start view: that direction, from this far (about five cells).
const startDistance = 180;

function sRGB([r, g, b]) {
  return new Color().setRGB(r / 255, g / 255, b / 255, SRGBColorSpace);
}

// The model number that leads a node's name ("10 straight, line 214").
function modelOf(name) {
  const match = /^(\d+) /.exec(name ?? '');
  return match ? Number(match[1]) : undefined;
}

function dispose(root) {
  root.traverse((o) => {
    o.geometry?.dispose();
    for (const m of [o.material].flat()) {
      m?.dispose();
    }
    o.dispose?.();
  });
}

// The faces of `geometry` split into those that face up (the ground, the
// tops of tiles and roads) and the others (sides, undersides), as geometries
// of their own on the same vertices; undefined for a side without faces.
function splitUp(geometry) {
  const index = geometry.index;
  const normal = geometry.getAttribute('normal');
  if (!index || !normal) {
    return [undefined, geometry];
  }
  const up = [];
  const other = [];
  for (let i = 0; i < index.count; i += 3) {
    const faces = normal.getY(index.getX(i)) > 0.5 ? up : other;
    faces.push(index.getX(i), index.getX(i + 1), index.getX(i + 2));
  }
  return [up, other].map((faces) => {
    if (faces.length === 0) {
      return undefined;
    }
    const part = new BufferGeometry();
    part.setAttribute('position', geometry.getAttribute('position'));
    part.setAttribute('normal', normal);
    part.setIndex(faces);
    return part;
  });
}

// `material` drawn a little deeper (its polygon offset grown by `factor` and
// `units`). The faces that do not face up are drawn so, so that where a side
// meets the top of its neighbour at their common edge the top is seen, and
// the edges of the ground tiles show no seams. The leading object is pushed
// back by 1024 steps of a 24-bit depth buffer (about 0.1 scene units at the
// first view's distance) and a tenth of its faces' depth slope across a
// pixel: the tiles lie 0.018 units above it, closer than the depth of its
// large faces (and of the tiles' small ones, the fewer pixels they cover the
// less exactly) is worked out across the screen, and must win everywhere;
// what lies further under it (the shore's sand, under the water) stays
// hidden. A fixed depth alone lets it show through the grass in patches
// where the scene is small on the screen (a narrow window, a phone); the
// part that grows with the slant is kept small, so that the sand stays
// hidden from every angle the camera takes.
function deeper(material, factor, units) {
  const other = material.clone();
  other.polygonOffset = true;
  other.polygonOffsetFactor = material.polygonOffsetFactor + factor;
  other.polygonOffsetUnits = material.polygonOffsetUnits + units;
  return other;
}

// A plugin of three.js's glTF loader (its createNodeMesh hook, as its own
// instancing extension uses it): a node that refers to a mesh gets the
// loader's one copy of that mesh as userData.mesh instead of a clone of its
// own, which would cost a full grid thousands of objects. Such a node is an
// empty Object3D with its name and place.
// `found(name, shared)` is told the glTF name of every mesh loaded.
class SharedMeshes {
  name = 'trk2scene_shared_meshes';

  constructor(parser, found) {
    this.parser = parser;
    this.found = found;
  }

  createNodeMesh(nodeIndex) {
    const mesh = this.parser.json.nodes[nodeIndex].mesh;
    if (mesh === undefined) {
      return null;
    }
    return this.parser.getDependency('mesh', mesh).then((shared) => {
      this.found(this.parser.json.meshes[mesh].name, shared);
      const node = new Object3D();
      node.userData.mesh = shared;
      return node;
    });
  }
}

// A plugin of three.js's glTF loader (its beforeRoot hook) that loads the
// meshes `wanted` (their indices) of a file, hands them to `found` in that
// order, and then stops the loader before it builds the scene, which is not
// wanted: the loader's promise is rejected with `meshesLoaded`.
const meshesLoaded = Symbol('the meshes wanted are loaded');
class MeshesOnly {
  name = 'trk2scene_meshes_only';

  constructor(parser, wanted, found) {
    this.parser = parser;
    this.wanted = wanted;
    this.found = found;
  }

  async beforeRoot() {
    this.found(await Promise.all(this.wanted.map((i) => this.parser.getDependency('mesh', i))));
    throw meshesLoaded;
  }
}

// The JSON document of a .glb (its first chunk), or undefined when the
// bytes are not binary glTF 2.0 with a JSON chunk: a 12-byte header
// ("glTF", version, length), then chunks of a 4-byte length, a 4-byte type
// and the data.
function glbJson(glb) {
  const view = new DataView(glb.buffer, glb.byteOffset, glb.byteLength);
  if (glb.byteLength < 20 || view.getUint32(0, true) !== 0x46546c67 ||
      view.getUint32(16, true) !== 0x4e4f534a) {
    return undefined;
  }
  try {
    return JSON.parse(new TextDecoder().decode(glb.subarray(20, 20 + view.getUint32(12, true))));
  } catch {
    return undefined;
  }
}

// The most triangles the view draws: a scene with more (the sum over its
// nodes of their meshes' triangles) is not shown, whatever the library makes
// of its models, for the browser would take seconds for every frame of it.
// The full-grid sample draws 56,676.
export const triangleBudget = 1_000_000;

// The triangles a glTF document's nodes draw, each mesh counted once per node
// that refers to it: its primitives' indices (or positions) in threes.
function trianglesOf(json) {
  const accessors = json.accessors ?? [];
  const perMesh = (json.meshes ?? []).map((mesh) => (mesh.primitives ?? []).reduce((sum, p) =>
    sum + Math.floor((accessors[p.indices ?? p.attributes?.POSITION]?.count ?? 0) / 3), 0));
  return (json.nodes ?? []).reduce((sum, n) => sum + (perMesh[n.mesh] ?? 0), 0);
}

// What the lighting of a glTF document depends on: its extensions (the
// lights), the default scene's extras (the lighting header) and the nodes
// that carry a light.
function lightingOf(json) {
  return JSON.stringify([json.extensions ?? null, json.scenes?.[json.scene ?? 0]?.extras ?? null,
    (json.nodes ?? []).filter((n) => n.extensions !== undefined)]);
}

// A node of a glTF document as the loader makes it: an empty Object3D with
// its name (userData.name), place and turn; `shared` its mesh.
function nodeOf(def, shared) {
  const node = new Object3D();
  if (def.name) {
    node.userData.name = def.name;
  }
  node.userData.mesh = shared;
  if (def.matrix !== undefined) {
    node.applyMatrix4(new Matrix4().fromArray(def.matrix));
  } else {
    if (def.translation !== undefined) {
      node.position.fromArray(def.translation);
    }
    if (def.rotation !== undefined) {
      node.quaternion.fromArray(def.rotation);
    }
    if (def.scale !== undefined) {
      node.scale.fromArray(def.scale);
    }
  }
  node.updateMatrixWorld();
  return node;
}

// The meshes of a shared mesh (itself, or the meshes of its group): each
// geometry and material with its matrix in the shared mesh.
const meshesOfShared = new WeakMap();
function meshesOf(shared) {
  if (!meshesOfShared.has(shared)) {
    const meshes = [];
    shared.updateMatrixWorld(true);
    shared.traverse((o) => {
      if (o.isMesh) {
        meshes.push({ geometry: o.geometry, material: o.material, matrix: o.matrixWorld });
      }
    });
    meshesOfShared.set(shared, meshes);
  }
  return meshesOfShared.get(shared);
}

// The mesh parts of a node (with its world matrix up to date): each
// geometry and material of its shared mesh with the matrix that places it in
// the scene.
function partsOf(node) {
  const shared = node.userData.mesh;
  return shared === undefined ? [] : meshesOf(shared).map((m) => ({
    geometry: m.geometry, material: m.material,
    matrix: new Matrix4().multiplyMatrices(node.matrixWorld, m.matrix),
  }));
}

// The box around a node's mesh parts in the scene.
function boxOf(node) {
  const box = new Box3();
  for (const part of partsOf(node)) {
    if (part.geometry.boundingBox === null) {
      part.geometry.computeBoundingBox();
    }
    box.union(part.geometry.boundingBox.clone().applyMatrix4(part.matrix));
  }
  return box;
}

// The mesh parts of a scene's nodes as instanced meshes, two per geometry
// and material (the faces facing up, the others); each knows the node of
// every instance (userData.nodes). The parts of `leading` are drawn deeper.
// What every set of nodes of the same scene shares is made once and kept
// until dispose(): each geometry split into its faces that face up and the
// others, and each material drawn deeper.
class Instancing {
  #splits = new Map(); // geometry -> [faces up, the others]
  #deeper = new Map(); // material -> Map('factor units' -> material)

  meshes(nodes, leading) {
    const groups = new Map();
    for (const node of nodes) {
      for (const part of partsOf(node)) {
        const material = node === leading ? this.#deeperOf(part.material, 0.1, 1024)
                                          : part.material;
        const key = `${part.geometry.uuid} ${material.uuid}`;
        let group = groups.get(key);
        if (!group) {
          group = { geometry: part.geometry, material, matrices: [], nodes: [] };
          groups.set(key, group);
        }
        group.matrices.push(part.matrix);
        group.nodes.push(node);
      }
    }
    const meshes = [];
    for (const group of groups.values()) {
      const [up, other] = this.#splitOf(group.geometry);
      for (const [geometry, material] of [[up, group.material],
                                          [other, this.#deeperOf(group.material, 1, 1)]]) {
        if (geometry === undefined) {
          continue;
        }
        const mesh = new InstancedMesh(geometry, material, group.nodes.length);
        group.matrices.forEach((m, i) => mesh.setMatrixAt(i, m));
        mesh.userData.nodes = group.nodes;
        mesh.computeBoundingBox();
        mesh.computeBoundingSphere();
        meshes.push(mesh);
      }
    }
    return meshes;
  }

  dispose() {
    for (const parts of this.#splits.values()) {
      parts.forEach((p) => p?.dispose());
    }
    for (const clones of this.#deeper.values()) {
      clones.forEach((m) => m.dispose());
    }
    this.#splits.clear();
    this.#deeper.clear();
  }

  #splitOf(geometry) {
    if (!this.#splits.has(geometry)) {
      this.#splits.set(geometry, splitUp(geometry));
    }
    return this.#splits.get(geometry);
  }

  #deeperOf(material, factor, units) {
    if (!this.#deeper.has(material)) {
      this.#deeper.set(material, new Map());
    }
    const clones = this.#deeper.get(material);
    const key = `${factor} ${units}`;
    if (!clones.has(key)) {
      clones.set(key, deeper(material, factor, units));
    }
    return clones.get(key);
  }
}

export class View3d {
  #container;
  #onPick;
  #renderer;
  #camera;
  #controls;
  #scene = new Scene();
  #content;          // what is drawn: instanced meshes, lights, pins
  #nodes = [];       // one per object line: its name and place, its mesh
  #instances = [];   // the instanced meshes of #nodes, in #content
  #instancing = new Instancing();
  #meshes = new Map(); // the meshes loaded, by their glTF names
  #lighting;         // what the lighting shown depends on (lightingOf)
  #pins = [];        // the start pins and rings, in #content
  #headlight;
  #centre = new Vector3();
  #radius = 1;
  #size = new Vector3();
  #starts = [];      // the start elements' nodes
  #picked;           // the box around the picked node
  #pickedNode;       // and the node
  #frame = 0;        // a pending animation frame
  #down;
  #noWebGL = false;  // WebGL could not be started
  #keysHelp;
  #onContext;
  #lost = false;     // WebGL's context is lost

  // `keysHelp`: the id of the element that says what the keys do;
  // `onContext(lost)` is called when the browser takes WebGL's context away
  // (lost true) and when it gives it back (lost false): what was drawn is
  // then gone, and the scene has to be shown again.
  constructor(container, { onPick, keysHelp, onContext = () => {} }) {
    this.#container = container;
    this.#onPick = onPick;
    this.#keysHelp = keysHelp;
    this.#onContext = onContext;
  }

  // True while WebGL's context is lost.
  get lost() {
    return this.#lost;
  }

  // Starts WebGL, unless done; false where the browser cannot, and the view
  // says so.
  start() {
    if (this.#renderer || this.#noWebGL) {
      return !this.#noWebGL;
    }
    let renderer;
    try {
      renderer = new WebGLRenderer({ antialias: true });
    } catch {
      this.#noWebGL = true;
      this.#note('This browser cannot show the scene in 3-D: WebGL is not available.');
      return false;
    }
    this.#renderer = renderer;
    renderer.setPixelRatio(window.devicePixelRatio);
    this.#camera = new PerspectiveCamera(fieldOfView, 1, 0.1, 1000);
    this.#headlight = new DirectionalLight(0xffffff, 0);
    this.#camera.add(this.#headlight);
    this.#scene.add(this.#camera);
    // The camera stays above the ground: it turns down to just above the
    // horizon, and moving the view keeps its height (the scene is a map).
    this.#controls = new OrbitControls(this.#camera, renderer.domElement);
    this.#controls.maxPolarAngle = 0.47 * Math.PI;
    this.#controls.screenSpacePanning = false;
    this.#controls.addEventListener('change', () => this.#requestFrame());
    const canvas = renderer.domElement;
    canvas.addEventListener('pointerdown', (e) => {
      this.#down = { x: e.clientX, y: e.clientY, button: e.button };
    });
    canvas.addEventListener('pointerup', (e) => this.#click(e));
    // The keyboard does what the pointer does (keysHelp).
    canvas.tabIndex = 0;
    canvas.setAttribute('role', 'application');
    canvas.setAttribute('aria-roledescription', '3-D view');
    canvas.setAttribute('aria-label', 'The scene in 3-D');
    if (this.#keysHelp) {
      canvas.setAttribute('aria-describedby', this.#keysHelp);
    }
    canvas.addEventListener('keydown', (e) => this.#key(e));
    canvas.addEventListener('webglcontextlost', (e) => {
      e.preventDefault(); // (so that the browser may give it back)
      this.#lost = true;
      this.#note('The 3-D view lost its WebGL context; the scene is shown again when the browser ' +
                 'gives it back.');
      this.#onContext(true);
    });
    canvas.addEventListener('webglcontextrestored', () => {
      this.#lost = false;
      this.#onContext(false);
    });
    canvas.hidden = true;
    this.#container.append(canvas);
    new ResizeObserver(() => this.#resize()).observe(this.#container);
    this.#compileShaders();
    return true;
  }

  // Compiles the shaders of what a scene shows (instanced lit meshes under a
  // directional light, a headlight and an ambient light; the pins; the box
  // around a picked object) on a scene of its own.
  #compileShaders() {
    const scene = new Scene();
    const box = new BoxGeometry();
    scene.add(new InstancedMesh(box, new MeshStandardMaterial(), 1));
    scene.add(new Mesh(box, new MeshBasicMaterial()));
    scene.add(new Box3Helper(new Box3(new Vector3(), new Vector3(1, 1, 1))));
    scene.add(new DirectionalLight(), new AmbientLight(), this.#camera);
    this.#renderer.compile(scene, this.#camera);
    this.#scene.add(this.#camera);
    dispose(scene);
  }

  // Shows the .glb `glb`; the start elements are the nodes of model
  // `startModel`. Resolves once the first frame of it is drawn. `keepView`
  // leaves the camera where it is (for a changed version of the same track).
  async show(glb, { startModel, keepView = false }) {
    if (!this.start()) {
      return;
    }
    const buffer = glb.buffer.slice(glb.byteOffset, glb.byteOffset + glb.byteLength);
    performance.mark('trk2scene:gltf');
    const meshes = new Map();
    const loader = new GLTFLoader().register((parser) => new SharedMeshes(parser,
      (name, shared) => meshes.set(name, shared)));
    const gltf = await loader.parseAsync(buffer, '');
    performance.measure('trk2scene:gltf', 'trk2scene:gltf');

    performance.mark('trk2scene:prepare');
    this.clear();
    this.#meshes = meshes;
    const model = gltf.scene;
    model.updateMatrixWorld(true);
    this.#lighting = lightingOf(gltf.parser.json);
    this.#content = new Group();
    this.#light(model, this.#content);
    this.#scene.add(this.#content);
    // The first node, the leading object line: a converted scene's base
    // plate, whose top lies level with the ground tiles (0.018 units under
    // them).
    const leading = model.children.find((n) => gltf.parser.associations.get(n)?.nodes === 0);
    this.#place(model.children.filter((n) => n.userData.mesh !== undefined), leading, startModel);
    this.#container.querySelector('.empty').hidden = true;
    this.#renderer.domElement.hidden = false;
    this.#resize();
    if (!keepView) {
      this.firstView();
    }
    performance.measure('trk2scene:prepare', 'trk2scene:prepare');
    await this.#frameDrawn();
  }

  // Shows the .glb `glb` of a changed version of the scene shown (the same
  // lighting; an edit of its track), keeping the camera where it is, and
  // resolves once its first frame is drawn. Its nodes are made from the
  // file's JSON as the loader makes them, with the meshes already loaded;
  // only those it uses for the first time are loaded (no node is built for
  // them). Anything else (no scene shown, other lighting, nodes within
  // nodes, a file that is not binary glTF) is shown as show() shows it.
  async update(glb, { startModel }) {
    const json = this.#content ? glbJson(glb) : undefined;
    const roots = json?.scenes?.[json.scene ?? 0]?.nodes;
    if (!Array.isArray(roots) || !Array.isArray(json.nodes) ||
        lightingOf(json) !== this.#lighting || json.nodes.some((n) => n.children !== undefined)) {
      await this.show(glb, { startModel, keepView: true });
      return;
    }
    performance.mark('trk2scene:gltf');
    const meshName = (index) => json.meshes?.[index]?.name;
    const missing = [...new Set(json.nodes.map((n) => n.mesh)
      .filter((m) => m !== undefined && !this.#meshes.has(meshName(m))))];
    if (missing.length > 0) {
      await this.#loadMeshes(glb, missing, meshName);
    }
    performance.measure('trk2scene:gltf', 'trk2scene:gltf');

    performance.mark('trk2scene:prepare');
    this.#pick(undefined);
    const nodes = [];
    let leading;
    for (const index of roots) {
      const def = json.nodes[index];
      if (def?.mesh !== undefined) {
        const node = nodeOf(def, this.#meshes.get(meshName(def.mesh)));
        nodes.push(node);
        leading = index === 0 ? node : leading;
      }
    }
    this.#place(nodes, leading, startModel);
    performance.measure('trk2scene:prepare', 'trk2scene:prepare');
    await this.#frameDrawn();
  }

  // Loads the meshes of `glb` at `indices` into #meshes under their names.
  async #loadMeshes(glb, indices, meshName) {
    const buffer = glb.buffer.slice(glb.byteOffset, glb.byteOffset + glb.byteLength);
    let loaded = [];
    const loader = new GLTFLoader().register((parser) => new MeshesOnly(parser, indices,
      (meshes) => { loaded = meshes; }));
    try {
      await loader.parseAsync(buffer, '');
    } catch (error) {
      if (error !== meshesLoaded) {
        throw error;
      }
    }
    indices.forEach((index, k) => this.#meshes.set(meshName(index), loaded[k]));
  }

  // Draws `nodes` in place of the nodes drawn before, `leading` (the first
  // node of the file) deeper, with a red pin over every start element (a
  // node of model `startModel`).
  #place(nodes, leading, startModel) {
    const content = this.#content;
    for (const mesh of this.#instances) {
      content.remove(mesh);
      mesh.dispose();
    }
    for (const pin of this.#pins) {
      content.remove(pin);
      pin.geometry.dispose();
      pin.material.dispose();
    }
    this.#nodes = nodes;
    this.#instances = this.#instancing.meshes(nodes, leading);
    this.#starts = nodes.filter((node) => modelOf(node.userData.name) === startModel);
    this.#pins = this.#starts.flatMap((node) => this.#pin(node));
    for (const object of [...this.#instances, ...this.#pins]) {
      content.add(object);
    }

    const box = new Box3().setFromObject(content);
    box.getCenter(this.#centre);
    box.getSize(this.#size);
    this.#radius = Math.max(this.#size.length() / 2, 1);
  }

  // Draws the frame and waits until the browser has shown it.
  async #frameDrawn() {
    performance.mark('trk2scene:draw');
    this.#draw();
    await new Promise((resolve) => requestAnimationFrame(resolve));
    performance.measure('trk2scene:draw', 'trk2scene:draw');
  }

  // The scene as the camera shows it now, drawn anew at `width` by `height`
  // pixels (at most the largest texture WebGL takes), as a PNG file (a
  // Blob); undefined without a scene.
  async picture(width, height) {
    if (!this.#content || this.#lost) {
      return undefined;
    }
    const renderer = this.#renderer;
    const largest = renderer.capabilities.maxTextureSize;
    const scale = Math.min(1, largest / width, largest / height);
    const [w, h] = [Math.max(1, Math.round(width * scale)), Math.max(1, Math.round(height * scale))];
    this.#draw(); // the near and far planes for where the camera is
    const camera = this.#camera.clone();
    camera.aspect = w / h;
    camera.updateProjectionMatrix();
    const target = new WebGLRenderTarget(w, h, { samples: 4 });
    target.texture.colorSpace = SRGBColorSpace;
    const pixels = new Uint8Array(w * h * 4);
    try {
      renderer.setRenderTarget(target);
      renderer.render(this.#scene, camera);
      renderer.readRenderTargetPixels(target, 0, 0, w, h, pixels);
    } finally {
      renderer.setRenderTarget(null);
      target.dispose();
    }
    // WebGL's rows run from the bottom up.
    const canvas = document.createElement('canvas');
    [canvas.width, canvas.height] = [w, h];
    const context = canvas.getContext('2d');
    const image = context.createImageData(w, h);
    for (let y = 0; y < h; y++) {
      image.data.set(pixels.subarray((h - 1 - y) * w * 4, (h - y) * w * 4), y * w * 4);
    }
    context.putImageData(image, 0, 0);
    return new Promise((resolve) => {
      canvas.toBlob(resolve, 'image/png');
    });
  }

  // The size of the view on the screen, in the screen's pixels.
  get shownSize() {
    const canvas = this.#renderer?.domElement;
    return canvas ? [canvas.width, canvas.height] : [0, 0];
  }

  // Why the .glb `glb` is not drawn, or undefined when it is drawn: more
  // triangles than triangleBudget.
  refusal(glb) {
    const json = glbJson(glb);
    const triangles = json === undefined ? 0 : trianglesOf(json);
    return triangles > triangleBudget
      ? `the scene has ${triangles} triangles to draw, more than the ${triangleBudget} this 3-D ` +
        'view draws'
      : undefined;
  }

  // Takes the shown scene away; `why`, when given, says why in its place.
  clear(why) {
    if (why !== undefined) {
      this.#note(why);
    }
    this.#pick(undefined);
    if (this.#content) {
      this.#scene.remove(this.#content);
      dispose(this.#content);
      this.#instancing.dispose();
      for (const shared of this.#meshes.values()) {
        dispose(shared);
      }
      this.#meshes = new Map();
      this.#content = undefined;
      this.#nodes = [];
      this.#instances = [];
      this.#pins = [];
      this.#starts = [];
      this.#lighting = undefined;
    }
    this.#requestFrame();
  }

  // Shows `text` in place of the picture.
  #note(text) {
    const note = this.#container.querySelector('.empty');
    note.textContent = text;
    note.hidden = false;
    if (this.#renderer) {
      this.#renderer.domElement.hidden = true;
    }
  }

  get hasScene() {
    return this.#content !== undefined;
  }

  get hasStart() {
    return this.#starts.length > 0;
  }

  // The whole scene from the south-east and above.
  firstView() {
    this.#look(this.#centre, firstDirection);
  }

  // Straight from above, north up, the whole scene in sight.
  topView() {
    // A hair south of straight above, so that north is up the screen.
    this.#look(this.#centre, new Vector3(0, 1, 1e-4).normalize());
  }

  // Close to the (last) start element, the one the converter turned the
  // scene by.
  startView() {
    const node = this.#starts.at(-1);
    if (node) {
      const centre = boxOf(node).getCenter(new Vector3());
      this.#look(centre, firstDirection, startDistance);
      this.#pick(node);
    }
  }

  // Looks at `target` from `direction`, from `distance` or else from as
  // close as the whole scene stays in sight.
  #look(target, direction, distance = this.#fit(target, direction)) {
    this.#controls.target.copy(target);
    this.#camera.position.copy(target).addScaledVector(direction, distance);
    this.#controls.update();
    this.#requestFrame();
  }

  // The distance from `target` along `direction` from which every corner of
  // the scene's box is in sight, with a small margin.
  #fit(target, direction) {
    const camera = this.#camera.clone();
    const min = this.#centre.clone().sub(this.#size.clone().multiplyScalar(0.5));
    const corners = [0, 1, 2, 3, 4, 5, 6, 7].map((i) => new Vector3(
      min.x + (i & 1 ? this.#size.x : 0), min.y + (i & 2 ? this.#size.y : 0),
      min.z + (i & 4 ? this.#size.z : 0)));
    const inSight = (distance) => {
      camera.position.copy(target).addScaledVector(direction, distance);
      camera.lookAt(target);
      camera.near = distance / 100;
      camera.far = distance + 4 * this.#radius;
      camera.updateMatrixWorld();
      camera.updateProjectionMatrix();
      return corners.every((c) => {
        const p = c.clone().project(camera);
        return Math.abs(p.x) <= 0.92 && Math.abs(p.y) <= 0.92 && Math.abs(p.z) < 1;
      });
    };
    let near = 0;
    let far = 4 * this.#radius / Math.sin((fieldOfView / 2) * (Math.PI / 180));
    for (let i = 0; i < 40; i++) {
      const middle = (near + far) / 2;
      if (inSight(middle)) {
        far = middle;
      } else {
        near = middle;
      }
    }
    return far;
  }

  // The scene's lighting header (the glTF scene's extras): its directional
  // light as the loader made it, its ambient light and its headlight, which
  // shines from the camera, and its background colour.
  #light(model, content) {
    const header = model.userData ?? {};
    const lights = [];
    model.traverse((o) => {
      if (o.isDirectionalLight) {
        lights.push(o);
      }
    });
    for (const light of lights) {
      light.intensity *= legacyLight;
      // Where the loader put it, with its target beside it.
      const from = light.getWorldPosition(new Vector3());
      const to = light.target.getWorldPosition(new Vector3());
      light.position.copy(from);
      light.target.position.copy(to);
      content.add(light, light.target);
    }
    const ambient = typeof header.ambient === 'number' ? header.ambient : 1;
    content.add(new AmbientLight(0xffffff, ambient * legacyLight));
    this.#headlight.intensity =
      (typeof header.headlight === 'number' ? header.headlight : 0) * legacyLight;
    this.#scene.background = Array.isArray(header.background) ? sRGB(header.background)
                                                               : new Color(0xffffff);
  }

  // A red pin over a start element, pointing down at it, and a red ring
  // around it.
  #pin(node) {
    const box = boxOf(node);
    const centre = box.getCenter(new Vector3());
    const material = new MeshBasicMaterial({ color: startColour });
    const pin = new Mesh(new ConeGeometry(10, 36, 24), material);
    pin.rotation.x = Math.PI;
    pin.position.set(centre.x, box.max.y + 30, centre.z);
    const ring = new Mesh(new TorusGeometry(22, 2, 8, 48), material);
    ring.rotation.x = Math.PI / 2;
    ring.position.set(centre.x, box.max.y + 1, centre.z);
    for (const mark of [pin, ring]) {
      mark.userData.pins = node;
    }
    return [pin, ring];
  }

  // The keys of the focused view: the arrow keys turn the scene (left and
  // right around, up and down over it), with Shift they move it, + and -
  // zoom, N and Shift+N pick the next and the previous object (in the order
  // of the scene file) and bring it to the middle, Escape lets go of it, and
  // Home goes back to the first view.
  #key(e) {
    if (!this.#content || e.ctrlKey || e.metaKey || e.altKey) {
      return;
    }
    const step = Math.PI / 12;
    const moves = {
      ArrowLeft: () => (e.shiftKey ? this.#move(-1, 0) : this.#turn(-step, 0)),
      ArrowRight: () => (e.shiftKey ? this.#move(1, 0) : this.#turn(step, 0)),
      ArrowUp: () => (e.shiftKey ? this.#move(0, 1) : this.#turn(0, -step / 2)),
      ArrowDown: () => (e.shiftKey ? this.#move(0, -1) : this.#turn(0, step / 2)),
      '+': () => this.#zoom(0.8),
      '=': () => this.#zoom(0.8),
      '-': () => this.#zoom(1 / 0.8),
      n: () => this.#step(1),
      N: () => this.#step(-1),
      Escape: () => this.#pick(undefined),
      Home: () => this.firstView(),
    };
    const move = moves[e.key];
    if (move) {
      e.preventDefault();
      move();
    }
  }

  // Turns the camera around its target: `azimuth` around the vertical,
  // `polar` towards the ground, within the angles the pointer may reach.
  #turn(azimuth, polar) {
    const offset = this.#camera.position.clone().sub(this.#controls.target);
    const turned = new Spherical().setFromVector3(offset);
    turned.theta += azimuth;
    turned.phi = Math.min(Math.max(turned.phi + polar, 1e-4), this.#controls.maxPolarAngle);
    offset.setFromSpherical(turned);
    this.#camera.position.copy(this.#controls.target).add(offset);
    this.#controls.update();
    this.#requestFrame();
  }

  // Moves the camera and its target along the ground, a tenth of the
  // distance between them: `right` to the right of the screen, `ahead`
  // away from the camera.
  #move(right, ahead) {
    const target = this.#controls.target;
    const forward = target.clone().sub(this.#camera.position).setY(0);
    if (forward.lengthSq() === 0) {
      forward.set(0, 0, -1).applyQuaternion(this.#camera.quaternion).setY(0);
    }
    forward.normalize();
    const side = new Vector3().crossVectors(forward, new Vector3(0, 1, 0));
    const step = this.#camera.position.distanceTo(target) / 10;
    const by = forward.multiplyScalar(ahead * step).addScaledVector(side, right * step);
    target.add(by);
    this.#camera.position.add(by);
    this.#controls.update();
    this.#requestFrame();
  }

  // Brings the camera `factor` times as far from its target.
  #zoom(factor) {
    const target = this.#controls.target;
    const offset = this.#camera.position.clone().sub(target);
    const farthest = 8 * this.#radius / Math.sin((fieldOfView / 2) * (Math.PI / 180));
    const length = Math.min(Math.max(offset.length() * factor, 1), farthest);
    this.#camera.position.copy(target).add(offset.setLength(length));
    this.#controls.update();
    this.#requestFrame();
  }

  // Picks the object `by` places after the one picked (the first or the
  // last when none is) and looks at it from where the camera looks.
  #step(by) {
    const count = this.#nodes.length;
    if (count === 0) {
      return;
    }
    const at = this.#nodes.indexOf(this.#pickedNode);
    const next = at < 0 ? (by > 0 ? 0 : count - 1) : (at + by + count) % count;
    const node = this.#nodes[next];
    const centre = boxOf(node).getCenter(new Vector3());
    const offset = this.#camera.position.clone().sub(this.#controls.target);
    this.#controls.target.copy(centre);
    this.#camera.position.copy(centre).add(offset);
    this.#controls.update();
    this.#pick(node);
  }

  // A click (a press and release without a drag) names what it hits.
  #click(e) {
    const down = this.#down;
    this.#down = undefined;
    if (!down || down.button !== 0 || Math.hypot(e.clientX - down.x, e.clientY - down.y) > 4 ||
        !this.#content) {
      return;
    }
    const rect = this.#renderer.domElement.getBoundingClientRect();
    const at = new Vector2(((e.clientX - rect.left) / rect.width) * 2 - 1,
                           -((e.clientY - rect.top) / rect.height) * 2 + 1);
    const ray = new Raycaster();
    ray.setFromCamera(at, this.#camera);
    const hit = ray.intersectObject(this.#content, true)[0];
    this.#pick(hit?.object.userData.pins ?? hit?.object.userData.nodes?.[hit.instanceId]);
  }

  #pick(node) {
    this.#pickedNode = node;
    if (this.#picked) {
      this.#scene.remove(this.#picked);
      this.#picked.dispose();
      this.#picked = undefined;
    }
    if (node) {
      this.#picked = new Box3Helper(boxOf(node), 0xffd400);
      this.#scene.add(this.#picked);
    }
    this.#onPick(node?.userData.name);
    this.#requestFrame();
  }

  #resize() {
    const { clientWidth: w, clientHeight: h } = this.#container;
    const canvas = this.#renderer.domElement;
    if (w === 0 || h === 0 || (canvas.width === Math.round(w * window.devicePixelRatio) &&
                               canvas.height === Math.round(h * window.devicePixelRatio))) {
      return;
    }
    this.#renderer.setSize(w, h, false);
    this.#camera.aspect = w / h;
    this.#camera.updateProjectionMatrix();
    // A canvas given a new size is cleared: it is drawn again at once (a
    // ResizeObserver's callback runs before the browser paints), so that no
    // empty frame shows in between.
    this.#draw();
  }

  #requestFrame() {
    if (this.#frame === 0) {
      this.#frame = requestAnimationFrame(() => {
        this.#frame = 0;
        this.#draw();
      });
    }
  }

  // Near and far planes around the scene as seen from where the camera is,
  // then the frame.
  #draw() {
    if (!this.#renderer || !this.#content || this.#lost) {
      return;
    }
    const camera = this.#camera;
    const fromTarget = camera.position.distanceTo(this.#controls.target);
    const fromCentre = camera.position.distanceTo(this.#centre);
    camera.near = Math.max(fromCentre - this.#radius * 1.1, fromTarget / 50, 0.01);
    camera.far = fromCentre + this.#radius * 1.1 + 1;
    camera.updateProjectionMatrix();
    this.#renderer.render(this.#scene, camera);
  }
}
