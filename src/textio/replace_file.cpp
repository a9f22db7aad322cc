#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "textio/file_releaser.hpp"
#include "textio/safe_files.hpp"

namespace tavex {

int replace_file(const std::filesystem::path& temporary, const std::filesystem::path& target, bool existing_regular,
                 FileReleaser* releaser) {
  if (existing_regular) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
      struct stat st {};
      const bool gone = ::lstat(temporary.c_str(), &st) != 0 && errno == ENOENT;
      if (gone) return 0;
      if (S_ISREG(st.st_mode)) {
        // The old contents; a reader that holds them open keeps reading them. Held open past the unlink, they
        // are freed when the releaser closes them.
        const int old = releaser ? ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
        ::unlink(temporary.c_str());
        if (old >= 0) releaser->release(old);
        return 0;
      }
      // Something else took the name meanwhile: it goes back where it was, untouched.
      if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) return -1;
    } else if (errno != EINVAL && errno != ENOSYS && errno != ENOENT && errno != ENOTSUP) {
      return -1;
    }
  }
  return ::rename(temporary.c_str(), target.c_str());
}

}  // namespace tavex
