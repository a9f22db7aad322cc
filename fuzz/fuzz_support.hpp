#pragma once
// Helpers shared by the fuzz targets: a scratch directory per fuzzing process and
// a loud failure for a broken invariant (libFuzzer then keeps the input).
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace tavex::fuzz {

// Created once per process and reused by every input; removed at exit.
inline const std::filesystem::path& scratch_dir() {
  static const std::filesystem::path dir = [] {
    std::string templ = (std::filesystem::temp_directory_path() / "tavex-fuzz-XXXXXX").string();
    if (!mkdtemp(templ.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratch_dir(), ec);
    });
    return std::filesystem::path(templ);
  }();
  return dir;
}

[[noreturn]] inline void broken(std::string_view what) {
  std::fprintf(stderr, "fuzz invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

inline void write_bytes(const std::filesystem::path& p, std::string_view data) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) broken("cannot write the scratch input");
}

inline std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) broken("an input file has disappeared");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A read error is one line for standard error: printable ASCII only, since
// quoted tokens show other bytes as \xNN.
inline void check_message(std::string_view m) {
  if (m.substr(0, 7) != "tavex: ") broken("a read error without the 'tavex: ' prefix");
  for (unsigned char c : m)
    if (c < 0x20 || c >= 0x7f) broken("a read error with a raw control or non-ASCII byte");
}

}  // namespace tavex::fuzz
