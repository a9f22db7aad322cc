#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "wulff/search_parts.hpp"

namespace tavex {

namespace {

// The faces of the solid being cut, each its corners in order around it, stored one after the other: face f is
// pts[end[f - 1] .. end[f]). Two of them take turns as a cut's input and output, so a cut allocates nothing once
// they have grown.
struct Faces {
  std::vector<Vec3> pts;
  std::vector<size_t> end;
  size_t count() const { return end.size(); }
  size_t begin_of(size_t f) const { return f == 0 ? 0 : end[f - 1]; }
  void clear() {
    pts.clear();
    end.clear();
  }
  void close_face() { end.push_back(pts.size()); }
  void drop_open_face(size_t from) { pts.resize(from); }
};

// The box |x_a| <= L as six faces.
void box(double L, Faces& faces) {
  faces.clear();
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    for (double s : {-1.0, 1.0}) {
      for (auto [p, q] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}}) {
        Vec3 x{};
        x[a] = s * L;
        x[b] = p * L;
        x[c] = q * L;
        faces.pts.push_back(x);
      }
      faces.close_face();
    }
  }
}

struct Scratch {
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
  for (const auto& [angle, p] : t.around) out.pts.push_back(p);
  out.close_face();
}

// Cuts the solid `in` by u . x <= d into `out` (true), or leaves it as it is when nothing lies beyond the plane
// (false). Corners within eps of the plane count as on it.
bool cut_solid(const Faces& in, Faces& out, const KeptSide& cut, double eps, Scratch& t) {
  double highest = -INFINITY;
  for (const Vec3& p : in.pts) highest = std::max(highest, dot(cut.u, p) - cut.d);
  if (highest <= eps) return false;  // nothing beyond the plane
  out.clear();
  t.on_plane.clear();
  for (size_t f = 0; f < in.count(); ++f) {
    const size_t b = in.begin_of(f), n = in.end[f] - b;
    const Vec3* face = in.pts.data() + b;
    bool beyond = false;
    for (size_t k = 0; k < n; ++k) beyond = beyond || dot(cut.u, face[k]) - cut.d > eps;
    if (!beyond) {  // untouched: kept as it is, its corners on the plane join the cap
      for (size_t k = 0; k < n; ++k)
        if (dot(cut.u, face[k]) - cut.d >= -eps) t.on_plane.push_back(face[k]);
      out.pts.insert(out.pts.end(), face, face + n);
      out.close_face();
      continue;
    }
    const size_t from = out.pts.size();
    for (size_t k = 0; k < n; ++k) {
      const Vec3& a = face[k];
      const Vec3& bb = face[(k + 1) % n];
      const double sa = dot(cut.u, a) - cut.d, sb = dot(cut.u, bb) - cut.d;
      if (sa <= eps) {
        out.pts.push_back(a);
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
        out.pts.push_back(x);
        t.on_plane.push_back(x);
      }
    }
    if (out.pts.size() - from >= 3) {
      out.close_face();
    } else {
      out.drop_open_face(from);
    }
  }
  cap_face(t, cut.u, eps, out);
  return true;
}

}  // namespace

std::vector<Vec3> relaxed_solid_vertices(const PlaneSet& planes) {
  const int M = planes.size();
  const CutScale scale = cut_scale(planes);
  Faces a, b;
  Scratch t;
  box(scale.box, a);
  Faces* faces = &a;
  Faces* next = &b;
  for (int i = 0; i < M && faces->count() > 0; ++i)
    if (cut_solid(*faces, *next, kept_side(planes, i, scale.relax), scale.on_plane, t)) std::swap(faces, next);
  std::vector<Vec3> corners = faces->pts;
  std::sort(corners.begin(), corners.end());
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  return corners;
}

}  // namespace tavex
