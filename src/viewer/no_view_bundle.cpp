// The stand-in for a build without node, npm or esbuild: no page script, and the reason.
#include "viewer/view_bundle.hpp"

#ifndef TAVEX_VIEWER_MISSING
#define TAVEX_VIEWER_MISSING "the viewer bundle was not built"
#endif

namespace tavex {

ViewBundle view_bundle() { return {{}, TAVEX_VIEWER_MISSING}; }

}  // namespace tavex
