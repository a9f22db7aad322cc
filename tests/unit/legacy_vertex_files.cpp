// Merging the inside records into vertices (build_polyhedron), and the three files written from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "io/errors.hpp"
#include "io/free_format.hpp"
#include "io/free_reader.hpp"
#include "legacy/legacy.hpp"
#include "tavex/measures.hpp"
#include "tavex/polyhedron.hpp"
#include "tavex/tolerances.hpp"
#include "test_support.hpp"
#include "wulff_vertices_fixture.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

struct Record {
  double x, y, z;
  int i, j, k;
};

// Inside records as the triple search hands them on, from 1-based plane labels.
std::vector<VertexRecord> records_of(const std::vector<Record>& records) {
  std::vector<VertexRecord> out;
  for (const auto& r : records) out.push_back({{r.x, r.y, r.z}, {r.i - 1, r.j - 1, r.k - 1}});
  return out;
}

struct Result {
  int V = -1;
  int P = -1;  // the longest plane list, at least 3
  Polyhedron solid;
  LegacyMeasures measures;
};

// The vertices of the records, their measures and the vertex files, as the run makes them.
Result run_list(StageEnv& env, const Planes& planes, const std::vector<VertexRecord>& records) {
  Result r;
  r.solid = build_polyhedron(planes, records);
  r.measures = legacy_measures(Inputs{}, planes, r.solid);
  write_vertex_files(planes, r.solid, r.measures, env.dir, env.console);
  r.V = static_cast<int>(r.solid.vertices.size());
  r.P = 3;
  for (const auto& q : r.solid.vertex_planes) r.P = std::max(r.P, static_cast<int>(q.size()));
  return r;
}

// The tolerances of a solid whose length scale is s (a power of ten).
Tolerances at_scale(double s) {
  const Tolerances t = Tolerances::for_largest_w(s);
  EXPECT_EQ(t.scale, s);
  return t;
}

// Plane labels of the vertex lines: the count in columns 56-57, then 7 columns per label from 66.
std::vector<std::vector<int>> planes_of(const std::string& vertices_file) {
  std::vector<std::vector<int>> out;
  const auto lines = lines_of(vertices_file);
  for (size_t n = 1; n < lines.size(); ++n) {
    const std::string& l = lines[n];
    const int count = std::stoi(l.substr(55, 2));
    std::vector<int> labels;
    for (int q = 0; q < count; ++q) labels.push_back(std::stoi(l.substr(65 + 7 * static_cast<size_t>(q), 7)));
    out.push_back(labels);
  }
  return out;
}

const char* const kVerticesHeader = " #Vertex       x            y            z       number_facets       Facet_labels";

const std::vector<std::string> kDistanceHeader = {
    " # This lists the distance of the vertices from the first B-type facet met in the input file",
    " #     1             2            3               4                   5    = number of columns",
    " # vertex_label\t   x\t\ty\t\tz\t   distance_point_facet_B",
};

const std::vector<std::string> kPlotOpening = {
    " unset label ", "", " set xlabel 'x' ", " set ylabel 'y' ", " set zlabel 'z' ", "",
    " #set view 70,350,1,1", " set view 0,0,1,1", "",
};

