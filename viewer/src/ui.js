// The page's panels: toolbar, legend (with the facet colouring, its colour bar and the atom key), key
// measures, facet details. Plain DOM; every datum goes in through textContent.
import { num, hkl } from './format.js';

export function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  Object.assign(node, props);
  node.append(...children);
  return node;
}

// The length unit as the page writes it.
export function unitName(data) {
  return data.length_unit === 'angstrom' ? 'Å' : data.length_unit || '';
}

function withUnit(x, unit) {
  return unit ? `${num(x)} ${unit}` : num(x);
}

// Builds the toolbar; actions: { view(dir), reset(), toggle(name), savePng() } with toggles 'perspective',
// 'axes', 'facetLabels', 'vertexLabels', 'atoms', 'support'. Returns { buttons: {name: button}, field }.
export function buildToolbar(parent, actions, has) {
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
  const toggles = [
    ['perspective', 'Perspective', 'Perspective projection (orthographic when off)', true],
    ['axes', 'Axes', 'The x, y, z axes, bottom left', true],
    ['facetLabels', 'Facet labels', 'The indices of each facet on the solid', true],
    ['vertexLabels', 'Vertex numbers', 'The vertex numbers of out.vertices.dat', true],
    ['atoms', 'Atoms', 'The atoms inside', has.atoms, 'This run has no atoms'],
    ['support', 'Support', 'The support under the base facet', has.support, 'This run has no base facet'],
  ];
  // Only a twinned particle has twin planes to show.
  if (has.twins) toggles.push(['twins', 'Twin planes', `The ${has.twins} twin boundaries inside the particle`, true]);
  const buttons = {};
  for (const [name, text, title, enabled, why] of toggles) {
    const b = el('button', { textContent: text, title: enabled ? title : why, disabled: !enabled,
                             onclick: () => actions.toggle(name) });
    b.setAttribute('aria-pressed', 'false');
    buttons[name] = b;
    bar.append(b);
  }
  bar.append(el('button', { textContent: 'Save PNG', title: 'The view at twice the window\'s resolution, with the title and legend',
                            onclick: actions.savePng }));
  parent.append(bar);
  return { buttons, field };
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

function choice(label, options, onchange) {
  const select = el('select', { onchange: () => onchange(select.value) },
    ...options.map(([value, text]) => el('option', { value, textContent: text })));
  select.setAttribute('aria-label', label);
  return { row: el('div', { className: 'choice' }, `${label} `, select), select };
}

// The legend: how the facets are coloured, one row per form (swatch, facet count, area fraction, w), the
// colour bar of w, and the atom colouring with its key. Returns { setSwatches(colourOf), setColourBar(scale),
// setAtomKey(rows), facetChoice, atomChoice }.
export function buildLegend(parent, forms, facetsPerForm, data, onFacetColour, onAtomColour, sitesKnown) {
  const unit = unitName(data);
  const facetChoice = choice('Facets by', [['form', 'form'], ['energy', 'energy (w)']], onFacetColour);
  const swatches = new Map();
  const rows = forms.map((form) => {
    const ws = [...new Set(form.families.map((f) => f.w))].map(num).join(', ');
    const fraction = form.families.reduce((s, f) => s + (f.area_fraction || 0), 0);
    const n = facetsPerForm.get(form) || 0;
    const swatch = el('span', { className: 'swatch' });
    swatch.style.background = form.colour;
    swatches.set(form, swatch);
    const row = el('tr', { className: n ? '' : 'absent' },
      el('td', {}, swatch), el('td', { textContent: form.name }), el('td', { textContent: String(n) }),
      el('td', { textContent: `${(100 * fraction).toFixed(1)} %` }), el('td', { textContent: ws }));
    if (!n) row.title = 'Not on the solid';
    return row;
  });
  const head = el('tr', {}, ...['', 'form', 'facets', 'area', unit ? `w (${unit})` : 'w'].map((t) => el('th', { textContent: t })));
  const bar = el('canvas', { className: 'colour-bar', width: 160, height: 10 });
  const lo = el('span', { className: 'lo' });
  const hi = el('span', { className: 'hi' });
  const barBox = el('div', { className: 'colour-key', hidden: true },
    el('div', { textContent: unit ? `w (${unit})` : 'w' }), bar, el('div', { className: 'ends' }, lo, hi));
  parent.append(facetChoice.row, el('table', { className: 'legend' }, el('thead', {}, head), el('tbody', {}, ...rows)), barBox);

  let atomChoice = null;
  const atomKey = el('table', { className: 'atom-key' });
  if (data.atoms && data.atoms.positions && data.atoms.positions.length) {
    const options = [['plain', 'one colour']];
    if (sitesKnown) options.push(['site', 'site'], ['cn', 'coordination']);
    atomChoice = choice('Atoms by', options, onAtomColour);
    if (!sitesKnown) atomChoice.select.title = 'This run did not analyse the atom sites';
    parent.append(atomChoice.row, atomKey);
  }
  return {
    facetChoice: facetChoice.select,
    atomChoice: atomChoice && atomChoice.select,
    setSwatches(colourOf) {
      for (const [form, swatch] of swatches) swatch.style.background = colourOf(form);
    },
    // scale: { lo, hi, colour(w) } or null to hide the bar.
    setColourBar(scale) {
      barBox.hidden = !scale;
      if (!scale) return;
      const g = bar.getContext('2d');
      for (let x = 0; x < bar.width; x++) {
        g.fillStyle = scale.colour(scale.lo + ((scale.hi - scale.lo) * x) / (bar.width - 1));
        g.fillRect(x, 0, 1, bar.height);
      }
      lo.textContent = num(scale.lo);
      hi.textContent = scale.hi > scale.lo ? num(scale.hi) : '';
    },
    // rows: [[colour, name, count]] or null to empty the key.
    setAtomKey(list) {
      atomKey.replaceChildren(...(list || []).map(([colour, name, count]) => {
        const swatch = el('span', { className: 'swatch round' });
        swatch.style.background = colour;
        return el('tr', {}, el('td', {}, swatch), el('td', { textContent: name }), el('td', { textContent: String(count) }));
      }));
    },
  };
}

// The key measures of the solid.
export function buildMeasures(parent, data) {
  const s = data.solid || {};
  const unit = unitName(data);
  const rows = [
    ['V', s.vertices ?? data.vertices.length], ['F', s.faces], ['E', s.edges ?? data.edges.length],
    ['volume', `${num(s.volume)} ${unit}³`], ['area', `${num(s.area)} ${unit}²`],
    ['aspect ratio', data.base ? num(data.base.aspect_ratio) : '—'],
  ];
  if (data.atoms) rows.push(['atoms', String(data.atoms.count ?? data.atoms.positions?.length ?? 0)]);
  parent.append(el('table', { className: 'measures' },
    el('tbody', {}, ...rows.map(([k, v]) => el('tr', {}, el('th', { textContent: k }), el('td', { textContent: String(v ?? '—') }))))));
}

// Fills the details box for a facet (or empties it): its indices once (the label when the run gives one),
// its form, and w, area, beta with their units.
export function showFacet(box, facet, pinned, unit) {
  box.replaceChildren();
  box.hidden = !facet;
  if (!facet) return;
  const p = facet.plane;
  const rows = [['plane', String(p.index)], ['indices', p.label || hkl(p.hkl)],
    ['form', facet.form ? facet.form.name : '—'], ['w', withUnit(p.w, unit)],
    ['area', withUnit(p.area, unit && `${unit}²`)], ['beta', num(p.beta)]];
  box.append(el('table', {}, el('tbody', {}, ...rows.map(([k, v]) => el('tr', {}, el('th', { textContent: k }), el('td', { textContent: v }))))));
  if (pinned) box.append(el('div', { className: 'hint', textContent: 'click elsewhere to release' }));
}
