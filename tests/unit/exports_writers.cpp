// The writers' tricky parts: JSON strings, the binary STL layout and its outward normals, names and groups of
// families without a facet, the atomic replacement of a file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "brute_solid.hpp"
#include "exports/exports.hpp"
#include "test_support.hpp"
#include "io/errors.hpp"

namespace tavex {
namespace {

TEST(JsonString, EscapesWhatJsonRequires) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"gold 111", "\"gold 111\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\runs\\au", "\"C:\\\\runs\\\\au\""},
      {"a\tb\nc\rd\be\ff", "\"a\\tb\\nc\\rd\\be\\ff\""},
      {std::string("nul\0x", 5) + "\x01\x1f\x7f", "\"nul\\u0000x\\u0001\\u001f\x7f\""},
      {"</script><!--", "\"</script><!--\""},
      {"\xC3\x85ngstr\xC3\xB6m \xE2\x84\xAB \xF0\x9F\x98\x80", "\"\xC3\x85ngstr\xC3\xB6m \xE2\x84\xAB \xF0\x9F\x98\x80\""},
      // Not UTF-8 (a Latin-1 control file; a cut sequence; an encoded surrogate): byte = code point.
      {"\xC5ngstr\xF6m", "\"\xC3\x85ngstr\xC3\xB6m\""},
      {"cut \xE2\x84", "\"cut \xC3\xA2\xC2\x84\""},
      {"\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xC2\x80\""},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(json_string(text), json);
}

std::uint32_t u32_at(const std::string& b, size_t at) {
  std::uint32_t x;
  std::memcpy(&x, b.data() + at, 4);
  return x;
}
float f32_at(const std::string& b, size_t at) {
  float x;
  std::memcpy(&x, b.data() + at, 4);
  return x;
}

TEST(StlBytes, BinaryLayoutWithOutwardUnitNormals) {
  for (const auto& shape : {test::cube_case(), test::supported_case()}) {
    SCOPED_TRACE(shape.name);
    const Model m = test::brute_model("solid title", shape.families);
    const std::string b = stl_bytes(m, LengthUnit::angstrom);
    ASSERT_GE(b.size(), 84u);
    EXPECT_NE(b.substr(0, 5), "solid");  // else readers take it for ASCII STL
    const std::uint32_t n = u32_at(b, 80);
    std::uint32_t expected = 0;
    for (const auto& f : m.poly.facets) expected += f.polygon.empty() ? 0 : static_cast<std::uint32_t>(f.polygon.size() - 2);
    EXPECT_EQ(n, expected);
    ASSERT_EQ(b.size(), 84u + 50u * n);
    double volume = 0;  // signed tetrahedra from the origin: positive only when every triangle winds outward
    for (std::uint32_t t = 0; t < n; ++t) {
      const size_t at = 84 + 50 * t;
      float v[4][3];
      for (int r = 0; r < 4; ++r)
        for (int d = 0; d < 3; ++d) v[r][d] = f32_at(b, at + 12 * r + 4 * d);
      const double len = std::sqrt(v[0][0] * v[0][0] + v[0][1] * v[0][1] + v[0][2] * v[0][2]);
      EXPECT_NEAR(len, 1.0, 1e-6);
      const double u[3] = {v[2][0] - v[1][0], v[2][1] - v[1][1], v[2][2] - v[1][2]};
      const double w[3] = {v[3][0] - v[1][0], v[3][1] - v[1][1], v[3][2] - v[1][2]};
      const double c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
      EXPECT_GT(c[0] * v[0][0] + c[1] * v[0][1] + c[2] * v[0][2], 0.0) << "triangle " << t;
      volume += (v[1][0] * c[0] + v[1][1] * c[1] + v[1][2] * c[2]) / 6.0;
    }
    EXPECT_NEAR(volume, m.exact.volume, 1e-5 * m.exact.volume);
  }
}

// Readers print the header as a C string: a long title is cut to leave a NUL; mesh readers take ASCII only, so
// every other character is a '?' and every control character a blank.
TEST(StlBytes, HeaderEndsWithNulAndHoldsAsciiOnly) {
  Model m = test::brute_model("t", test::cube_case().families);
  for (size_t pad = 58; pad <= 62; ++pad) {
    const std::string title = std::string(pad, 'a') + "\xC3\x85\xE2\x84\xAB\t\xFF tail";
    m.inputs.control.title = title;
    const std::string b = stl_bytes(m, LengthUnit::angstrom);
    ASSERT_EQ(b[79], '\0') << pad;
    const std::string text = b.substr(0, b.find('\0'));
    const std::string want = ("tavex binary STL (angstrom): " + std::string(pad, 'a') + "?? ? tail").substr(0, 79);
    EXPECT_EQ(text, want) << pad;
  }
}

