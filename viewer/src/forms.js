// Crystal forms: families whose indices agree up to sign, order and a common factor share a colour;
// every base family gets a colour of its own. A family's `label`, when given, names its form.

const FORM_PALETTE = ['#e0a526', '#3b6fc4', '#44a35a', '#c44e4e', '#8a5cc4', '#d07a2a', '#3aa6a6', '#b0568f'];
// Bases in neutral greys: the substrate side, apart from every form hue.
const BASE_PALETTE = ['#7d838c', '#5c6169', '#a3a8b0'];

function gcd(a, b) {
  while (b) [a, b] = [b, a % b];
  return a;
}

// The form of (h k l): absolute values, largest first, divided by their common factor.
export function formIndices(hkl) {
  const abs = hkl.map((x) => Math.abs(x)).sort((a, b) => b - a);
  if (!abs.every(Number.isInteger)) return abs;
  const g = gcd(gcd(abs[0], abs[1]), abs[2]) || 1;
  return abs.map((x) => x / g);
}

function formName(ind) {
  return ind.every((x) => Number.isInteger(x) && x < 10) ? `{${ind.join('')}}` : `{${ind.join(' ')}}`;
}

// Extra colours past the palette: golden-angle hues, so neighbours stay apart.
function spareColour(i) {
  const hue = (i * 137.508) % 360;
  return `hsl(${hue.toFixed(1)}, 55%, 52%)`;
}

// Groups the families into forms, in order of first appearance. With perFamily (the run had --lattice or
// --point-group: indices are Miller indices of a cell, each family one form) every family is its own form.
// Returns { forms: [{key, name, colour, base, families: [family...]}], formOfFamily: Map(index -> form) }.
export function groupForms(families, perFamily = false) {
  const forms = [];
  const byKey = new Map();
  const formOfFamily = new Map();
  let nForms = 0;
  let nBases = 0;
  for (const fam of families) {
    const base = fam.type === 'B';
    const key = base ? `B${fam.index}` : perFamily ? `F${fam.index}` : formIndices(fam.hkl).join(',');
    let form = byKey.get(key);
    if (!form) {
      const colour = base
        ? BASE_PALETTE[nBases % BASE_PALETTE.length]
        : nForms < FORM_PALETTE.length ? FORM_PALETTE[nForms] : spareColour(nForms);
      form = { key, base, colour, families: [],
               name: fam.label ? (base ? `base ${fam.label}` : fam.label)
                 : base ? `base (${fam.hkl.join(' ')})` : formName(formIndices(fam.hkl)) };
      if (base) nBases++; else nForms++;
      byKey.set(key, form);
      forms.push(form);
    }
    form.families.push(fam);
    formOfFamily.set(fam.index, form);
  }
  return { forms, formOfFamily };
}
