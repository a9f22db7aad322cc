// TAVEX's 3D page: reads the run's data from the page itself, draws the solid, its atoms and its support, and
// renders only when the view changes. The state tests read is on <body data-*>.
import * as THREE from 'three';
import css from './page.css';
import { readData } from './data.js';
import { groupForms } from './forms.js';
import { buildSolid, setSeeThrough } from './solid.js';
import { buildAtoms, PLAIN_ATOM } from './atoms.js';
import { buildSupport } from './support.js';
import { buildTwins } from './twins.js';
import { createLabels } from './labels.js';
import { createTriad } from './triad.js';
import { createView } from './view.js';
import { compose } from './snapshot.js';
import { energyScale, SITE_COLOURS, SITE_NAMES, cnColour } from './colours.js';
import { buildToolbar, buildLegend, buildMeasures, showFacet, setPressed, unitName } from './ui.js';

const DEFAULT_VIEW = 'view=0.95,-1.75,1.05';   // oblique, from the front right and above: every form shows
const SAVE_SCALE = 2;                          // Save PNG: twice the window's resolution

function start() {
  const data = readData(document.getElementById('tavex-data').textContent);
  document.head.append(Object.assign(document.createElement('style'), { textContent: css }));
  const title = data.title || 'TAVEX';
  document.title = title;
  document.getElementById('title').textContent = title;
  const body = document.body.dataset;

  const viewport = document.getElementById('viewport');
  const renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.setClearColor(0xf3f4f6);
  viewport.prepend(renderer.domElement);

  // Everything is drawn about the centre of the vertices' bounding box.
  const box = new THREE.Box3().setFromPoints(data.vertices.map((v) => new THREE.Vector3(...v)));
  const centre = box.isEmpty() ? new THREE.Vector3() : box.getCenter(new THREE.Vector3());
  const radius = data.vertices.reduce((r, v) => Math.max(r, centre.distanceTo(new THREE.Vector3(...v))), 1e-9);

  const { forms, formOfFamily } = groupForms(data.families);
  const solid = buildSolid(data, centre, formOfFamily);
  const atoms = buildAtoms(data.atoms, centre, data.solid ? data.solid.volume : 0);
  const support = buildSupport(data, centre, radius);
  const scene = new THREE.Scene();
  scene.add(solid.group);
  if (atoms) scene.add(atoms.object);
  if (support) scene.add(support.object);
  const twins = buildTwins(data.twinned, data.vertices, centre);
  if (twins) scene.add(twins.object);
  const triad = createTriad();
  const unit = unitName(data);

  const headlight = new THREE.DirectionalLight(0xffffff, 1.9);
  headlight.position.set(-0.6, 1, 1.2);
  headlight.target.position.set(0, 0, -1);
  scene.add(new THREE.HemisphereLight(0xffffff, 0x8d939b, 1.3));

  const state = { axes: true, supportOn: Boolean(support), atomsShown: Boolean(atoms), twinsShown: false, colour: 'form',
                  atomColour: 'plain' };
  let frameQueued = false;
  const labels = createLabels(document.getElementById('labels'), solid);

  // The URL follows the view: replaced (no history entry), at most a few times a second while it turns.
  let hashTimer = null;
  let hashAt = 0;
  function writeHash() {
    hashTimer = null;
    hashAt = performance.now();
    const text = view.text() + (state.twinsShown ? '&twins=1' : '');
    if (location.hash.slice(1) !== text) history.replaceState(null, '', `#${text}`);
  }
  function viewChanged() {
    body.view = view.text();
    if (!hashTimer) hashTimer = setTimeout(writeHash, Math.max(0, 150 - (performance.now() - hashAt)));
    requestDraw();
  }
  let ready = false;
  const view = createView(renderer.domElement, radius, centre, () => { if (ready) viewChanged(); });

  function draw() {
    const camera = view.camera;
    // The light rides with the camera.
    camera.add(headlight, headlight.target);
    if (!camera.parent) scene.add(camera);
    if (support) support.object.visible = state.supportOn && support.seenFrom(camera.position);
    renderer.render(scene, camera);
    if (state.axes) triad.render(renderer, camera);
    labels.update(view, viewport.clientWidth, viewport.clientHeight);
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
    view.resize(w, h);
    requestDraw();
  }

  const hashView = location.hash.includes('view=') ? location.hash.slice(1) : null;
  const firstView = hashView || DEFAULT_VIEW;

  const toggles = {
    perspective: () => { view.setPerspective(!view.perspective); },
    axes: () => { state.axes = !state.axes; },
    facetLabels: () => { labels.facets.set(!labels.facets.shown); },
    vertexLabels: () => { labels.vertices.set(!labels.vertices.shown); },
    atoms: () => { setAtoms(!state.atomsShown); },
    support: () => { state.supportOn = !state.supportOn; },
    twins: () => { setTwins(!state.twinsShown); },
  };
  const ui = buildToolbar(document.getElementById('controls'), {
    view: (dir) => view.look(dir),
    reset: () => view.setText(firstView),
    toggle: (name) => { toggles[name](); showState(); requestDraw(); },
    savePng,
  }, { atoms: Boolean(atoms), support: Boolean(support), twins: twins ? twins.count : 0 });

  // The toggles' buttons and the body's data-* follow the state.
  function showState() {
    const b = ui.buttons;
    setPressed(b.perspective, view.perspective);
    setPressed(b.axes, state.axes);
    setPressed(b.facetLabels, labels.facets.shown);
    setPressed(b.vertexLabels, labels.vertices.shown);
    setPressed(b.atoms, state.atomsShown);
    setPressed(b.support, Boolean(support) && state.supportOn);
    if (b.twins) setPressed(b.twins, state.twinsShown);
    Object.assign(body, {
      projection: view.perspective ? 'perspective' : 'orthographic',
      triad: state.axes ? '1' : '0',
      facetLabels: labels.facets.shown ? '1' : '0',
      colour: state.colour,
      atomColour: atoms ? state.atomColour : '',
      support: support ? (state.supportOn ? '1' : '0') : 'none',
    });
  }

  // A twinned particle's twin planes, inside the see-through solid.
  function setTwins(on) {
    state.twinsShown = on && Boolean(twins);
    if (twins) twins.object.visible = state.twinsShown;
    setSeeThrough(solid, state.atomsShown || state.twinsShown);
    if (twins) body.twins = String(state.twinsShown ? twins.count : 0);
    showState();
    if (ready) viewChanged();  // the URL keeps twins=1
    requestDraw();
  }

  function setAtoms(on) {
    state.atomsShown = on && Boolean(atoms);
    if (atoms) atoms.object.visible = state.atomsShown;
    setSeeThrough(solid, state.atomsShown || state.twinsShown);
    body.atoms = String(state.atomsShown ? atoms.count : 0);
  }

  const facetsPerForm = new Map();
  for (const f of solid.facets) facetsPerForm.set(f.form, (facetsPerForm.get(f.form) || 0) + 1);
  const a = data.atoms || {};
  const sitesKnown = Boolean(atoms && a.cn && a.site);
  const legend = buildLegend(legendBox, forms, facetsPerForm, data, setFacetColour, setAtomColour, sitesKnown);
  buildMeasures(document.getElementById('measures'), data);

  // Facets by form, or by w on a scale over the facet (not base) families on the solid.
  function setFacetColour(mode) {
    state.colour = mode === 'energy' ? 'energy' : 'form';
    const ws = data.families.filter((f) => f.type === 'S' && f.planes_on_solid > 0).map((f) => f.w);
    const scale = state.colour === 'energy' && ws.length ? energyScale(ws) : null;
    const colourOf = (form) => (scale && !form.base ? scale.colour(form.families[0].w) : form.colour);
    solid.recolour((facet) => (scale && facet.plane.type === 'S' ? scale.colour(facet.plane.w) : colourOf(facet.form)));
    legend.setSwatches(colourOf);
    legend.setColourBar(scale);
    legend.facetChoice.value = state.colour;
    showState();
    requestDraw();
  }

  // Atoms in one colour, by site or by coordination number, with the key.
  function setAtomColour(mode) {
    if (!atoms) return;
    state.atomColour = sitesKnown && (mode === 'site' || mode === 'cn') ? mode : 'plain';
    let rows = null;
    if (state.atomColour === 'site') {
      const kinds = a.site_kinds.map((k) => SITE_COLOURS[k] || '#777777');
      atoms.paint((i) => kinds[a.site[i]]);
      const count = a.site_kinds.map(() => 0);
      for (const k of a.site) count[k]++;
      rows = a.site_kinds.map((k, i) => [kinds[i], SITE_NAMES[k] || k, count[i]]).filter((r) => r[2] > 0);
    } else if (state.atomColour === 'cn') {
      let lo = Infinity;
      let hi = -Infinity;
      for (const c of a.cn) { lo = Math.min(lo, c); hi = Math.max(hi, c); }
      atoms.paint((i) => cnColour(a.cn[i], lo, hi));
      const count = new Map();
      for (const c of a.cn) count.set(c, (count.get(c) || 0) + 1);
      rows = [...count.keys()].sort((x, y) => x - y).map((c) => [cnColour(c, lo, hi), `cn ${c}`, count.get(c)]);
    } else {
      atoms.paint(() => PLAIN_ATOM);
    }
    legend.setAtomKey(rows);
    if (legend.atomChoice) legend.atomChoice.value = state.atomColour;
    showState();
    requestDraw();
  }

  // Facet under the pointer; a click pins it until the next click.
  const details = document.getElementById('details');
  const raycaster = new THREE.Raycaster();
  const pointer = new THREE.Vector2();
  let pinned = null;
  let pressedAt = null;
  function facetAt(event) {
    const r = renderer.domElement.getBoundingClientRect();
    pointer.set(((event.clientX - r.left) / r.width) * 2 - 1, -((event.clientY - r.top) / r.height) * 2 + 1);
    raycaster.setFromCamera(pointer, view.camera);
    const hit = raycaster.intersectObject(solid.mesh, false)[0];
    return hit ? solid.facets[solid.triangleFacet[hit.faceIndex]] : null;
  }
  function highlight(facet) {
    showFacet(details, facet, facet !== null && facet === pinned, unit);
    solid.setOutline(facet);
    body.facet = facet ? String(facet.plane.index) : '';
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

  // Save PNG: drawn again at twice the resolution without the pointer's outline, the title and the legend
  // (with its keys) and the labels shown drawn in.
  function savePng() {
    const ratio = renderer.getPixelRatio();
    solid.setOutline(null);
    renderer.setPixelRatio(ratio * SAVE_SCALE);
    draw();
    const picture = compose(renderer.domElement, ratio * SAVE_SCALE, [
      [document.getElementById('labels'), true], [document.getElementById('title'), false], [legendBox, false]]);
    renderer.setPixelRatio(ratio);
    solid.setOutline(pinned);
    draw();
    body.saved = `${picture.width}x${picture.height}`;
    picture.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = 'tavex-view.png';
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }, 'image/png');
  }

  const observer = new ResizeObserver(resize);
  observer.observe(viewport);
  observer.observe(header);
  window.addEventListener('resize', resize);
  // A view typed into the URL.
  window.addEventListener('hashchange', () => {
    if (location.hash.slice(1) !== view.text()) view.setText(location.hash);
  });
  resize();
  if (!view.setText(firstView)) view.setText(DEFAULT_VIEW);
  setAtoms(state.atomsShown);
  setTwins(/(^#|&)twins=1(&|$)/.test(location.hash));
  setFacetColour('form');
  setAtomColour('plain');
  showState();

  // The first frame now, then the state tests read.
  draw();
  ready = true;
  Object.assign(body, {
    view: view.text(),
    facets: String(solid.facets.length),
    edges: String(solid.edgeCount),
    vertices: String(data.vertices.length),
    forms: String(facetsPerForm.size),
    sites: sitesKnown ? '1' : '0',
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
