// The 3-D view: the .glb of scene2gltf (read by glbscene.mjs) drawn with
// WebGL as instanced meshes (instancing.mjs), with orbit, pan and zoom by
// the pointer and the keys and three ready-made views (the first one, from
// above, the start; cameramoves.mjs), a red pin over every start element,
// and a click on an object naming it by its node name. This module keeps the
// view's life: WebGL started, lost and given back, a scene shown and
// changed, picking, and pictures.
//
// How it is drawn:
// - Drawing happens only when something changed (a new scene, the camera, the
//   size), not in a loop, and once per frame at most. The leading object (the first node, a converted
//   scene's base plate, level with the ground tiles) is drawn a little
//   deeper, so that whatever lies level with it wins everywhere and from
//   every side.
// - While the page waits for its first track, WebGL is started and the
//   shaders the scenes use are compiled.
// - A changed version of the scene shown (an edit of its track) is drawn
//   from the new file's nodes with the meshes already loaded (update): the
//   file's JSON is read, only meshes not loaded before are loaded, a node
//   with the mesh and place of one drawn before is that one again, and only
//   the instanced meshes whose nodes changed are made again; so a change is
//   drawn in a fraction of the time a new scene takes.
import {
  AmbientLight, Box3, Box3Helper, BoxGeometry, Color, ConeGeometry, DirectionalLight, Group,
  InstancedMesh, Mesh, MeshBasicMaterial, MeshStandardMaterial, Raycaster, Scene,
  SRGBColorSpace, TorusGeometry, Vector2, Vector3, WebGLRenderer, WebGLRenderTarget,
} from 'three';
import { CameraMoves, firstDirection } from './cameramoves.mjs';
import {
  glbJson, lightingOf, loadParts, nodeOf, placeOf, triangleBudget, trianglesOf,
  unreadableBy3d,
} from './glbscene.mjs';
import { boxOf, Instancing } from './instancing.mjs';
import { nextTask } from './tasks.mjs';

// The colour of the start pins and rings: the red of the top view's start
// ring.
export const startColour = 0xe61e28;
// three.js lights a surface physically: a light of intensity 1 gives a white
// surface facing it 1/pi. The scene's lighting header counts in the older
// way, where that light gives the surface's full colour.
const legacyLight = Math.PI;
// The start view: the first view's direction, from this far (about five
// cells).
const startDistance = 180;

