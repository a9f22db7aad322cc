#pragma once
// Crystal structures for the filling: a cell with a basis of atoms of one or more species, either one of the
// common structures built in (by name) or the unit cell of a VASP POSCAR or an extended XYZ file (given as text:
// the library never opens a file).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavex/atoms.hpp"
#include "tavex/crystal.hpp"
#include "tavex/vec3.hpp"

namespace tavex {

// A crystal structure: the cell, and per basis atom its fractional coordinates and its species.
struct Structure {
  std::string name;              // the built-in's name ("fcc", "rutile", ...) or "cell" for a cell file
  CrystalLattice lattice;        // the cell in the standard setting (lattice_from_parameters)
  std::vector<Vec3> fractional;  // K basis atoms, fractional coordinates in [0, 1)
  std::vector<int> species;      // K species indices, 0 .. species_count - 1, numbered by first appearance
  int species_count = 1;
  std::vector<std::string> symbols;  // species_count chemical symbols, or empty when the caller names them
  // The built-ins' roles of the species in order ("A", "B", "X"), for messages; empty for a cell file.
  std::vector<std::string> roles;
};

// A unit cell as a file gives it (Cartesian rows in the file's length unit, usually ångström).
struct UnitCell {
  Mat3 vectors{};                    // rows a1, a2, a3
  std::vector<Vec3> fractional;      // per atom, fractional coordinates of a1, a2, a3
  std::vector<std::string> symbols;  // per atom, its chemical symbol; "?k" for the k-th species (1-based) of a file
                                     // that names none
};

// The names of the built-in structures, in table order: sc, bcc, fcc, diamond, hcp, rocksalt, cscl, zincblende,
// fluorite, rutile, perovskite.
std::vector<std::string> structure_names();

// The lattice system a built-in needs: "cubic", "hexagonal" (hcp) or "tetragonal" (rutile).
// Errors: UsageError for an unknown name.
std::string structure_system(const std::string& name);

// A built-in structure on the cell `lattice` (lengths in the input's unit).
// name: a name of structure_names(), for rutile optionally with its oxygen parameter: "rutile:u=0.3048" (default
// u = 0.3048, 0 < u < 0.5). The species, in the order --element names them:
//   sc, bcc, fcc, diamond, hcp: one species (the legacy orders of sc, bcc, fcc and diamond; hcp as ASE's bulk:
//     (0, 0, 0) and (1/3, 2/3, 1/2));
//   rocksalt A B (A on the fcc sites, B on the fcc sites + (1/2, 1/2, 1/2)); cscl A B (A (0, 0, 0), B (1/2, 1/2,
//   1/2)); zincblende A B (B on the fcc sites + (1/4, 1/4, 1/4)); fluorite A B (A fcc, B fcc + (1/4, 1/4, 1/4) and
//   + (3/4, 3/4, 3/4)); rutile A B (A (0, 0, 0), (1/2, 1/2, 1/2); B (u, u, 0), (1 - u, 1 - u, 0), (1/2 + u,
//   1/2 - u, 1/2), (1/2 - u, 1/2 + u, 1/2)); perovskite A B X (A (0, 0, 0), B (1/2, 1/2, 1/2), X on the face
//   centres (1/2, 1/2, 0), (1/2, 0, 1/2), (0, 1/2, 1/2)).
// Errors (UsageError, what() naming --structure): an unknown name or parameter, a u outside (0, 0.5), a cell of
// another system than the structure needs (cubic: a = b = c and right angles; hexagonal; tetragonal: a = b and
// right angles).
Structure builtin_structure(const std::string& name, const CrystalLattice& lattice);

// The cell a built-in takes when no cell is given: cubic:a for the cubic ones, hexagonal a, c = sqrt(8/3) a for hcp
// (the ideal c/a). Errors: UsageError for rutile (it needs its c: "--lattice tetragonal:a,c") and an unknown name;
// CrystalError for an a that is not a positive finite length.
CrystalLattice default_structure_lattice(const std::string& spec, double a);

// Reads a unit cell from the text of a VASP POSCAR/CONTCAR (VASP 4 or 5: a comment, the scale (one value, negative:
// the volume; or three), three cell rows, the species names (VASP 5; VASP 4 files may name them on the comment
// line), the counts, an optional "Selective dynamics" line, "Direct" or "Cartesian", the positions). `source` names
// the text in messages (a file name). Errors: InputError with file = source and the line of the fault.
UnitCell parse_poscar(std::string_view text, const std::string& source);

// Reads a unit cell from the text of an extended XYZ file (its first frame): the count, a comment line with
// Lattice="a1x a1y a1z a2x ... a3z" and Properties (species:S:1 and pos:R:3 wherever they are among the
// columns; without Properties the columns are species x y z), the atom lines. Errors: InputError as above.
UnitCell parse_extxyz_cell(std::string_view text, const std::string& source);

// parse_extxyz_cell when the text's second line carries a Lattice= key (its first a single count), else
// parse_poscar.
UnitCell parse_cell_text(std::string_view text, const std::string& source);

// The structure of a cell: its lengths and angles in the standard setting (lattice_from_parameters: the cell
// turned so that a1 lies along x and a2 in the xy plane; a left-handed cell becomes its mirror image), lengths
// equal to 1e-12 relative taken as equal and angles within 1e-10 degrees of 60, 90 or 120 as those, the atoms'
// fractional coordinates wrapped into [0, 1), species numbered by first appearance with their symbols.
// `symbols` (optional): names for the species in that order, used instead of (or, when the file names none,
// for) the file's. Errors: InputError (with file = source) for a cell without atoms, more than 65535 atoms, two
// atoms at one place, a species without a name; CrystalError for rows that span no cell.
Structure structure_from_cell(const UnitCell& cell, const std::string& source,
                              const std::vector<std::string>& symbols = {});

// The filling lattice of a structure: the cell's rows as translations, the basis atoms at their Cartesian places
// (f1 a1 + f2 a2 + f3 a3, summed in that order from 0.0) with their species; kind 0, a and c the cell's a and c.
// sc, bcc, fcc and diamond are filling_lattice's kinds 1-4 of the cell's a (with the structure's symbols).
FillingLattice structure_filling(const Structure& s);

}  // namespace tavex
