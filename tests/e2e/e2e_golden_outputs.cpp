// Regression snapshot: each case under tests/fixtures/golden/ is run as a user runs
// it, and stdout, stderr, the exit status and every file left in the directory must
// equal the recorded ones byte for byte (large files by SHA-256). Speed work must
// not move a single byte; tests/fixtures/golden/update.sh records a new snapshot
// when an output is meant to change.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "test_support.hpp"

using namespace tavex::test;
namespace fs = std::filesystem;

namespace {

const fs::path kGolden = fs::path(TAVEX_SOURCE_DIR) / "tests" / "fixtures" / "golden";
constexpr const char* kHashSuffix = ".sha256";

// SHA-256 in lower-case hex, as sha256sum prints it (OpenSSL's digest).
std::string sha256_hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1) return "(digest failed)";
  static const char hex_digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += hex_digits[digest[i] >> 4];
    hex += hex_digits[digest[i] & 15];
  }
  return hex;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// Where two texts first part, as "line N: expected «...» got «...»".
std::string first_difference(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> e = lines_of(expected), a = lines_of(actual);
  for (size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
    const std::string el = i < e.size() ? e[i] : "<end>";
    const std::string al = i < a.size() ? a[i] : "<end>";
    if (el != al) return "line " + std::to_string(i + 1) + ": expected «" + el + "» got «" + al + "»";
  }
  return "same lines, different line ends (" + std::to_string(expected.size()) + " vs " +
         std::to_string(actual.size()) + " bytes)";
}

std::vector<std::string> golden_cases() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kGolden))
    if (e.is_directory() && fs::exists(e.path() / "expected")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenOutputs : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenOutputs, EveryOutputByteAsRecorded) {
  const fs::path src = kGolden / GetParam();
  const fs::path expected = src / "expected";
  TempDir d;
  copy_files(src, d.path());

  const RunResult r = run_tavex(d.path());
  EXPECT_EQ(r.status, std::stoi(read_file(expected / "status")));
  const std::string out = read_file(expected / "stdout");
  EXPECT_TRUE(r.out == out) << "stdout, " << first_difference(out, r.out);
  EXPECT_EQ(r.err, read_file(expected / "stderr"));

  std::set<std::string> recorded, written;
  for (const auto& e : fs::directory_iterator(expected / "files")) {
    std::string name = e.path().filename().string();
    if (name.ends_with(kHashSuffix)) name.resize(name.size() - std::string(kHashSuffix).size());
    recorded.insert(name);
  }
  for (const auto& e : fs::directory_iterator(d.path())) written.insert(e.path().filename().string());
  EXPECT_EQ(written, recorded);

  for (const std::string& name : recorded) {
    if (!written.count(name)) continue;
    const std::string actual = d.read(name);
    const fs::path whole = expected / "files" / name;
    if (fs::exists(whole)) {
      const std::string want = read_file(whole);
      EXPECT_TRUE(actual == want) << name << ", " << first_difference(want, actual);
    } else {
      EXPECT_EQ(sha256_hex(actual), trimmed(read_file(whole.string() + kHashSuffix))) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenOutputs, ::testing::ValuesIn(golden_cases()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace
