#include "exports/form_palette.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "tavex/crystal.hpp"
#include "exports/cat.hpp"

namespace tavex {

namespace {

constexpr const char* kFormPalette[] = {"#e0a526", "#3b6fc4", "#44a35a", "#c44e4e",
                                        "#8a5cc4", "#d07a2a", "#3aa6a6", "#b0568f"};
// Bases in neutral greys: the substrate side, apart from every form hue.
constexpr const char* kBasePalette[] = {"#7d838c", "#5c6169", "#a3a8b0"};

Hkl reduced(const Hkl& v) {
  const int g = std::gcd(std::gcd(std::abs(v[0]), std::abs(v[1])), std::abs(v[2]));
  return g > 1 ? Hkl{v[0] / g, v[1] / g, v[2] / g} : v;
}

std::string hex_colour(double r, double g, double b) {
  char buf[8];
  auto byte = [](double x) { return static_cast<int>(std::lround(std::clamp(x, 0.0, 1.0) * 255.0)); };
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(r), byte(g), byte(b));
  return buf;
}

// Past the palette: hues a golden angle apart (saturation 0.55, lightness 0.52), so neighbours stay apart.
std::string spare_colour(int i) {
  const double hue = std::fmod(static_cast<double>(i) * 137.508, 360.0) / 60.0;
  const double l = 0.52, s = 0.55;
  const double c = (1.0 - std::abs(2.0 * l - 1.0)) * s;
  const double x = c * (1.0 - std::abs(std::fmod(hue, 2.0) - 1.0));
  const double m = l - c / 2.0;
  const double rgb[6][3] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
  const int sector = std::min(5, static_cast<int>(hue));
  return hex_colour(rgb[sector][0] + m, rgb[sector][1] + m, rgb[sector][2] + m);
}

// The indices inside the form's braces: "1 0 -1 1", from a Miller label "(1 0 -1 1)".
std::string inner(const std::string& label) { return label.substr(1, label.size() - 2); }

}  // namespace

std::vector<FamilyForm> family_forms(const Inputs& inputs) {
  const Crystal& crystal = inputs.crystal;
  const bool cell = crystal.lattice || crystal.group;
  const CrystalLattice lattice = crystal.lattice ? *crystal.lattice : parse_lattice("");
  std::vector<FamilyForm> out;
  std::vector<std::pair<Hkl, FamilyForm>> forms;  // in order of first appearance
  int bases = 0;
  for (const Family& f : inputs.families) {
    if (f.type == 'B') {
      out.push_back({miller_label(lattice, f.hkl), kBasePalette[bases++ % 3]});
      continue;
    }
    Hkl key = reduced(f.hkl);
    if (crystal.group) {
      const std::vector<Hkl> images = orbit(*crystal.group, key);
      key = *std::max_element(images.begin(), images.end());
    } else if (!cell) {
      for (int& x : key) x = std::abs(x);
      std::sort(key.begin(), key.end(), std::greater<>());
    }
    auto at = std::find_if(forms.begin(), forms.end(), [&](const auto& e) { return e.first == key; });
    if (at == forms.end()) {
      // Named by its first family with a cell, by its indices largest first without one.
      const int n = static_cast<int>(forms.size());
      FamilyForm form{cell ? cat("{", inner(miller_label(lattice, f.hkl)), "}")
                           : cat("{", std::to_string(key[0]), " ", std::to_string(key[1]), " ",
                                 std::to_string(key[2]), "}"),
                      n < 8 ? kFormPalette[n] : spare_colour(n)};
      at = forms.insert(forms.end(), {key, form});
    }
    out.push_back(at->second);
  }
  return out;
}

std::array<double, 3> colour_components(const std::string& hex) {
  std::array<double, 3> c{};
  for (size_t i = 0; i < 3; ++i) c[i] = static_cast<double>(std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16)) / 255.0;
  return c;
}

}  // namespace tavex
