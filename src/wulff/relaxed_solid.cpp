#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "wulff/search_parts.hpp"

namespace tavex {

namespace {

// The faces of the solid being cut, each its corners in order around it, kept in one array of points: a face is a
// range of it with a bounding sphere, so that a cut passes by every face it cannot reach in one comparison. Faces
// that a cut changes get new ranges at the end; the array is compacted when more of it is dead than alive.
struct Face {
  size_t begin = 0, count = 0;
  Vec3 centre{};
  double radius = 0.0;
};

struct Faces {
  std::vector<Vec3> pts;
  std::vector<Face> faces;
  size_t live_points = 0;

  // Closes the points pts[begin ..] as a face (none when fewer than three).
  void close_face(size_t begin) {
    const size_t n = pts.size() - begin;
    if (n < 3) {
      pts.resize(begin);
      return;
    }
    Face f;
    f.begin = begin;
    f.count = n;
    for (size_t k = begin; k < pts.size(); ++k) f.centre = add(f.centre, pts[k]);
    f.centre = scale(f.centre, 1.0 / static_cast<double>(n));
    for (size_t k = begin; k < pts.size(); ++k) f.radius = std::fmax(f.radius, distance(f.centre, pts[k]));
    // Room for the rounding of the bound itself: it must never be below a corner's distance.
    f.radius = f.radius * (1.0 + 1e-12) + 1e-300;
    faces.push_back(f);
    live_points += n;
  }
  void compact() {
    if (pts.size() <= 2 * live_points + 64) return;
    std::vector<Vec3> kept;
    kept.reserve(live_points);
    for (Face& f : faces) {
      const size_t b = kept.size();
      kept.insert(kept.end(), pts.begin() + static_cast<std::ptrdiff_t>(f.begin),
                  pts.begin() + static_cast<std::ptrdiff_t>(f.begin + f.count));
      f.begin = b;
    }
    pts = std::move(kept);
  }
};

// The box |x_a| <= L as six faces.
void box(double L, Faces& faces) {
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    for (double s : {-1.0, 1.0}) {
      const size_t begin = faces.pts.size();
      for (auto [p, q] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}}) {
        Vec3 x{};
        x[a] = s * L;
        x[b] = p * L;
        x[c] = q * L;
        faces.pts.push_back(x);
      }
      faces.close_face(begin);
    }
  }
}

struct Scratch {
  std::vector<size_t> touched;
  std::vector<Face> kept;
  std::vector<Vec3> on_plane, cap;
  std::vector<std::pair<double, Vec3>> around;
};

