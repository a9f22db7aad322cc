// Crystal forms as the run names and colours them (each family's `form` and `colour`, one palette for the
// page, the OBJ materials and the gallery): families of one form share a legend row; each base family is
// a row of its own.

// Returns { forms: [{key, name, colour, base, families: [family...]}], formOfFamily: Map(index -> form) }.
export function groupForms(families) {
  const forms = [];
  const byKey = new Map();
  const formOfFamily = new Map();
  for (const fam of families) {
    const base = fam.type === 'B';
    const key = base ? `B${fam.index}` : `S${fam.form}`;
    let form = byKey.get(key);
    if (!form) {
      form = { key, base, colour: fam.colour, families: [], name: base ? `base ${fam.form}` : fam.form };
      byKey.set(key, form);
      forms.push(form);
    }
    form.families.push(fam);
    formOfFamily.set(fam.index, form);
  }
  return { forms, formOfFamily };
}
