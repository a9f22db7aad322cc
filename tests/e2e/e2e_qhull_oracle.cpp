// The solid TAVEX builds, checked against qhull (qhalf intersects the same half-spaces, qconvex
// measures the result): vertices with their planes, edges, facets, every facet's area, vertex
// count and barycentre, total area and volume. Named shapes from the fixtures and seeded random
// facet sets. qhull is software nobody here wrote, so agreement is evidence, not a restatement.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_support.hpp"

using namespace tavex::test;
namespace fs = std::filesystem;

namespace {

using Vec = std::array<double, 3>;

// TAVEX measures on vertices rounded to five decimals: each coordinate is off by at most 5e-6,
// a vertex by at most sqrt(3) * 5e-6.
constexpr double kVertexShift = 8.7e-6;
// Moving the corners of a polygon by at most d changes its area by at most d times its
// perimeter (to first order); twice that leaves room for the rounding of the printed area.
constexpr double kAreaPerPerimeter = 2.0 * kVertexShift;
// Barycentres are printed with five decimals on top of the shifted vertices.
constexpr double kBarycentreTol = 2e-5;
// A vertex lies on a plane when qhull's point is this close to it (exact incidences of the
// fixtures come out at 1e-15; random sets keep every other plane at least 1e-2 away).
constexpr double kOnPlane = 1e-7;
// A plane without a facet: TAVEX's own threshold.
constexpr double kNoFacetArea = 1e-6;

std::string fixture(const std::string& name) {
  return read_file(fs::path(TAVEX_SOURCE_DIR) / "tests" / "fixtures" / "oracle" / name);
}

int shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool have_qhull() { return shell("command -v qhalf >/dev/null 2>&1 && command -v qconvex >/dev/null 2>&1") == 0; }

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::vector<std::vector<std::string>> word_lines(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  for (const std::string& l : lines_of(text)) out.push_back(words(l));
  return out;
}

double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }
double dist(const Vec& a, const Vec& b) { return norm(sub(a, b)); }

// ---------------------------------------------------------------------------------------------
// The plane set: normals and type letters as TAVEX expanded them, w worked out here from the
// facet file (the plane table prints w with five decimals only).

struct Plane {
  std::array<int, 3> n{};
  double w = 0;
  char type = 'S';
  bool copy = false;  // repeats an earlier plane: same direction, same w, same letter
  Vec a{};            // outward normal of the kept side, a . x + d <= 0
  double d = 0;
};

std::array<int, 3> sorted_magnitudes(std::array<int, 3> n) {
  for (int& c : n) c = std::abs(c);
  std::sort(n.begin(), n.end());
  return n;
}

struct Family {
  char type;
  int h, k, l;
  double w;
};

// w of every family as the facet file and the control settings give it.
std::vector<Family> families_of(const std::string& facet_text, int mode, double factor) {
  const auto rows = word_lines(facet_text);
  const int count = std::stoi(rows.at(0).at(0));
  std::vector<Family> out;
  for (int i = 1; i <= count; ++i) {
    const auto& f = rows.at(i);
    Family fam{f.at(0)[0], std::stoi(f.at(1)), std::stoi(f.at(2)), std::stoi(f.at(3)), std::stod(f.at(5))};
    const double len = std::sqrt(double(fam.h * fam.h + fam.k * fam.k + fam.l * fam.l));
    if (mode == 1) fam.w = factor / len;
    if (f.at(4) == "b") fam.w = fam.w * std::sqrt(double(fam.h * fam.h + fam.k * fam.k)) / len;
    out.push_back(fam);
  }
  return out;
}

