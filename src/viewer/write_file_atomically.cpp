/*
 * Writes the content to a hidden sibling file and renames it over the target, so a reader of the
 * path finds the old file or the whole new one.
 */
#include <random>
#include <system_error>

#include "textio/errors.hpp"
#include "textio/out_file.hpp"
#include "viewer/viewer.hpp"

namespace tavex {

void write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  namespace fs = std::filesystem;
  const std::string name = path.filename().string();
  // In the target's own directory, because a rename cannot cross file systems; the random number
  // keeps concurrent writers apart.
  const fs::path tmp = path.parent_path() / ("." + name + ".tavex-" + std::to_string(std::random_device{}()));
  try {
    try {
      OutFile out = OutFile::open(tmp);
      out.put(content);
      out.close();
    } catch (const FileError& e) {
      // Name the file the user asked for, not the hidden temporary one.
      const std::string m = e.what();
      throw FileError(path.string() + ": cannot be written: " + m.substr(m.rfind(": ") + 2));
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) throw FileError(path.string() + ": cannot replace the file: " + ec.message());
  } catch (...) {
    // With an error code, a failed removal cannot replace the exception being rethrown.
    std::error_code ec;
    fs::remove(tmp, ec);
    throw;
  }
}

}  // namespace tavex
