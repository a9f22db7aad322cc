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

export const PLAIN_ATOM = '#8a1c1c';

// "#rrggbb" -> THREE.Color, each text parsed once (a million atoms share a handful of colours).
function memo() {
  const seen = new Map();
  return (hex) => {
    let c = seen.get(hex);
    if (!c) seen.set(hex, (c = new THREE.Color(hex)));
    return c;
  };
}

// atoms: data.atoms (with positions); centre: subtracted; volume: the solid's, for the fallback radius.
// Returns { object, count, paint(colourOf) } or null without atoms; paint (to be called before the first
// frame) gives atom i the colour
// colourOf(i) ("#rrggbb").
export function buildAtoms(atoms, centre, volume) {
  const list = atoms && atoms.positions;
  if (!list || list.length === 0) return null;
  const n = list.length;
  const r = atomRadius(atoms, volume);
  if (n > SPHERE_LIMIT) {
    const xyz = new Float32Array(3 * n);
    list.forEach(([x, y, z], i) => xyz.set([x - centre.x, y - centre.y, z - centre.z], 3 * i));
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(xyz, 3));
    const rgb = new THREE.BufferAttribute(new Float32Array(3 * n), 3);
    geometry.setAttribute('color', rgb);
    const material = new THREE.PointsMaterial({ vertexColors: true, size: 2 * r, sizeAttenuation: true });
    const paint = (colourOf) => {
      const of = memo();
      for (let i = 0; i < n; i++) {
        const c = of(colourOf(i));
        rgb.setXYZ(i, c.r, c.g, c.b);
      }
      rgb.needsUpdate = true;
    };
    return { object: new THREE.Points(geometry, material), count: n, paint };
  }
  // Fewer facets per sphere as the count grows: the atomistic example must still turn smoothly.
  const detail = n > 20000 ? [8, 6] : n > 2000 ? [12, 8] : [20, 14];
  const sphere = new THREE.SphereGeometry(r, detail[0], detail[1]);
  const material = new THREE.MeshPhongMaterial({ color: 0xffffff, shininess: 60 });
  const mesh = new THREE.InstancedMesh(sphere, material, n);
  const m = new THREE.Matrix4();
  list.forEach(([x, y, z], i) => mesh.setMatrixAt(i, m.makeTranslation(x - centre.x, y - centre.y, z - centre.z)));
  mesh.instanceMatrix.needsUpdate = true;
  mesh.computeBoundingSphere();
  const paint = (colourOf) => {
    const of = memo();
    for (let i = 0; i < n; i++) mesh.setColorAt(i, of(colourOf(i)));
    mesh.instanceColor.needsUpdate = true;
  };
  return { object: mesh, count: n, paint };
}
