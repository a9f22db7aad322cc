// Writes a viewer page from a data file, for the browser tests:  view_html_writer DIR TITLE DATA.json
#include <fstream>
#include <iostream>
#include <sstream>

#include "io/errors.hpp"
#include "viewer/viewer.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: view_html_writer DIR TITLE DATA.json\n";
    return 2;
  }
  std::ifstream in(argv[3], std::ios::binary);
  if (!in) {
    std::cerr << "view_html_writer: cannot read " << argv[3] << "\n";
    return 2;
  }
  std::ostringstream json;
  json << in.rdbuf();
  try {
    tavex::write_view_html(argv[1], argv[2], json.str());
  } catch (const tavex::FileError& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  return 0;
}
