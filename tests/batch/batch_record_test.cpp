// batch_record, the one call a front end makes per record (the Python module's tavex.batch binds it): the line
// number it is given, one line of output, the same text from every thread at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "batch/batch.hpp"

namespace {

std::vector<std::string> records() {
  std::vector<std::string> r;
  for (int i = 0; i < 24; ++i) {
    const std::string w = std::to_string(1.0 + 0.01 * i);
    r.push_back("{\"id\": " + std::to_string(i) + ", \"facets\": [{\"hkl\": [1, 1, 1], \"energy\": 1.0}, {\"hkl\": [1, 0, 0], "
                "\"energy\": " + w + "}], \"point_group\": \"m-3m\"" +
                (i % 5 == 0 ? std::string(", \"size\": {\"natoms\": 800, \"structure\": \"fcc\", \"a\": 0.4}") : "") +
                "}");
  }
  r.push_back("{\"id\": \"bad\", \"facets\": [{\"hkl\": [0, 0, 0], \"energy\": 1.0}]}");
  r.push_back("not json");
  return r;
}

TEST(BatchRecord, OneLineForEachRecordWithTheLineItIsGiven) {
  const std::vector<std::string> in = records();
  for (size_t i = 0; i < in.size(); ++i) {
    const tavex::RecordOutput out = tavex::run_record(in[i], 1000 + static_cast<long long>(i));
    EXPECT_EQ(out.line.find('\n'), std::string::npos);
    EXPECT_EQ(out.line, tavex::batch_record(in[i], 1000 + static_cast<long long>(i)));
    const bool bad = i + 2 >= in.size();
    EXPECT_EQ(out.ok, !bad) << out.line;
    if (bad) {
      EXPECT_NE(out.line.find(",\"line\":" + std::to_string(1000 + i) + "}"), std::string::npos) << out.line;
    } else {
      EXPECT_EQ(out.line.rfind("{\"id\":" + std::to_string(i) + ",\"ok\":true,\"summary\":{", 0), 0u) << out.line;
    }
  }
}

TEST(BatchRecord, ThreadsAtOnceGiveTheSerialText) {
  const std::vector<std::string> in = records();
  std::vector<std::string> serial;
  for (size_t i = 0; i < in.size(); ++i) serial.push_back(tavex::batch_record(in[i], static_cast<long long>(i) + 1));
  std::vector<std::vector<std::string>> got(8, std::vector<std::string>(in.size()));
  std::vector<std::thread> pool;
  for (size_t t = 0; t < got.size(); ++t) {
    pool.emplace_back([&, t] {
      // Each thread in its own order, so that different records run side by side.
      for (size_t k = 0; k < in.size(); ++k) {
        const size_t i = (k * 7 + t * 5) % in.size();
        got[t][i] = tavex::batch_record(in[i], static_cast<long long>(i) + 1);
      }
    });
  }
  for (auto& th : pool) th.join();
  for (const auto& g : got) EXPECT_EQ(g, serial);
}

}  // namespace
