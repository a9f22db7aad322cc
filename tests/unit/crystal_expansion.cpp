// Classification of the families and their expansion into the plane set.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tavex/errors.hpp"
#include "tavex/particle.hpp"
#include "tavex/planes.hpp"
#include "test_support.hpp"

using namespace tavex;

namespace {

using FamilySpec = test::FamilyLine;

struct Expanded {
  Inputs inputs;
  Planes planes;
};

// Classifies the families as the facet reader does and expands them.
Expanded expand(const std::vector<FamilySpec>& fams) {
  Expanded e;
  e.inputs = test::classified_families(fams);
  e.planes = expand_families(e.inputs);
  return e;
}

std::vector<std::array<int, 3>> normals(const Expanded& e) {
  std::vector<std::array<int, 3>> out;
  for (const Plane& p : e.planes.planes) out.push_back(p.hkl);
  return out;
}

}  // namespace

TEST(Expansion, EveryRuleInItsOrder) {
  using N = std::vector<std::array<int, 3>>;
  struct Case {
    FamilySpec f;
    int rule;
    N expected;
  } cases[] = {
      {{'S', 1, 2, 3, 1, 1}, 1, {{1, 2, 3}}},
      {{'S', 1, 2, 3, 1, 2}, 2, {{1, 2, 3}, {-1, -2, 3}}},
      {{'S', 0, 3, 5, 1, 4}, 4, {{0, 3, 5}, {0, -3, 5}, {0, -3, 5}, {0, 3, 5}}},
      {{'S', 0, 0, 1, 1, 4}, 4, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
      {{'S', 0, 0, 1, 1, 0}, 1, {{0, 0, 1}}},
      {{'S', 1, 1, 0, 1, 0}, 4, {{1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}}},
      {{'S', 0, 1, 1, 1, 0}, 93, {{0, 1, 1}, {0, -1, 1}, {1, 0, 1}, {-1, 0, 1}}},
      {{'S', 2, 0, 5, 1, 0}, 94, {{2, 0, 5}, {-2, 0, 5}, {0, 2, 5}, {0, -2, 5}}},
      {{'S', 1, 2, 3, 1, 0}, 95, {{1, 2, 3}, {1, -2, 3}, {-1, 2, 3}, {-1, -2, 3}, {2, 1, 3}, {2, -1, 3}, {-2, 1, 3}, {-2, -1, 3}}},
      {{'S', 2, -2, 1, 1, 0}, 95, {{2, -2, 1}, {2, 2, 1}, {-2, -2, 1}, {-2, 2, 1}, {-2, 2, 1}, {-2, -2, 1}, {2, 2, 1}, {2, -2, 1}}},
      {{'S', 0, 0, 1, 1, -1}, 11, {{0, 0, 1}, {0, 0, -1}}},
      {{'S', 1, 1, 1, 1, -1}, 14, {{1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}}},
      {{'S', 0, 1, 2, 1, -1}, 103, {{0, 1, 2}, {0, -1, 2}, {1, 0, 2}, {-1, 0, 2}, {0, 1, -2}, {0, -1, -2}, {1, 0, -2}, {-1, 0, -2}}},
      {{'S', 1, 0, 2, 1, -1}, 104, {{1, 0, 2}, {-1, 0, 2}, {0, 1, 2}, {0, -1, 2}, {1, 0, -2}, {-1, 0, -2}, {0, 1, -2}, {0, -1, -2}}},
      {{'S', 1, 2, 0, 1, -1}, 95, {{1, 2, 0}, {1, -2, 0}, {-1, 2, 0}, {-1, -2, 0}, {2, 1, 0}, {2, -1, 0}, {-2, 1, 0}, {-2, -1, 0}}},
      {{'S', 1, 1, 0, 1, -1}, 4, {{1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}}},
      {{'S', 0, 1, 0, 1, -1}, 93, {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}}},
      {{'S', 1, 0, 0, 1, -1}, 94, {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}},
  };
  for (const auto& c : cases) {
    const Expanded e = expand({c.f});
    EXPECT_EQ(normals(e), c.expected) << c.f.h << c.f.k << c.f.l << " code " << c.f.code;
    ASSERT_EQ(e.inputs.families.size(), 1u);
    EXPECT_EQ(e.inputs.families[0].plane_count, static_cast<int>(c.expected.size()));
    EXPECT_EQ(e.inputs.families[0].rule, c.rule);
  }
  const Expanded e = expand({{'S', 1, 2, 3, 1, -1}});
  ASSERT_EQ(e.planes.planes.size(), 16u);
  EXPECT_EQ(normals(e).back(), (std::array<int, 3>{-2, -1, -3}));
}