// The planes of a finished run; checks the plane table against the families as it goes.
std::vector<Plane> planes_of(const TempDir& d, const std::vector<Family>& fams) {
  const auto table = word_lines(d.read("out.normals-multiplicity.txt"));
  const auto raw = lines_of(d.read("out.normals-multiplicity.txt"));
  const auto groups = word_lines(d.read("out.groups.dat"));
  std::vector<Plane> planes;
  EXPECT_EQ(groups.size(), fams.size()) << "out.groups.dat: one line per family";
  for (size_t f = 0; f < fams.size() && f < groups.size(); ++f) {
    const int count = std::stoi(groups[f].at(0));
    for (int c = 0; c < count; ++c) {
      const size_t row = planes.size() + 1;
      if (row >= table.size()) {
        ADD_FAILURE() << "out.normals-multiplicity.txt has fewer planes than out.groups.dat counts";
        return planes;
      }
      // By columns (a2,3i5): an index that fills its field touches the letter or the index before it.
      const std::string& line = raw.at(row);
      const auto t = words(line.substr(17));
      Plane p;
      p.type = line.at(1);
      p.n = {std::stoi(line.substr(2, 5)), std::stoi(line.substr(7, 5)), std::stoi(line.substr(12, 5))};
      p.w = fams[f].w;
      EXPECT_NEAR(std::stod(t.at(1)), p.w, 6e-6) << "w of plane " << row;
      EXPECT_EQ(p.type, fams[f].type) << "letter of plane " << row;
      const Vec n{double(p.n[0]), double(p.n[1]), double(p.n[2])};
      const double len = norm(n);
      EXPECT_EQ(sorted_magnitudes(p.n), sorted_magnitudes({fams[f].h, fams[f].k, fams[f].l}))
          << "plane " << row << " is not an image of its family";
      const double side = p.type == 'B' ? -1.0 : 1.0;
      p.a = {side * n[0], side * n[1], side * n[2]};
      p.d = -side * p.w * len;
      planes.push_back(p);
    }
  }
  EXPECT_EQ(std::stoul(table.at(0).at(0)), planes.size()) << "plane count";
  for (size_t i = 0; i < planes.size(); ++i) {
    for (size_t j = 0; j < i && !planes[i].copy; ++j) {
      const Vec ni{double(planes[i].n[0]), double(planes[i].n[1]), double(planes[i].n[2])};
      const Vec nj{double(planes[j].n[0]), double(planes[j].n[1]), double(planes[j].n[2])};
      planes[i].copy = norm(cross(ni, nj)) == 0 && dot(ni, nj) > 0 && planes[i].w == planes[j].w &&
                       planes[i].type == planes[j].type;
    }
  }
  return planes;
}

// Signed distance of x from the plane, negative on the kept side.
double excess(const Plane& p, const Vec& x) { return (dot(p.a, x) + p.d) / norm(p.a); }

// ---------------------------------------------------------------------------------------------
// qhull's view of the same half-spaces.

struct HullFacet {
  Vec normal{};  // outward unit normal
  double offset = 0;
  double area = 0;
  std::vector<int> cycle;  // vertex indices in order around the facet
};

struct Hull {
  bool ok = false;
  std::string error;
  std::vector<Vec> points;
  std::vector<int> vertices;  // indices of the extreme points
  std::vector<HullFacet> facets;
  double area = 0, volume = 0;
};

std::string format17(double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", x);
  return buf;
}

// Runs a qhull program on `input` in dir; returns its standard output, or sets `error`.
std::string run_qhull(const fs::path& dir, const std::string& program, const std::string& input,
                      std::string& error) {
  write_file(dir / "qhull.in", input);
  const int rc = shell("cd '" + dir.string() + "' && " + program + " < qhull.in > qhull.out 2> qhull.err");
  if (rc != 0) error = program + " failed: " + read_file(dir / "qhull.err");
  return read_file(dir / "qhull.out");
}

std::vector<Vec> points_of(const std::vector<std::vector<std::string>>& rows, size_t& at) {
  at += 1;  // dimension
  const int count = std::stoi(rows.at(at++).at(0));
  std::vector<Vec> pts;
  for (int i = 0; i < count; ++i, ++at) {
    pts.push_back({std::stod(rows.at(at).at(0)), std::stod(rows.at(at).at(1)), std::stod(rows.at(at).at(2))});
  }
  return pts;
}

// qconvex of a point set: extreme points, facets (unit normal, offset, area, ordered vertices),
// total area and volume.
Hull hull_of_points(const fs::path& dir, const std::vector<Vec>& pts) {
  Hull h;
  h.points = pts;
  // qhull takes the smaller of its first two numbers as the dimension: fewer than 4 points would
  // be read as points of lower dimension (and span no solid anyway).
  if (pts.size() < 4) {
    h.error = "fewer than 4 points span no solid";
    return h;
  }
  std::string in = "3\n" + std::to_string(pts.size()) + "\n";
  for (const Vec& p : pts) in += format17(p[0]) + " " + format17(p[1]) + " " + format17(p[2]) + "\n";
  const auto rows = word_lines(run_qhull(dir, "qconvex Fx n Fa i FS", in, h.error));
  if (!h.error.empty()) return h;
  size_t at = 0;
  const int nx = std::stoi(rows.at(at++).at(0));
  for (int i = 0; i < nx; ++i) h.vertices.push_back(std::stoi(rows.at(at++).at(0)));
  at += 1;  // dimension + 1
  const int nf = std::stoi(rows.at(at++).at(0));
  h.facets.resize(nf);
  for (auto& f : h.facets) {
    const auto& r = rows.at(at++);
    f.normal = {std::stod(r.at(0)), std::stod(r.at(1)), std::stod(r.at(2))};
    f.offset = std::stod(r.at(3));
  }
  at += 1;
  for (auto& f : h.facets) f.area = std::stod(rows.at(at++).at(0));
  at += 1;
  for (auto& f : h.facets) {
    for (const std::string& v : rows.at(at++)) f.cycle.push_back(std::stoi(v));
  }
  at += 1;  // no integers
  h.area = std::stod(rows.at(at).at(1));
  h.volume = std::stod(rows.at(at).at(2));
  h.ok = true;
  return h;
}

