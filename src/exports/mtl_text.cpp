#include <cstdio>
#include <string>

#include "exports/exports.hpp"
#include "exports/form_palette.hpp"

namespace tavex {

std::string mtl_text(const Inputs& inputs) {
  std::string out = "# tavex: one material per facet family, coloured by its crystal form\n";
  const std::vector<FamilyForm> forms = family_forms(inputs);
  for (size_t fam = 0; fam < inputs.families.size(); ++fam) {
    const std::array<double, 3> kd = colour_components(forms[fam].colour);
    out += "\nnewmtl family_" + std::to_string(fam + 1) + "\n";
    out += "# " + family_name(inputs, static_cast<int>(fam)) + " " + forms[fam].form + "\n";
    char buf[96];
    std::snprintf(buf, sizeof buf, "Ka 0.1 0.1 0.1\nKd %.4f %.4f %.4f\nKs 0.2 0.2 0.2\nNs 20\nd 1\nillum 2\n", kd[0],
                  kd[1], kd[2]);
    out += buf;
  }
  return out;
}

}  // namespace tavex