// The supported particle: a base and an ordinary family share the indices (0 0 1), and the mirror
// (0 0 -1) lies below the base. The tangent {100} of the octahedron carries no facet at all.
TEST(FamilyOutput, NamesAreUniqueAndFamiliesWithoutFacetLeaveNoGroup) {
  const Model m = test::brute_model("t", test::supported_case().families);
  const std::string geo = geo_text(m, LengthUnit::angstrom);
  EXPECT_NE(geo.find("Physical Surface(\"B 0 0 1\", 1) = {"), std::string::npos);
  EXPECT_NE(geo.find("Physical Surface(\"S 0 0 1\", 4) = {"), std::string::npos);
  Inputs twice = m.inputs;
  twice.families.push_back(twice.families[1]);
  EXPECT_EQ(family_name(twice, 4), "S 1 1 1 #5");

  const double s3 = std::sqrt(3.0);
  const Model t = test::brute_model("t", {{'S', {1, 1, 1}, 1.0, -1}, {'S', {1, 0, 0}, s3, 0}, {'S', {0, 0, 1}, s3, -1}});
  EXPECT_EQ(t.exact.families[1].planes, 4);
  EXPECT_EQ(t.exact.families[1].planes_on_solid, 0);
  const std::string obj = obj_text(t, LengthUnit::angstrom);
  EXPECT_NE(obj.find("g family_1\n"), std::string::npos);
  EXPECT_EQ(obj.find("g family_2"), std::string::npos);
  EXPECT_EQ(geo_text(t, LengthUnit::angstrom).find("S 1 0 0"), std::string::npos);
  const std::string json = json_text(t, LengthUnit::angstrom, LengthUnit::angstrom);
  EXPECT_NE(json.find("\"planes\": 4, \"planes_on_solid\": 0, \"area\": 0, \"area_fraction\": 0, \"beta\": 0"),
            std::string::npos);
  EXPECT_NE(json.find("\"barycenter\": null, \"vertices\": []"), std::string::npos);
  EXPECT_NE(json.find("\"base\": null"), std::string::npos);
  EXPECT_NE(json.find("\"atoms\": null"), std::string::npos);
}

// A box without its bottom is no closed solid: the summary gives no volume, nor anything divided by it, and the
// gmsh file no volume to mesh, only its surfaces.
TEST(OpenSolid, NoVolumeInTheSummaryAndTheGmshFile) {
  const Model m = test::brute_model("t", {{'S', {1, 0, 0}, 1.0, 0}, {'S', {0, 0, 1}, 1.0, 1}});
  ASSERT_FALSE(m.poly.closed);
  ASSERT_EQ(m.poly.facet_count, 1);
  const std::string json = json_text(m, LengthUnit::angstrom, LengthUnit::angstrom);
  EXPECT_NE(json.find("\"solid\": {\"closed\": false, \"faces\": 1, \"edges\": 4, \"vertices\": 4,"), std::string::npos)
      << json;
  EXPECT_NE(json.find(", \"volume\": null, "), std::string::npos);
  EXPECT_NE(json.find(", \"shape_factor\": null, \"effective_radius\": null, "), std::string::npos);
  EXPECT_NE(json.find("\"area\": 4, \"area_fraction\": 1, \"beta\": null}"), std::string::npos) << json;
  EXPECT_EQ(json.find("\"beta\": 0"), std::string::npos) << "every beta is null";
  const std::string geo = geo_text(m, LengthUnit::angstrom);
  EXPECT_EQ(geo.find("Surface Loop("), std::string::npos);
  EXPECT_EQ(geo.find("Volume("), std::string::npos);
  EXPECT_NE(geo.find("\n// The facets do not close a solid: no Surface Loop and no Volume.\n"), std::string::npos);
  EXPECT_NE(geo.find("Plane Surface(1) = {1};\n"), std::string::npos);
  EXPECT_NE(geo.find("Physical Surface(\"S 0 0 1\", 2) = {1};\n"), std::string::npos);

  // Closed, the same measures are numbers.
  const Model c = test::brute_model("t", test::cube_case().families);
  const std::string closed = json_text(c, LengthUnit::angstrom, LengthUnit::angstrom);
  const size_t at = closed.find(", \"volume\": ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(std::strtod(closed.c_str() + at + 12, nullptr), 8.0, 1e-12);
  EXPECT_NE(geo_text(c, LengthUnit::angstrom).find("Surface Loop(1) = {1, 2, 3, 4, 5, 6};\nVolume(1) = {1};\n"), std::string::npos);
}

TEST(WriteAtomically, ReplacesWholeAndLeavesNoTemporary) {
  test::TempDir dir;
  dir.write("out.solid.obj", "old content that is longer than the new one\n");
  write_atomically(dir.path(), "out.solid.obj", "new\n");
  EXPECT_EQ(dir.read("out.solid.obj"), "new\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
  EXPECT_THROW(write_atomically(dir / "missing", "out.solid.obj", "x"), FileError);
}

}  // namespace
}  // namespace tavex
