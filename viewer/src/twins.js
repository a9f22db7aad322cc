// The twin boundaries of a twinned particle: see-through planes inside its solid, with their outlines, shown on
// request (the "Twin planes" button, or #twins=1 in the URL).
import * as THREE from 'three';

// twinned: data.twinned (or undefined); vertices: data.vertices, which the boundaries' indices continue with
// twinned.interior_vertices; centre: subtracted. Returns { object, count } or null for a single crystal.
export function buildTwins(twinned, vertices, centre) {
  const boundaries = twinned && twinned.twin_boundaries;
  if (!Array.isArray(boundaries) || boundaries.length === 0) return null;
  const pts = vertices.concat(twinned.interior_vertices || []).map(([x, y, z]) => new THREE.Vector3(x, y, z).sub(centre));
  const positions = [];
  const outlines = [];
  for (const b of boundaries) {
    const poly = b.vertices.map((i) => pts[i]);
    for (let i = 1; i + 1 < poly.length; i++) positions.push(...poly[0].toArray(), ...poly[i].toArray(), ...poly[i + 1].toArray());
    poly.forEach((p, i) => outlines.push(...p.toArray(), ...poly[(i + 1) % poly.length].toArray()));
  }
  const planes = new THREE.BufferGeometry();
  planes.setAttribute('position', new THREE.Float32BufferAttribute(positions, 3));
  const mesh = new THREE.Mesh(planes, new THREE.MeshBasicMaterial({
    color: 0xd6309c, transparent: true, opacity: 0.4, side: THREE.DoubleSide, depthWrite: false,
  }));
  const edges = new THREE.BufferGeometry();
  edges.setAttribute('position', new THREE.Float32BufferAttribute(outlines, 3));
  const lines = new THREE.LineSegments(edges, new THREE.LineBasicMaterial({ color: 0x9c1f6e }));
  const object = new THREE.Group();
  object.add(mesh, lines);
  object.visible = false;
  return { object, count: boundaries.length };
}
