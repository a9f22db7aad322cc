// The run's data as the page reads it: the JSON summary plus atoms.positions (and, when the run analysed the
// sites, atoms.cn and atoms.site). A field the page needs that
// is missing or of the wrong kind stops the page with its path, rather than drawing something wrong.

const isNum = (x) => typeof x === 'number';
const isVec = (v) => Array.isArray(v) && v.length === 3 && v.every(isNum);
const isIndexList = (v) => Array.isArray(v) && v.every(Number.isInteger);
const isText = (t) => typeof t === 'string';

// Fields every entry must carry; a base or atoms block is checked only when present. A family's `form` names
// its crystal form and `colour` is its colour ("#rrggbb"); `label` (families, planes) is optional: the
// indices to show instead of the three, e.g. four-index hexagonal ones.
const NEEDS = {
  families: { index: Number.isInteger, type: (t) => t === 'S' || t === 'B', hkl: isVec, w: isNum,
              area_fraction: isNum, planes_on_solid: Number.isInteger, form: isText,
              colour: (c) => isText(c) && /^#[0-9a-f]{6}$/i.test(c) },
  planes: { index: Number.isInteger, family: Number.isInteger, hkl: isVec, normal: isVec, w: isNum,
            area: isNum, beta: (b) => b === null || isNum(b), vertices: isIndexList },
  solid: { faces: Number.isInteger, edges: Number.isInteger, vertices: Number.isInteger, area: isNum, volume: isNum },
  base: { aspect_ratio: isNum },
  atoms: { lattice: (l) => typeof l === 'string', lattice_constant: isNum, count: Number.isInteger },
};

function need(obj, fields, path) {
  if (obj === null || typeof obj !== 'object') throw new Error(`the run's data lack ${path}`);
  for (const [name, ok] of Object.entries(fields)) {
    if (!ok(obj[name])) throw new Error(`the run's data lack ${path}.${name} (or it is of the wrong kind)`);
  }
  const label = obj.label;
  if (label !== undefined && typeof label !== 'string') throw new Error(`${path}.label is not text`);
}

// text: the JSON of <script id="tavex-data">. Returns the data object; throws naming the first field missing.
export function readData(text) {
  const data = JSON.parse(text);
  for (const list of ['families', 'planes', 'vertices', 'edges']) {
    if (!Array.isArray(data[list])) throw new Error(`the run's data lack the list ${list}`);
  }
  data.families.forEach((f, i) => need(f, NEEDS.families, `families[${i}]`));
  data.planes.forEach((p, i) => need(p, NEEDS.planes, `planes[${i}]`));
  data.vertices.forEach((v, i) => { if (!isVec(v)) throw new Error(`vertices[${i}] is not [x, y, z]`); });
  data.edges.forEach((e, i) => { if (!isIndexList(e) || e.length !== 2) throw new Error(`edges[${i}] is not [i, j]`); });
  need(data.solid, NEEDS.solid, 'solid');
  if (data.base != null) need(data.base, NEEDS.base, 'base');
  if (data.atoms != null) {
    need(data.atoms, NEEDS.atoms, 'atoms');
    const { positions, cn, site, site_kinds: kinds } = data.atoms;
    if (positions !== undefined && !Array.isArray(positions)) throw new Error('atoms.positions is not a list');
    // The sites: one entry per position, or none at all.
    if (cn !== undefined || site !== undefined) {
      const n = Array.isArray(positions) ? positions.length : -1;
      if (!isIndexList(cn) || cn.length !== n) throw new Error('atoms.cn is not one integer per position');
      if (!Array.isArray(kinds) || !kinds.every(isText)) throw new Error('atoms.site_kinds is not a list of names');
      if (!isIndexList(site) || site.length !== n || !site.every((k) => k >= 0 && k < kinds.length)) {
        throw new Error('atoms.site is not one site_kinds index per position');
      }
    }
  }
  if (data.twinned != null) {
    const t = data.twinned;
    if (!Array.isArray(t.twin_boundaries) || !Array.isArray(t.interior_vertices)) {
      throw new Error('the run\'s data lack twinned.twin_boundaries or twinned.interior_vertices');
    }
    const n = data.vertices.length + t.interior_vertices.length;
    t.twin_boundaries.forEach((b, i) => {
      if (!isIndexList(b.vertices) || b.vertices.some((v) => v < 0 || v >= n)) {
        throw new Error(`twinned.twin_boundaries[${i}].vertices is not a list of vertex indices`);
      }
    });
  }
  return data;
}
