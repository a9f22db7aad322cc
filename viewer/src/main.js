// TAVEX's 3D page: reads the run's data from the page itself, draws the solid and its atoms, and
// renders only when the view changes.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import css from './page.css';
import { readData } from './data.js';
import { groupForms } from './forms.js';
import { buildSolid, setSeeThrough } from './solid.js';
import { buildAtoms } from './atoms.js';
import { buildTwins } from './twins.js';
import { createLabels } from './labels.js';
import { buildToolbar, buildLegend, buildMeasures, showFacet, setPressed, parseDirection } from './ui.js';

const DEFAULT_VIEW = [0.95, -1.75, 1.05];   // oblique, from the front right and above: every form shows

function start() {
  const data = readData(document.getElementById('tavex-data').textContent);
  document.head.append(Object.assign(document.createElement('style'), { textContent: css }));
  const title = data.title || 'TAVEX';
  document.title = title;
  document.getElementById('title').textContent = title;

  const viewport = document.getElementById('viewport');
  const renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.setClearColor(0xf3f4f6);
  viewport.prepend(renderer.domElement);

  // Everything is drawn about the centre of the vertices' bounding box.
  const box = new THREE.Box3().setFromPoints(data.vertices.map((v) => new THREE.Vector3(...v)));
  const centre = box.isEmpty() ? new THREE.Vector3() : box.getCenter(new THREE.Vector3());
  const radius = data.vertices.reduce((r, v) => Math.max(r, centre.distanceTo(new THREE.Vector3(...v))), 1e-9);

  const { forms, formOfFamily } = groupForms(data.families, Boolean(data.crystal));
  const solid = buildSolid(data, centre, formOfFamily);
  const atoms = buildAtoms(data.atoms, centre, data.solid ? data.solid.volume : 0);
  const twins = buildTwins(data.twinned, data.vertices, centre);
  const scene = new THREE.Scene();
  scene.add(solid.group);
  if (atoms) scene.add(atoms.object);
  if (twins) scene.add(twins.object);

  const camera = new THREE.PerspectiveCamera(30, 1, radius / 100, radius * 100);
  const headlight = new THREE.DirectionalLight(0xffffff, 1.9);
  headlight.position.set(-0.6, 1, 1.2);
  camera.add(headlight, headlight.target);
  headlight.target.position.set(0, 0, -1);
  scene.add(camera, new THREE.HemisphereLight(0xffffff, 0x8d939b, 1.3));

  let controls = null;
  let frameQueued = false;
  const labels = createLabels(document.getElementById('labels'), solid);

  function draw() {
    renderer.render(scene, camera);
    labels.update(camera, viewport.clientWidth, viewport.clientHeight);
  }
  function requestDraw() {
    if (frameQueued) return;
    frameQueued = true;
    requestAnimationFrame(() => { frameQueued = false; draw(); });
  }

  // The legend sits below the header, however many lines the title and the toolbar take.
  const header = document.querySelector('header');
  const legendBox = document.getElementById('legend');
  function resize() {
    legendBox.style.top = `${Math.ceil(header.getBoundingClientRect().bottom) + 6}px`;
    const w = Math.max(1, viewport.clientWidth);
    const h = Math.max(1, viewport.clientHeight);
    renderer.setSize(w, h, true);
    camera.aspect = w / h;
    camera.updateProjectionMatrix();
    requestDraw();
  }

  // Looks along dir (towards the solid, from the side dir points to), z up unless dir is (nearly) z.
  function view(dir) {
    const d = new THREE.Vector3(...dir).normalize();
    camera.up.set(0, 0, 1);
    if (Math.abs(d.z) > 0.999) camera.up.set(0, 1, 0);
    // The bounding sphere fills the narrower side of the window, with a margin.
    const halfFov = THREE.MathUtils.degToRad(camera.fov / 2);
    const narrower = camera.aspect < 1 ? Math.atan(Math.tan(halfFov) * camera.aspect) : halfFov;
    const distance = (1.25 * radius) / Math.sin(narrower);
    camera.position.copy(d.multiplyScalar(distance));
    camera.lookAt(0, 0, 0);
    // OrbitControls take their up axis when made: a new view gets new controls.
    if (controls) controls.dispose();
    controls = new OrbitControls(camera, renderer.domElement);
    controls.screenSpacePanning = true;
    controls.zoomToCursor = true;
    controls.addEventListener('change', requestDraw);
    requestDraw();
  }

  const hashView = parseDirection(decodeURIComponent((location.hash.match(/view=([^&]*)/) || [])[1] || ''));
  const firstView = hashView || DEFAULT_VIEW;

  let atomsShown = Boolean(atoms);
  const ui = buildToolbar(document.getElementById('controls'), {
    view,
    reset: () => view(firstView),
    toggleLabels: () => { labels.set(!labels.shown); setPressed(ui.labelsButton, labels.shown); requestDraw(); },
    toggleAtoms: () => setAtoms(!atomsShown),
    savePng: () => {
      draw();
      const link = document.createElement('a');
      link.href = renderer.domElement.toDataURL('image/png');
      link.download = 'tavex-view.png';
      link.click();
    },
  }, Boolean(atoms));

  // A twinned particle's twin planes, inside the see-through solid.
  let twinsShown = false;
  let twinsButton = null;
  function setTwins(on) {
    twinsShown = on && Boolean(twins);
    if (!twins) return;
    twins.object.visible = twinsShown;
    setSeeThrough(solid, atomsShown || twinsShown);
    setPressed(twinsButton, twinsShown);
    document.body.dataset.twins = String(twinsShown ? twins.count : 0);
    requestDraw();
  }
  if (twins) {
    twinsButton = document.createElement('button');
    twinsButton.textContent = 'Twin planes';
    twinsButton.title = `The ${twins.count} twin boundaries inside the particle`;
    twinsButton.onclick = () => setTwins(!twinsShown);
    document.querySelector('#controls .toolbar').append(twinsButton);
  }

  function setAtoms(on) {
    atomsShown = on && Boolean(atoms);
    if (atoms) atoms.object.visible = atomsShown;
    setSeeThrough(solid, atomsShown || twinsShown);
    setPressed(ui.atomsButton, atomsShown);
    document.body.dataset.atoms = String(atomsShown ? atoms.count : 0);
    requestDraw();
  }

  const facetsPerForm = new Map();
  for (const f of solid.facets) facetsPerForm.set(f.form, (facetsPerForm.get(f.form) || 0) + 1);
  buildLegend(document.getElementById('legend'), forms, facetsPerForm);
  buildMeasures(document.getElementById('measures'), data);

  // Facet under the pointer; a click pins it until the next click.
  const details = document.getElementById('details');
  const raycaster = new THREE.Raycaster();
  const pointer = new THREE.Vector2();
  let pinned = null;
  let pressedAt = null;
  function facetAt(event) {
    const r = renderer.domElement.getBoundingClientRect();
    pointer.set(((event.clientX - r.left) / r.width) * 2 - 1, -((event.clientY - r.top) / r.height) * 2 + 1);
    raycaster.setFromCamera(pointer, camera);
    const hit = raycaster.intersectObject(solid.mesh, false)[0];
    return hit ? solid.facets[solid.triangleFacet[hit.faceIndex]] : null;
  }
  function highlight(facet) {
    showFacet(details, facet, facet !== null && facet === pinned);
    solid.setOutline(facet);
    document.body.dataset.facet = facet ? String(facet.plane.index) : '';
    requestDraw();
  }
  const canvas = renderer.domElement;
  canvas.addEventListener('pointermove', (e) => { if (!pinned && e.buttons === 0) highlight(facetAt(e)); });
  canvas.addEventListener('pointerleave', () => { if (!pinned) highlight(null); });
  canvas.addEventListener('pointerdown', (e) => { pressedAt = [e.clientX, e.clientY]; });
  canvas.addEventListener('pointerup', (e) => {
    // A drag turns the view; only a click (no travel) picks.
    if (!pressedAt || Math.hypot(e.clientX - pressedAt[0], e.clientY - pressedAt[1]) > 4) return;
    const facet = facetAt(e);
    pinned = facet && facet !== pinned ? facet : null;
    highlight(pinned || facet);
  });

  const observer = new ResizeObserver(resize);
  observer.observe(viewport);
  observer.observe(header);
  window.addEventListener('resize', resize);
  resize();
  view(firstView);
  setAtoms(atomsShown);
  setTwins(/(^#|&)twins=1(&|$)/.test(location.hash));

  // The first frame now, then the state tests read.
  draw();
  Object.assign(document.body.dataset, {
    facets: String(solid.facets.length),
    edges: String(solid.edgeCount),
    vertices: String(data.vertices.length),
    forms: String(facetsPerForm.size),
    ready: '1',
  });
}

try {
  start();
} catch (err) {
  const box = document.getElementById('details');
  if (box) { box.hidden = false; box.textContent = `The page could not show this run: ${err.message}`; }
  document.body.dataset.ready = 'error';
  throw err;
}
