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
void write_atom_lines(const Model& m, TextOut& out, double k, unsigned threads, Line&& line) {
  const Atoms& atoms = m.atoms;
  const size_t n = atoms.positions.size();
  SparePool<std::unique_ptr<Caches>> spare;
  write_in_order(
      std::array<TextOut*, 1>{&out}, (n + kPieceAtoms - 1) / kPieceAtoms,
      threads_for_work(threads, static_cast<double>(n), static_cast<double>(kPieceAtoms)),
      [&](size_t c, const std::array<TextOut*, 1>& o) {
        std::unique_ptr<Caches> t = spare.take();
        if (!t) t = std::make_unique<Caches>();
        for (size_t r = c * kPieceAtoms, e = std::min(n, r + kPieceAtoms); r < e; ++r) {
          const size_t i = atoms.atom_of_row(r);
          const Vec3& p = atoms.positions[i];
          line(*o[0], r, i, t->text[0].text(p[0] * k), t->text[1].text(p[1] * k), t->text[2].text(p[2] * k));
        }
        spare.give(std::move(t));
        return 0;
      },
      [](size_t, int) {});
}

void put_text(TextOut& out, PaddedText t) {
  out.put(' ');
  put_padded(out, t);
}

}  // namespace

void write_xyz(const Model& m, TextOut& out, const std::string& element, LengthUnit unit, unsigned threads) {
  const Atoms& atoms = m.atoms;
  const Sites& sites = m.sites;
  const double k = angstrom_per_unit(unit);
  const AtomBox box = atom_box(m, unit);
  // The comment line is key=value pairs: the title goes in quotes with '"' and '\' escaped.
  std::string title;
  for (const char c : utf8_title(m.inputs.control.title)) {
    if (c == '"' || c == '\\') title += '\\';
    title += c;
  }
  out.put(std::to_string(atoms.positions.size()) + "\n");
  out.put("Lattice=\"" + format_real(box.hi[0] - box.lo[0]) + " 0 0 0 " + format_real(box.hi[1] - box.lo[1]) +
          " 0 0 0 " + format_real(box.hi[2] - box.lo[2]) + "\" Origin=\"" + format_real(box.lo[0]) + " " +
          format_real(box.lo[1]) + " " + format_real(box.lo[2]) + "\" Properties=species:S:1:pos:R:3" +
          (sites.analysed ? ":cn:I:1:site:S:1" : "") + " pbc=\"F F F\" title=\"" + title + "\"\n");
  write_atom_lines(m, out, k, threads, [&](TextOut& o, size_t, size_t i, PaddedText x, PaddedText y, PaddedText z) {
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

void write_lammps(const Model& m, TextOut& out, const std::string& element, LengthUnit unit, unsigned threads) {
  const Atoms& atoms = m.atoms;
  const double k = angstrom_per_unit(unit);
  const AtomBox box = atom_box(m, unit);
  // read_data skips line 1 whole, but ASE's reader also scans it for header keywords ("... atoms"): the title goes
  // on a '#' comment line of its own, which both drop.
  std::string head = "LAMMPS data file (tavex, lengths in angstrom)\n# " + ascii_title(m.inputs.control.title);
  head += "\n\n" + std::to_string(atoms.positions.size()) + " atoms\n1 atom types\n\n";
  const char* axis[3] = {"x", "y", "z"};
  for (int d = 0; d < 3; ++d)
    head += format_real(box.lo[d]) + " " + format_real(box.hi[d]) + " " + axis[d] + "lo " + axis[d] + "hi\n";
  head += "\nMasses\n\n1 " + format_real(element_mass(element).value_or(1.0)) + "  # " + element + "\n";
  head += "\nAtoms  # atomic\n\n";
  out.put(head);
  write_atom_lines(m, out, k, threads, [&](TextOut& o, size_t r, size_t, PaddedText x, PaddedText y, PaddedText z) {
    put_int(o, r + 1);
    o.put(" 1");
    put_text(o, x);
    put_text(o, y);
    put_text(o, z);
    o.put('\n');
  });
}

}  // namespace tavex
