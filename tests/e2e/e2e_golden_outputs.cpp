// Regression snapshot: each case under tests/fixtures/golden/ is run as a user runs
// it, and stdout, stderr, the exit status and every file left in the directory must
// equal the recorded ones byte for byte (large files by SHA-256). Speed work must
// not move a single byte; tests/fixtures/golden/update.sh records a new snapshot
// when an output is meant to change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "test_support.hpp"

using namespace tavex::test;
namespace fs = std::filesystem;

namespace {

const fs::path kGolden = fs::path(TAVEX_SOURCE_DIR) / "tests" / "fixtures" / "golden";
constexpr const char* kHashSuffix = ".sha256";

// FIPS 180-4 SHA-256, lower-case hex, as sha256sum prints it.
std::string sha256_hex(const std::string& data) {
  static constexpr std::array<uint32_t, 64> k = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
  std::array<uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::string m = data;
  const uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
  m.push_back(static_cast<char>(0x80));
  while (m.size() % 64 != 56) m.push_back('\0');
  for (int s = 56; s >= 0; s -= 8) m.push_back(static_cast<char>((bits >> s) & 0xff));
  auto rotr = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
  for (size_t block = 0; block < m.size(); block += 64) {
    std::array<uint32_t, 64> w{};
    for (int t = 0; t < 16; ++t)
      for (int b = 0; b < 4; ++b) w[t] = (w[t] << 8) | static_cast<unsigned char>(m[block + 4 * t + b]);
    for (int t = 16; t < 64; ++t) {
      const uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
      const uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
      w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::array<uint32_t, 8> r = h;
    for (int t = 0; t < 64; ++t) {
      const uint32_t S1 = rotr(r[4], 6) ^ rotr(r[4], 11) ^ rotr(r[4], 25);
      const uint32_t ch = (r[4] & r[5]) ^ (~r[4] & r[6]);
      const uint32_t t1 = r[7] + S1 + ch + k[t] + w[t];
      const uint32_t S0 = rotr(r[0], 2) ^ rotr(r[0], 13) ^ rotr(r[0], 22);
      const uint32_t maj = (r[0] & r[1]) ^ (r[0] & r[2]) ^ (r[1] & r[2]);
      const uint32_t t2 = S0 + maj;
      r = {t1 + t2, r[0], r[1], r[2], r[3] + t1, r[4], r[5], r[6]};
    }
    for (int i = 0; i < 8; ++i) h[i] += r[i];
  }
  std::string hex;
  char buf[9];
  for (uint32_t x : h) {
    std::snprintf(buf, sizeof buf, "%08x", x);
    hex += buf;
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
  for (const auto& e : fs::directory_iterator(src))
    if (e.is_regular_file()) fs::copy_file(e.path(), d / e.path().filename().string());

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

// The digest used for large files agrees with the standard test vectors.
TEST(GoldenOutputs, Sha256MatchesKnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex(std::string(1000, 'a')),
            "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

}  // namespace