function sRGB([r, g, b]) {
  return new Color().setRGB(r / 255, g / 255, b / 255, SRGBColorSpace);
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

export class View3d {
  #container;
  #onPick;
  #renderer;
  #camera;          // the camera, moved by #moves (cameramoves.mjs)
  #moves;
  #scene = new Scene();
  #content;          // what is drawn: instanced meshes, lights, pins
  #nodes = [];       // one per object line: its name and place, its mesh
  #instances = [];   // the instanced meshes of #nodes, in #content
  #instancing = new Instancing();
  #byPlace = new Map(); // #nodes by their places (placeOf), to draw again
  #json = new WeakMap(); // .glb -> its JSON, read once
  #meshes = new Map(); // the meshes loaded, by their glTF names
  #lighting;         // what the lighting shown depends on (lightingOf)
  #pins = [];        // the start pins and rings, in #content
  #headlight;
  #starts = [];      // the start elements' nodes
  #picked;           // the box around the picked node
  #pickedNode;       // and the node
  #frame = 0;        // a pending animation frame
  #afterFrame = [];  // what waits for it to be drawn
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
    this.#moves = new CameraMoves(renderer.domElement, () => this.#requestFrame());
    this.#camera = this.#moves.camera;
    this.#headlight = new DirectionalLight(0xffffff, 0);
    this.#camera.add(this.#headlight);
    this.#scene.add(this.#camera);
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
  //
  // The file's nodes are made from its JSON as the glTF loader makes them;
  // the loader only loads the meshes they use and the nodes that carry its
  // lights. A .glb the view cannot read so is not drawn: refusal() says why.
  async show(glb, { startModel, keepView = false }) {
    if (!this.start()) {
      return;
    }
    const json = this.#jsonOf(glb);
    performance.mark('trk2scene:gltf');
    const meshes = [...new Set(json.nodes.map((n) => n.mesh).filter((m) => m !== undefined))];
    const lights = this.#roots(json).filter((i) => json.nodes[i].extensions !== undefined);
    const loaded = await loadParts(glb, { meshes, nodes: lights });
    performance.measure('trk2scene:gltf', 'trk2scene:gltf');
    // (The loader's work is one task of microtasks: the nodes are made in
    // the next.)
    await nextTask();

    performance.mark('trk2scene:prepare');
    const byName = new Map(meshes.map((index, k) => [json.meshes[index].name, loaded.meshes[k]]));
    const { nodes, leading } = this.#nodesOf(json, byName, new Map());
    // (The instanced meshes of a new scene are all made: in a task of their
    // own, the scene shown until then.)
    await nextTask();
    this.clear();
    this.#meshes = byName;
    this.#lighting = lightingOf(json);
    this.#content = new Group();
    this.#light(loaded.nodes, json.scenes[json.scene ?? 0].extras, this.#content);
    this.#scene.add(this.#content);
    this.#place(nodes, leading, startModel);
    this.#container.querySelector('.empty').hidden = true;
    this.#renderer.domElement.hidden = false;
    this.#fitSize();
    if (!keepView) {
      this.firstView();
    }
    performance.measure('trk2scene:prepare', 'trk2scene:prepare');
    await this.#frameDrawn();
  }

  // Shows the .glb `glb` of a changed version of the scene shown (the same
  // lighting; an edit of its track), keeping the camera where it is, and
  // resolves once its first frame is drawn. Only the meshes it uses for the
  // first time are loaded; a node with the mesh and place of one drawn
  // before is that one again, and only the instanced meshes whose nodes
  // changed are made again. Anything else (no scene shown, other lighting)
  // is shown as show() shows it.
  async update(glb, { startModel }) {
    const json = this.#jsonOf(glb);
    if (!this.#content || lightingOf(json) !== this.#lighting) {
      await this.show(glb, { startModel, keepView: true });
      return;
    }
    performance.mark('trk2scene:gltf');
    const meshName = (index) => json.meshes[index].name;
    const missing = [...new Set(json.nodes.map((n) => n.mesh)
      .filter((m) => m !== undefined && !this.#meshes.has(meshName(m))))];
    if (missing.length > 0) {
      const loaded = await loadParts(glb, { meshes: missing });
      missing.forEach((index, k) => this.#meshes.set(meshName(index), loaded.meshes[k]));
    }
    performance.measure('trk2scene:gltf', 'trk2scene:gltf');

    performance.mark('trk2scene:prepare');
    this.#pick(undefined);
    const { nodes, leading } = this.#nodesOf(json, this.#meshes, this.#byPlace);
    this.#place(nodes, leading, startModel);
    performance.measure('trk2scene:prepare', 'trk2scene:prepare');
    await this.#frameDrawn();
  }

  // The indices of the nodes of the default scene of `json`.
  #roots(json) {
    return json.scenes[json.scene ?? 0].nodes;
  }

  // The nodes of the glTF document `json` that have a mesh (`meshes` the
  // meshes loaded, by their names), those of `byPlace` (nodes drawn before,
  // by their places) that have the same mesh and place among them:
  // { nodes, leading }, leading the first node, the leading object line (a
  // converted scene's base plate, whose top lies level with the ground
  // tiles, 0.018 units under them), drawn deeper.
  #nodesOf(json, meshes, byPlace) {
    const nodes = [];
    let leading;
    for (const index of this.#roots(json)) {
      const def = json.nodes[index];
      if (def.mesh !== undefined) {
        const place = placeOf(def, json);
        const node = byPlace.get(place)?.pop() ??
          nodeOf(def, json, meshes.get(json.meshes[def.mesh].name));
        node.userData.place = place;
        if (def.name) {
          node.userData.name = def.name;
        } else {
          delete node.userData.name;
        }
        nodes.push(node);
        leading = index === 0 ? node : leading;
      }
    }
    return { nodes, leading };
  }

  // Draws `nodes` in place of the nodes drawn before, `leading` (the first
  // node of the file) deeper, with a red pin over every start element (a
  // node of model `startModel`).
  #place(nodes, leading, startModel) {
    const content = this.#content;
    for (const pin of this.#pins) {
      content.remove(pin);
      pin.geometry.dispose();
      pin.material.dispose();
    }
    this.#nodes = nodes;
    this.#byPlace = new Map();
    for (const node of nodes) {
      const same = this.#byPlace.get(node.userData.place);
      if (same === undefined) {
        this.#byPlace.set(node.userData.place, [node]);
      } else {
        same.push(node);
      }
    }
    const { meshes, added, removed } = this.#instancing.update(nodes, leading);
    this.#instances = meshes;
    for (const mesh of removed) {
      content.remove(mesh);
    }
    this.#starts = nodes.filter((node) => node.userData.model === startModel);
    this.#pins = this.#starts.flatMap((node) => this.#pin(node));
    for (const object of [...added, ...this.#pins]) {
      content.add(object);
    }

    this.#moves.bounds = new Box3().setFromObject(content);
  }

  // Draws the frame in the browser's next one, in a task of its own (not in
  // the task that prepared it), and resolves once it is drawn there.
  async #frameDrawn() {
    performance.mark('trk2scene:draw');
    await new Promise((resolve) => {
      this.#afterFrame.push(resolve);
      this.#requestFrame();
    });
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
    const json = this.#jsonOf(glb);
    const unreadable = unreadableBy3d(json);
    if (unreadable !== undefined) {
      return unreadable;
    }
    const triangles = trianglesOf(json);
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
      this.#byPlace = new Map();
      this.#instances = [];
      this.#pins = [];
      this.#starts = [];
      this.#lighting = undefined;
    }
    this.#requestFrame();
  }

  // The JSON document of the .glb `glb` (glbJson), read once.
  #jsonOf(glb) {
    if (!this.#json.has(glb)) {
      this.#json.set(glb, glbJson(glb));
    }
    return this.#json.get(glb);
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
    this.#moves.firstView();
  }

  // Straight from above, north up, the whole scene in sight.
  topView() {
    this.#moves.topView();
  }

  // Close to the (last) start element, the one the converter turned the
  // scene by.
  startView() {
    const node = this.#starts.at(-1);
    if (node) {
      const centre = boxOf(node).getCenter(new Vector3());
      this.#moves.look(centre, firstDirection, startDistance);
      this.#pick(node);
    }
  }

  // The scene's lighting: its directional light as the loader made it (in
  // `nodes`, the nodes that carry the file's lights), and from its lighting
  // header (`header`, the glTF scene's extras) its ambient light, its
  // headlight, which shines from the camera, and its background colour.
  #light(nodes, extras, content) {
    const header = extras ?? {};
    const model = new Group();
    if (nodes.length > 0) {
      model.add(...nodes);
    }
    model.updateMatrixWorld(true);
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

  // The keys of the focused view: the camera's (cameramoves.mjs), and N and
  // Shift+N pick the next and the previous object (in the order of the scene
  // file) and bring it to the middle, Escape lets go of it.
  #key(e) {
    if (!this.#content || e.ctrlKey || e.metaKey || e.altKey) {
      return;
    }
    const picks = {
      n: () => this.#step(1),
      N: () => this.#step(-1),
      Escape: () => this.#pick(undefined),
    };
    if (picks[e.key] !== undefined) {
      e.preventDefault();
      picks[e.key]();
    } else if (this.#moves.key(e)) {
      e.preventDefault();
    }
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
    this.#moves.follow(boxOf(node).getCenter(new Vector3()));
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
    // A canvas given a new size is cleared: it is drawn again at once (a
    // ResizeObserver's callback runs before the browser paints), so that no
    // empty frame shows in between.
    if (this.#fitSize()) {
      this.#draw();
    }
  }

  // The canvas and the camera fitted to the view's size on the screen; true
  // where that changed them.
  #fitSize() {
    const { clientWidth: w, clientHeight: h } = this.#container;
    const canvas = this.#renderer.domElement;
    if (w === 0 || h === 0 || (canvas.width === Math.round(w * window.devicePixelRatio) &&
                               canvas.height === Math.round(h * window.devicePixelRatio))) {
      return false;
    }
    this.#renderer.setSize(w, h, false);
    this.#moves.resize(w, h);
    return true;
  }

  // One drawing in the browser's next frame, whatever asked for it how
  // often (every drawing of a full grid costs a software renderer hundreds
  // of milliseconds).
  #requestFrame() {
    if (this.#frame === 0) {
      this.#frame = requestAnimationFrame(() => {
        this.#frame = 0;
        this.#draw();
        for (const drawn of this.#afterFrame.splice(0)) {
          drawn();
        }
      });
    }
  }

  // Near and far planes around the scene as seen from where the camera is,
  // then the frame.
  #draw() {
    if (!this.#renderer || !this.#content || this.#lost) {
      return;
    }
    this.#moves.fitPlanes();
    this.#renderer.render(this.#scene, this.#camera);
  }
}
