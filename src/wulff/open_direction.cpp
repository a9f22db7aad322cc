// The direction along which a plane set leaves its solid open.
#include "tavex/open_direction.hpp"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "tavex/inputs.hpp"

namespace tavex {

namespace {

__extension__ typedef __int128 Wide;

using Ints = std::array<long long, 3>;

Ints cross_ll(const Ints& a, const Ints& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Wide dot_wide(const Ints& a, const Ints& b) {
  Wide s = 0;
  for (int c = 0; c < 3; ++c) s += static_cast<Wide>(a[c]) * static_cast<Wide>(b[c]);
  return s;
}

bool is_zero(const Ints& a) { return a[0] == 0 && a[1] == 0 && a[2] == 0; }

// a divided by the gcd of its components.
Ints primitive(Ints a) {
  const long long g = std::gcd(std::gcd(std::llabs(a[0]), std::llabs(a[1])), std::llabs(a[2]));
  if (g > 1)
    for (long long& x : a) x /= g;
  return a;
}

Ints neg(const Ints& a) { return {-a[0], -a[1], -a[2]}; }

// The sign that makes the first non-zero component positive.
Ints positive_first(const Ints& a) {
  for (long long x : a)
    if (x != 0) return x > 0 ? a : neg(a);
  return a;
}

bool in_cone(const std::vector<Ints>& normals, const Ints& d) {
  for (const Ints& n : normals)
    if (dot_wide(n, d) > 0) return false;
  return true;
}

}  // namespace

OpenDirection open_direction(const Planes& planes) {
  // The outward index normals, primitive and without repeats.
  std::vector<Ints> normals;
  for (const Plane& p : planes.planes) {
    if (p.type != 'S' && p.type != 'B') continue;
    Ints n = {p.hkl[0], p.hkl[1], p.hkl[2]};
    if (p.type == 'B') n = neg(n);
    if (is_zero(n)) continue;
    n = primitive(n);
    if (std::find(normals.begin(), normals.end(), n) == normals.end()) normals.push_back(n);
  }
  OpenDirection r;
  // A line every normal is normal to: the cross product of two independent normals, when no third leaves it.
  Ints line{};
  bool rank_two = false, rank_three = false;
  for (size_t i = 0; i < normals.size() && !rank_two; ++i)
    for (size_t j = i + 1; j < normals.size() && !rank_two; ++j) {
      const Ints c = cross_ll(normals[i], normals[j]);
      if (is_zero(c)) continue;
      line = primitive(c);
      rank_two = true;
    }
  for (const Ints& n : normals)
    if (rank_two && dot_wide(n, line) != 0) rank_three = true;
  if (!rank_three) {
    r.open = true;
    r.both_ways = true;
    if (rank_two) {
      r.uvw = positive_first(line);
    } else if (normals.empty()) {
      r.uvw = {1, 0, 0};
      r.every_direction = true;
    } else {
      // Every normal along one n: the plane normal to n. Of the directions e_k x n the shortest, the one of the
      // last axis first ((0 0 1) gives [1 0 0]).
      const Ints& n = normals.front();
      Ints best{};
      for (int k = 2; k >= 0; --k) {
        Ints e{};
        e[k] = 1;
        const Ints c = positive_first(primitive(cross_ll(e, n)));
        if (is_zero(c)) continue;
        const auto size = [](const Ints& a) { return dot_wide(a, a); };
        if (is_zero(best) || size(c) < size(best)) best = c;
      }
      r.uvw = best;
    }
  } else {
    // A pointed cone (or none): its edges lie where two planes through the origin meet.
    std::vector<Ints> edges;
    for (size_t i = 0; i < normals.size(); ++i)
      for (size_t j = i + 1; j < normals.size(); ++j) {
        const Ints c = cross_ll(normals[i], normals[j]);
        if (is_zero(c)) continue;
        for (const Ints& d : {primitive(c), neg(primitive(c))})
          if (in_cone(normals, d) && std::find(edges.begin(), edges.end(), d) == edges.end()) edges.push_back(d);
      }
    if (edges.empty()) return r;
    Ints sum{};
    for (const Ints& e : edges)
      for (int c = 0; c < 3; ++c) sum[c] += e[c];
    r.open = true;
    r.uvw = primitive(sum);
  }
  for (int c = 0; c < 3; ++c) r.form[c] = static_cast<int>(r.uvw[c]);
  // A form of such indices is one family of the facet file only while they fit its fields.
  long long largest = 0;
  for (long long x : r.uvw) largest = std::max(largest, std::llabs(x));
  if (largest > kLargestIndex) {
    for (int c = 0; c < 3; ++c) r.form[c] = static_cast<int>((r.uvw[c] * kLargestIndex) / largest);
  }
  return r;
}

std::string direction_label(const std::array<long long, 3>& uvw) {
  std::string s(1, '[');
  for (int c = 0; c < 3; ++c) {
    if (c > 0) s += ' ';
    s += std::to_string(uvw[c]);
  }
  s += ']';
  return s;
}

std::string open_direction_text(const OpenDirection& open) {
  if (!open.open) return {};
  if (open.every_direction) return "no plane bounds the solid: it is open in every direction (give families whose normals surround the origin)";
  std::string s = "the planes leave the solid open along " + direction_label(open.uvw);
  if (open.both_ways) s += " (and " + direction_label({-open.uvw[0], -open.uvw[1], -open.uvw[2]}) + ")";
  s += ": add a family whose normal has a component along it, e.g. {" + std::to_string(open.form[0]) + " " +
       std::to_string(open.form[1]) + " " + std::to_string(open.form[2]) + "}";
  return s;
}

}  // namespace tavex
