// The x/y/z axis triad: three arrows in a square at the bottom left of the canvas, turned with the camera.
import * as THREE from 'three';

export const TRIAD_SIZE = 96;    // CSS pixels
export const TRIAD_MARGIN = 8;
const AXES = [['x', '#d62728', [1, 0, 0]], ['y', '#2ca02c', [0, 1, 0]], ['z', '#1f77b4', [0, 0, 1]]];

function letter(text, colour) {
  const c = document.createElement('canvas');
  c.width = c.height = 64;
  const g = c.getContext('2d');
  g.font = 'bold 44px system-ui, "DejaVu Sans", sans-serif';
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillStyle = colour;
  g.fillText(text, 32, 34);
  const map = new THREE.CanvasTexture(c);
  map.colorSpace = THREE.SRGBColorSpace;
  const sprite = new THREE.Sprite(new THREE.SpriteMaterial({ map, depthTest: false }));
  sprite.scale.set(0.42, 0.42, 1);
  return sprite;
}

export function createTriad() {
  const scene = new THREE.Scene();
  const shaft = new THREE.CylinderGeometry(0.045, 0.045, 0.72, 12);
  const head = new THREE.ConeGeometry(0.11, 0.28, 16);
  for (const [name, colour, axis] of AXES) {
    const material = new THREE.MeshBasicMaterial({ color: colour });
    const arrow = new THREE.Group();
    const s = new THREE.Mesh(shaft, material);
    s.position.y = 0.36;
    const h = new THREE.Mesh(head, material);
    h.position.y = 0.86;
    arrow.add(s, h);
    // The cylinder's axis is y: turn it onto the axis.
    arrow.quaternion.setFromUnitVectors(new THREE.Vector3(0, 1, 0), new THREE.Vector3(...axis));
    const label = letter(name, colour);
    label.position.set(...axis.map((x) => 1.22 * x));
    scene.add(arrow, label);
  }
  const camera = new THREE.OrthographicCamera(-1.45, 1.45, 1.45, -1.45, 0.1, 10);
  return {
    // Draws the triad over what the renderer holds, oriented as `main`.
    render(renderer, main) {
      camera.quaternion.copy(main.quaternion);
      camera.position.set(0, 0, 4).applyQuaternion(main.quaternion);
      camera.updateMatrixWorld();
      const size = renderer.getSize(new THREE.Vector2());
      renderer.autoClear = false;
      renderer.clearDepth();
      renderer.setViewport(TRIAD_MARGIN, TRIAD_MARGIN, TRIAD_SIZE, TRIAD_SIZE);
      renderer.render(scene, camera);
      renderer.setViewport(0, 0, size.x, size.y);
      renderer.autoClear = true;
    },
  };
}
