#include <string>

#include "io/errors.hpp"
#include "viewer/view_bundle.hpp"
#include "viewer/viewer.hpp"

namespace tavex {

void require_viewer() {
  const ViewBundle bundle = view_bundle();
  if (bundle.chunks.empty()) {
    throw FileError("out.view.html: this tavex was built without the viewer page (" + std::string(bundle.missing) +
                    "); install node and npm, run `npm ci` in viewer/ and rebuild");
  }
}

}  // namespace tavex
