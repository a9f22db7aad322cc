// Where each segment of a decahedron or an icosahedron sits, and the strain that closes them.
#include <cmath>
#include <numbers>
#include <string>

#include "core/linalg.hpp"
#include "tavex/errors.hpp"
#include "twin/twin_parts.hpp"

namespace tavex {

namespace {

// The matrix whose columns are a, b, c.
Mat3 columns(const Vec3& a, const Vec3& b, const Vec3& c) {
  return {Vec3{a[0], b[0], c[0]}, Vec3{a[1], b[1], c[1]}, Vec3{a[2], b[2], c[2]}};
}

Mat3 inverse(const Mat3& m) {
  double A[3][3], B[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) A[r][c] = m[r][c];
  if (!inverse_3x3(A, B, 1e-12)) throw InternalError("a segment's map is singular");
  Mat3 out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r][c] = B[r][c];
  return out;
}

Mat3 product(const Mat3& x, const Mat3& y) {
  Mat3 out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += x[r][k] * y[k][c];
      out[r][c] = s;
    }
  return out;
}

double determinant(const Vec3& a, const Vec3& b, const Vec3& c) { return dot(a, cross(b, c)); }

// The crystal vectors a segment's map is fixed by: nearest-neighbour vectors of the fcc cell of edge 1.
constexpr double kHalf = 0.5;
const Vec3 kAxis110{kHalf, kHalf, 0.0};   // [110] / 2: the decahedron's axis
const Vec3 kRow101{kHalf, 0.0, -kHalf};   // in (1 -1 1) with the axis
const Vec3 kRow011{0.0, kHalf, -kHalf};   // in (-1 1 1) with the axis
const Vec3 kRadial[3] = {{kHalf, kHalf, 0.0}, {kHalf, 0.0, kHalf}, {0.0, kHalf, kHalf}};  // an icosahedral segment's

// The nearest-neighbour distance of the fcc cell of edge 1: every row a segment shares keeps it.
const double kBond = 1.0 / std::numbers::sqrt2;

std::vector<SegmentFrame> decahedron_frames() {
  // Segment k lies between the twin planes through z at azimuths 90 + 72 k and 90 + 72 (k + 1) degrees; each
  // holds a row of the axis' bond length at 60 degrees to the axis, a / sqrt(8) above the axis per bond.
  const double across = kBond * std::numbers::sqrt3 / 2.0;
  const Mat3 crystal = inverse(columns(kAxis110, kRow101, kRow011));
  const auto leg = [&](int k) {
    const double phi = std::numbers::pi / 2.0 + 2.0 * std::numbers::pi * k / 5.0;
    return Vec3{across * std::cos(phi), across * std::sin(phi), kBond / 2.0};
  };
  std::vector<SegmentFrame> frames(5);
  for (int k = 0; k < 5; ++k) {
    SegmentFrame& f = frames[static_cast<size_t>(k)];
    f.map = product(columns(Vec3{0.0, 0.0, kBond}, leg(k), leg(k + 1)), crystal);
    f.twins = {Hkl{1, -1, 1}, Hkl{-1, 1, 1}};  // the first holds leg k, the second leg k + 1
    f.neighbours = {(k + 4) % 5, (k + 1) % 5};
  }
  return frames;
}

std::vector<SegmentFrame> icosahedron_frames() {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0;
  const Vec3 v[12] = {{t, 0, 1},  {t, 0, -1},  {-t, 0, 1}, {-t, 0, -1}, {1, t, 0},  {-1, t, 0},
                      {1, -t, 0}, {-1, -t, 0}, {0, 1, t},  {0, -1, t},  {0, 1, -t}, {0, -1, -t}};
  const auto adjacent = [&](int i, int j) { return std::fabs(dot(sub(v[i], v[j]), sub(v[i], v[j])) - 4.0) < 1e-9; };
  // The 20 faces in index order, each wound like the crystal's radial rows (det < 0), so that its map keeps the
  // sense of rotation.
  std::vector<std::array<int, 3>> faces;
  for (int i = 0; i < 12; ++i)
    for (int j = i + 1; j < 12; ++j)
      for (int l = j + 1; l < 12; ++l)
        if (adjacent(i, j) && adjacent(j, l) && adjacent(i, l))
          faces.push_back(determinant(v[i], v[j], v[l]) < 0.0 ? std::array<int, 3>{i, j, l}
                                                                : std::array<int, 3>{i, l, j});
  const Mat3 crystal = inverse(columns(kRadial[0], kRadial[1], kRadial[2]));
  const auto radial = [&](int i) { return scale(v[i], kBond / norm(v[i])); };
  // The face across the edge (a, b) of face `self`.
  const auto across = [&](size_t self, int a, int b) {
    for (size_t g = 0; g < faces.size(); ++g) {
      if (g == self) continue;
      int shared = 0;
      for (int x : faces[g]) shared += (x == a) + (x == b);
      if (shared == 2) return static_cast<int>(g);
    }
    throw InternalError("an icosahedron's face without a neighbour");
  };
  std::vector<SegmentFrame> frames(faces.size());
  for (size_t g = 0; g < faces.size(); ++g) {
    const auto [p, q, r] = faces[g];
    SegmentFrame& f = frames[g];
    f.map = product(columns(radial(p), radial(q), radial(r)), crystal);
    // Each twin plane holds two radial rows: (1 -1 -1) the first and second, (-1 -1 1) the second and third,
    // (-1 1 -1) the third and first.
    f.twins = {Hkl{1, -1, -1}, Hkl{-1, -1, 1}, Hkl{-1, 1, -1}};
    f.neighbours = {across(g, p, q), across(g, q, r), across(g, r, p)};
  }
  return frames;
}

}  // namespace

