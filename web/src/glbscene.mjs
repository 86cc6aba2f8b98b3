// Reading the .glb of scene2gltf for the 3-D view: its JSON, what it would
// cost to draw, its lighting, and its nodes and meshes as three.js objects.
//
// The glTF file gives one node per object line, all of a model sharing its
// mesh. three.js's glTF loader would build a node graph with a clone of the
// mesh for every node: it is asked for the meshes and the lights only (a
// plugin of its own), and a node is made from the JSON (nodeOf).
import { Matrix4, Quaternion, Vector3 } from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';

// A plugin of three.js's glTF loader (its beforeRoot hook) that loads the
// meshes `meshes` and the nodes `nodes` (their indices) of a file, hands
// them to `found` ({ meshes, nodes }, each in the order asked for), and then
// stops the loader before it builds the scene, which is not wanted: the
// loader's promise is rejected with `partsLoaded`.
const partsLoaded = Symbol('the parts wanted are loaded');
class PartsOnly {
  name = 'trk2scene_parts_only';

  constructor(parser, wanted, found) {
    this.parser = parser;
    this.wanted = wanted;
    this.found = found;
  }

  async beforeRoot() {
    const load = (type, indices) => Promise.all(indices.map((i) =>
      this.parser.getDependency(type, i)));
    this.found({ meshes: await load('mesh', this.wanted.meshes),
                 nodes: await load('node', this.wanted.nodes) });
    throw partsLoaded;
  }
}

// The JSON document of a .glb (its first chunk), or undefined when the
// bytes are not binary glTF 2.0 with a JSON chunk: a 12-byte header
// ("glTF", version, length), then chunks of a 4-byte length, a 4-byte type
// and the data.
export function glbJson(glb) {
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

// Why the 3-D view does not read the glTF document `json` (undefined where
// it does): scene2gltf writes a default scene whose nodes all stand at its
// top, each with a named mesh or a light.
export function unreadableBy3d(json) {
  const nodes = json?.nodes;
  const roots = json?.scenes?.[json.scene ?? 0]?.nodes;
  if (!Array.isArray(nodes) || !Array.isArray(roots)) {
    return 'the file is not binary glTF with a default scene';
  }
  const named = (m) => typeof json.meshes?.[m]?.name === 'string';
  if (!roots.every((i) => Number.isInteger(i) && nodes[i] !== undefined) ||
      nodes.some((n) => n.children !== undefined || (n.mesh !== undefined && !named(n.mesh)))) {
    return 'the file\'s nodes are not the named meshes and lights of one level that this 3-D ' +
      'view reads';
  }
  return undefined;
}

// The most triangles the view draws: a scene with more (the sum over its
// nodes of their meshes' triangles) is not shown, whatever the library makes
// of its models, for the browser would take seconds for every frame of it.
// The full-grid sample draws 56,676.
export const triangleBudget = 1_000_000;

// The triangles a glTF document's nodes draw, each mesh counted once per node
// that refers to it: its primitives' indices (or positions) in threes.
export function trianglesOf(json) {
  const accessors = json.accessors ?? [];
  const perMesh = (json.meshes ?? []).map((mesh) => (mesh.primitives ?? []).reduce((sum, p) =>
    sum + Math.floor((accessors[p.indices ?? p.attributes?.POSITION]?.count ?? 0) / 3), 0));
  return (json.nodes ?? []).reduce((sum, n) => sum + (perMesh[n.mesh] ?? 0), 0);
}

// What the lighting of a glTF document depends on: its extensions (the
// lights), the default scene's extras (the lighting header) and the nodes
// that carry a light.
export function lightingOf(json) {
  return JSON.stringify([json.extensions ?? null, json.scenes?.[json.scene ?? 0]?.extras ?? null,
    (json.nodes ?? []).filter((n) => n.extensions !== undefined)]);
}

// A node `def` of the glTF document `json`, as the view keeps it:
// { userData, matrixWorld }, its name (userData.name), its shared mesh
// (userData.mesh, `shared`), the model it shows (userData.model, from its
// mesh's extras, as scene2gltf writes them) and its place and turn in the
// scene (every node stands at the top of the scene). A plain object and one
// matrix: a full grid has a thousand of them.
const unit = new Vector3(1, 1, 1);
export function nodeOf(def, json, shared) {
  const node = {
    userData: { mesh: shared, model: json.meshes[def.mesh]?.extras?.model },
    matrixWorld: new Matrix4(),
  };
  if (def.name) {
    node.userData.name = def.name;
  }
  if (def.matrix !== undefined) {
    node.matrixWorld.fromArray(def.matrix);
  } else {
    node.matrixWorld.compose(
      def.translation === undefined ? new Vector3() : new Vector3().fromArray(def.translation),
      def.rotation === undefined ? new Quaternion() : new Quaternion().fromArray(def.rotation),
      def.scale === undefined ? unit : new Vector3().fromArray(def.scale));
  }
  return node;
}

// The meshes and nodes of the .glb `glb` at the indices `meshes` and
// `nodes`, loaded in those orders, and no more: { meshes, nodes }.
export async function loadParts(glb, { meshes = [], nodes = [] }) {
  const buffer = glb.buffer.slice(glb.byteOffset, glb.byteOffset + glb.byteLength);
  let loaded = {};
  const loader = new GLTFLoader().register((parser) => new PartsOnly(parser, { meshes, nodes },
    (parts) => { loaded = parts; }));
  try {
    await loader.parseAsync(buffer, '');
  } catch (error) {
    if (error !== partsLoaded) {
      throw error;
    }
  }
  return loaded;
}

// What makes a node of a glTF document `json` draw what a node of another
// document of the same library draws: its mesh's name and its place, as a
// string (the mesh's name first, after its length, so that no name can pass
// for another with a place).
export function placeOf(def, json) {
  const name = json.meshes?.[def.mesh]?.name ?? '';
  return `${name.length}:${name}|${def.matrix}|${def.translation}|${def.rotation}|${def.scale}`;
}
