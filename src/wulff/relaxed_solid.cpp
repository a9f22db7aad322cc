#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "wulff/search_parts.hpp"

namespace tavex {

namespace {

// A face of the solid being cut: its corners in order around it.
using Face = std::vector<Vec3>;

using Cut = KeptSide;

// The box |x_a| <= L as six faces.
std::vector<Face> box(double L) {
  std::vector<Face> faces;
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    for (double s : {-1.0, 1.0}) {
      Face f;
      for (auto [p, q] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}}) {
        Vec3 x{};
        x[a] = s * L;
        x[b] = p * L;
        x[c] = q * L;
        f.push_back(x);
      }
      faces.push_back(f);
    }
  }
  return faces;
}

// The corners on the cutting plane, in order around their centre; near
// coincident corners once.
Face cap_face(std::vector<Vec3> pts, const Vec3& u, double eps) {
  Face f;
  std::sort(pts.begin(), pts.end());
  for (const Vec3& p : pts) {
    bool seen = false;
    for (const Vec3& q : f) seen = seen || (std::fabs(p[0] - q[0]) <= eps && std::fabs(p[1] - q[1]) <= eps &&
                                           std::fabs(p[2] - q[2]) <= eps);
    if (!seen) f.push_back(p);
  }
  if (f.size() < 3) return {};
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
  std::vector<std::pair<double, Vec3>> around;
  for (const Vec3& p : f) {
    const Vec3 r{p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
    around.push_back({std::atan2(dot(r, s2), dot(r, s1)), p});
  }
  std::sort(around.begin(), around.end());
  Face ordered;
  for (const auto& [angle, p] : around) ordered.push_back(p);
  return ordered;
}

// Cuts the solid by u . x <= d. Corners within eps of the plane count as on it.
void cut_solid(std::vector<Face>& faces, const Cut& cut, double eps) {
  double highest = -INFINITY;
  for (const Face& f : faces)
    for (const Vec3& p : f) highest = std::max(highest, dot(cut.u, p) - cut.d);
  if (highest <= eps) return;  // nothing beyond the plane
  std::vector<Face> kept;
  std::vector<Vec3> on_plane;
  for (Face& f : faces) {
    bool beyond = false;
    for (const Vec3& p : f) beyond = beyond || dot(cut.u, p) - cut.d > eps;
    if (!beyond) {  // untouched: kept as it is, its corners on the plane join the cap
      for (const Vec3& p : f)
        if (dot(cut.u, p) - cut.d >= -eps) on_plane.push_back(p);
      kept.push_back(std::move(f));
      continue;
    }
    Face g;
    const size_t n = f.size();
    for (size_t t = 0; t < n; ++t) {
      const Vec3& a = f[t];
      const Vec3& b = f[(t + 1) % n];
      const double sa = dot(cut.u, a) - cut.d, sb = dot(cut.u, b) - cut.d;
      if (sa <= eps) {
        g.push_back(a);
        if (sa >= -eps) on_plane.push_back(a);
      }
      if ((sa < -eps && sb > eps) || (sa > eps && sb < -eps)) {
        // from the kept end, so both faces of the edge get the same point
        const Vec3& p = sa < 0 ? a : b;
        const Vec3& q = sa < 0 ? b : a;
        const double sp = sa < 0 ? sa : sb, sq = sa < 0 ? sb : sa;
        const double t_ = sp / (sp - sq);
        Vec3 x;
        for (int c = 0; c < 3; ++c) x[c] = p[c] + (q[c] - p[c]) * t_;
        g.push_back(x);
        on_plane.push_back(x);
      }
    }
    if (g.size() >= 3) kept.push_back(std::move(g));
  }
  Face cap = cap_face(std::move(on_plane), cut.u, eps);
  if (!cap.empty()) kept.push_back(std::move(cap));
  faces = std::move(kept);
}

}  // namespace

std::vector<Vec3> relaxed_solid_vertices(const PlaneSet& planes) {
  const int M = planes.size();
  const CutScale scale = cut_scale(planes);
  std::vector<Face> faces = box(scale.box);
  for (int i = 0; i < M && !faces.empty(); ++i) cut_solid(faces, kept_side(planes, i, scale.relax), scale.on_plane);
  std::vector<Vec3> corners;
  for (const Face& f : faces) corners.insert(corners.end(), f.begin(), f.end());
  std::sort(corners.begin(), corners.end());
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  return corners;
}

}  // namespace tavex
