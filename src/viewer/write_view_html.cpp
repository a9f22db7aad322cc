#include <string_view>

#include "io/errors.hpp"
#include "io/result_file.hpp"
#include "viewer/view_bundle.hpp"
#include "viewer/viewer.hpp"

namespace tavex {

namespace {

// No network of any kind: scripts and styles inline only, images from data: and blob: (the PNG download).
constexpr std::string_view head =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'unsafe-inline'; "
    "style-src 'unsafe-inline'; img-src data: blob:\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<meta name=\"generator\" content=\"TAVEX\">\n<title>";

}  // namespace

std::string view_html_text(const std::string& title, const std::string& data_json) {
  require_viewer();
  const ViewBundle bundle = view_bundle();
  const std::string shown = escape_html(title);
  std::string page;
  page.reserve(data_json.size() + 700000);
  page += head;
  page += shown;
  page +=
      "</title>\n</head>\n<body>\n<header><h1 id=\"title\">";
  page += shown;
  page +=
      "</h1><div id=\"controls\"></div></header>\n"
      "<div id=\"viewport\"><div id=\"labels\" hidden></div></div>\n"
      "<aside id=\"legend\"></aside>\n<aside id=\"measures\"></aside>\n<aside id=\"details\" hidden></aside>\n"
      "<noscript>This page needs JavaScript to show the solid.</noscript>\n"
      "<script type=\"application/json\" id=\"tavex-data\">";
  page += escape_script_json(data_json);
  page += "</script>\n<script>";
  for (std::string_view chunk : bundle.chunks) page += chunk;
  page += "</script>\n</body>\n</html>\n";
  return page;
}

void write_view_html(const std::filesystem::path& dir, const std::string& title, const std::string& data_json,
                     const std::string& name) {
  const std::string page = view_html_text(title, data_json);
  // Replaced atomically, as every result file is.
  ResultFile out = ResultFile::open(dir / name);
  out.put(page);
  out.close();
}

}  // namespace tavex