const std::vector<std::string> kPlotClosing = {
    "",
    " sp 'out.gnuplot.xyz' w lp lt -1 pt 7 ps 0.7 t 'Wulff Solid'",
    " #",
    " #----------------- Start baricenter facets ----------------------------------",
    " # Uncomment lines here to see the baricenters of the facets",
    " # rep 'out.gnuplot-triangulation-facets.xyz' w lp pt 4 ps 1 lt 1 t 'Baricenter Facets'   ## baricenter and "
    "triangulation for areas",
    " #----------------- end  baricenter facets ----------------------------------",
    " #",
    " #------------------- Start coloured facets ----------------------",
    " # Uncomment here below to see coloured facets according to family",
    " # set pm3d",
    " # set style data pm3d",
    " # rep 'out.colored-surfaces.xyz' u 1:2:3:4 ",
    " #------------------- end coloured facets ------------------------",
};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(VertexList, CubeGivesEightCornersWithThreePlanes) {
  TempDir dir;
  StageEnv env(dir.path());
  const Planes planes = cube_planes();
  const std::vector<VertexRecord> recs = triple_loop_records(planes);
  ASSERT_EQ(recs.size(), 8u);
  const Result r = run_list(env, planes, recs);
  EXPECT_EQ(r.V, 8);
  EXPECT_EQ(r.P, 3);

  auto corner = [](int label, bool px, bool py, bool pz, int a, int b, int c) {
    auto coord = [](bool plus) { return plus ? std::string("      1.00000") : std::string("     -1.00000"); };
    return "    " + std::to_string(label) + "    " + coord(px) + coord(py) + coord(pz) + "     x " + " 3" +
           "        " + "      " + std::to_string(a) + "      " + std::to_string(b) + "      " + std::to_string(c);
  };
  const std::vector<std::string> want = {
      kVerticesHeader,
      corner(1, true, true, true, 1, 3, 5),    corner(2, true, true, false, 1, 3, 6),
      corner(3, true, false, true, 1, 4, 5),   corner(4, true, false, false, 1, 4, 6),
      corner(5, false, true, true, 2, 3, 5),   corner(6, false, true, false, 2, 3, 6),
      corner(7, false, false, true, 2, 4, 5),  corner(8, false, false, false, 2, 4, 6),
  };
  EXPECT_EQ(lines_of(dir.read("out.vertices.dat")), want);

  const auto dist = lines_of(dir.read("out.distance-vertices-B.dat"));
  ASSERT_EQ(dist.size(), 3u + 8u);
  for (size_t n = 3; n < dist.size(); ++n) EXPECT_EQ(dist[n], " NO BASE !!!!");
  EXPECT_EQ(r.measures.height, 0.0);
  EXPECT_EQ(r.measures.highest_vertex, 0);

  EXPECT_EQ(env.console.take(),
            "  >>>>> out.vertices.dat :: Given vertex label ==>  coordinate and planes that crosses them { 8  "
            "vertices}\n"
            "  >>>>> out.plot-gnuplot.plt :: Use it in gnuplot to see vertices labels and the solid \n"
            "\n"
            "  >>>>> out.distance-vertices-B.dat  :: distance points from the FIRST FOUND base B\n");
}

