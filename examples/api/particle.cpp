// The gold particle of examples/fcc-nanoparticle, computed in memory with the TAVEX library: one line per family
// with its area fraction, then the volume and the area. No file is read or written.
#include <charconv>
#include <cstdio>
#include <string>

#include "tavex/particle.hpp"

namespace {

// The shortest text that reads back to the same double.
std::string shortest(double x) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

}  // namespace

int main() {
  // The three families of au.facets: w is the surface energy (J m^-2) of Vitos et al., Surf. Sci. 411, 186 (1998).
  const std::vector<tavex::FamilyInput> families = {
      {'S', {1, 1, 1}, 'w', 1.283, -1},
      {'S', {1, 0, 0}, 'w', 1.627, -1},
      {'S', {0, 0, 1}, 'w', 1.627, -1},
  };
  try {
    const tavex::Model m = tavex::build_model(tavex::make_inputs(families));
    for (size_t k = 0; k < m.inputs.families.size(); ++k) {
      const tavex::Family& f = m.inputs.families[k];
      std::printf("family %d %d %d %s\n", f.hkl[0], f.hkl[1], f.hkl[2],
                  shortest(m.exact.families[k].area_fraction).c_str());
    }
    std::printf("volume %s\narea %s\n", shortest(m.exact.volume).c_str(), shortest(m.exact.area).c_str());
  } catch (const tavex::Error& e) {
    std::fprintf(stderr, "particle: %s\n", e.what());
    return 1;
  }
  return 0;
}
