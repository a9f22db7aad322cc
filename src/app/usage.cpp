#include <string>

#include "app/cli.hpp"
#include "app/version.hpp"

namespace tavex {

std::string usage_message(const CommandLineError& e) {
  return std::string("tavex: ") + e.what() + "\nTry 'tavex --help'.";
}

}  // namespace tavex

namespace tavex {

std::string usage_text() {
  return "Usage: tavex [OPTION]...\n"
         "Build the Wulff shape of the facet families named in Input_TAVEX.input, measure it and write the\n"
         "results. Without options: the inputs of the working directory, the legacy result files only.\n"
         "\n"
         "  -h, --help             print this text and exit\n"
         "      --version          print the version and exit\n"
         "  -C, --dir DIR          read the inputs from and write every result into DIR\n"
         "      --export LIST      also write the formats in LIST (comma-separated, the option may repeat):\n"
         "                           stl     out.solid.stl     binary STL, outward triangles\n"
         "                           obj     out.solid.obj     Wavefront OBJ + out.solid.mtl, a group per family\n"
         "                           vtk     out.solid.vtk     legacy VTK polygons with family/plane/area/beta/w\n"
         "                           geo     out.solid.geo     gmsh geometry: surfaces, a volume, physical groups\n"
         "                           json    out.summary.json  the solid, its facets and measures\n"
         "                           xyz     out.atoms.xyz     extended XYZ of the atoms (atomistic filling on)\n"
         "                           lammps  out.atoms.lmp     LAMMPS data, atom_style atomic (filling on)\n"
         "                           html    out.view.html     a self-contained page that shows the solid\n"
         "                           all     every format that applies to the run\n"
         "      --element A[,B...] chemical symbols of the atoms in xyz and lammps (default X): one per\n"
         "                         species of --structure or --cell, in its order\n"
         "      --length-unit UNIT unit of the input's lengths: angstrom (default), nm or bohr;\n"
         "                         the atom files are written in angstrom\n"
         "      --threads N        use N threads (default: every core the process may use)\n"
         "      --no-scratch       write no temp.* files\n"
         "      --sites            print the atom-site table on standard output\n"
         "      --atoms N          scale every w so that the filling holds N atoms, reached by --rounding\n"
         "      --rounding RULE    closest (default; ties to the smaller), above or below\n"
         "      --diameter D       scale every w so that the solid's equivalent-sphere diameter is D\n"
         "      --volume V         scale every w so that the solid's volume is V\n"
         "      --structure NAME   fill with this structure on the cell of --lattice: sc, bcc, fcc, diamond, hcp,\n"
         "                         rocksalt, cscl, zincblende, fluorite, rutile[:u=U], perovskite\n"
         "      --cell FILE        fill with the unit cell of a POSCAR or extended XYZ file (its cell is the\n"
         "                         lattice of the Miller indices)\n"
         "      --energy-unit UNIT the facet values are surface energies in J/m2 or eV/A2\n"
         "      --interface-energy G  place the B facet at G = gamma_interface - gamma_substrate\n"
         "      --lattice SPEC     the crystal lattice of the Miller indices: a,b,c,alpha,beta,gamma or\n"
         "                         cubic:a, tetragonal:a,c, hexagonal:a,c, orthorhombic:a,b,c\n"
         "      --point-group SYMBOL  expand every S family by this point group (Hermann-Mauguin, e.g. m-3m)\n"
         "\n"
         "A bad command line ends the program with exit status 2 before anything is read or written.\n";
}

}  // namespace tavex

namespace tavex {

std::string version_text() { return std::string("tavex ") + kVersion + "\n"; }

}  // namespace tavex