// The corners on the cutting plane, in order around their centre, near coincident corners once, appended to
// `out` as a face (none when fewer than three).
void cap_face(Scratch& t, const Vec3& u, double eps, Faces& out) {
  std::vector<Vec3>& f = t.cap;
  f.clear();
  std::sort(t.on_plane.begin(), t.on_plane.end());
  for (const Vec3& p : t.on_plane) {
    bool seen = false;
    for (const Vec3& q : f) seen = seen || (std::fabs(p[0] - q[0]) <= eps && std::fabs(p[1] - q[1]) <= eps &&
                                           std::fabs(p[2] - q[2]) <= eps);
    if (!seen) f.push_back(p);
  }
  if (f.size() < 3) return;
  // two directions across u
  const int a = std::fabs(u[0]) < 0.6 ? 0 : (std::fabs(u[1]) < 0.6 ? 1 : 2);
  Vec3 e{};
  e[a] = 1.0;
  Vec3 s1{u[1] * e[2] - u[2] * e[1], u[2] * e[0] - u[0] * e[2], u[0] * e[1] - u[1] * e[0]};
  const double l1 = std::sqrt(dot(s1, s1));
  for (double& x : s1) x /= l1;
  const Vec3 s2{u[1] * s1[2] - u[2] * s1[1], u[2] * s1[0] - u[0] * s1[2], u[0] * s1[1] - u[1] * s1[0]};
  Vec3 centre{0.0, 0.0, 0.0};
  for (const Vec3& p : f)
    for (int c = 0; c < 3; ++c) centre[c] = centre[c] + p[c];
  for (double& x : centre) x /= static_cast<double>(f.size());
  t.around.clear();
  for (const Vec3& p : f) {
    const Vec3 r{p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
    t.around.push_back({std::atan2(dot(r, s2), dot(r, s1)), p});
  }
  std::sort(t.around.begin(), t.around.end());
  const size_t begin = out.pts.size();
  for (const auto& [angle, p] : t.around) out.pts.push_back(p);
  out.close_face(begin);
}

// Cuts the solid by u . x <= d (or leaves it as it is when nothing lies beyond the plane). Corners within eps of
// the plane count as on it. Only the faces whose sphere reaches the plane are looked at.
void cut_solid(Faces& solid, const KeptSide& cut, double eps, Scratch& t) {
  t.touched.clear();
  bool beyond = false;
  for (size_t f = 0; f < solid.faces.size(); ++f) {
    const Face& face = solid.faces[f];
    const double reach = dot(cut.u, face.centre) - cut.d + face.radius;
    if (reach < -eps) continue;  // every corner inside by more than eps: untouched and off the plane
    t.touched.push_back(f);
    if (reach <= eps) continue;
    for (size_t k = face.begin; k < face.begin + face.count && !beyond; ++k)
      beyond = dot(cut.u, solid.pts[k]) - cut.d > eps;
  }
  if (!beyond) return;  // nothing beyond the plane
  t.on_plane.clear();
  std::vector<Face>& kept = t.kept;
  kept.clear();
  size_t next_touched = 0;
  for (size_t f = 0; f < solid.faces.size(); ++f) {
    const Face face = solid.faces[f];
    if (next_touched >= t.touched.size() || t.touched[next_touched] != f) {
      kept.push_back(face);
      continue;
    }
    ++next_touched;
    const size_t n = face.count;
    bool over = false;
    for (size_t k = 0; k < n; ++k) over = over || dot(cut.u, solid.pts[face.begin + k]) - cut.d > eps;
    if (!over) {  // untouched: kept as it is, its corners on the plane join the cap
      for (size_t k = 0; k < n; ++k) {
        const Vec3& p = solid.pts[face.begin + k];
        if (dot(cut.u, p) - cut.d >= -eps) t.on_plane.push_back(p);
      }
      kept.push_back(face);
      continue;
    }
    solid.live_points -= n;
    const size_t begin = solid.pts.size();
    for (size_t k = 0; k < n; ++k) {
      const Vec3 a = solid.pts[face.begin + k];
      const Vec3 bb = solid.pts[face.begin + (k + 1) % n];
      const double sa = dot(cut.u, a) - cut.d, sb = dot(cut.u, bb) - cut.d;
      if (sa <= eps) {
        solid.pts.push_back(a);
        if (sa >= -eps) t.on_plane.push_back(a);
      }
      if ((sa < -eps && sb > eps) || (sa > eps && sb < -eps)) {
        // from the kept end, so both faces of the edge get the same point
        const Vec3& p = sa < 0 ? a : bb;
        const Vec3& q = sa < 0 ? bb : a;
        const double sp = sa < 0 ? sa : sb, sq = sa < 0 ? sb : sa;
        const double t_ = sp / (sp - sq);
        Vec3 x;
        for (int c = 0; c < 3; ++c) x[c] = p[c] + (q[c] - p[c]) * t_;
        solid.pts.push_back(x);
        t.on_plane.push_back(x);
      }
    }
    std::swap(solid.faces, kept);
    solid.close_face(begin);  // appended to `kept` (now solid.faces) when it has three corners
    std::swap(solid.faces, kept);
  }
  std::swap(solid.faces, kept);
  cap_face(t, cut.u, eps, solid);
  solid.compact();
}

}  // namespace

std::vector<Vec3> relaxed_solid_vertices(const PlaneSet& planes) {
  const int M = planes.size();
  const CutScale scale = cut_scale(planes);
  Faces solid;
  Scratch t;
  box(scale.box, solid);
  for (int i = 0; i < M && !solid.faces.empty(); ++i) cut_solid(solid, kept_side(planes, i, scale.relax), scale.on_plane, t);
  std::vector<Vec3> corners;
  for (const Face& f : solid.faces)
    corners.insert(corners.end(), solid.pts.begin() + static_cast<std::ptrdiff_t>(f.begin),
                   solid.pts.begin() + static_cast<std::ptrdiff_t>(f.begin + f.count));
  std::sort(corners.begin(), corners.end());
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  return corners;
}

}  // namespace tavex
