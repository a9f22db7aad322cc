// The atoms: instanced spheres up to SPHERE_LIMIT atoms, points above (a million must still open).
import * as THREE from 'three';

export const SPHERE_LIMIT = 100000;

// Nearest-neighbour distance of the lattice, in units of the lattice constant.
const NEAREST = { sc: 1, bcc: Math.sqrt(3) / 2, fcc: Math.SQRT1_2, diamond: Math.sqrt(3) / 4, hexagonal: 1 };

// A sphere radius that leaves the lattice rows visible: a third of the nearest-neighbour distance,
// or of the mean spacing when the lattice is not known.
function atomRadius(atoms, volume) {
  const nn = NEAREST[atoms.lattice];
  if (nn && atoms.lattice_constant > 0) return 0.3 * nn * atoms.lattice_constant;
  return 0.3 * Math.cbrt(volume / Math.max(1, atoms.positions.length));
}

// atoms: data.atoms (with positions); centre: subtracted; volume: the solid's, for the fallback radius.
// Returns { object, count } or null without atoms.
export function buildAtoms(atoms, centre, volume) {
  const list = atoms && atoms.positions;
  if (!list || list.length === 0) return null;
  const n = list.length;
  const r = atomRadius(atoms, volume);
  const colour = new THREE.Color('#8a1c1c');
  if (n > SPHERE_LIMIT) {
    const xyz = new Float32Array(3 * n);
    list.forEach(([x, y, z], i) => xyz.set([x - centre.x, y - centre.y, z - centre.z], 3 * i));
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(xyz, 3));
    const material = new THREE.PointsMaterial({ color: colour, size: 2 * r, sizeAttenuation: true });
    return { object: new THREE.Points(geometry, material), count: n };
  }
  // Fewer facets per sphere as the count grows: the atomistic example must still turn smoothly.
  const detail = n > 20000 ? [8, 6] : n > 2000 ? [12, 8] : [20, 14];
  const sphere = new THREE.SphereGeometry(r, detail[0], detail[1]);
  const material = new THREE.MeshPhongMaterial({ color: colour, shininess: 60 });
  const mesh = new THREE.InstancedMesh(sphere, material, n);
  const m = new THREE.Matrix4();
  list.forEach(([x, y, z], i) => mesh.setMatrixAt(i, m.makeTranslation(x - centre.x, y - centre.y, z - centre.z)));
  mesh.instanceMatrix.needsUpdate = true;
  mesh.computeBoundingSphere();
  return { object: mesh, count: n };
}
