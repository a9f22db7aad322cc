// The page's panels: toolbar, legend, key measures, facet details. Plain DOM; every datum goes in
// through textContent.
import { num, hkl } from './format.js';

function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  Object.assign(node, props);
  node.append(...children);
  return node;
}

// Builds the toolbar; actions: { view(dir), reset(), toggleLabels(), toggleAtoms(), savePng() }.
// Returns { labelsButton, atomsButton, field }.
export function buildToolbar(parent, actions, hasAtoms) {
  const bar = el('div', { className: 'toolbar' });
  bar.append(el('button', { textContent: 'Reset', title: 'Back to the first view', onclick: actions.reset }));
  for (const dir of [[1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 1, 0], [1, 1, 1]]) {
    const name = `[${dir.join('')}]`;
    bar.append(el('button', { textContent: name, title: `Look along ${name}`, onclick: () => actions.view(dir) }));
  }
  const field = el('input', { type: 'text', placeholder: 'h k l', size: 8, title: 'Look along [h k l]: type e.g. 0 0 1 and press Enter' });
  field.setAttribute('aria-label', 'Look along [h k l]');
  field.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    const dir = parseDirection(field.value);
    field.classList.toggle('invalid', !dir);
    if (dir) actions.view(dir);
  });
  bar.append(el('label', { className: 'along' }, 'Look along ', field));
  const labelsButton = el('button', { textContent: 'Vertex numbers', onclick: actions.toggleLabels });
  const atomsButton = el('button', { textContent: 'Atoms', onclick: actions.toggleAtoms, disabled: !hasAtoms });
  if (!hasAtoms) atomsButton.title = 'This run has no atoms';
  for (const b of [labelsButton, atomsButton]) b.setAttribute('aria-pressed', 'false');
  bar.append(labelsButton, atomsButton, el('button', { textContent: 'Save PNG', onclick: actions.savePng }));
  parent.append(bar);
  return { labelsButton, atomsButton, field };
}

// "0 0 1", "1,1,0", "[1 -1 2]" -> [h, k, l]; null when it is not three numbers, not all zero.
export function parseDirection(text) {
  const parts = text.replace(/[[\]()]/g, ' ').trim().split(/[\s,]+/);
  if (parts.length !== 3) return null;
  const v = parts.map(Number);
  if (!v.every(Number.isFinite) || v.every((x) => x === 0)) return null;
  return v;
}

export function setPressed(button, on) {
  button.setAttribute('aria-pressed', String(on));
}

// The legend: one row per form with a colour swatch, facet count, area fraction and w.
export function buildLegend(parent, forms, facetsPerForm) {
  const rows = forms.map((form) => {
    const ws = [...new Set(form.families.map((f) => f.w))].map(num).join(', ');
    const fraction = form.families.reduce((s, f) => s + (f.area_fraction || 0), 0);
    const n = facetsPerForm.get(form) || 0;
    const row = el('tr', { className: n ? '' : 'absent' },
      el('td', {}, el('span', { className: 'swatch', style: `background:${form.colour}` })),
      el('td', { textContent: form.name }), el('td', { textContent: String(n) }),
      el('td', { textContent: `${(100 * fraction).toFixed(1)} %` }), el('td', { textContent: ws }));
    if (!n) row.title = 'Not on the solid';
    return row;
  });
  const head = el('tr', {}, ...['', 'form', 'facets', 'area', 'w'].map((t) => el('th', { textContent: t })));
  parent.append(el('table', { className: 'legend' }, el('thead', {}, head), el('tbody', {}, ...rows)));
}

// The key measures of the solid.
export function buildMeasures(parent, data) {
  const s = data.solid || {};
  const unit = data.length_unit === 'angstrom' ? 'Å' : data.length_unit || '';
  const rows = [
    ['V', s.vertices ?? data.vertices.length], ['F', s.faces], ['E', s.edges ?? data.edges.length],
    ['volume', `${num(s.volume)} ${unit}³`], ['area', `${num(s.area)} ${unit}²`],
    ['aspect ratio', data.base ? num(data.base.aspect_ratio) : '—'],
  ];
  if (data.atoms) rows.push(['atoms', String(data.atoms.count ?? data.atoms.positions?.length ?? 0)]);
  parent.append(el('table', { className: 'measures' },
    el('tbody', {}, ...rows.map(([k, v]) => el('tr', {}, el('th', { textContent: k }), el('td', { textContent: String(v ?? '—') }))))));
}

// Fills the details box for a facet (or empties it).
export function showFacet(box, facet, pinned) {
  box.replaceChildren();
  box.hidden = !facet;
  if (!facet) return;
  const p = facet.plane;
  const rows = [['plane', String(p.index)], ['(h k l)', hkl(p.hkl)], ['form', facet.form ? facet.form.name : '—'],
    ['w', num(p.w)], ['area', num(p.area)], ['beta', num(p.beta)]];
  if (p.label) rows.splice(2, 0, ['indices', p.label]);
  box.append(el('table', {}, el('tbody', {}, ...rows.map(([k, v]) => el('tr', {}, el('th', { textContent: k }), el('td', { textContent: v }))))));
  if (pinned) box.append(el('div', { className: 'hint', textContent: 'click elsewhere to release' }));
}
