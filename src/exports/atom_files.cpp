// The atom exports, formatted as the legacy atom files are: cached field texts, pieces on every thread, written
// in order.
#include <array>
#include <memory>
#include <string>
#include <vector>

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
// Rows this far ahead are fetched while a line is written: sorted rows gather their atoms from all over memory.
constexpr size_t kAhead = 16;

struct Caches {
  ShortestTextCache text[3];
};

// Every atom's lines in the rows' order, into N files at once (one pass over the atoms for both exports):
// lines(files, row, atom, texts of x, y, z) writes them, every position shifted by `offset`. with_sites: the lines
// read the atom's sites too.
template <size_t N, class Lines>
void write_atom_lines(const Model& m, const std::array<TextOut*, N>& files, const Vec3& offset, unsigned threads,
                      bool with_sites, Lines&& lines) {
  const Atoms& atoms = m.atoms;
  const Sites& sites = m.sites;
  const size_t n = atoms.positions.size();
  SparePool<std::unique_ptr<Caches>> spare;
  write_in_order(
      files, (n + kPieceAtoms - 1) / kPieceAtoms,
      threads_for_work(threads, static_cast<double>(n), static_cast<double>(kPieceAtoms)),
      [&](size_t c, const std::array<TextOut*, N>& o) {
        std::unique_ptr<Caches> t = spare.take();
        if (!t) t = std::make_unique<Caches>();
        for (size_t r = c * kPieceAtoms, e = std::min(n, r + kPieceAtoms); r < e; ++r) {
          if (r + kAhead < e) {
            const size_t later = atoms.atom_of_row(r + kAhead);
            __builtin_prefetch(atoms.positions[later].data());
            if (with_sites) {
              __builtin_prefetch(&sites.cn[later]);
              __builtin_prefetch(&sites.kind[later]);
            }
          }
          const size_t i = atoms.atom_of_row(r);
          const Vec3& p = atoms.positions[i];
          lines(o, r, i, t->text[0].text(p[0] + offset[0]), t->text[1].text(p[1] + offset[1]),
                t->text[2].text(p[2] + offset[2]));
        }
        spare.give(std::move(t));
        return 0;
      },
      [](size_t, int) {}, N > 1 ? 3 : 0);
}

void put_text(TextOut& out, PaddedText t) {
  out.put(' ');
  put_padded(out, t);
}

// The symbol of each species: the structure's own, or `element` for every species of a lattice that names none.
std::vector<std::string> species_symbols(const Atoms& atoms, const std::string& element) {
  if (!atoms.lattice.symbols.empty()) return atoms.lattice.symbols;
  return std::vector<std::string>(static_cast<size_t>(atoms.lattice.species_count()), element);
}

std::string xyz_head(const Model& m, const AtomBox& box, LengthUnit unit) {
  // The comment line is key=value pairs: the title goes in quotes with '"' and '\' escaped.
  std::string title;
  for (const char c : utf8_title(m.inputs.control.title)) {
    if (c == '"' || c == '\\') title += '\\';
    title += c;
  }
  // A cell from the origin that holds every atom: ASE bins a neighbour search over the cell, and without one over a
  // single bin (every pair of atoms).
  return std::to_string(m.atoms.positions.size()) + "\n" + "Lattice=\"" + format_real(box.size[0]) + " 0 0 0 " +
         format_real(box.size[1]) + " 0 0 0 " + format_real(box.size[2]) + "\" Properties=species:S:1:pos:R:3" +
         (m.sites.analysed ? ":cn:I:1:site:S:1" : "") + " pbc=\"F F F\" offset=\"" + format_real(box.offset[0]) + " " +
         format_real(box.offset[1]) + " " + format_real(box.offset[2]) + "\" length_unit=" + length_unit_name(unit) +
         " title=\"" + title + "\"\n";
}

std::string lammps_head(const Model& m, const AtomBox& box, const std::vector<std::string>& symbols, LengthUnit unit) {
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
  // One atom type per species, in the structure's order.
  head += "\n\n" + std::to_string(m.atoms.positions.size()) + " atoms\n" + std::to_string(symbols.size()) +
          " atom types\n\n";
  const char* axis[3] = {"x", "y", "z"};
  for (int d = 0; d < 3; ++d) head += "0 " + format_real(box.size[d]) + " " + axis[d] + "lo " + axis[d] + "hi\n";
  // The element in the comment, as LAMMPS' write_data puts a type's label there.
  head += "\nMasses\n\n";
  for (size_t t = 0; t < symbols.size(); ++t)
    head += std::to_string(t + 1) + " " + format_real(element_mass(symbols[t]).value_or(1.0) * mass_per_gram_mole) +
            "  # " + symbols[t] + "\n";
  head += "\nAtoms  # atomic\n\n";
  return head;
}

}  // namespace

void write_atom_exports(const Model& m, TextOut* xyz, TextOut* lammps, const std::string& element, LengthUnit unit,
                        unsigned threads) {
  const Sites& sites = m.sites;
  const Atoms& atoms = m.atoms;
  const AtomBox box = atom_box(m, unit);
  const std::vector<std::string> symbols = species_symbols(atoms, element);
  if (xyz) xyz->put(xyz_head(m, box, unit));
  if (lammps) lammps->put(lammps_head(m, box, symbols, unit));
  auto xyz_line = [&](TextOut& o, size_t i, PaddedText x, PaddedText y, PaddedText z) {
    o.put(symbols[static_cast<size_t>(atoms.species_of(i))]);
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
  };
  auto lammps_line = [&](TextOut& o, size_t r, size_t i, PaddedText x, PaddedText y, PaddedText z) {
    put_int(o, r + 1);
    o.put(' ');
    put_int(o, atoms.species_of(i) + 1);
    put_text(o, x);
    put_text(o, y);
    put_text(o, z);
    o.put('\n');
  };
  if (xyz && lammps) {
    write_atom_lines(m, std::array<TextOut*, 2>{xyz, lammps}, box.offset, threads, sites.analysed,
                     [&](const std::array<TextOut*, 2>& o, size_t r, size_t i, PaddedText x, PaddedText y,
                         PaddedText z) {
                       xyz_line(*o[0], i, x, y, z);
                       lammps_line(*o[1], r, i, x, y, z);
                     });
  } else if (xyz) {
    write_atom_lines(m, std::array<TextOut*, 1>{xyz}, box.offset, threads, sites.analysed,
                     [&](const std::array<TextOut*, 1>& o, size_t, size_t i, PaddedText x, PaddedText y,
                         PaddedText z) { xyz_line(*o[0], i, x, y, z); });
  } else if (lammps) {
    write_atom_lines(m, std::array<TextOut*, 1>{lammps}, box.offset, threads, false,
                     [&](const std::array<TextOut*, 1>& o, size_t r, size_t i, PaddedText x, PaddedText y,
                         PaddedText z) { lammps_line(*o[0], r, i, x, y, z); });
  }
}

}  // namespace tavex