// The intersection of the half-spaces about an interior point: qhalf gives the corners,
// qconvex measures them. Corners closer than 1e-9 (where more than three planes meet) are one.
Hull hull_of_planes(const fs::path& dir, const std::vector<Plane>& planes, const Vec& inside) {
  std::string in = "3 1\n" + format17(inside[0]) + " " + format17(inside[1]) + " " + format17(inside[2]) +
                   "\n4\n" + std::to_string(planes.size()) + "\n";
  for (const Plane& p : planes) {
    in += format17(p.a[0]) + " " + format17(p.a[1]) + " " + format17(p.a[2]) + " " + format17(p.d) + "\n";
  }
  Hull h;
  const auto rows = word_lines(run_qhull(dir, "qhalf Fp", in, h.error));
  if (!h.error.empty()) return h;
  size_t at = 0;
  std::vector<Vec> corners;
  for (const Vec& p : points_of(rows, at)) {
    if (std::none_of(corners.begin(), corners.end(), [&](const Vec& q) { return dist(p, q) < 1e-9; })) {
      corners.push_back(p);
    }
  }
  return hull_of_points(dir, corners);
}

// The sides of qhull's facets, each once as (smaller, larger) point index.
std::set<std::pair<int, int>> edges_of(const Hull& h) {
  std::set<std::pair<int, int>> edges;
  for (const HullFacet& f : h.facets) {
    for (size_t i = 0; i < f.cycle.size(); ++i) {
      const int a = f.cycle[i], b = f.cycle[(i + 1) % f.cycle.size()];
      edges.insert({std::min(a, b), std::max(a, b)});
    }
  }
  return edges;
}

// Bounded when the outward normals surround the origin with room to spare (the hull of the unit
// normals keeps the origin at least `margin` inside), which also bounds the size of the solid.
bool bounded(const fs::path& dir, const std::vector<Plane>& planes, double margin) {
  std::vector<Vec> normals;
  for (const Plane& p : planes) {
    const double len = norm(p.a);
    normals.push_back({p.a[0] / len, p.a[1] / len, p.a[2] / len});
  }
  const Hull h = hull_of_points(dir, normals);
  return h.ok && !h.facets.empty() &&
         std::all_of(h.facets.begin(), h.facets.end(), [&](const HullFacet& f) { return f.offset < -margin; });
}

