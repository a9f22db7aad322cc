#include <optional>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "exports/exports.hpp"
#include "io/errors.hpp"
#include "io/output_dir.hpp"
#include "io/safe_files.hpp"

namespace tavex {

namespace {

// Every result file of a plain run; the atom files only with the filling on, the scratch files of the triple
// search only when it writes them. out.vertici_per_comsol.dat is left out: an existing file is never written.
std::vector<std::string> written_files(const Options& options, const Control& control) {
  std::vector<std::string> names = {
      "out.normals-multiplicity.txt", "out.groups.dat", "out.beta_groups.dat", "out.beta_facets.dat",
      "out.vertices.dat", "out.distance-vertices-B.dat", "out.plot-gnuplot.plt",
      "out.gnuplot.xyz", "out.bound-vertices.dat", "out.edges_length.dat", "out.AREAS.dat",
      "out.coordinates-baricenter-facets.xyz", "temp.valore.txt", "temp.areas.vertexrandom",
      "out.gnuplot-triangulation-facets.xyz", "out.colored-surfaces.xyz", "out.solid_by_points.xyz", "ordinato.txt",
      "out.volume.dat", "out.AR.dat"};
  if (!options.no_scratch) names.insert(names.end(), {"temp.vertices-in.dat", "temp.vertices-out.dat"});
  if (control.do_atomistic != 0)
    names.insert(names.end(), {"temp.all-atoms.xyz", "out.atomistic-inside-gnuplot.xyz", "out.atomistic-plot.plt",
                               "out.atomistic-cell.cls"});
  const std::vector<std::string> exports = export_files(options);
  names.insert(names.end(), exports.begin(), exports.end());
  return names;
}

}  // namespace

std::vector<std::string> export_files(const Options& options) {
  std::vector<std::string> names;
  for (ExportFormat f : options.exports) {
    names.push_back(export_file_name(f));
    if (f == ExportFormat::obj) names.push_back(mtl_file_name());
  }
  return names;
}

void refuse_inputs_as_outputs(const OutputDir& dir, const Options& options, const Control& control) {
  // The inputs are asked, then every result file the directory held when the run started.
  const std::optional<FileIdentity> control_file = file_identity(dir.path("Input_TAVEX.input"));
  const std::optional<FileIdentity> facets = file_identity(dir.path(control.facet_file));
  if (!control_file && !facets) return;
  for (const std::string& out : written_files(options, control)) {
    if (dir.listed().surely_free(out)) continue;
    const std::optional<FileIdentity> result = file_identity(dir.path(out));
    if (!result) continue;
    if (result == control_file)
      throw Stop("Input_TAVEX.input: the control file is the result file " + out +
                 " of this run (the same file): the run would overwrite it");
    if (result == facets)
      throw Stop("Input_TAVEX.input, line 2: the facet file '" + control.facet_file + "' is the result file " + out +
                 " of this run (the same file): the run would overwrite it; give the facets another name");
  }
}

}  // namespace tavex
