/*
 * Prints the --atoms result on one line after a blank one; run sets size.count to the filling's
 * count before the call.
 */
#include <string>

#include "driver/driver.hpp"
#include "exporters/exporters.hpp"
#include "textio/free_format.hpp"

namespace tavex {

void print_size(const SizeByAtoms& size, OutFile& console) {
  free_line(console);
  free_line(console, " >>>>> --atoms " + std::to_string(size.target) + " :: every w multiplied by " +
                         format_real(size.factor) + " {" + std::to_string(size.count) + "  atoms}");
}

}  // namespace tavex
