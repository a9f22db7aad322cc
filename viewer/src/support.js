// The support under a supported particle: a translucent slab on the base plane, on the side away from the
// solid, wider than the solid. Drawn only while the camera is on the solid's side of the base plane (from
// below, it would hide the interface).
import * as THREE from 'three';

// data: the page's data; centre: subtracted from every coordinate; radius: the solid's bounding sphere.
// Returns { object, seenFrom(cameraPosition) } or null when the run has no base facet.
export function buildSupport(data, centre, radius) {
  if (!data.base) return null;
  const plane = data.planes.find((p) => p.index === data.base.plane);
  if (!plane || !plane.vertices || plane.vertices.length < 3 || !plane.barycenter) return null;
  // The outward normal of a base plane points away from the solid, into the support.
  const out = new THREE.Vector3(...plane.normal).normalize();
  const foot = new THREE.Vector3(...plane.barycenter).sub(centre);
  const thickness = 0.12 * radius;
  const slab = new THREE.Mesh(
    new THREE.CylinderGeometry(1.3 * radius, 1.3 * radius, thickness, 72),
    new THREE.MeshPhongMaterial({ color: 0x8797ab, transparent: true, opacity: 0.45, depthWrite: false,
                                  shininess: 10 }));
  // The cylinder's axis is y: along the outward normal, its top face a hair below the base facet.
  slab.quaternion.setFromUnitVectors(new THREE.Vector3(0, 1, 0), out);
  slab.position.copy(foot).addScaledVector(out, 0.004 * radius + thickness / 2);
  slab.renderOrder = 1;
  const toCamera = new THREE.Vector3();
  return {
    object: slab,
    seenFrom: (position) => toCamera.subVectors(position, foot).dot(out) < 0,
  };
}
