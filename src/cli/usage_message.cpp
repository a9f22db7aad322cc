/*
 * Builds both lines from what(), leaving the final newline to the caller.
 */
#include "cli/cli.hpp"

namespace tavex {

std::string usage_message(const UsageError& e) {
  return std::string("tavex: ") + e.what() + "\nTry 'tavex --help'.";
}

}  // namespace tavex
