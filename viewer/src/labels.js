// Vertex numbers as HTML labels over the canvas: vertex index + 1, as in out.vertices.dat.
// Numbers on facets turned away from the camera are dimmed.
import * as THREE from 'three';

export function createLabels(layer, solid) {
  const facetsOf = solid.pts.map(() => []);
  for (const f of solid.facets) for (const i of f.plane.vertices) facetsOf[i].push(f);
  let nodes = null;
  const v = new THREE.Vector3();
  const toCamera = new THREE.Vector3();

  function build() {
    nodes = solid.pts.map((_, i) => {
      const el = document.createElement('span');
      el.className = 'vertex-label';
      el.textContent = String(i + 1);
      layer.appendChild(el);
      return el;
    });
  }

  return {
    get shown() { return nodes !== null && !layer.hidden; },
    set(on) {
      if (on && !nodes) build();
      layer.hidden = !on;
    },
    // Places the labels for this camera on a canvas of width w and height h (CSS pixels).
    update(camera, w, h) {
      if (!nodes || layer.hidden) return;
      solid.pts.forEach((p, i) => {
        v.copy(p).project(camera);
        const front = facetsOf[i].some((f) => toCamera.subVectors(camera.position, p).dot(f.normal) > 0);
        const el = nodes[i];
        el.style.transform = `translate(${((v.x + 1) / 2) * w + 4}px, ${((1 - v.y) / 2) * h - 16}px)`;
        el.classList.toggle('behind', !front);
      });
    },
  };
}
