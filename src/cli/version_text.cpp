/*
 * Joins the program name and kVersion into one newline-ended line.
 */
#include <string>

#include "cli/cli.hpp"
#include "cli/version.hpp"

namespace tavex {

std::string version_text() { return std::string("tavex ") + kVersion + "\n"; }

}  // namespace tavex
