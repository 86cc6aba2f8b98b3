// The camera of the 3-D view and how it moves: orbit, pan and zoom by the
// pointer (three.js's OrbitControls), the same by the keys, the ready-made
// views, and near and far planes that follow the camera, so that the depth
// buffer keeps its precision where the scene is.
//
// The camera stays above the ground: it turns down to just above the
// horizon, and moving the view keeps its height (the scene is a map).
import { PerspectiveCamera, Spherical, Vector3 } from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';

export const fieldOfView = 40;
// The first view looks at the scene's centre from the south-east and above.
export const firstDirection = new Vector3(0.55, 0.8, 0.75).normalize();

export class CameraMoves {
  camera = new PerspectiveCamera(fieldOfView, 1, 0.1, 1000);
  #controls;
  #onMove;
  #centre = new Vector3();
  #size = new Vector3();
  #radius = 1;

  // Moves the camera by the pointer on `element`; `onMove()` is called
  // whenever the camera moved.
  constructor(element, onMove) {
    this.#onMove = onMove;
    this.#controls = new OrbitControls(this.camera, element);
    this.#controls.maxPolarAngle = 0.47 * Math.PI;
    this.#controls.screenSpacePanning = false;
    this.#controls.addEventListener('change', () => onMove());
  }

  // The box the scene fills (a three.js Box3), which the views fit and the
  // planes follow.
  set bounds(box) {
    box.getCenter(this.#centre);
    box.getSize(this.#size);
    this.#radius = Math.max(this.#size.length() / 2, 1);
  }

  // Where the camera looks.
  get target() {
    return this.#controls.target;
  }

  // The whole scene from the south-east and above.
  firstView() {
    this.look(this.#centre, firstDirection);
  }

  // Straight from above, north up, the whole scene in sight.
  topView() {
    // A hair south of straight above, so that north is up the screen.
    this.look(this.#centre, new Vector3(0, 1, 1e-4).normalize());
  }

  // Looks at `target` from `direction`, from `distance` or else from as
  // close as the whole scene stays in sight.
  look(target, direction, distance = this.#fit(target, direction)) {
    this.#controls.target.copy(target);
    this.camera.position.copy(target).addScaledVector(direction, distance);
    this.#moved();
  }

  // Looks at `centre` from where the camera looks now.
  follow(centre) {
    const offset = this.camera.position.clone().sub(this.#controls.target);
    this.#controls.target.copy(centre);
    this.camera.position.copy(centre).add(offset);
    this.#moved();
  }

  // The keys of the camera: the arrow keys turn the scene (left and right
  // around, up and down over it), with Shift they move it, + and - zoom,
  // and Home goes back to the first view. True where `e` was one of them.
  key(e) {
    const step = Math.PI / 12;
    const moves = {
      ArrowLeft: () => (e.shiftKey ? this.#move(-1, 0) : this.#turn(-step, 0)),
      ArrowRight: () => (e.shiftKey ? this.#move(1, 0) : this.#turn(step, 0)),
      ArrowUp: () => (e.shiftKey ? this.#move(0, 1) : this.#turn(0, -step / 2)),
      ArrowDown: () => (e.shiftKey ? this.#move(0, -1) : this.#turn(0, step / 2)),
      '+': () => this.#zoom(0.8),
      '=': () => this.#zoom(0.8),
      '-': () => this.#zoom(1 / 0.8),
      Home: () => this.firstView(),
    };
    moves[e.key]?.();
    return moves[e.key] !== undefined;
  }

  // The camera's aspect ratio, for a view `width` by `height`.
  resize(width, height) {
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
  }

  // Near and far planes around the scene as seen from where the camera is.
  fitPlanes() {
    const camera = this.camera;
    const fromTarget = camera.position.distanceTo(this.#controls.target);
    const fromCentre = camera.position.distanceTo(this.#centre);
    camera.near = Math.max(fromCentre - this.#radius * 1.1, fromTarget / 50, 0.01);
    camera.far = fromCentre + this.#radius * 1.1 + 1;
    camera.updateProjectionMatrix();
  }

  #moved() {
    this.#controls.update();
    this.#onMove();
  }

  // The distance from `target` along `direction` from which every corner of
  // the scene's box is in sight, with a small margin.
  #fit(target, direction) {
    const camera = this.camera.clone();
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

  // Turns the camera around its target: `azimuth` around the vertical,
  // `polar` towards the ground, within the angles the pointer may reach.
  #turn(azimuth, polar) {
    const offset = this.camera.position.clone().sub(this.#controls.target);
    const turned = new Spherical().setFromVector3(offset);
    turned.theta += azimuth;
    turned.phi = Math.min(Math.max(turned.phi + polar, 1e-4), this.#controls.maxPolarAngle);
    offset.setFromSpherical(turned);
    this.camera.position.copy(this.#controls.target).add(offset);
    this.#moved();
  }

  // Moves the camera and its target along the ground, a tenth of the
  // distance between them: `right` to the right of the screen, `ahead`
  // away from the camera.
  #move(right, ahead) {
    const target = this.#controls.target;
    const forward = target.clone().sub(this.camera.position).setY(0);
    if (forward.lengthSq() === 0) {
      forward.set(0, 0, -1).applyQuaternion(this.camera.quaternion).setY(0);
    }
    forward.normalize();
    const side = new Vector3().crossVectors(forward, new Vector3(0, 1, 0));
    const step = this.camera.position.distanceTo(target) / 10;
    const by = forward.multiplyScalar(ahead * step).addScaledVector(side, right * step);
    target.add(by);
    this.camera.position.add(by);
    this.#moved();
  }

  // Brings the camera `factor` times as far from its target.
  #zoom(factor) {
    const target = this.#controls.target;
    const offset = this.camera.position.clone().sub(target);
    const farthest = 8 * this.#radius / Math.sin((fieldOfView / 2) * (Math.PI / 180));
    const length = Math.min(Math.max(offset.length() * factor, 1), farthest);
    this.camera.position.copy(target).add(offset.setLength(length));
    this.#moved();
  }
}
