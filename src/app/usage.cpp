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
         "  or:  tavex shape [FACET-FILE] [OPTION]...   (tavex shape --help)\n"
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
         "      --length-unit UNIT unit of the input's lengths: angstrom (default), nm or bohr\n"
         "                         (the legacy files keep it)\n"
         "      --export-unit UNIT unit of every export's lengths: angstrom (default), nm or bohr\n"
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
         "      --lattice CELL     the crystal lattice of the Miller indices: a,b,c,alpha,beta,gamma or\n"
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

std::string shape_usage_text() {
  return "Usage: tavex shape [FACET-FILE] [OPTION]...\n"
         "Build the Wulff shape of the facets given on the command line (or in FACET-FILE, a facet family file),\n"
         "print its forms and measures, and write only the files asked for. No control file is read.\n"
         "\n"
         "  --facet HKL=VALUE      a form and its surface energy or distance w (repeat the option):\n"
         "                         111=1.49, 1-10=1.85, 10-11=1.1 (h k i l), 2,1,10=1.3\n"
         "  --base HKL=VALUE       a base facet the particle stands on, at distance VALUE (one plane)\n"
         "  --lattice CELL         the cell of the indices: cubic:a, hexagonal:a,c, tetragonal:a,c,\n"
         "                         orthorhombic:a,b,c or a,b,c,alpha,beta,gamma\n"
         "  --point-group SYMBOL   expand each form by this group (default: the cell's holohedry, m-3m\n"
         "                         without --lattice; a FACET-FILE keeps its multiplicity codes)\n"
         "  --diameter D           scale the particle to the equivalent-sphere diameter D\n"
         "  --volume V             scale the particle to the volume V\n"
         "  --atoms N              scale the particle to N atoms, reached by --rounding (needs atoms)\n"
         "  --rounding RULE        closest (default; ties to the smaller), above or below\n"
         "  --structure NAME       fill the particle with atoms on the cell of --lattice: sc, bcc, fcc,\n"
         "                         diamond, hcp, rocksalt, cscl, zincblende, fluorite, rutile[:u=U], perovskite\n"
         "  --cell FILE            fill it with the unit cell of a POSCAR or extended XYZ file (its cell is\n"
         "                         the lattice of the indices)\n"
         "  --element A[,B...]     the atoms' chemical symbols in xyz and lammps (default X), one per species\n"
         "  --energy-unit UNIT     the values are surface energies in J/m2 or eV/A2\n"
         "  --interface-energy G   place the --base facet at G = gamma_interface - gamma_substrate\n"
         "  --sites                count the atom sites (also done for json, xyz and html)\n"
         "  --length-unit UNIT     unit of --lattice, --diameter, --volume and the values: angstrom (default),\n"
         "                         nm or bohr\n"
         "  --export LIST          write these formats: stl, obj, vtk, geo, json, xyz, lammps, html, all\n"
         "  --export-unit UNIT     unit of every export's lengths: angstrom (default), nm or bohr\n"
         "  --legacy               also write the legacy result files (no scratch files)\n"
         "  -C, --dir DIR          write the files into DIR (made when missing; default: here)\n"
         "  --title TEXT           the title of the summary, the exports and the page\n"
         "  --twinned KIND         a five-fold twinned particle of the fcc crystal: decahedron or icosahedron\n"
         "                         (sized by --atoms only; --legacy: the single crystal's legacy files)\n"
         "  --twin-energy G        with --twinned: the twin-boundary energy, in the unit of the values\n"
         "  --strain-energy W      with --twinned: the strain energy per volume; says which is favoured\n"
         "  --threads N            use N threads (default: every core)\n"
         "  -h, --help             print this text and exit\n"
         "\n"
         "Example (platinum, surface energies in J/m2, a 5 nm particle for LAMMPS):\n"
         "  tavex shape --facet 111=1.49 --facet 100=1.81 --facet 110=1.85 --lattice cubic:3.92 \\\n"
         "              --structure fcc --element Pt --diameter 50 --export all\n"
         "\n"
         "Exit status: 0 done, 1 a value the construction cannot take, 2 a bad command line, file or request.\n";
}

}  // namespace tavex

namespace tavex {

std::string version_text() { return std::string("tavex ") + kVersion + "\n"; }

}  // namespace tavex
