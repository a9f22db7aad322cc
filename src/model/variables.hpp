#pragma once
// The model record: everything that passes from one stage of the run to another.
// One instance per run, created by the driver and handed to every stage.
#include <cstdio>
#include <filesystem>
#include <string>

#include "model/arrays.hpp"
#include "textio/out_file.hpp"

namespace tavex {

inline constexpr size_t kNameLength = 50;  // name_file_facet, blank-padded

struct Variables {
  // Where the run reads and writes its files, where its messages go and where
  // the one interactive value comes from.
  std::filesystem::path dir = ".";
  OutFile console = OutFile::standard_output();
  std::FILE* standard_input = stdin;

  std::filesystem::path path(const char* file) const { return dir / file; }

  // Control values.
  std::string name_file_facet = std::string(kNameLength, ' ');
  int l_modulus_normals = 0;
  double factor_modulus = 0.0;
  int l_do_atomistic = 0;
  int type_lattice = 0;
  double lattice_const = 0.0;
  int l_sort_atomistic = 0;
  int num_equal_segments_by_points = 0;

  // Facet families as read (N rows).
  Table<int> normali_letti;  // N x 3
  Array<double> esup_letti;
  Array<double> prod_letti;
  Array<char> type_surf_letti;
  Array<int> volte;
  Array<int> codice;
  Array<int> gruppi;
  int num_base = 0;

  // Expanded planes (M rows).
  Table<int> normali;  // M x 3
  Array<double> esup;
  Array<double> prod;
  Array<char> type_surf;
  // A plane that repeats an earlier one (same direction, same w, same letter):
  // kept in every plane-indexed file, never entered into a vertex's plane list.
  Array<char> plane_is_copy;

  // Driver.
  Array<double> modulus_nor;
  int label_base = 0;
  long long volte_dentro = 0;
  int num_vertici_global = 0;
  int num_tot_edges_global = 0;
  int num_piani_global = 0;
  Table<double> vertici;       // V x 3
  Table<int> facets_vertex;    // V x P

  // Vertex search.
  double altezza = 0.0;
  int numero_vertice = 0;

  // Later stages.
  Array<double> area_facet;  // M
  double area_base = 0.0;
  double vol_tot = 0.0;
  Table<double> posizbase;  // K x 3

  // Counters of the facet reader that live for the whole run.
  bool bfinito = false;
  int num = 0;
};

// The facet file name without its blank padding, as it is opened.
std::string trimmed_name(const std::string& padded);

}  // namespace tavex
