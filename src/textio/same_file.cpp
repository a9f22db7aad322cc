#include "textio/safe_files.hpp"

namespace tavex {

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  const std::optional<FileIdentity> ia = file_identity(a);
  if (!ia) return false;
  const std::optional<FileIdentity> ib = file_identity(b);
  return ib && *ia == *ib;
}

}  // namespace tavex
