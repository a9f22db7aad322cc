// The facet family file: arbitrary bytes as the facet file of a fixed valid control
// setup, read by read_facet_file in mode 0 or 1 (chosen by the first byte), which
// classifies the families; then expanded and listed as the run does. A stop or a read error is an
// expected outcome and must leave the facet file untouched; in mode 1 a finished
// run must leave a file that reads back to the same planes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "io/errors.hpp"
#include "legacy/legacy.hpp"
#include "tavex/planes.hpp"

using namespace tavex;
using tavex::fuzz::broken;

namespace {

const double kFactors[4] = {1.0, 0.7, 1e-300, 1e300};

// The families read and expanded as the run does; the console goes to memory.
struct Read {
  Inputs inputs;
  Planes planes;
};

Read read_and_expand(const std::filesystem::path& dir, int mode, double factor) {
  const OutputDir out(dir);
  TextBuffer console;
  Read r;
  r.inputs.control.facet_file = "f.txt";
  r.inputs.control.modulus_mode = mode;
  r.inputs.control.modulus_factor = factor;
  read_facet_file(out, console, r.inputs);
  r.planes = expand_families(r.inputs);
  write_plane_file(r.planes, out, console);
  return r;
}

// Only the facet file and the plane table may be in the directory after a run;
// in particular no temporary file of the mode-1 rewrite.
void check_directory(const std::filesystem::path& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n != "f.txt" && n != "out.normals-multiplicity.txt") broken("a stray file is left: " + n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] & 1;
  const double factor = kFactors[(data[0] >> 1) & 3];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::filesystem::path& dir = fuzz::scratch_dir();
  const std::filesystem::path file = dir / "f.txt";
  fuzz::write_bytes(file, input);

  Read v;
  bool finished = false;
  try {
    v = read_and_expand(dir, mode, factor);
    finished = true;
  } catch (const Stop&) {
  } catch (const FileError& e) {
    fuzz::check_message(e.what());
  }
  check_directory(dir);
  const std::string after = fuzz::read_bytes(file);
  if (!finished || mode == 0) {
    if (after != input) broken("the facet file was changed by a stop, a read error or a mode-0 run");
    return 0;
  }
  // Mode 1: the rewritten file, read in mode 0, gives the same planes.
  Read w;
  try {
    w = read_and_expand(dir, 0, 1.0);
  } catch (const std::exception& e) {
    broken(std::string("the rewritten facet file does not read back: ") + e.what());
  }
  const std::vector<Plane>& pv = v.planes.planes;
  const std::vector<Plane>& pw = w.planes.planes;
  if (pw.size() != pv.size()) broken("the rewritten file gives another number of planes");
  for (size_t i = 0; i < pv.size(); ++i) {
    if (pw[i].hkl != pv[i].hkl) broken("the rewritten file gives other normals");
    if (pw[i].w != pv[i].w || pw[i].type != pv[i].type) broken("the rewritten file gives other values");
  }
  if (fuzz::read_bytes(file) != after) broken("a mode-0 run changed the facet file");
  return 0;
}
