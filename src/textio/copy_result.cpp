/*
 * Copies one file of the output directory to another in 64 KiB blocks, reading straight into the
 * output's buffer. Failures raised as FileError while copying are rethrown with a prefix naming
 * both files.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "textio/errors.hpp"
#include "textio/out_file.hpp"
#include "textio/output_dir.hpp"
#include "textio/safe_files.hpp"

namespace tavex {

void copy_result(const OutputDir& dir, const std::string& from, const std::string& to) {
  const std::string prefix = to + ": cannot copy " + from + " to it: ";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(dir.path(from).c_str(), "rb"), &std::fclose);
  if (!in) throw FileError(prefix + std::strerror(errno));
  try {
    OutFile out = dir.open(to);
    for (;;) {
      char* p = out.room(size_t{1} << 16);
      const size_t n = std::fread(p, 1, size_t{1} << 16, in.get());
      out.advance(p + n);
      // A zero count means either end of file or a read error; ferror below tells them apart
      // before the copy is closed.
      if (n == 0) break;
    }
    if (std::ferror(in.get())) throw FileError(from + ": read failed: " + std::strerror(errno));
    out.close();
  } catch (const FileError& e) {
    throw FileError(prefix + e.reason());  // the system's reason, the copy named
  }
}

}  // namespace tavex
