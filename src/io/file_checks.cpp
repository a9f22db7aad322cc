#include <string_view>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

#include "io/errors.hpp"
#include "io/safe_files.hpp"
#include "io/output_dir.hpp"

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
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  throw FileError(display_name + ": cannot follow the symbolic link: " +
                  std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
}

}  // namespace tavex

namespace tavex {

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace tavex

namespace tavex {

std::uint64_t free_space(const std::filesystem::path& dir) {
  struct statvfs s {};
  if (::statvfs(dir.c_str(), &s) != 0) return std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t blocks = s.f_bavail;
  const std::uint64_t size = s.f_frsize ? s.f_frsize : s.f_bsize;
  if (size != 0 && blocks > std::numeric_limits<std::uint64_t>::max() / size)
    return std::numeric_limits<std::uint64_t>::max();
  return blocks * size;
}

}  // namespace tavex

namespace tavex {

namespace {
// Beyond 2^53 a double no longer counts every integer: a loop over such a
// range would skip points.
constexpr double kLargestCount = 9007199254740992.0;

std::string number(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", x);
  return buf;
}
}  // namespace

void ensure_room(const std::filesystem::path& dir, const std::string& file, double records,
                 double bytes_per_record) {
  const double bytes = records * bytes_per_record;
  if (!std::isfinite(records) || !(records <= kLargestCount) || !std::isfinite(bytes))
    throw Stop(file + ": the run would write more records than can be counted (" +
               (std::isfinite(records) ? number(records) : std::string("no finite number of")) + ")");
  const double free = static_cast<double>(free_space(dir));
  if (bytes > free)
    throw Stop(file + ": the run would write " + number(records) + " records, about " + number(bytes) +
               " bytes, but the file system has " + number(free) + " bytes free");
}

}  // namespace tavex

namespace tavex {

bool NameList::surely_free(std::string_view name) const {
  return complete_ && !std::binary_search(names_.begin(), names_.end(), name);
}

NameList list_names(const std::filesystem::path& dir, size_t limit) {
  NameList list;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return list;
  std::vector<std::string> names;
  bool complete = true;
  while (const dirent* e = ::readdir(d)) {
    if (names.size() == limit) {
      complete = false;  // a crowded directory: asking each name is cheaper than reading it all
      break;
    }
    names.emplace_back(e->d_name);
  }
  ::closedir(d);
  if (!complete) return list;
  std::sort(names.begin(), names.end());
  list.complete_ = true;
  list.names_ = std::move(names);
  return list;
}

}  // namespace tavex

namespace tavex {

RunLock::RunLock(const std::filesystem::path& control_file, const std::string& display_name) {
  // Non-blocking open: a FIFO at the name must not hang the run here.
  const int fd = ::open(control_file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK)
      throw FileError(display_name + ": another run in this directory holds it; start again when that run has ended");
    return;  // a file system without locks: run unlocked, as before
  }
  fd_ = fd;
}

RunLock::~RunLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tavex

namespace tavex {

namespace {

// ".<result>.tavex-" and 16 lowercase hex digits, the result being one a run writes.
bool is_stale_temporary(std::string_view n) {
  constexpr std::string_view mark = ".tavex-";
  if (n.size() < 1 + mark.size() + 16 || n[0] != '.') return false;
  const std::string_view hex = n.substr(n.size() - 16);
  for (char c : hex)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  if (n.substr(n.size() - 16 - mark.size(), mark.size()) != mark) return false;
  const std::string_view result = n.substr(1, n.size() - 1 - mark.size() - 16);
  return result.rfind("out.", 0) == 0 || result.rfind("temp.", 0) == 0 || result == "ordinato.txt";
}

}  // namespace

StaleTemporaries remove_stale_temporaries(const std::filesystem::path& dir, NameList& listed) {
  std::vector<std::string> candidates;
  if (listed.complete_) {
    for (const std::string& n : listed.names_)
      if (is_stale_temporary(n)) candidates.push_back(n);
  } else if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (is_stale_temporary(e->d_name)) candidates.emplace_back(e->d_name);
    ::closedir(d);
  }
  StaleTemporaries removed;
  for (const std::string& n : candidates) {
    const std::filesystem::path p = dir / n;
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(p.c_str()) != 0) continue;
    ++removed.files;
    removed.bytes += static_cast<std::uint64_t>(st.st_size);
    if (listed.complete_) {
      const auto it = std::lower_bound(listed.names_.begin(), listed.names_.end(), n);
      if (it != listed.names_.end() && *it == n) listed.names_.erase(it);
    }
  }
  return removed;
}

}  // namespace tavex