TEST(Expansion, FamiliesInOrderWithTheirValues) {
  const Expanded e = expand({{'B', 0, 0, 1, 0.5, 1}, {'B', 1, 1, 1, 1.25, -1}, {'S', 1, 0, 0, 3.0, 0}});
  ASSERT_EQ(e.planes.planes.size(), 13u);
  EXPECT_EQ(normals(e)[1], (std::array<int, 3>{1, 1, 1}));
  EXPECT_EQ(normals(e)[8], (std::array<int, 3>{-1, 1, -1}));
  EXPECT_EQ(normals(e)[12], (std::array<int, 3>{0, -1, 0}));
  for (size_t p = 0; p < 13; ++p) {
    const Plane& q = e.planes.planes[p];
    EXPECT_EQ(q.type, p < 9 ? 'B' : 'S');
    EXPECT_EQ(q.w, p == 0 ? 0.5 : (p < 9 ? 1.25 : 3.0));
    EXPECT_EQ(q.family, p == 0 ? 0 : (p < 9 ? 1 : 2));
  }
  // Only the (n n l) families of codes 0 and -1 are (n n l) ones for the base count.
  EXPECT_FALSE(is_nnl_family(e.inputs.families[0]));
  EXPECT_TRUE(is_nnl_family(e.inputs.families[1]));
  EXPECT_FALSE(is_nnl_family(e.inputs.families[2]));
}

// A code the rules do not know is an input error naming the family, its line and the code.
TEST(Classify, BadCodeIsAnInputErrorNamingTheLine) {
  for (int code : {3, -2, 8}) {
    Family f;
    f.hkl = {1, 0, 0};
    f.code = code;
    try {
      classify_family(f, Crystal{}, 4, 5, "f.txt");
      ADD_FAILURE() << "code " << code << " accepted";
    } catch (const InputError& e) {
      EXPECT_EQ(e.reason(), InputError::Reason::multiplicity_code);
      EXPECT_EQ(e.file(), "f.txt");
      EXPECT_EQ(e.line(), 5);
      EXPECT_EQ(e.value(), std::to_string(code));
      EXPECT_EQ(std::string(e.what()),
                "f.txt, line 5: family 4: the multiplicity code " + std::to_string(code) + " is not one of 1, 2, 4, 0, -1");
    }
    EXPECT_EQ(f.plane_count, 0);
  }
}

// Families given in memory (no facet file) are named by their number alone; an index beyond the limit the search's
// integer products need is refused by the engine itself, not only by the file reader.
TEST(Settle, FamiliesWithoutAFileAreNamedByNumber) {
  struct Case {
    FamilyInput bad;
    InputError::Reason reason;
    std::string message;
  };
  const FamilyInput good{'S', {1, 0, 0}, 'w', 1.0, -1};
  const std::vector<Case> cases = {
      {{'S', {40000, 1, 1}, 'w', 1.0, 1}, InputError::Reason::index_too_large,
       "family 2: the index 40000 is too large (at most 32767 in magnitude)"},
      {{'S', {1, -32768, 1}, 'w', 1.0, 1}, InputError::Reason::index_too_large,
       "family 2: the index -32768 is too large (at most 32767 in magnitude)"},
      {{'S', {1, 1, 1}, 'w', -1.5, 1}, InputError::Reason::negative_value,
       "family 2: the value -1.5 is negative (w and b are distances, 0 or more)"},
      {{'S', {1, 1, 1}, 'w', 1e308, 1}, InputError::Reason::other,
       "family 2: the value 1e+308 is too large: its planes' right-hand sides (w |n|) or the points where they meet "
       "would not be finite numbers"},
  };
  for (const Case& c : cases) {
    try {
      make_inputs({good, c.bad});
      ADD_FAILURE() << c.message;
    } catch (const InputError& e) {
      EXPECT_EQ(e.reason(), c.reason);
      EXPECT_EQ(e.line(), 0);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_EQ(make_inputs({good, {'S', {32767, 1, 1}, 'w', 1.0, 1}}).families.size(), 2u);
}
