#include <cstdio>
#include <exception>
#include <string>

#include "atomistic/atomistic.hpp"
#include "driver/driver.hpp"
#include "export/export.hpp"
#include "input/input.hpp"
#include "measures/measures.hpp"
#include "textio/errors.hpp"
#include "textio/free_format.hpp"
#include "textio/safe_files.hpp"
#include "topology/topology.hpp"
#include "vertices/vertices.hpp"

namespace tavex {

namespace {
const char* const kStars70 = "**********************************************************************";
const char* const kPlus70 = "++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++";
const char* const kDashes80 =
    "--------------------------------------------------------------------------------";
}  // namespace

void welcome(Variables& v) {
  OutFile& o = v.console;
  free_line(o);
  free_line(o, kStars70);
  free_line(o, "                         WELCOME TO");
  free_line(o, "                           TAVEX");
  free_line(o, "             A code for the WULFF CONSTRUCTION in 3D");
  free_line(o);
  free_line(o, "                   Version TAVEX.v02.00");
  free_line(o);
  free_line(o, kStars70);
  free_line(o);
  free_line(o, "Everything is read from the file «Input_TAVEX.input»");
  free_line(o);
}

void run(Variables& v) {
  const RunLock lock(v.path("Input_TAVEX.input"), "Input_TAVEX.input");
  welcome(v);
  read_file_input(v);
  read_input(v);

  const int M = static_cast<int>(v.normali.rows());
  v.num_piani_global = 0;
  prepare_planes(v);
  v.volte_dentro = 0;

  // Opened before the search and closed after the edges; never written, so an
  // existing file keeps its content.
  OutFile comsol = OutFile::open(v.path("out.vertici_per_comsol.dat"), OutFile::Mode::keep);
  const long long inside_count = triple_search(v);
  free_line(v.console, kDashes80);
  free_line(v.console);

  int V = 0;
  int P = 0;
  crea_elenco_vertici(v, inside_count, V, P);
  v.vertici.reserve_rows(static_cast<size_t>(V), 3);
  v.facets_vertex.reserve_rows(static_cast<size_t>(V), static_cast<size_t>(P));
  v.num_vertici_global = V;

  determine_edges(v, V, P);
  comsol.close();

  areas_compute(v, V, M, P);
  solid_by_points(v, v.num_equal_segments_by_points);
  volumes_compute(v);
  aspect_ratio(v);
  atomistic(v);
  deallocate_all(v);
  euler_check(v);
}

void deallocate_all(Variables& v) {
  v.normali.release();
  v.esup.release();
  v.prod.release();
  v.vertici.release();
  v.gruppi.release();
  v.modulus_nor.release();
  v.facets_vertex.release();
  v.type_surf.release();
  v.area_facet.release();
  v.plane_is_copy.release();
}

void euler_check(Variables& v) {
  OutFile& o = v.console;
  const int F = v.num_piani_global;
  const int E = v.num_tot_edges_global;
  const int V = v.num_vertici_global;
  const long long X = static_cast<long long>(F) - E + V;
  free_line(o);
  free_line(o, "============================================================================================= ");
  free_line(o, "======= CHECK EULER ========:");
  free_line(o, "Simply Connected Polyhedron (Convex) :: #Facets - #Edges + #Vertices = 2");
  free_line(o, "HERE:");
  free_line(o, F, " - ", E, " + ", V, "  == ", X);
  free_line(o);
  if (X == 2) {
    free_line(o, "EULER WINS: The strength of Pure MATH !!");
    free_line(o, "Your solid MAY be a closed convex one !!! (BUT check it graphically with out.plot-gnuplot.plt !!)");
  } else {
    free_line(o, "***** ATTENTION ***** ");
    free_line(o, "¡¡¡¿¿¿¿ EHHHH  ??" "?!! Is your solid closed ??? CHECK IT !!!!!!");
  }
  free_line(o);
  free_line(o, kPlus70);
  free_line(o, kPlus70);
  free_line(o, "NORMAL END of the code");
  free_line(o, "THE END");
  free_line(o);
}

int run_main(Variables& v, std::FILE* err) {
  int status = 0;
  std::string message;
  try {
    run(v);
  } catch (const Stop& s) {
    status = 1;
    if (s.has_text()) message = "STOP " + s.text();
  } catch (const FileError& e) {
    status = 2;
    message = e.what();
  } catch (const std::exception& e) {
    status = 3;
    message = std::string("tavex: internal error: ") + e.what();
  }
  try {
    v.console.flush();
  } catch (const FileError& e) {
    if (status == 0) {
      status = 2;
      message = e.what();
    }
  }
  if (!message.empty()) {
    std::fputs(message.c_str(), err);
    std::fputc('\n', err);
    std::fflush(err);
  }
  return status;
}

}  // namespace tavex
