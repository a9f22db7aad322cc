// The files formatted in runs on several threads (the facet files, the point cloud, the scratch files of the
// search) hold the bytes a run on one thread writes, also when values overflow their fields in some runs (those
// runs are written again on one thread, and their notes come out as a one-thread run prints them).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "test_support.hpp"

using namespace tavex::test;

TEST(SplitFiles, ManyPlanesSameBytesForAnyThreadCount) {
  // w times 1: every field fits; 1e6: the fan files' f10.3 coordinates overflow; 1e10: the cloud's f20.10 too.
  for (double scale : {1.0, 1e6, 1e10}) {
    std::map<std::string, std::string> first;
    RunResult first_run;
    for (const char* threads : {"1", "3", "15"}) {
      TempDir d;
      d.write("many.facets", many_plane_facets(scale));
      // 60 segments per edge: tens of thousands of cloud points, several runs of them.
      d.write("Input_TAVEX.input", control_file("many.facets", 0, 1.0, 0, 1, 1.0, 0, 60));
      const RunResult r = run_tavex(d.path(), "", {"--threads", threads});
      ASSERT_EQ(r.status, 0) << r.err;
      const std::map<std::string, std::string> files = directory_files(d.path());
      ASSERT_GT(lines_of(files.at("out.solid_by_points.xyz")).size(), 30000u);
      ASSERT_GT(lines_of(files.at("out.colored-surfaces.xyz")).size(), 5000u);
      if (first.empty()) {
        first = files;
        first_run = r;
        if (scale > 1.0) {
          EXPECT_NE(r.err.find("out.colored-surfaces.xyz"), std::string::npos) << r.err;
        }
        if (scale > 1e9) {
          EXPECT_NE(r.err.find("out.solid_by_points.xyz"), std::string::npos) << r.err;
        }
        continue;
      }
      EXPECT_EQ(r.out, first_run.out) << scale << " threads " << threads;
      EXPECT_EQ(r.err, first_run.err) << scale << " threads " << threads;
      ASSERT_EQ(files.size(), first.size());
      for (const auto& [name, content] : first) EXPECT_TRUE(files.at(name) == content) << name << " " << scale
                                                                                      << " threads " << threads;
    }
  }
}
