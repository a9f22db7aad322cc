// The solid as three.js objects: one flat-shaded mesh (a triangle fan per facet, coloured by form),
// the edges as line segments, and an outline for the facet under the pointer.
import * as THREE from 'three';

// A facet's fan, wound so that its triangles face along the plane's outward normal.
function facetTriangles(poly, pts, normal) {
  const tris = [];
  for (let i = 1; i + 1 < poly.length; i++) tris.push([poly[0], poly[i], poly[i + 1]]);
  if (tris.length === 0) return tris;
  const [a, b, c] = tris[0].map((i) => pts[i]);
  const n = new THREE.Vector3().subVectors(b, a).cross(new THREE.Vector3().subVectors(c, a));
  if (n.dot(normal) < 0) tris.forEach((t) => t.reverse());
  return tris;
}

// data: the page's data object; centre: subtracted from every coordinate; formOfFamily: Map(family index -> form).
// Returns { group, mesh, material, facets, triangleFacet, pts, edgeCount, setOutline, recolour }.
export function buildSolid(data, centre, formOfFamily) {
  const pts = data.vertices.map(([x, y, z]) => new THREE.Vector3(x, y, z).sub(centre));
  const positions = [];
  const normals = [];
  const colours = [];
  const triangleFacet = [];   // triangle -> index into facets
  const facets = [];          // the planes drawn as facets
  const colour = new THREE.Color();
  for (const plane of data.planes) {
    if (!plane.vertices || plane.vertices.length < 3) continue;
    const normal = new THREE.Vector3(...plane.normal).normalize();
    const form = formOfFamily.get(plane.family);
    colour.set(form ? form.colour : '#999999');
    for (const tri of facetTriangles(plane.vertices, pts, normal)) {
      for (const i of tri) {
        positions.push(pts[i].x, pts[i].y, pts[i].z);
        normals.push(normal.x, normal.y, normal.z);
        colours.push(colour.r, colour.g, colour.b);
      }
      triangleFacet.push(facets.length);
    }
    facets.push({ plane, form, normal, points: plane.vertices.map((i) => pts[i]) });
  }
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.Float32BufferAttribute(positions, 3));
  geometry.setAttribute('normal', new THREE.Float32BufferAttribute(normals, 3));
  geometry.setAttribute('color', new THREE.Float32BufferAttribute(colours, 3));
  geometry.computeBoundingSphere();
  const material = new THREE.MeshPhongMaterial({
    vertexColors: true, shininess: 40, specular: 0x222222,
    polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1,
  });
  const mesh = new THREE.Mesh(geometry, material);

  const edgePositions = [];
  for (const [i, j] of data.edges) edgePositions.push(...pts[i].toArray(), ...pts[j].toArray());
  const edgeGeometry = new THREE.BufferGeometry();
  edgeGeometry.setAttribute('position', new THREE.Float32BufferAttribute(edgePositions, 3));
  const edges = new THREE.LineSegments(edgeGeometry, new THREE.LineBasicMaterial({ color: 0x111111 }));

  const outline = new THREE.LineLoop(new THREE.BufferGeometry(),
    new THREE.LineBasicMaterial({ color: 0xffffff, depthTest: false }));
  outline.renderOrder = 2;
  outline.visible = false;
  const setOutline = (facet) => {
    outline.visible = Boolean(facet);
    if (facet) outline.geometry.setFromPoints(facet.points);
  };

  // Paints every facet in colourOf(facet) ("#rrggbb").
  const recolour = (colourOf) => {
    const attr = geometry.getAttribute('color');
    triangleFacet.forEach((f, t) => {
      colour.set(colourOf(facets[f]));
      for (let k = 0; k < 3; k++) attr.setXYZ(3 * t + k, colour.r, colour.g, colour.b);
    });
    attr.needsUpdate = true;
  };

  const group = new THREE.Group();
  group.add(mesh, edges, outline);
  return { group, mesh, material, facets, triangleFacet, pts, edgeCount: data.edges.length, setOutline, recolour };
}

// The solid see-through (atoms shown) or opaque.
export function setSeeThrough(solid, on) {
  solid.material.transparent = on;
  solid.material.opacity = on ? 0.28 : 1;
  solid.material.depthWrite = !on;
  solid.material.needsUpdate = true;
}
