// Instancing for the 3-D view: the mesh parts of a scene's nodes
// (glbscene.mjs) drawn as instanced meshes, a few dozen draw calls for a
// full grid instead of thousands; and the boxes around nodes.
import { Box3, BufferGeometry, InstancedMesh, Matrix4 } from 'three';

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

// The mesh parts of a node (with its world matrix up to date, and not moved
// after): each geometry and material of its shared mesh with the matrix that
// places it in the scene.
const partsOfNode = new WeakMap();
function partsOf(node) {
  if (!partsOfNode.has(node)) {
    const shared = node.userData.mesh;
    const identity = new Matrix4();
    partsOfNode.set(node, shared === undefined ? [] : meshesOf(shared).map((m) => ({
      geometry: m.geometry, material: m.material,
      // (A part at the mesh's own origin, as most are, stands where its node
      // does.)
      matrix: m.matrix.equals(identity) ? node.matrixWorld
        : new Matrix4().multiplyMatrices(node.matrixWorld, m.matrix),
    })));
  }
  return partsOfNode.get(node);
}

const sameNodes = (a, b) => a.length === b.length && a.every((node, i) => node === b[i]);

// The box around a node's mesh parts in the scene.
export function boxOf(node) {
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
// others, each material drawn deeper, and the instanced meshes of the last
// nodes, of which the next nodes (an edit of the scene) make again only
// those whose nodes changed.
export class Instancing {
  #splits = new Map(); // geometry -> [faces up, the others]
  #deeper = new Map(); // material -> Map('factor units' -> material)
  #groups = new Map(); // 'geometry material' -> { nodes, meshes } drawn last

  // The instanced meshes of `nodes` in place of those of the last nodes:
  // { meshes, added, removed }, every mesh of `nodes`, those of them made
  // now, and those of the last nodes no longer used (disposed).
  update(nodes, leading) {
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
    const [meshes, added, removed] = [[], [], []];
    for (const [key, group] of groups) {
      const before = this.#groups.get(key);
      if (before !== undefined && sameNodes(before.nodes, group.nodes)) {
        group.meshes = before.meshes;
      } else {
        group.meshes = this.#meshesOf(group);
        added.push(...group.meshes);
        removed.push(...(before?.meshes ?? []));
      }
      meshes.push(...group.meshes);
    }
    for (const [key, before] of this.#groups) {
      if (!groups.has(key)) {
        removed.push(...before.meshes);
      }
    }
    for (const mesh of removed) {
      mesh.dispose();
    }
    this.#groups = groups;
    return { meshes, added, removed };
  }

  // The instanced meshes of one geometry and material.
  #meshesOf(group) {
    const meshes = [];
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
    return meshes;
  }

  // Lets go of everything made (the meshes drawn are the view's to dispose).
  dispose() {
    this.#groups = new Map();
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
