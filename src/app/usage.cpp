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
         "      --element SYMBOL   chemical symbol of the atoms in xyz and lammps (default X)\n"
         "      --length-unit UNIT unit of the input's lengths: angstrom (default), nm or bohr;\n"
         "                         the atom files are written in angstrom\n"
         "      --threads N        use N threads (default: every core the process may use)\n"
         "      --no-scratch       write no temp.* files\n"
         "      --sites            print the atom-site table on standard output\n"
         "      --atoms N          scale every w so that the filling holds the count closest to N\n"
         "      --lattice SPEC     the crystal lattice of the Miller indices: a,b,c,alpha,beta,gamma or\n"
         "                         cubic:a, tetragonal:a,c, hexagonal:a,c, orthorhombic:a,b,c\n"
         "      --point-group SYMBOL  expand every S family by this point group (Hermann-Mauguin, e.g. m-3m)\n"
         "      --twinned KIND     a five-fold twinned particle instead of the single crystal: decahedron or\n"
         "                         icosahedron (fcc; point group m-3m); writes the exports asked for and a\n"
         "                         summary, no legacy files\n"
         "      --twin-energy G    the twin-boundary energy, in the unit of the facet values (default 0)\n"
         "      --strain-energy W  the strained segments' energy per volume: W V is added to the twinned total\n"
         "      --legacy           with --twinned, also the legacy run (and files) of the single crystal\n"
         "\n"
         "A bad command line ends the program with exit status 2 before anything is read or written.\n";
}

}  // namespace tavex

namespace tavex {

std::string version_text() { return std::string("tavex ") + kVersion + "\n"; }

}  // namespace tavex
