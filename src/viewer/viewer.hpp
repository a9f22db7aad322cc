#pragma once
// The interactive 3D page of a run (out.view.html): one self-contained HTML file.
#include <filesystem>
#include <string>
#include <string_view>

namespace tavex {

// Whether this build carries the page's script (node, npm and esbuild were there when it was built).
bool viewer_available();

// Throws FileError naming what was missing when this tavex was built without the viewer page.
void require_viewer();

// Writes dir/<name> (out.view.html unless named): the page titled `title` (HTML-escaped in <title> and the heading), the run's
// data `data_json` (the summary object plus atoms.positions, see the JSON summary) embedded in a
// <script type="application/json"> with every '<' written as \u003c, and the page script inline.
// The file is written to a temporary file in dir and renamed over its name.
// Throws FileError when the build has no page script (naming what was missing) or the file cannot be
// written.
void write_view_html(const std::filesystem::path& dir, const std::string& title, const std::string& data_json,
                     const std::string& name = "out.view.html");

// The page write_view_html writes, as text (a notebook shows it inline). Throws FileError when the build has no
// page script (naming what was missing).
std::string view_html_text(const std::string& title, const std::string& data_json);

// Text for HTML element content and attribute values: & < > " ' as character references.
std::string escape_html(std::string_view text);

// JSON text safe inside a <script> element: every '<' becomes \u003c (JSON is otherwise unchanged:
// '<' only ever occurs inside strings). Also U+2028 / U+2029 as \u2028 / \u2029.
std::string escape_script_json(std::string_view json);

}  // namespace tavex
