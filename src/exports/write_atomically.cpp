#include "exports/exports.hpp"
#include "io/result_file.hpp"

namespace tavex {

// A result file is the atomic write every result file gets: a new file beside the name, renamed over
// it when complete.
void write_atomically(const std::filesystem::path& dir, const std::string& name, const std::string& bytes) {
  ResultFile out = ResultFile::open(dir / name);
  out.put(bytes);
  out.close();
}

}  // namespace tavex
