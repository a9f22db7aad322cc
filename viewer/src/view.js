// The view: where the camera looks from (a direction), its up axis, the point looked at, the zoom and the
// projection; orthographic and perspective cameras that show the same framing; the orbit controls; and the
// view as text for the URL (#view=dx,dy,dz&up=...&at=...&zoom=...&projection=...).
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';

const FOV = 30;

// z up, unless the direction is (nearly) z.
export function defaultUp(dir) {
  return Math.abs(dir.z) > 0.999 * dir.length() ? new THREE.Vector3(0, 1, 0) : new THREE.Vector3(0, 0, 1);
}

function numbers(text, n) {
  if (text === undefined) return null;
  const v = text.replace(/[[\]()]/g, ' ').trim().split(/[\s,]+/).map(Number);
  return v.length === n && v.every(Number.isFinite) ? v : null;
}

function short(x, digits) {
  const s = Number(x.toPrecision(digits));
  return String(Object.is(s, -0) ? 0 : s);
}

// canvas: the renderer's element; radius: the solid's bounding sphere; centre: where the data's origin of the
// drawing is (the drawing is centred on it); onChange(): after every change of the view.
export function createView(canvas, radius, centre, onChange) {
  const persp = new THREE.PerspectiveCamera(FOV, 1, radius / 100, radius * 100);
  const ortho = new THREE.OrthographicCamera(-1, 1, 1, -1, radius / 100, radius * 100);
  let aspect = 1;
  let controls = null;
  // dir: from the point looked at towards the camera, unit; target: the point looked at, drawing coordinates.
  const state = { dir: new THREE.Vector3(0, 0, 1), up: new THREE.Vector3(0, 1, 0), target: new THREE.Vector3(),
                  zoom: 1, perspective: false };

  // The distance at which the bounding sphere fills the narrower side of the window, with a margin.
  function fitDistance() {
    const halfFov = THREE.MathUtils.degToRad(FOV / 2);
    const narrower = aspect < 1 ? Math.atan(Math.tan(halfFov) * aspect) : halfFov;
    return (1.25 * radius) / Math.sin(narrower);
  }
  // The orthographic frame at zoom 1: what the perspective camera sees in the plane of the point looked at.
  function frameOrtho() {
    const h = fitDistance() * Math.tan(THREE.MathUtils.degToRad(FOV / 2));
    Object.assign(ortho, { left: -h * aspect, right: h * aspect, top: h, bottom: -h });
    ortho.updateProjectionMatrix();
  }
  const camera = () => (state.perspective ? persp : ortho);

  // Reads the state back from the camera the controls move.
  function read() {
    const cam = camera();
    const offset = cam.position.clone().sub(controls.target);
    state.target.copy(controls.target);
    state.dir.copy(offset).normalize();
    state.zoom = state.perspective ? fitDistance() / offset.length() : cam.zoom;
  }

  // Puts the camera where the state says; new controls (they take their up axis when made).
  function apply() {
    const cam = camera();
    const distance = fitDistance() / (state.perspective ? state.zoom : 1);
    cam.up.copy(state.up);
    cam.position.copy(state.target).addScaledVector(state.dir, distance);
    cam.zoom = state.perspective ? 1 : state.zoom;
    cam.lookAt(state.target);
    if (state.perspective) cam.updateProjectionMatrix();
    else frameOrtho();
    if (controls) controls.dispose();
    controls = new OrbitControls(cam, canvas);
    controls.target.copy(state.target);
    controls.screenSpacePanning = true;
    controls.zoomToCursor = true;
    controls.addEventListener('change', () => { read(); onChange(); });
    controls.update();
    onChange();
  }

  return {
    get camera() { return camera(); },
    get perspective() { return state.perspective; },
    resize(width, height) {
      aspect = width / height;
      persp.aspect = aspect;
      persp.updateProjectionMatrix();
      frameOrtho();
    },
    // Looks along dir (from the side it points to) at the middle, zoom 1, keeping the projection.
    look(dir) {
      const d = new THREE.Vector3(...dir).normalize();
      Object.assign(state, { zoom: 1 });
      state.dir.copy(d);
      state.up.copy(defaultUp(d));
      state.target.set(0, 0, 0);
      apply();
    },
    setPerspective(on) {
      read();
      state.perspective = on;
      apply();
    },
    // Whether a point with this outward normal faces the camera.
    facing(point, normal) {
      const cam = camera();
      if (!state.perspective) return state.dir.dot(normal) > 0;
      return normal.dot(cam.position.clone().sub(point)) > 0;
    },
    // The view as URL text; `at` in the data's coordinates.
    text() {
      const at = state.target.clone().add(centre);
      return `view=${state.dir.toArray().map((x) => short(x, 4)).join(',')}` +
        `&up=${state.up.toArray().map((x) => short(x, 4)).join(',')}` +
        `&at=${at.toArray().map((x) => short(x, 6)).join(',')}&zoom=${short(state.zoom, 5)}` +
        `&projection=${state.perspective ? 'perspective' : 'orthographic'}`;
    },
    // Sets the view from URL text: view=h,k,l alone looks along [h k l]; the other parts are optional.
    // Returns false (and changes nothing) when the text holds no view.
    setText(text) {
      const parts = Object.fromEntries(text.replace(/^#/, '').split('&').map((p) => {
        const at = p.indexOf('=');
        return at < 0 ? [p, ''] : [p.slice(0, at), decodeURIComponent(p.slice(at + 1))];
      }));
      const dir = numbers(parts.view, 3);
      if (!dir || dir.every((x) => x === 0)) return false;
      const d = new THREE.Vector3(...dir).normalize();
      const up = numbers(parts.up, 3);
      const u = up && up.some((x) => x !== 0) ? new THREE.Vector3(...up).normalize() : null;
      const at = numbers(parts.at, 3);
      const zoom = Number(parts.zoom);
      state.dir.copy(d);
      state.up.copy(u && Math.abs(u.dot(d)) < 0.999 ? u : defaultUp(d));
      state.target.copy(at ? new THREE.Vector3(...at).sub(centre) : new THREE.Vector3());
      state.zoom = zoom > 0 ? zoom : 1;
      if (parts.projection === 'perspective' || parts.projection === 'orthographic') {
        state.perspective = parts.projection === 'perspective';
      }
      apply();
      return true;
    },
  };
}
