#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/cli.hpp"
#include "exports/exports.hpp"

namespace tavex {

namespace {

static_assert(std::endian::native == std::endian::little, "binary STL is little endian: add a byte swap");

void put_u32(std::string& out, std::uint32_t x) {
  char b[4];
  std::memcpy(b, &x, 4);
  out.append(b, 4);
}

void put_vec(std::string& out, const Vec3& v) {
  for (double c : v) {
    const float f = static_cast<float>(c);
    char b[4];
    std::memcpy(b, &f, 4);
    out.append(b, 4);
  }
}

}  // namespace

std::string stl_bytes(const Model& m, LengthUnit unit) {
  const std::string& title = m.inputs.control.title;
  const Polyhedron& s = m.poly;
  // Readers take a header that begins with "solid" for ASCII STL.
  std::string header = std::string("tavex binary STL (") + length_unit_name(unit) + "): " + ascii_title(title);
  // At most 79 bytes of text: readers print the header as a C string, so a NUL must end it.
  if (header.size() > 79) header.resize(79);
  header.resize(80, '\0');
  std::string out = header;
  std::uint32_t triangles = 0;
  for (const Facet& f : s.facets) {
    if (!f.polygon.empty()) triangles += static_cast<std::uint32_t>(f.polygon.size() - 2);
  }
  put_u32(out, triangles);
  for (size_t q = 0; q < s.facets.size(); ++q) {
    const Facet& f = s.facets[q];
    // The fan from the first vertex keeps the polygon's counter-clockwise winding.
    for (size_t i = 1; i + 1 < f.polygon.size(); ++i) {
      put_vec(out, m.exact.facets[q].normal);
      put_vec(out, s.vertices[f.polygon[0]]);
      put_vec(out, s.vertices[f.polygon[i]]);
      put_vec(out, s.vertices[f.polygon[i + 1]]);
      out.append(2, '\0');  // attribute byte count
    }
  }
  return out;
}

}  // namespace tavex