Vec3 mat_vec(const Mat3& m, const Vec3& x) { return {dot(m[0], x), dot(m[1], x), dot(m[2], x)}; }

std::string_view twinned_name(TwinnedKind kind) {
  return kind == TwinnedKind::decahedron ? "decahedron" : "icosahedron";
}

TwinnedKind twinned_kind(std::string_view name) {
  for (const TwinnedKind k : {TwinnedKind::decahedron, TwinnedKind::icosahedron})
    if (name == twinned_name(k)) return k;
  throw UsageError("unknown twinned particle '" + std::string(name) + "' (known: decahedron, icosahedron)");
}

std::vector<SegmentFrame> segment_frames(TwinnedKind kind) {
  return kind == TwinnedKind::decahedron ? decahedron_frames() : icosahedron_frames();
}

TwinStrain segment_strain(TwinnedKind kind) {
  const Mat3 map = segment_frames(kind)[0].map;
  // By the segment's symmetry its stretch is diagonal along the axis, across it and along its bisector (decahedron),
  // along the three-fold axis and across it (icosahedron).
  const double r2 = std::numbers::sqrt2, r3 = std::numbers::sqrt3, r6 = r2 * r3;
  TwinStrain s;
  s.axes = kind == TwinnedKind::decahedron
               ? std::array<Vec3, 3>{Vec3{1 / r2, 1 / r2, 0.0}, Vec3{1 / r2, -1 / r2, 0.0}, Vec3{0.0, 0.0, -1.0}}
               : std::array<Vec3, 3>{Vec3{1 / r3, 1 / r3, 1 / r3}, Vec3{1 / r2, -1 / r2, 0.0},
                                     Vec3{1 / r6, 1 / r6, -2 / r6}};
  double det = 1.0;
  for (int i = 0; i < 3; ++i) {
    s.stretches[static_cast<size_t>(i)] = norm(mat_vec(map, s.axes[static_cast<size_t>(i)]));
    det *= s.stretches[static_cast<size_t>(i)];
    s.largest = std::fmax(s.largest, std::fabs(s.stretches[static_cast<size_t>(i)] - 1.0));
  }
  s.volume_change = det - 1.0;
  return s;
}

FillingLattice segment_lattice(const Mat3& map, double a) {
  const FillingLattice cubic = filling_lattice(3, a);
  FillingLattice lat;
  lat.kind = 0;
  lat.a = a;
  for (int i = 0; i < 3; ++i) lat.vectors[static_cast<size_t>(i)] = mat_vec(map, cubic.vectors[static_cast<size_t>(i)]);
  for (const Vec3& b : cubic.basis) lat.basis.push_back(mat_vec(map, b));
  return lat;
}

Planes segment_planes(const Inputs& inputs, const SegmentFrame& frame, TwinnedKind kind, double twin_energy,
                      Vec3& wulff_point) {
  // A plane n . x <= w of the crystal is (L^-T n) . y <= w in the particle frame (y = L x).
  const Mat3 inv = inverse(frame.map);
  const Mat3 inv_t = {Vec3{inv[0][0], inv[1][0], inv[2][0]}, Vec3{inv[0][1], inv[1][1], inv[2][1]},
                      Vec3{inv[0][2], inv[1][2], inv[2][2]}};
  Planes planes = expand_families(inputs);
  const int twin_family = static_cast<int>(inputs.families.size());
  for (const Hkl& h : frame.twins) {
    Plane p;
    p.hkl = h;
    p.w = twin_energy / 2.0;
    p.type = 'S';
    p.family = twin_family;
    planes.planes.push_back(p);
  }
  for (Plane& p : planes.planes) {
    const Vec3 n = mat_vec(inv_t, scale(to_vec3(p.hkl), 1.0 / norm(to_vec3(p.hkl))));
    const double length = norm(n);
    p.unit = scale(n, 1.0 / length);
    p.w = p.w / length;
  }
  // The shift t that puts the twin planes through the origin: u . t = -w for each (for the decahedron's two, t_z = 0).
  const size_t first_twin = planes.planes.size() - frame.twins.size();
  double A[3][3] = {}, B[3][3];
  double rhs[3] = {0.0, 0.0, 0.0};
  for (size_t i = 0; i < 3; ++i) {
    if (kind == TwinnedKind::decahedron && i == 2) {
      A[2][2] = 1.0;
      continue;
    }
    const Plane& t = planes.planes[first_twin + i];
    for (int c = 0; c < 3; ++c) A[i][c] = t.unit[static_cast<size_t>(c)];
    rhs[i] = -t.w;
  }
  if (!inverse_3x3(A, B, 1e-12)) throw InternalError("a segment's twin planes do not meet");
  for (int r = 0; r < 3; ++r) {
    double s = 0.0;
    for (int c = 0; c < 3; ++c) s += B[r][c] * rhs[c];
    wulff_point[static_cast<size_t>(r)] = s;
  }
  for (size_t i = 0; i < planes.planes.size(); ++i) {
    Plane& p = planes.planes[i];
    p.w = i >= first_twin ? 0.0 : p.w + dot(p.unit, wulff_point);
  }
  prepare_cartesian_planes(planes);
  return planes;
}

}  // namespace tavex
