/*
 * Answers from the bundle's chunks alone, by the same test that require_viewer throws on.
 */
#include "viewer/view_bundle.hpp"
#include "viewer/viewer.hpp"

namespace tavex {

bool viewer_available() { return !view_bundle().chunks.empty(); }

}  // namespace tavex