// Sets whose solid a 1e-3 vertex merge or a 1e-5 inside slack may legitimately change: corners
// closer than 1e-2, or a plane that passes near a corner without passing through it.
bool near_degenerate(const Hull& h, const std::vector<Plane>& planes) {
  for (size_t i = 0; i < h.vertices.size(); ++i) {
    const Vec& v = h.points[h.vertices[i]];
    if (std::abs(v[0]) > 1e3 || std::abs(v[1]) > 1e3 || std::abs(v[2]) > 1e3) return true;
    for (size_t j = 0; j < i; ++j) {
      if (dist(v, h.points[h.vertices[j]]) < 1e-2) return true;
    }
    for (const Plane& p : planes) {
      const double e = std::abs(excess(p, v));
      if (e > kOnPlane && e < 1e-2) return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// TAVEX's view, from its output files.

struct TavexVertex {
  Vec x{};
  std::vector<int> planes;
};

struct TavexFacet {
  double area = 0;
  int nv = 0;
  bool has_barycentre = false;
  Vec barycentre{};
};

struct TavexSolid {
  std::vector<TavexVertex> vertices;
  std::vector<std::pair<int, int>> edges;
  std::map<int, TavexFacet> planes;  // by plane label
  size_t facet_lines = 0;            // lines of out.coordinates-baricenter-facets.xyz
  double volume = 0;
};

TavexSolid solid_of(const TempDir& d) {
  TavexSolid s;
  const auto vl = word_lines(d.read("out.vertices.dat"));
  for (size_t i = 1; i < vl.size(); ++i) {
    const auto& r = vl[i];
    TavexVertex v;
    v.x = {std::stod(r.at(1)), std::stod(r.at(2)), std::stod(r.at(3))};
    const int n = std::stoi(r.at(5));
    for (int k = 0; k < n; ++k) v.planes.push_back(std::stoi(r.at(6 + k)));
    s.vertices.push_back(v);
  }
  for (const auto& r : word_lines(d.read("out.bound-vertices.dat"))) {
    s.edges.emplace_back(std::stoi(r.at(0)), std::stoi(r.at(1)));
  }
  const auto al = word_lines(d.read("out.AREAS.dat"));
  for (size_t i = 3; i < al.size(); ++i) {
    const auto& r = al[i];
    if (r.empty() || r[0] == "#") continue;
    TavexFacet f;
    f.area = std::stod(r.at(4));
    f.has_barycentre = r.at(5) != "NaN";
    if (f.has_barycentre) f.barycentre = {std::stod(r.at(5)), std::stod(r.at(6)), std::stod(r.at(7))};
    f.nv = std::stoi(r.at(9));
    s.planes[std::stoi(r.at(0))] = f;
  }
  s.facet_lines = lines_of(d.read("out.coordinates-baricenter-facets.xyz")).size();
  for (const auto& r : word_lines(d.read("out.volume.dat"))) {
    if (r.size() >= 4 && r[0] == "0" && r[1] == "=" && r[3] == "TOTAL") s.volume = std::stod(r[2]);
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// The comparison.

struct Counts {
  int vertices = 0, edges = 0, facets = 0;  // 0: not known in advance
};

// Interior point for qhalf: the origin where it is strictly inside, else TAVEX's vertex barycentre.
bool interior_point(const std::vector<Plane>& planes, const TavexSolid& s, Vec& c) {
  auto strictly_inside = [&](const Vec& x) {
    return std::all_of(planes.begin(), planes.end(), [&](const Plane& p) { return excess(p, x) < -1e-6; });
  };
  c = {0, 0, 0};
  if (strictly_inside(c)) return true;
  if (s.vertices.empty()) return false;
  for (const TavexVertex& v : s.vertices) {
    for (int k = 0; k < 3; ++k) c[k] += v.x[k];
  }
  for (int k = 0; k < 3; ++k) c[k] /= double(s.vertices.size());
  return strictly_inside(c);
}

double perimeter(const HullFacet& f, const Hull& h) {
  double p = 0;
  for (size_t i = 0; i < f.cycle.size(); ++i) {
    p += dist(h.points[f.cycle[i]], h.points[f.cycle[(i + 1) % f.cycle.size()]]);
  }
  return p;
}

// Area of the ordered cycle, worked out here: proves the cycle is ordered and matches qhull's area.
double cycle_area(const HullFacet& f, const Hull& h) {
  Vec s{0, 0, 0};
  const Vec& o = h.points[f.cycle[0]];
  for (size_t i = 1; i + 1 < f.cycle.size(); ++i) {
    const Vec c = cross(sub(h.points[f.cycle[i]], o), sub(h.points[f.cycle[i + 1]], o));
    for (int k = 0; k < 3; ++k) s[k] += c[k];
  }
  return 0.5 * norm(s);
}

// First plane whose kept side is bounded by qhull's facet (copies never come first).
int plane_of_facet(const HullFacet& f, const std::vector<Plane>& planes) {
  for (size_t i = 0; i < planes.size(); ++i) {
    const Plane& p = planes[i];
    const double len = norm(p.a);
    const Vec u{p.a[0] / len, p.a[1] / len, p.a[2] / len};
    if (dist(u, f.normal) < 1e-6 && std::abs(p.d / len - f.offset) < 1e-6 * std::max(1.0, std::abs(f.offset))) {
      return int(i) + 1;
    }
  }
  return 0;
}

void expect_same_solid(const TavexSolid& s, const Hull& h, const std::vector<Plane>& planes, const Counts& known) {
  const size_t V = h.vertices.size(), F = h.facets.size();
  if (known.vertices) {
    EXPECT_EQ(int(V), known.vertices) << "qhull's vertex count (the fixture's shape)";
  }
  if (known.facets) {
    EXPECT_EQ(int(F), known.facets) << "qhull's facet count (the fixture's shape)";
  }

  // Vertices: one-to-one within the rounding, with exactly the planes through them.
  ASSERT_EQ(s.vertices.size(), V) << "vertex count";
  std::vector<int> to_hull(V, -1);
  std::set<int> used;
  for (size_t t = 0; t < V; ++t) {
    int best = h.vertices.front();
    for (int q : h.vertices) {
      if (dist(s.vertices[t].x, h.points[q]) < dist(s.vertices[t].x, h.points[best])) best = q;
    }
    const double best_d = dist(s.vertices[t].x, h.points[best]);
    EXPECT_LT(best_d, 1.5 * kVertexShift) << "vertex " << t + 1 << " is not a corner of qhull's solid";
    to_hull[t] = best;
    used.insert(best);
    std::set<int> on;
    for (size_t p = 0; p < planes.size(); ++p) {
      if (!planes[p].copy && std::abs(excess(planes[p], h.points[best])) < kOnPlane) on.insert(int(p) + 1);
    }
    const std::set<int> listed(s.vertices[t].planes.begin(), s.vertices[t].planes.end());
    EXPECT_EQ(listed, on) << "planes of vertex " << t + 1;
    EXPECT_EQ(listed.size(), s.vertices[t].planes.size()) << "vertex " << t + 1 << " lists a plane twice";
  }
  EXPECT_EQ(used.size(), V) << "two vertices on one corner";

  // Edges: the same corner pairs.
  const std::set<std::pair<int, int>> hull_edges = edges_of(h);
  if (known.edges) {
    EXPECT_EQ(int(hull_edges.size()), known.edges) << "qhull's edge count (the fixture's shape)";
  }
  EXPECT_EQ(s.edges.size(), hull_edges.size()) << "edge count";
  std::set<std::pair<int, int>> tavex_edges;
  for (const auto& [p1, p2] : s.edges) {
    if (p1 < 1 || p2 < 1 || size_t(p1) > V || size_t(p2) > V) {
      ADD_FAILURE() << "edge " << p1 << " " << p2 << " names no vertex";
      continue;
    }
    const int a = to_hull[p1 - 1], b = to_hull[p2 - 1];
    tavex_edges.insert({std::min(a, b), std::max(a, b)});
  }
  EXPECT_EQ(tavex_edges, hull_edges) << "edges";

  // Facets: every qhull facet on its plane with its area, corner count and barycentre; every
  // other plane without a facet.
  std::map<int, const HullFacet*> facet_of;
  double area_tol = 0, volume_tol = 0;
  Vec centre{0, 0, 0};
  for (int q : h.vertices) {
    for (int k = 0; k < 3; ++k) centre[k] += h.points[q][k] / double(V);
  }
  for (const HullFacet& f : h.facets) {
    ASSERT_NEAR(cycle_area(f, h), f.area, 1e-9 * std::max(1.0, f.area)) << "qhull's facet cycle is not ordered";
    const int label = plane_of_facet(f, planes);
    ASSERT_NE(label, 0) << "qhull facet with normal " << f.normal[0] << " " << f.normal[1] << " " << f.normal[2]
                        << " lies on no plane";
    EXPECT_EQ(facet_of.count(label), 0u) << "plane " << label << " carries two qhull facets";
    facet_of[label] = &f;
    const double tol = kAreaPerPerimeter * perimeter(f, h);
    area_tol += tol;
    volume_tol += tol * std::abs(dot(f.normal, centre) + f.offset) / 3.0 + f.area * kVertexShift / 3.0;
  }
  ASSERT_EQ(s.planes.size(), planes.size()) << "out.AREAS.dat: one entry per plane";
  double tavex_area = 0;
  int tavex_facets = 0;
  for (const auto& [label, t] : s.planes) {
    tavex_area += t.area;
    if (t.area > kNoFacetArea) ++tavex_facets;
    const auto it = facet_of.find(label);
    if (it == facet_of.end()) {
      EXPECT_LE(t.area, kNoFacetArea) << "plane " << label << " has no facet in qhull's solid";
      continue;
    }
    const HullFacet& f = *it->second;
    EXPECT_NEAR(t.area, f.area, kAreaPerPerimeter * perimeter(f, h)) << "area of plane " << label;
    EXPECT_EQ(size_t(t.nv), f.cycle.size()) << "corners of plane " << label;
    Vec b{0, 0, 0};
    for (int q : f.cycle) {
      for (int k = 0; k < 3; ++k) b[k] += h.points[q][k] / double(f.cycle.size());
    }
    EXPECT_TRUE(t.has_barycentre && dist(t.barycentre, b) < kBarycentreTol) << "barycentre of plane " << label;
  }
  EXPECT_EQ(tavex_facets, int(F)) << "facet count";
  EXPECT_EQ(s.facet_lines, F) << "lines of out.coordinates-baricenter-facets.xyz";
  EXPECT_NEAR(tavex_area, h.area, area_tol) << "total area";
  EXPECT_NEAR(s.volume, h.volume, volume_tol) << "volume";
}

struct Case {
  std::string facets;  // facet file text
  int mode = 0;
  double factor = 1.0;
  Counts known;
};

// Runs TAVEX on the case and compares its solid with qhull's.
void check_case(const Case& c) {
  TempDir d;
  d.write("Input_TAVEX.input", control_file("solid.facets", c.mode, c.factor));
  d.write("solid.facets", c.facets);
  const RunResult r = run_tavex(d.path());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("EULER WINS"), std::string::npos) << "Euler check";
  const std::vector<Plane> planes = planes_of(d, families_of(c.facets, c.mode, c.factor));
  ASSERT_FALSE(testing::Test::HasFailure());
  const TavexSolid s = solid_of(d);
  Vec inside{};
  ASSERT_TRUE(interior_point(planes, s, inside)) << "no point strictly inside every half-space";
  const Hull h = hull_of_planes(d.path(), planes, inside);
  ASSERT_TRUE(h.ok) << h.error;
  expect_same_solid(s, h, planes, c.known);
}

// ---------------------------------------------------------------------------------------------
// Named shapes.

struct Named {
  const char* name;
  const char* file;
  int mode;
  double factor;
  Counts known;
};

const Named kNamed[] = {
    {"cube", "cube.facets", 0, 1.0, {8, 12, 6}},
    {"octahedron", "octahedron.facets", 0, 1.0, {6, 12, 8}},
    {"cuboctahedron", "cuboctahedron.facets", 0, 1.0, {12, 24, 14}},
    {"rhombic_dodecahedron", "rhombic-dodecahedron.facets", 0, 1.0, {14, 24, 12}},
    {"truncated_octahedron", "truncated-octahedron.facets", 0, 1.0, {24, 36, 14}},
    {"tetrahexahedron", "tetrahexahedron.facets", 0, 1.0, {14, 36, 24}},
    {"fcc_Au", "au.facets", 0, 1.0, {}},
    {"fcc_Ag", "ag.facets", 0, 1.0, {}},
    {"fcc_Cu", "cu.facets", 0, 1.0, {}},
    {"fcc_Pt", "pt.facets", 0, 1.0, {}},
    {"fcc_Pd", "pd.facets", 0, 1.0, {}},
    {"bcc_Fe", "fe-bcc.facets", 0, 1.0, {}},
    {"tetragonal_prism", "tetragonal-prism.facets", 0, 1.0, {}},
    {"supported_on_base_facet", "supported-au.facets", 0, 1.0, {}},
    {"plane_misses_the_solid", "plane-misses.facets", 0, 1.0, {8, 12, 6}},
    {"planes_touch_in_corners", "plane-touches.facets", 0, 1.0, {8, 12, 6}},
    {"coinciding_planes", "coinciding-planes.facets", 0, 1.0, {24, 36, 14}},
    {"b_marker", "b-marker.facets", 0, 1.0, {}},
    {"mode_1", "mode1.facets", 1, 1.0, {6, 12, 8}},
    {"mode_1_with_b_marker", "mode1-b.facets", 1, 2.0, {}},
};

class NamedShape : public testing::TestWithParam<Named> {};

TEST_P(NamedShape, AgreesWithQhull) {
  if (!have_qhull()) GTEST_SKIP() << "qhull (qhalf, qconvex) is not installed: bash scripts/setup.sh installs it";
  const Named& n = GetParam();
  check_case({fixture(n.file), n.mode, n.factor, n.known});
}

INSTANTIATE_TEST_SUITE_P(Oracle, NamedShape, testing::ValuesIn(kNamed),
                         [](const testing::TestParamInfo<Named>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// Random closed facet sets: small integer families, random codes, markers and values; a base facet
// and mode 1 now and then. Kept only when bounded and clear of near-degenerate corners (decided by
// qhull).

struct Rng {
  uint64_t s;
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return int(next() % uint64_t(n)); }
};

Case random_case(Rng& rng) {
  static const int kCodes[] = {0, 0, -1, -1, -1, 1, 2, 4};
  Case c;
  c.mode = rng.below(4) == 0 ? 1 : 0;
  c.factor = 0.5 + rng.below(2000) / 1000.0;
  const int families = 2 + rng.below(4);
  const bool base = rng.below(4) == 0;  // the first family a base facet near the origin
  std::ostringstream f;
  f << families << "\n";
  for (int i = 0; i < families; ++i) {
    int h, k, l;
    do {
      h = rng.below(7) - 3;
      k = rng.below(7) - 3;
      l = rng.below(7) - 3;
    } while (h == 0 && k == 0 && l == 0);
    const bool b = (h != 0 || k != 0) && rng.below(5) == 0;
    char value[16];
    const bool b_type = base && i == 0;
    std::snprintf(value, sizeof value, "%.3f", b_type ? rng.below(400) / 1000.0 : 0.5 + rng.below(1500) / 1000.0);
    f << (b_type ? "B " : "S ") << h << " " << k << " " << l << (b ? " b " : " w ") << value << " x " << kCodes[rng.below(8)]
      << "\n";
  }
  c.facets = f.str();
  return c;
}

// The accepted set number `index`: the first candidate of its seed sequence that is bounded
// and not near-degenerate.
bool accepted_random_case(int index, Case& out) {
  Rng rng{0x7A5E0000ull + uint64_t(index)};
  for (int attempt = 0; attempt < 500; ++attempt) {
    Case c = random_case(rng);
    TempDir d;
    d.write("Input_TAVEX.input", control_file("solid.facets", c.mode, c.factor));
    d.write("solid.facets", c.facets);
    if (run_tavex(d.path()).status != 0) continue;
    const std::vector<Plane> planes = planes_of(d, families_of(c.facets, c.mode, c.factor));
    if (!bounded(d.path(), planes, 0.05)) continue;
    Vec inside{};
    if (!interior_point(planes, solid_of(d), inside)) continue;
    const Hull h = hull_of_planes(d.path(), planes, inside);
    if (!h.ok || near_degenerate(h, planes)) continue;
    out = c;
    return true;
  }
  return false;
}

class RandomSet : public testing::TestWithParam<int> {};

TEST_P(RandomSet, AgreesWithQhull) {
  if (!have_qhull()) GTEST_SKIP() << "qhull (qhalf, qconvex) is not installed: bash scripts/setup.sh installs it";
  Case c;
  ASSERT_TRUE(accepted_random_case(GetParam(), c)) << "no bounded, clear set in 500 candidates";
  SCOPED_TRACE("mode " + std::to_string(c.mode) + " factor " + format17(c.factor) + ", facet file:\n" + c.facets);
  check_case(c);
}

INSTANTIATE_TEST_SUITE_P(Oracle, RandomSet, testing::Range(0, 32));

}  // namespace

// ---------------------------------------------------------------------------------------------
// Nearly coincident and nearly parallel planes: a plane within the inside test's tolerance of a
// parallel one is a copy, and distinct corners a hair apart stay distinct. Counts as qhull's, the
// volume to 1e-4 relative.

struct NearDegenerate {
  const char* name;
  const char* facets;
};

const NearDegenerate kNearDegenerate[] = {
    {"cube_face_twice_a_1e_12_gap", "3\nS 1 0 0 w 1.0 x 0\nS 0 0 1 w 1.0 x -1\nS 1 0 0 w 1.000000000001 x 1\n"},
    {"cube_face_twice_a_2e_6_gap", "3\nS 1 0 0 w 1.0 x 0\nS 0 0 1 w 1.0 x -1\nS 1 0 0 w 0.999998 x 1\n"},
    {"nearly_parallel_cuts_of_the_vertical_edges",
     "4\nS 1 0 0 w 1.0 x 0\nS 0 0 1 w 1.0 x -1\nS 1000 999 0 w 1 x 4\nS 999 998 0 w 1 x 4\n"},
    {"a_111_facet_1e_6_inside_another",
     "4\nS 1 0 0 w 1 x 0\nS 0 0 1 w 1 x -1\nS 1 1 1 w 1.5 x -1\nS -3 -3 -3 w 1.499999 x 1\n"},
};

class NearDegenerateSet : public testing::TestWithParam<NearDegenerate> {};

TEST_P(NearDegenerateSet, CountsAndVolumeAsQhull) {
  if (!have_qhull()) GTEST_SKIP() << "qhull (qhalf, qconvex) is not installed: bash scripts/setup.sh installs it";
  const std::string facets = GetParam().facets;
  TempDir d;
  d.write("Input_TAVEX.input", control_file("solid.facets"));
  d.write("solid.facets", facets);
  const RunResult r = run_tavex(d.path());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("EULER WINS"), std::string::npos) << "Euler check";
  const std::vector<Plane> planes = planes_of(d, families_of(facets, 0, 1.0));
  const TavexSolid s = solid_of(d);
  const Hull h = hull_of_planes(d.path(), planes, {0, 0, 0});
  ASSERT_TRUE(h.ok) << h.error;
  const std::set<std::pair<int, int>> hull_edges = edges_of(h);
  int tavex_facets = 0;
  for (const auto& [label, t] : s.planes) tavex_facets += t.area > kNoFacetArea;
  EXPECT_EQ(s.vertices.size(), h.vertices.size()) << "vertices";
  EXPECT_EQ(s.edges.size(), hull_edges.size()) << "edges";
  EXPECT_EQ(tavex_facets, int(h.facets.size())) << "facets";
  EXPECT_EQ(s.facet_lines, h.facets.size()) << "lines of out.coordinates-baricenter-facets.xyz";
  EXPECT_NEAR(s.volume, h.volume, 1e-4 * h.volume) << "volume";
}

INSTANTIATE_TEST_SUITE_P(Oracle, NearDegenerateSet, testing::ValuesIn(kNearDegenerate),
                         [](const testing::TestParamInfo<NearDegenerate>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// Tiny facets: a corner plane 1e-6 to 1e-3 inside a vertex (far below the legacy area threshold at the smaller
// depths) is a facet: F, E and V of the Euler check, the vertex and edge lists and the barycentre list are qhull's.

struct TinyFacet {
  const char* name;
  double depth;  // how far the corner plane lies inside the vertex, along its normal
  const char* corner;  // the plane's indices
  const Vec vertex;    // the vertex it cuts
};

const TinyFacet kTinyFacets[] = {
    {"cube_corner_1e_6", 1e-6, "1 1 1", {1, 1, 1}},       {"cube_corner_1e_5", 1e-5, "1 1 1", {1, 1, 1}},
    {"cube_corner_1e_4", 1e-4, "1 1 1", {1, 1, 1}},       {"cube_corner_1e_3", 1e-3, "1 1 1", {1, 1, 1}},
    {"cube_corner_3e_6_slanted", 3e-6, "2 1 1", {1, 1, 1}}, {"cube_corner_5e_4_below", 5e-4, "1 -1 -2", {1, -1, -1}},
};

class TinyFacetSet : public testing::TestWithParam<TinyFacet> {};

TEST_P(TinyFacetSet, EulerCountsAsQhull) {
  if (!have_qhull()) GTEST_SKIP() << "qhull (qhalf, qconvex) is not installed: bash scripts/setup.sh installs it";
  const TinyFacet& c = GetParam();
  std::istringstream in(c.corner);
  Vec n{};
  in >> n[0] >> n[1] >> n[2];
  const double w = dot(n, c.vertex) / norm(n) - c.depth;
  const std::string facets = "3\nS 1 0 0 w 1.0 x 0\nS 0 0 1 w 1.0 x -1\nS " + std::string(c.corner) + " w " +
                             format17(w) + " x 1\n";
  TempDir d;
  d.write("Input_TAVEX.input", control_file("solid.facets"));
  d.write("solid.facets", facets);
  const RunResult r = run_tavex(d.path(), "", {"--export", "json"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const Hull h = hull_of_planes(d.path(), planes_of(d, families_of(facets, 0, 1.0)), {0, 0, 0});
  ASSERT_TRUE(h.ok) << h.error;
  const std::set<std::pair<int, int>> hull_edges = edges_of(h);
  ASSERT_EQ(h.facets.size(), 7u) << "qhull keeps the corner facet";
  const std::string euler = std::to_string(h.facets.size()) + "  -  " + std::to_string(hull_edges.size()) + "  +  " +
                            std::to_string(h.vertices.size()) + "   ==  2\n\n EULER WINS";
  EXPECT_NE(r.out.find(" HERE:\n " + euler), std::string::npos) << r.out.substr(r.out.find("HERE:"));
  const TavexSolid s = solid_of(d);
  EXPECT_EQ(s.vertices.size(), h.vertices.size()) << "vertices";
  EXPECT_EQ(s.edges.size(), hull_edges.size()) << "edges";
  EXPECT_EQ(s.facet_lines, h.facets.size()) << "lines of out.coordinates-baricenter-facets.xyz";
  EXPECT_NEAR(s.volume, h.volume, 1e-4 * h.volume) << "volume";
  // The summary counts from the same polyhedron.
  const std::string json = d.read("out.summary.json");
  EXPECT_NE(json.find("\"solid\": {\"closed\": true, \"faces\": 7, \"edges\": " + std::to_string(hull_edges.size()) +
                      ", \"vertices\": " + std::to_string(h.vertices.size()) + ","),
            std::string::npos)
      << json.substr(json.find("\"solid\""), 120);
}

INSTANTIATE_TEST_SUITE_P(Oracle, TinyFacetSet, testing::ValuesIn(kTinyFacets),
                         [](const testing::TestParamInfo<TinyFacet>& i) { return std::string(i.param.name); });
