// Text over the canvas at points of the solid: the vertex numbers (vertex index + 1, as in out.vertices.dat;
// dimmed on the hidden side) and the facet labels (a plane's indices at its facet's centre; shown only on
// facets that face the camera). Each set is a layer of its own inside `parent`.
import * as THREE from 'three';

// items: [{ text, point: Vector3, normals: [Vector3] }]; hideBehind: hide (not dim) items facing away.
function createSet(parent, id, className, items, hideBehind) {
  const layer = document.createElement('div');
  layer.id = id;
  layer.className = 'label-layer';
  layer.hidden = true;
  parent.appendChild(layer);
  let nodes = null;
  const v = new THREE.Vector3();

  return {
    get shown() { return !layer.hidden; },
    set(on) {
      if (on && !nodes) {
        nodes = items.map((item) => {
          const el = document.createElement('span');
          el.className = className;
          el.textContent = item.text;
          layer.appendChild(el);
          return el;
        });
      }
      layer.hidden = !on;
      parent.hidden = [...parent.children].every((c) => c.hidden);
    },
    // Places the labels for this view on a canvas of width w and height h (CSS pixels).
    update(view, w, h) {
      if (!nodes || layer.hidden) return;
      items.forEach((item, i) => {
        v.copy(item.point).project(view.camera);
        const front = item.normals.some((n) => view.facing(item.point, n));
        const el = nodes[i];
        // Vertex numbers just above right of their vertex, facet labels centred on their point.
        el.style.transform = hideBehind
          ? `translate(${((v.x + 1) / 2) * w}px, ${((1 - v.y) / 2) * h}px) translate(-50%, -50%)`
          : `translate(${((v.x + 1) / 2) * w + 4}px, ${((1 - v.y) / 2) * h - 16}px)`;
        el.classList.toggle('behind', !front);
        if (hideBehind) el.hidden = !front;
      });
    },
  };
}

export function createLabels(parent, solid) {
  const facetsOf = solid.pts.map(() => []);
  for (const f of solid.facets) for (const i of f.plane.vertices) facetsOf[i].push(f.normal);
  const vertices = createSet(parent, 'vertex-labels', 'vertex-label',
    solid.pts.map((p, i) => ({ text: String(i + 1), point: p, normals: facetsOf[i] })), false);
  const facets = createSet(parent, 'facet-labels', 'facet-label', solid.facets.map((f) => ({
    text: f.plane.label || `(${f.plane.hkl.join(' ')})`,
    point: f.points.reduce((s, p) => s.add(p), new THREE.Vector3()).divideScalar(f.points.length),
    normals: [f.normal],
  })), true);
  return {
    vertices,
    facets,
    update(view, w, h) {
      vertices.update(view, w, h);
      facets.update(view, w, h);
    },
  };
}
