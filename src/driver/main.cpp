#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "cli/options.hpp"
#include "driver/driver.hpp"

// A standard stream closed by the caller would hand its descriptor to the first
// file the run opens, and console text would end up in a result file.
static void reserve_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    const int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (got != fd && got != -1) ::close(got);
  }
}

int main() {
  reserve_standard_streams();
  const tavex::Options options;
  tavex::OutFile console = tavex::OutFile::standard_output();
  const tavex::RunContext ctx{options.dir, console, stdin, stderr, options};
  tavex::Model model;
  return tavex::run_main(ctx, stderr, model);
}
