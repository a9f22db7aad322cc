#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string_view>

#include "app/cli.hpp"
#include "app/run.hpp"
#include "batch/batch.hpp"

// A standard stream closed by the caller would hand its descriptor to the first
// file the run opens, and console text would end up in a result file.
static void reserve_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    const int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (got != fd && got != -1) ::close(got);
  }
}

// A run makes and frees file buffers and chunk texts of up to a megabyte one after another: from the heap that
// grows in steps of 2 MiB and is not given back below 8 MiB, they cost no system call each (a short run made
// about twenty). Blocks of 2 MiB and more are still mapped apart and returned when freed.
static void tune_allocator() {
  ::mallopt(M_MMAP_THRESHOLD, 2 << 20);
  ::mallopt(M_TOP_PAD, 2 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 8 << 20);
}

int main(int argc, char** argv) {
  // A file-size limit then makes the write fail ("File too large", naming the file) instead of killing the run.
  std::signal(SIGXFSZ, SIG_IGN);
  reserve_standard_streams();
  if (argc >= 2 && std::string_view(argv[1]) == "shape") return tavex::shape_main(argc, argv);
  // The batch mode's records allocate on every thread at once: it keeps the allocator's own settings.
  if (argc >= 2 && std::string_view(argv[1]) == "batch") return tavex::batch_main(argc, argv);
  tune_allocator();
  tavex::Options options;
  try {
    options = tavex::parse_options(argc, argv);
  } catch (const tavex::CommandLineError& e) {
    std::fprintf(stderr, "%s\n", tavex::usage_message(e).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(tavex::usage_text().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(tavex::version_text().c_str(), stdout);
    return 0;
  }
  tavex::Console console;
  const tavex::RunContext ctx{options.dir, console, stdin, stderr, options};
  tavex::Model model;
  return tavex::run_main(ctx, stderr, model);
}