// Four side planes meet in the apex, found once per triple of them; the base
// plane gives the heights.
TEST(VertexList, SquarePyramidApexIsOneVertexWithFourPlanes) {
  TempDir dir;
  StageEnv env(dir.path());
  const Planes pyramid =
      make_planes({{1, 0, 1, 1.0}, {-1, 0, 1, 1.0}, {0, 1, 1, 1.0}, {0, -1, 1, 1.0}, {0, 0, 1, 0.5, 'B'}});
  const std::vector<VertexRecord> recs = triple_loop_records(pyramid);
  ASSERT_EQ(recs.size(), 8u);  // four apex records, four base corners
  const Result r = run_list(env, pyramid, recs);
  EXPECT_EQ(r.V, 5);
  EXPECT_EQ(r.P, 4);
  const auto planes = planes_of(dir.read("out.vertices.dat"));
  ASSERT_EQ(planes.size(), 5u);
  EXPECT_EQ(planes[0], (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(planes[1], (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(planes[4], (std::vector<int>{2, 4, 5}));
  EXPECT_EQ(lists_of(r.solid.vertex_planes)[0], (std::vector<int>{0, 1, 2, 3}));
  EXPECT_NEAR(r.measures.height, std::sqrt(2.0), 1e-14);
  EXPECT_EQ(r.measures.highest_vertex, 1);
  const auto dist = lines_of(dir.read("out.distance-vertices-B.dat"));
  ASSERT_EQ(dist.size(), 8u);
  EXPECT_EQ(dist[3], "    1        0.00000        0.00000        1.41421        1.41421");
  EXPECT_EQ(dist[4], "    2        0.91421        0.91421        0.50000        0.50000");
}

// Merge when strictly closer than 1e-3 to the group's first point (Euclidean).
TEST(VertexList, MergeTolerance) {
  struct Case {
    double dx, dy, dz;
    int V;
  } cases[] = {
      {0.0009, 0, 0, 1},      {0, 0.0009, 0, 1},      {0, 0, -0.0009, 1},     {0.0011, 0, 0, 2},
      {0, -0.0011, 0, 2},     {0, 0, 0.0011, 2},      {0.0005, 0.0005, 0.0005, 1},
      {0.0006, 0.0006, 0.0006, 2},  // 0.00104 apart although each axis is within 1e-3
  };
  // The offsets are written for a merge distance of 1e-3 and scaled to the merge distance of each length scale:
  // the same verdicts at every scale.
  for (const double scale : {1e4, 1.0, 1e-3}) {
    for (const auto& c : cases) {
      TempDir dir;
      StageEnv env(dir.path());
      Planes planes = cube_planes();
      planes.tol = at_scale(scale);
      const double u = tavex::tol::kVertexMerge * scale / 1e-3;
      const Result r = run_list(
          env, planes,
          records_of({{0.25, -0.5, 1.0, 1, 2, 3}, {0.25 + u * c.dx, -0.5 + u * c.dy, 1.0 + u * c.dz, 2, 3, 4}}));
      EXPECT_EQ(r.V, c.V) << c.dx << " " << c.dy << " " << c.dz << " at scale " << scale;
      EXPECT_EQ(r.P, c.V == 1 ? 4 : 3);
      const auto listed = planes_of(dir.read("out.vertices.dat"));
      if (c.V == 1) {
        EXPECT_EQ(listed[0], (std::vector<int>{1, 2, 3, 4}));
      }
    }
  }
}

// Each record is compared with the group's first point only, and that point
// gives the coordinates.
TEST(VertexList, GroupingIsNotTransitiveAndKeepsTheFirstPoint) {
  TempDir dir;
  StageEnv env(dir.path());
  Planes planes = cube_planes();
  planes.tol = at_scale(1e-3 / tavex::tol::kVertexMerge);  // a merge distance of 1e-3, as the points below are spaced
  const Result r = run_list(
      env, planes,
      records_of({{0.0, 0, 0, 1, 2, 3}, {0.0006, 0, 0, 1, 2, 4}, {0.0012, 0, 0, 1, 3, 5}, {0.00121, 0, 0, 2, 3, 6}}));
  EXPECT_EQ(r.V, 2);
  const auto lines = lines_of(dir.read("out.vertices.dat"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(0, 48), "    1          0.00000      0.00000      0.00000");
  EXPECT_EQ(lines[2].substr(0, 48), "    2          0.00120      0.00000      0.00000");
  EXPECT_EQ(planes_of(dir.read("out.vertices.dat")),
            (std::vector<std::vector<int>>{{1, 2, 3, 4}, {1, 3, 5, 2, 6}}));
}

// No fixed limit of planes per vertex, and the list starts afresh for each vertex.
TEST(VertexList, VertexWithTwentyPlanesIsListedWhole) {
  TempDir dir;
  StageEnv env(dir.path());
  const int triples[][3] = {{1, 2, 3},    {1, 4, 5},    {2, 6, 7},    {8, 9, 10},
                            {3, 11, 12},  {13, 14, 15}, {16, 17, 18}, {19, 20, 1}};
  std::vector<Record> recs;
  int n = 0;
  for (const auto& t : triples) recs.push_back({1.0 + 1e-7 * n++, 2.0, 3.0, t[0], t[1], t[2]});
  recs.push_back({5.0, 5.0, 5.0, 1, 2, 3});
  recs.push_back({1.0, 2.0, 3.0 + 5e-4, 20, 19, 18});
  Planes planes = plain_planes(20);
  planes.tol = at_scale(1e-3 / tavex::tol::kVertexMerge);  // a merge distance of 1e-3, as the points above are spaced
  const Result r = run_list(env, planes, records_of(recs));
  EXPECT_EQ(r.V, 2);
  EXPECT_EQ(r.P, 20);
  const auto lines = lines_of(dir.read("out.vertices.dat"));
  ASSERT_EQ(lines.size(), 3u);
  std::string want = "    1          1.00000      2.00000      3.00000     x 20        ";
  for (int q = 1; q <= 20; ++q) want += (q < 10 ? "      " : "     ") + std::to_string(q);
  EXPECT_EQ(lines[1], want);
  EXPECT_EQ(lines[2], "    2          5.00000      5.00000      5.00000     x  3              1      2      3");
}

// A plane that repeats an earlier one never enters a vertex's list, also when it
// is among the labels of the record that starts the vertex.
TEST(VertexList, CopiesAreNotEntered) {
  TempDir dir;
  StageEnv env(dir.path());
  Planes planes = plain_planes(7);
  planes.planes[3].is_copy = true;
  planes.planes[6].is_copy = true;
  const Result r = run_list(
      env, planes,
      records_of({{1, 1, 1, 1, 2, 4}, {1, 1, 1, 1, 2, 3}, {1, 1, 1, 3, 4, 5}, {1, 1, 1, 5, 6, 7}, {2, 2, 2, 4, 6, 7}}));
  EXPECT_EQ(r.V, 2);
  EXPECT_EQ(r.P, 5);
  EXPECT_EQ(planes_of(dir.read("out.vertices.dat")), (std::vector<std::vector<int>>{{1, 2, 3, 5, 6}, {6}}));
  EXPECT_EQ(lists_of(r.solid.vertex_planes), (std::vector<std::vector<int>>{{0, 1, 2, 4, 5}, {5}}));
}

TEST(VertexList, NoRecordsGivesHeadersOnly) {
  TempDir dir;
  StageEnv env(dir.path());
  const Result r = run_list(env, cube_planes(), {});
  EXPECT_EQ(r.V, 0);
  EXPECT_EQ(r.P, 3);
  EXPECT_EQ(dir.read("out.vertices.dat"), std::string(kVerticesHeader) + "\n");
  EXPECT_EQ(lines_of(dir.read("out.distance-vertices-B.dat")), kDistanceHeader);
  EXPECT_EQ(lines_of(dir.read("out.plot-gnuplot.plt")), joined(kPlotOpening, kPlotClosing));
}

// The vertices handed on are the values out.vertices.dat holds: a free-format
// read of the file gives the same doubles, bit for bit, also for a value too
// wide for its field (written in full, and noted once per field).
TEST(VertexList, HandedOnVerticesAreTheFilesValues) {
  TempDir dir;
  StageEnv env(dir.path());
  const Result r = run_list(env, plain_planes(120),
                            records_of({{0.123456789, -2.000005, 1e-6, 1, 2, 3},
                                        {-2000000.000004, 3.0, 12345678.987654321, 4, 5, 6},
                                        {-0.000004, 7.5, 0.1, 7, 8, 9}}));
  ASSERT_EQ(r.V, 3);
  EXPECT_EQ(r.solid.vertices[1][0], -2000000.000004);
  FreeReader in = FreeReader::from_string(dir.read("out.vertices.dat"), "out.vertices.dat");
  in.read({});
  for (const auto& x : r.solid.printed_vertices) {
    int label = 0;
    double f[3];
    in.read({FreeReader::integer(label, "label"), FreeReader::real(f[0], "x"), FreeReader::real(f[1], "y"),
             FreeReader::real(f[2], "z")});
    for (int c = 0; c < 3; ++c) EXPECT_EQ(std::memcmp(&f[c], &x[static_cast<size_t>(c)], sizeof f[c]), 0) << label;
  }
  EXPECT_EQ(lines_of(dir.read("out.vertices.dat"))[2].substr(0, 52),
            "    2     -2000000.00000      3.00000 12345678.98765");
  EXPECT_EQ(env.notes.noted().size(), 2u) << "x and z, two fields of the line";
}

// A vertex on 100 planes or more: the count is written in full, the labels
// follow in their columns and the list handed on is whole.
TEST(VertexList, PlaneCountAbove99IsWrittenInFull) {
  TempDir dir;
  StageEnv env(dir.path());
  std::vector<Record> recs;
  for (int t = 0; t < 35; ++t) recs.push_back({1.0, 2.0, 3.0, 3 * t + 1, 3 * t + 2, 3 * t + 3});
  const Result r = run_list(env, plain_planes(105), records_of(recs));
  ASSERT_EQ(r.V, 1);
  ASSERT_EQ(r.solid.vertex_planes[0].size(), 105u);
  const std::string line = lines_of(dir.read("out.vertices.dat"))[1];
  EXPECT_EQ(line.substr(0, 67), "    1          1.00000      2.00000      3.00000     x  105        ");
  EXPECT_EQ(line.substr(67, 14), "      1      2");
  EXPECT_EQ(line.size(), 67u + 7 * 105);
  ASSERT_EQ(env.notes.noted().size(), 1u);
  EXPECT_NE(env.notes.noted().begin()->find("out.vertices.dat: field 5 (i2)"), std::string::npos);
}

// Every file column for column, with a base plane (0 0 -1): the height is -z.
TEST(VertexList, FileFormatsColumnByColumn) {
  TempDir dir;
  StageEnv env(dir.path());
  Planes planes =
      make_planes({{1, 0, 0, 1.0}, {0, 1, 0, 1.0}, {0, 0, 1, 1.0}, {1, 1, 1, 1.0}, {0, 0, -1, 0.5, 'B'}});
  planes.tol = at_scale(1e-3 / tavex::tol::kVertexMerge);  // a merge distance of 1e-3: records 1 and 3 are one vertex
  ASSERT_EQ(planes.base, 4);
  const Result r = run_list(env, planes, records_of({{1.5, -2.25, 0.125, 1, 2, 3},
                      {-1234.56789, 0.000004, -0.000006, 2, 4, 5},
                      {1.5, -2.25, 0.1255, 1, 3, 4},
                      {3.0, 4.0, -0.000006, 1, 2, 5},
                      {123456.5, -99999.25, 1.0, 3, 4, 5}}));
  ASSERT_EQ(r.V, 4);
  EXPECT_EQ(r.P, 4);
  EXPECT_EQ(r.measures.height, 6e-6);
  EXPECT_EQ(r.measures.highest_vertex, 2) << "the first of two vertices at the greatest height";

  const std::vector<std::string> vertices = {
      kVerticesHeader,
      "    1          1.50000     -2.25000      0.12500     x  4              1      2      3      4",
      "    2      -1234.56789      0.00000     -0.00001     x  3              2      4      5",
      "    3          3.00000      4.00000     -0.00001     x  3              1      2      5",
      "    4     123456.50000 -99999.25000      1.00000     x  3              3      4      5",
  };
  EXPECT_EQ(lines_of(dir.read("out.vertices.dat")), vertices);

  const std::vector<std::string> distance = joined(kDistanceHeader, {
      "    1        1.50000       -2.25000        0.12500       -0.12500",
      "    2    -1234.56789        0.00000       -0.00001        0.00001",
      "    3        3.00000        4.00000       -0.00001        0.00001",
      "    4   123456.50000   -99999.25000        1.00000       -1.00000",
  });
  EXPECT_EQ(lines_of(dir.read("out.distance-vertices-B.dat")), distance);

  const std::vector<std::string> plot = joined(joined(kPlotOpening, {
      "set label   1 '  1' at         1.50000,       -2.25000,        0.12500",
      "set label   2 '  2' at     -1234.56789,        0.00000,       -0.00001",
      "set label   3 '  3' at         3.00000,        4.00000,       -0.00001",
      "set label   4 '  4' at    123456.50000,   -99999.25000,        1.00000",
  }), kPlotClosing);
  EXPECT_EQ(lines_of(dir.read("out.plot-gnuplot.plt")), plot);
}

// A result file of the run carries overflow notes: a label too wide for its
// field is written in full after a blank, and each field is noted once.
TEST(VertexList, LabelsAbove999OverflowTheGnuplotFields) {
  TempDir dir;
  StageEnv env(dir.path());
  std::vector<Record> recs;
  for (int n = 0; n < 1000; ++n) recs.push_back({0.01 * n, 0, 0, 1, 3, 5});
  const Result r = run_list(env, cube_planes(), records_of(recs));
  ASSERT_EQ(r.V, 1000);
  const auto plot = lines_of(dir.read("out.plot-gnuplot.plt"));
  ASSERT_EQ(plot.size(), kPlotOpening.size() + 1000 + kPlotClosing.size());
  EXPECT_EQ(plot[kPlotOpening.size() + 998], "set label 999 '999' at         9.98000,        0.00000,        0.00000");
  EXPECT_EQ(plot[kPlotOpening.size() + 999], "set label  1000 ' 1000' at         9.99000,        0.00000,        0.00000");
  EXPECT_EQ(env.notes.noted().size(), 2u) << "two fields of one format, each noted once";
  EXPECT_EQ(lines_of(dir.read("out.vertices.dat"))[1000].substr(0, 5), " 1000");
}
