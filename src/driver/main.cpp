#include <cstdio>

#include "driver/driver.hpp"

int main() {
  tavex::Variables v;
  return tavex::run_main(v, stderr);
}
