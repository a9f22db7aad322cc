#pragma once
// File-system helpers for writing results safely: exclusive temporary files, the
// run lock, the real target of a link, file identities and free-space checks.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavex {

class FileReleaser;
class OutputDir;

// Creates a new, empty file in dir named "." + stem + ".tavex-" + 16 hex digits
// from random(), with O_CREAT|O_EXCL (whatever sits at a taken name, a planted
// link included, is never opened or followed; the next name is tried) and the
// permission bits 0666 less the umask. Returns the open descriptor (write only,
// close-on-exec) and sets path to the file's path. random: the name source
// (default: the kernel's random bytes; tests pass a fixed sequence).
// Errors: returns -1 with errno set (the directory is not writable, ...).
int create_temporary(const std::filesystem::path& dir, const std::string& stem, std::filesystem::path& path,
                     const std::function<std::uint64_t()>& random = {});

// Opens a new file in dir that has no name yet (O_TMPFILE, read and write, close-on-exec, the permission bits
// 0666 less the umask): nobody sees it until link_unnamed names it, and it vanishes with its descriptor when the
// run stops or is killed first. Returns the descriptor, or -1 with errno set where the file system (or the
// kernel) has no such files: the caller then makes a named temporary.
int open_unnamed(const std::filesystem::path& dir);

// Names the complete unnamed file open at fd `target`. Where the name is free, the file is linked there
// (by the descriptor itself where the kernel allows it and `by_descriptor`, else through fd_dir / fd; linkat
// neither follows nor replaces anything). Where it was taken meanwhile, or the file cannot be linked, its
// contents are copied to a named temporary that replace_file puts in place of whatever is at target. fd stays
// open. Returns 0, or -1 with errno set (a directory at target: EISDIR).
int link_unnamed(int fd, const std::filesystem::path& target, const std::filesystem::path& fd_dir = "/proc/self/fd",
                 bool by_descriptor = true);

// write(2) until all n bytes of p are written (a short write goes on, EINTR is retried); false with errno set.
bool write_all(int fd, const char* p, size_t n);

// Puts the complete file `temporary` in place of `target` atomically: a reader of target sees the old file or
// the new one, never a part. existing_regular: a regular file sat at target when the temporary was made. Then the
// two are exchanged (renameat2 RENAME_EXCHANGE) and the old file, now under the temporary's name, is removed: a
// rename over an existing file makes ext4 write the new one back at once (its auto_da_alloc rule), an exchange
// does not. When what came back is no regular file (it changed meanwhile), it is exchanged back, never removed;
// then, and where the file system cannot exchange, or for anything else at target (nothing, a link, a FIFO:
// replaced, never followed), a plain rename. With a releaser the old contents are unlinked but held open and
// handed to it, so that freeing their blocks does not hold up the caller. Returns 0, or -1 with errno set (a
// directory at target: EISDIR).
int replace_file(const std::filesystem::path& temporary, const std::filesystem::path& target, bool existing_regular,
                 FileReleaser* releaser = nullptr);

// The file a path names after every symbolic link is followed (the path itself
// when it is no link). A link whose target does not exist resolves to that target.
// Throws FileError naming display_name on a link loop or an unreadable link.
std::filesystem::path link_target(const std::filesystem::path& path, const std::string& display_name);

// The device and inode of the file a path names after links; none when it does not exist (or cannot be asked).
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);

// Bytes an unprivileged writer may still use on the file system holding dir
// (statvfs f_bavail x f_frsize); the largest value when it cannot be asked.
std::uint64_t free_space(const std::filesystem::path& dir);

// Stops the run (Stop, exit 1) before a file of `records` records of
// bytes_per_record bytes each is written, when the count is not finite, does not
// fit 2^53 (the loops could no longer count it) or the bytes exceed the free
// space of dir. The message gives the file, the count, the estimated bytes and
// the free space. records: a count worked out in double so that it cannot wrap.
void ensure_room(const std::filesystem::path& dir, const std::string& file, double records,
                 double bytes_per_record);

// Copies the file dir / from to the result file dir / to, opened through dir as every result is (put in place
// when complete). Throws FileError "<to>: cannot copy <from> to it: <the system's reason>".
void copy_result(const OutputDir& dir, const std::string& from, const std::string& to);

// An advisory lock (flock) on the control file held for the whole run, so that a
// second run in the same directory stops at once instead of reading the first
// one's files. No lock is taken when the file cannot be opened or is no regular
// file (the reader then reports it). Throws FileError naming display_name when
// another process holds the lock. Released at destruction; leaves no file behind.
class RunLock {
 public:
  RunLock(const std::filesystem::path& control_file, const std::string& display_name);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace tavex
