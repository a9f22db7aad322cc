#include <cmath>
#include <string>

#include "exports/exports.hpp"

namespace tavex {

std::string mtl_text(const Inputs& inputs) {
  std::string out = "# tavex: one material per facet family\n";
  for (size_t fam = 0; fam < inputs.families.size(); ++fam) {
    // Hues a golden-ratio turn apart stay distinct for any number of families.
    const double hue = std::fmod(0.08 + 0.618033988749895 * static_cast<double>(fam), 1.0) * 6.0;
    const double sat = 0.65, val = 0.9;
    const int sector = static_cast<int>(hue) % 6;
    const double frac = hue - std::floor(hue);
    const double p = val * (1.0 - sat), q = val * (1.0 - sat * frac), t = val * (1.0 - sat * (1.0 - frac));
    const double rgb[6][3] = {{val, t, p}, {q, val, p}, {p, val, t}, {p, q, val}, {t, p, val}, {val, p, q}};
    out += "\nnewmtl family_" + std::to_string(fam + 1) + "\n";
    out += "# " + family_name(inputs, static_cast<int>(fam)) + "\n";
    char buf[96];
    std::snprintf(buf, sizeof buf, "Ka 0.1 0.1 0.1\nKd %.4f %.4f %.4f\nKs 0.2 0.2 0.2\nNs 20\nd 1\nillum 2\n",
                  rgb[sector][0], rgb[sector][1], rgb[sector][2]);
    out += buf;
  }
  return out;
}

}  // namespace tavex
