// out.normals-multiplicity.txt: one line per plane of the expansion, in plane order, and its console lines.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "legacy/legacy.hpp"
#include "test_support.hpp"

using namespace tavex;
using tavex::test::TempDir;

namespace {

using FamilySpec = test::FamilyLine;

// The families classified and expanded as the run does, the plane file written; the console it printed.
std::string write_planes(const TempDir& d, const std::vector<FamilySpec>& fams) {
  test::StageEnv env(d.path());
  write_plane_file(expand_families(test::classified_families(fams)), env.dir, env.console);
  return env.console.take();
}

}  // namespace

TEST(PlaneFile, OneLinePerPlaneWithItsLetterIndicesAndValue) {
  TempDir d;
  const std::string console =
      write_planes(d, {{'B', 0, 0, 1, 0.5, 1}, {'B', 1, 1, 1, 1.25, -1}, {'S', 1, 0, 0, 3.0, 0}});
  EXPECT_EQ(console,
            "\n  >>>>> out.normals-multiplicity.txt :: Normals with their explicit multiplicity\n"
            " --------------------------------------------------------------------------------\n");
  const auto lines = test::lines_of(d.read("out.normals-multiplicity.txt"));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], " 13");
  EXPECT_EQ(lines[1], " B    0    0    1  w    0.50000  x 1  == normali(    1,:)");
  EXPECT_EQ(lines[2], " B    1    1    1  w    1.25000  x 1  == normali(    2,:)");
  EXPECT_EQ(lines[13], " S    0   -1    0  w    3.00000  x 1  == normali(   13,:)");
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 57u);
}

TEST(PlaneFile, SixDigitPlaneNumberIsWrittenInFull) {
  TempDir d;
  std::vector<FamilySpec> fams(6250, FamilySpec{'S', 1, 2, 3, 1, -1});  // 100000 planes
  write_planes(d, fams);
  const std::string text = d.read("out.normals-multiplicity.txt");
  EXPECT_NE(text.find(" == normali(99999,:)\n"), std::string::npos);
  EXPECT_NE(text.find(" == normali( 100000,:)\n"), std::string::npos);
}
