// `tavex batch`: its command line, its input and output files, the progress line, the exit status.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "batch/batch.hpp"
#include "io/errors.hpp"
#include "io/result_file.hpp"

namespace tavex {

namespace {

class BatchUsageError : public std::runtime_error {
 public:
  explicit BatchUsageError(const std::string& message) : std::runtime_error(message) {}
};

struct BatchCommand {
  bool help = false;
  std::string in = "-";
  std::string out;  // "" standard output
  BatchOptions options;
};

const char* const kUsage =
    "Usage: tavex batch [IN] [-o OUT] [--threads N] [--unordered] [--shard I/N] [--first-line N]\n"
    "Reads JSON Lines (IN, or standard input when IN is '-' or absent), one particle per line, and writes one\n"
    "JSON line per input line to OUT (written atomically) or standard output:\n"
    "  {\"id\": ..., \"ok\": true, \"summary\": {...}}  or  {\"id\": ..., \"ok\": false, \"error\": \"...\", \"line\": N}\n"
    "A record: {\"id\": any, \"facets\": [{\"hkl\": [1,1,1], \"energy\": 1.283}, ...], \"lattice\": \"cubic:4.08\",\n"
    "  \"point_group\": \"m-3m\", \"size\": {\"diameter\": 50} | {\"volume\": V} | {\"natoms\": 5000, \"structure\": \"fcc\",\n"
    "  \"a\": 4.08, \"element\": \"Au\", \"rounding\": \"closest\"}, \"cell\": \"<POSCAR or extended XYZ text>\",\n"
    "  \"interface_energy\": -0.2, \"energy_unit\": \"J/m2\", \"sites\": true,\n"
    "  \"export\": {\"dir\": \"out\", \"formats\": [\"stl\", \"xyz\"]},\n"
    "  \"twinned\": {\"kind\": \"decahedron\", \"twin_energy\": 0.015, \"strain_energy\": 0.0017}}\n"
    "Options:\n"
    "  -o, --output OUT   write the output lines to OUT\n"
    "  --threads N        records computed at once (default: every core)\n"
    "  --unordered        write each record's line as soon as it is done, not in input order\n"
    "  --shard I/N        keep only the lines L with (L - 1) mod N = I (0 <= I < N)\n"
    "  --first-line N     the number of the input's first line (default 1), for a piece of a longer file\n"
    "  -h, --help         this text\n"
    "Exit status: 0 every record ok, 1 some record failed, 2 the input or the output could not be read or written,\n"
    "3 an internal error.\n";

long long whole_number(std::string_view option, std::string_view text, long long least) {
  long long v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || text.front() == '+' || ec != std::errc() || ptr != end || v < least)
    throw BatchUsageError("option '" + std::string(option) + "' needs an integer of at least " +
                          std::to_string(least) + ", found '" + std::string(text) + "'");
  return v;
}

void set_shard(BatchOptions& o, std::string_view v) {
  const size_t slash = v.find('/');
  const auto bad = [&] { return BatchUsageError("option '--shard' needs I/N with 0 <= I < N, found '" + std::string(v) + "'"); };
  if (slash == std::string_view::npos) throw bad();
  try {
    o.shard_index = whole_number("--shard", v.substr(0, slash), 0);
    o.shard_count = whole_number("--shard", v.substr(slash + 1), 1);
  } catch (const BatchUsageError&) {
    throw bad();
  }
  if (o.shard_index >= o.shard_count) throw bad();
}

BatchCommand parse_batch(int argc, char** argv) {
  BatchCommand c;
  bool in_given = false, options_ended = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (options_ended || word == "-" || word.empty() || word[0] != '-') {
      if (in_given) throw BatchUsageError("unexpected argument '" + std::string(word) + "' (one input at most)");
      c.in = std::string(word);
      in_given = true;
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    std::string name(word);
    std::optional<std::string_view> value;
    if (word.rfind("--", 0) == 0) {
      if (const size_t eq = word.find('='); eq != std::string_view::npos) {
        name = std::string(word.substr(0, eq));
        value = word.substr(eq + 1);
      }
    } else if (word.size() > 2) {
      name = std::string(word.substr(0, 2));
      value = word.substr(2);
    }
    const bool takes_value = name == "-o" || name == "--output" || name == "--threads" || name == "--shard" ||
                             name == "--first-line";
    if (!takes_value && name != "-h" && name != "--help" && name != "--unordered")
      throw BatchUsageError("unknown option '" + name + "'");
    if (!takes_value && value) throw BatchUsageError("option '" + name + "' takes no value");
    if (takes_value && !value) {
      if (i + 1 >= argc) throw BatchUsageError("option '" + name + "' needs a value");
      value = argv[++i];
    }
    if (name == "-h" || name == "--help") {
      c.help = true;
    } else if (name == "--unordered") {
      c.options.unordered = true;
    } else if (name == "-o" || name == "--output") {
      if (value->empty()) throw BatchUsageError("option '" + name + "' needs a file name, found ''");
      c.out = std::string(*value);
    } else if (name == "--threads") {
      c.options.threads = static_cast<unsigned>(std::min<long long>(whole_number(name, *value, 1), 1 << 30));
    } else if (name == "--shard") {
      set_shard(c.options, *value);
    } else {
      c.options.first_line = whole_number(name, *value, 1);
    }
  }
  return c;
}

// Once a second on a terminal: records done, records per second, failures; the last line stays.
class Progress {
 public:
  explicit Progress(const BatchCounts& counts) : counts_(counts) {
    if (::isatty(STDERR_FILENO) != 1) return;
    thread_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      while (!stop_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) show();
      show();
      std::fputc('\n', stderr);
    });
  }
  ~Progress() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stop_.notify_all();
    thread_.join();
  }

 private:
  void show() const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const long long done = counts_.done.load();
    std::fprintf(stderr, "\rtavex batch: %lld records, %.0f per second, %lld failed  ", done,
                 seconds > 0 ? static_cast<double>(done) / seconds : 0.0, counts_.failed.load());
    std::fflush(stderr);
  }

  const BatchCounts& counts_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread thread_;
};

