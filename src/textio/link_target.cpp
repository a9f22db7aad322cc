/*
 * Follows a chain of symbolic links by hand to the first path that is not a link; that path need
 * not exist, so a dangling link gives the name it points to.
 */
#include <system_error>

#include "textio/errors.hpp"
#include "textio/safe_files.hpp"

namespace tavex {

std::filesystem::path link_target(const std::filesystem::path& path, const std::string& display_name) {
  namespace fs = std::filesystem;
  fs::path p = path;
  // As the kernel does: at most 40 links in a chain.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
    const fs::path next = fs::read_symlink(p, ec);
    if (ec) throw FileError(display_name + ": cannot read the symbolic link: " + ec.message());
    // A relative target counts from the link's own directory: a/l pointing to ../b becomes a/../b.
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  throw FileError(display_name + ": cannot follow the symbolic link: " +
                  std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
}

}  // namespace tavex
