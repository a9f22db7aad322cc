// The control file: arbitrary bytes as Input_TAVEX.input, read by read_control_file.
// A stop or a read error is an expected outcome; the file must stay as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "io/errors.hpp"
#include "legacy/legacy.hpp"

using namespace tavex;
using tavex::fuzz::broken;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& dir = fuzz::scratch_dir();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path file = dir / "Input_TAVEX.input";
  fuzz::write_bytes(file, input);

  TextBuffer out;
  Control v;
  bool stopped = false;
  try {
    v = read_control_file(OutputDir(dir), out);
  } catch (const Stop&) {
    stopped = true;
  } catch (const FileError& e) {
    fuzz::check_message(e.what());
  }
  const std::string console = out.take();
  if (stopped) {
    // Both stops come after the four echo lines and print no mode line.
    size_t lines = 0;
    for (char c : console) lines += c == '\n';
    if (lines != 4) broken("a control-file stop without exactly the four echo lines");
  } else if (!console.empty()) {
    if (v.modulus_mode != 0 && v.modulus_mode != 1) broken("a bad mode accepted");
    if (v.modulus_mode == 1 && !(v.modulus_factor > 0.0)) broken("mode 1 accepted with factor <= 0");
  }
  if (fuzz::read_bytes(file) != input) broken("the control file was changed");
  return 0;
}
