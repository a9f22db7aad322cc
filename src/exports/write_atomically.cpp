#include "exports/exports.hpp"
#include "io/out_file.hpp"

namespace tavex {

// OutFile's replace mode is the atomic write every result file gets: a new file beside the name, renamed over
// it when complete.
void write_atomically(const std::filesystem::path& dir, const std::string& name, const std::string& bytes) {
  OutFile out = OutFile::open(dir / name);
  out.put(bytes);
  out.close();
}

}  // namespace tavex
