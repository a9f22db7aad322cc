#pragma once
// The page script as built into the binary (generated from viewer/ by esbuild), or what was missing.
#include <span>
#include <string_view>

namespace tavex {

struct ViewBundle {
  std::span<const std::string_view> chunks;  // the script, in order; empty without a bundle
  std::string_view missing;                  // why there is no bundle ("" when there is one)
};

ViewBundle view_bundle();

}  // namespace tavex
