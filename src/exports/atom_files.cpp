// The atom exports, formatted as the legacy atom files are: cached field texts, pieces on every thread, written
// in order.
#include <array>
#include <memory>
#include <string>

#include "app/cli.hpp"
#include "core/spare_pool.hpp"
#include "core/threads.hpp"
#include "exports/exports.hpp"
#include "io/free_format.hpp"
#include "io/ordered_writer.hpp"
#include "io/text_cache.hpp"

namespace tavex {

namespace {

// Atom lines per piece formatted on one thread.
constexpr size_t kPieceAtoms = size_t{1} << 13;

struct Caches {
  ShortestTextCache text[3];
};

// Every atom's line in the rows' order: line(out, row, atom, texts of x, y, z) writes one.
template <class Line>
void write_atom_lines(const Model& m, const Vec3& offset, OutFile& out, unsigned threads, Line&& line) {
  const Atoms& atoms = m.atoms;
  const size_t n = atoms.positions.size();
  SparePool<std::unique_ptr<Caches>> spare;
  write_in_order(
      std::array<OutFile*, 1>{&out}, (n + kPieceAtoms - 1) / kPieceAtoms,
      threads_for_work(threads, static_cast<double>(n), static_cast<double>(kPieceAtoms)),
      [&](size_t c, const std::array<OutFile*, 1>& o) {
        std::unique_ptr<Caches> t = spare.take();
        if (!t) t = std::make_unique<Caches>();
        for (size_t r = c * kPieceAtoms, e = std::min(n, r + kPieceAtoms); r < e; ++r) {
          const size_t i = atoms.atom_of_row(r);
          const Vec3& p = atoms.positions[i];
          line(*o[0], r, i, t->text[0].text(p[0] + offset[0]), t->text[1].text(p[1] + offset[1]),
               t->text[2].text(p[2] + offset[2]));
        }
        spare.give(std::move(t));
        return 0;
      },
      [](size_t, int) {});
}

void put_text(OutFile& out, PaddedText t) {
  out.put(' ');
  put_padded(out, t);
}

}  // namespace

void write_xyz(const Model& m, OutFile& out, const std::string& element, LengthUnit unit, unsigned threads) {
  const Atoms& atoms = m.atoms;
  const Sites& sites = m.sites;
  const AtomBox box = atom_box(m, unit);
  // The comment line is key=value pairs: the title goes in quotes with '"' and '\' escaped.
  std::string title;
  for (const char c : utf8_title(m.inputs.control.title)) {
    if (c == '"' || c == '\\') title += '\\';
    title += c;
  }
  out.put(std::to_string(atoms.positions.size()) + "\n");
  // A cell from the origin that holds every atom: ASE bins a neighbour search over the cell, and without one over a
  // single bin (every pair of atoms).
  out.put("Lattice=\"" + format_real(box.size[0]) + " 0 0 0 " + format_real(box.size[1]) + " 0 0 0 " +
          format_real(box.size[2]) + "\" Properties=species:S:1:pos:R:3" + (sites.analysed ? ":cn:I:1:site:S:1" : "") +
          " pbc=\"F F F\" offset=\"" + format_real(box.offset[0]) + " " + format_real(box.offset[1]) + " " +
          format_real(box.offset[2]) + "\" length_unit=" + length_unit_name(unit) + " title=\"" + title + "\"\n");
  write_atom_lines(m, box.offset, out, threads, [&](OutFile& o, size_t, size_t i, PaddedText x, PaddedText y, PaddedText z) {
    o.put(element);
    put_text(o, x);
    put_text(o, y);
    put_text(o, z);
    if (sites.analysed) {
      o.put(' ');
      put_int(o, sites.cn[i]);
      o.put(' ');
      o.put(site_name(sites.kind[i]));
    }
    o.put('\n');
  });
}

void write_lammps(const Model& m, OutFile& out, const std::string& element, LengthUnit unit, unsigned threads) {
  const Atoms& atoms = m.atoms;
  const AtomBox box = atom_box(m, unit);
  // The LAMMPS units style whose length is `unit`, and its mass unit in grams per mole (nano: the attogram, an
  // atomic mass unit being 1.66053906660e-6 ag; metal and electron: g/mol and amu).
  const char* style = unit == LengthUnit::nm ? "nano" : unit == LengthUnit::bohr ? "electron" : "metal";
  const double mass_per_gram_mole = unit == LengthUnit::nm ? 1.66053906660e-6 : 1.0;
  // read_data skips line 1 whole, but ASE's reader also scans it for header keywords ("... atoms"): the title goes
  // on a '#' comment line of its own, which both drop.
  std::string head = std::string("LAMMPS data file (tavex, lengths in ") + length_unit_name(unit) + ": units " + style +
                     ")\n# " + ascii_title(m.inputs.control.title) + "\n# positions offset by " +
                     format_real(box.offset[0]) + " " + format_real(box.offset[1]) + " " + format_real(box.offset[2]) +
                     " from the frame of the meshes and the summary";
  head += "\n\n" + std::to_string(atoms.positions.size()) + " atoms\n1 atom types\n\n";
  const char* axis[3] = {"x", "y", "z"};
  for (int d = 0; d < 3; ++d)
    head += "0 " + format_real(box.size[d]) + " " + axis[d] + "lo " + axis[d] + "hi\n";
  // The element in the comment, as LAMMPS' write_data puts a type's label there.
  head += "\nMasses\n\n1 " + format_real(element_mass(element).value_or(1.0) * mass_per_gram_mole) + "  # " + element + "\n";
  head += "\nAtoms  # atomic\n\n";
  out.put(head);
  write_atom_lines(m, box.offset, out, threads, [&](OutFile& o, size_t r, size_t, PaddedText x, PaddedText y, PaddedText z) {
    put_int(o, r + 1);
    o.put(" 1");
    put_text(o, x);
    put_text(o, y);
    put_text(o, z);
    o.put('\n');
  });
}

}  // namespace tavex