// Closes the input descriptor it opened.
struct InputFile {
  int fd = STDIN_FILENO;
  std::string name = "standard input";
  explicit InputFile(const std::string& path) {
    if (path == "-") return;
    name = path;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw BatchInputError(path + ": " + std::strerror(errno));
  }
  ~InputFile() {
    if (fd != STDIN_FILENO) ::close(fd);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
};

// The output file, named as given in a message.
ResultFile open_output(const std::string& path) {
  try {
    return ResultFile::open(path);
  } catch (const FileError& e) {
    throw FileError(path + ": " + e.reason());
  }
}

}  // namespace

int batch_main(int argc, char** argv) {
  BatchCommand c;
  try {
    c = parse_batch(argc, argv);
  } catch (const BatchUsageError& e) {
    std::fprintf(stderr, "tavex batch: %s\nTry 'tavex batch --help'.\n", e.what());
    return 2;
  }
  if (c.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  BatchCounts counts;
  try {
    const InputFile in(c.in);
    // A failure unwinds past `out`: a file named by -o is then left as it was.
    if (c.out.empty()) {
      Console out;
      const Progress progress(counts);
      run_batch(in.fd, in.name, out, c.options, counts);
      out.flush();
    } else {
      ResultFile out = open_output(c.out);
      {
        const Progress progress(counts);
        run_batch(in.fd, in.name, out, c.options, counts);
      }
      out.close();
    }
  } catch (const BatchInputError& e) {
    std::fprintf(stderr, "tavex batch: %s\n", e.what());
    return 2;
  } catch (const FileError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavex batch: internal error: %s\n", e.what());
    return 3;
  }
  return counts.failed.load() > 0 ? 1 : 0;
}

}  // namespace tavex
