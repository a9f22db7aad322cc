// The form and colour of each family: families of one crystal form share a colour, forms differ, bases are
// grey; the form is read up to sign and order without a cell, up to the point group with one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

#include "tavex/crystal.hpp"
#include "exports/form_palette.hpp"

namespace tavex {
namespace {

Inputs families(const std::vector<std::pair<char, Hkl>>& list, const Crystal& crystal = {}) {
  Inputs in;
  in.crystal = crystal;
  for (const auto& [type, hkl] : list) {
    Family f;
    f.type = type;
    f.hkl = hkl;
    in.families.push_back(f);
  }
  return in;
}

// HSV saturation of "#rrggbb".
double saturation(const std::string& hex) {
  const auto c = colour_components(hex);
  const double hi = *std::max_element(c.begin(), c.end()), lo = *std::min_element(c.begin(), c.end());
  return hi > 0 ? (hi - lo) / hi : 0.0;
}

TEST(FamilyForms, OneColourPerFormAndAGreyPerBase) {
  struct Case {
    const char* what;
    Inputs inputs;
    std::vector<std::string> forms;  // expected, family order
  };
  const Crystal hcp = settle_crystal("hexagonal:2.507,4.069", "6/mmm");
  const Crystal cubic_group = settle_crystal("", "m-3m");
  const Crystal hex_cell = settle_crystal("hexagonal:2.507,4.069", "");
  const std::vector<Case> cases = {
      {"integer normals: up to sign, order and a common factor",
       families({{'S', {1, 1, 1}}, {'S', {1, 0, 0}}, {'S', {0, 0, -1}}, {'S', {2, -2, 2}}, {'S', {0, -1, 1}},
                 {'B', {0, 0, 1}}, {'B', {0, 0, 1}}}),
       {"{1 1 1}", "{1 0 0}", "{1 0 0}", "{1 1 1}", "{1 1 0}", "(0 0 1)", "(0 0 1)"}},
      {"m-3m: the orbit", families({{'S', {1, 0, 0}}, {'S', {0, 0, 1}}, {'S', {1, 1, 0}}}, cubic_group),
       {"{1 0 0}", "{1 0 0}", "{1 1 0}"}},
      {"6/mmm: four indices, the first family names the form",
       families({{'S', {0, 0, 1}}, {'S', {1, 0, 0}}, {'S', {0, 1, 0}}, {'S', {1, 0, 1}}, {'S', {-1, 1, 1}}}, hcp),
       {"{0 0 0 1}", "{1 0 -1 0}", "{1 0 -1 0}", "{1 0 -1 1}", "{1 0 -1 1}"}},
      {"a cell without a group: the indices as they are",
       families({{'S', {1, 0, 0}}, {'S', {0, 1, 0}}, {'S', {1, 0, 0}}}, hex_cell),
       {"{1 0 -1 0}", "{0 1 -1 0}", "{1 0 -1 0}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<FamilyForm> got = family_forms(c.inputs);
    ASSERT_EQ(got.size(), c.forms.size());
    std::map<std::string, std::string> colour_of_form;
    std::set<std::string> base_colours;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].form, c.forms[k]) << "family " << k + 1;
      if (c.inputs.families[k].type == 'B') {
        EXPECT_LT(saturation(got[k].colour), 0.15) << got[k].colour << " is not a grey";
        EXPECT_TRUE(base_colours.insert(got[k].colour).second) << "two bases share " << got[k].colour;
        continue;
      }
      EXPECT_GT(saturation(got[k].colour), 0.4) << got[k].colour;
      const auto [at, fresh] = colour_of_form.emplace(got[k].form, got[k].colour);
      EXPECT_EQ(at->second, got[k].colour) << "two colours for " << got[k].form;
    }
    std::set<std::string> distinct;
    for (const auto& [form, colour] : colour_of_form) distinct.insert(colour);
    EXPECT_EQ(distinct.size(), colour_of_form.size()) << "two forms share a colour";
  }
}

TEST(FamilyForms, ManyFormsStayDistinctPastThePalette) {
  std::vector<std::pair<char, Hkl>> list;
  for (int h = 1; h <= 4; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l)
        if (std::gcd(std::gcd(h, k), l) == 1) list.push_back({'S', {h, k, l}});
  ASSERT_GT(list.size(), 12u);
  const std::vector<FamilyForm> got = family_forms(families(list));
  std::set<std::string> colours;
  for (const FamilyForm& f : got) {
    ASSERT_EQ(f.colour.size(), 7u);
    EXPECT_EQ(f.colour.find_first_not_of("#0123456789abcdef"), std::string::npos) << f.colour;
    colours.insert(f.colour);
  }
  EXPECT_EQ(colours.size(), got.size());
  const auto c = colour_components("#e0a526");
  EXPECT_DOUBLE_EQ(c[0], 224.0 / 255.0);
  EXPECT_DOUBLE_EQ(c[2], 38.0 / 255.0);
}

}  // namespace
}  // namespace tavex
