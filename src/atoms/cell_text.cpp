// The readers of a unit cell's text: VASP POSCAR/CONTCAR and extended XYZ.
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tavex/errors.hpp"
#include "tavex/structures.hpp"

namespace tavex {

namespace {

// The text's lines (without their ends), numbered from 1.
class Lines {
 public:
  Lines(std::string_view text, std::string source) : source_(std::move(source)) {
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
      start = end + 1;
    }
  }
  size_t size() const { return lines_.size(); }
  // Line n (1-based); a missing line is an error naming what was expected there.
  std::string_view at(size_t n, const char* expected) const {
    if (n > lines_.size()) fail(n, std::string("the text ends before ") + expected);
    return lines_[n - 1];
  }
  [[noreturn]] void fail(size_t n, const std::string& what) const {
    throw InputError(source_ + ", line " + std::to_string(n) + ": " + what, InputError::Reason::other, source_,
                     static_cast<int>(n));
  }
  [[noreturn]] void fail(size_t n, const std::string& expected, std::string_view found) const {
    throw InputError(source_ + ", line " + std::to_string(n) + ": expected " + expected + ", found '" +
                         std::string(found) + "'",
                     InputError::Reason::other, source_, static_cast<int>(n), std::string(found));
  }

 private:
  std::string source_;
  std::vector<std::string_view> lines_;
};

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) w.push_back(line.substr(start, i - start));
  }
  return w;
}

bool to_real(std::string_view w, double& x) {
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), x);
  return !w.empty() && ec == std::errc() && ptr == w.data() + w.size() && std::isfinite(x);
}

bool to_count(std::string_view w, long long& n) {
  const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), n);
  return !w.empty() && ec == std::errc() && ptr == w.data() + w.size() && n >= 0;
}

// The first `count` words of line n as reals.
std::vector<double> reals(const Lines& lines, size_t n, size_t count, const char* what) {
  const std::vector<std::string_view> w = words(lines.at(n, what));
  if (w.size() < count) lines.fail(n, std::to_string(count) + " numbers (" + what + ")", lines.at(n, what));
  std::vector<double> x(count);
  for (size_t i = 0; i < count; ++i)
    if (!to_real(w[i], x[i])) lines.fail(n, std::string("a finite number (") + what + ")", w[i]);
  return x;
}

// A word that reads as a chemical symbol: a capital letter and up to two small ones.
bool symbol_like(std::string_view w) {
  if (w.empty() || w.size() > 3 || !std::isupper(static_cast<unsigned char>(w[0]))) return false;
  for (size_t i = 1; i < w.size(); ++i)
    if (!std::islower(static_cast<unsigned char>(w[i]))) return false;
  return true;
}

// Fractional coordinates of Cartesian x in the rows v.
Vec3 fractional_of(const Mat3& v, const Vec3& x) {
  const Vec3 c[3] = {cross(v[1], v[2]), cross(v[2], v[0]), cross(v[0], v[1])};
  const double volume = dot(v[0], c[0]);
  return {dot(x, c[0]) / volume, dot(x, c[1]) / volume, dot(x, c[2]) / volume};
}

}  // namespace

UnitCell parse_poscar(std::string_view text, const std::string& source) {
  const Lines lines(text, source);
  UnitCell cell;
  const std::vector<std::string_view> comment = words(lines.at(1, "the comment line"));
  const std::vector<std::string_view> scale_words = words(lines.at(2, "the scale"));
  if (scale_words.empty()) lines.fail(2, "the scale (a number)", lines.at(2, "the scale"));
  std::vector<double> scale;
  {
    // Three scales (one per axis), or one (a comment may follow it).
    double x[3] = {0.0, 0.0, 0.0};
    bool three = scale_words.size() >= 3;
    for (size_t i = 0; three && i < 3; ++i) three = to_real(scale_words[i], x[i]);
    if (three) {
      scale.assign(x, x + 3);
    } else {
      if (!to_real(scale_words[0], x[0]) || x[0] == 0.0) lines.fail(2, "the scale (a number, not 0)", scale_words[0]);
      scale.assign(1, x[0]);
    }
  }
  for (int i = 0; i < 3; ++i) {
    const std::vector<double> r = reals(lines, static_cast<size_t>(3 + i), 3, "a cell row");
    cell.vectors[static_cast<size_t>(i)] = {r[0], r[1], r[2]};
  }
  const double det = dot(cell.vectors[0], cross(cell.vectors[1], cell.vectors[2]));
  if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) lines.fail(5, "cell rows that span a cell");
  Vec3 s{1.0, 1.0, 1.0};
  if (scale.size() == 3) {
    for (int c = 0; c < 3; ++c)
      if (!(scale[static_cast<size_t>(c)] > 0.0)) lines.fail(2, "three positive scales", lines.at(2, "the scale"));
    s = {scale[0], scale[1], scale[2]};
  } else if (scale[0] < 0.0) {
    // A negative scale is the cell's volume.
    const double k = std::cbrt(-scale[0] / std::fabs(det));
    s = {k, k, k};
  } else {
    s = {scale[0], scale[0], scale[0]};
  }
  for (Vec3& row : cell.vectors)
    for (int c = 0; c < 3; ++c) row[c] = row[c] * s[c];

  size_t n = 6;
  std::vector<std::string_view> names = words(lines.at(n, "the species or their counts"));
  long long probe = 0;
  if (!names.empty() && to_count(names[0], probe)) {
    names.clear();  // VASP 4: no names line
  } else {
    ++n;
  }
  const std::vector<std::string_view> count_words = words(lines.at(n, "the atom counts"));
  std::vector<long long> counts;
  for (std::string_view w : count_words) {
    long long c = 0;
    if (!to_count(w, c)) break;
    counts.push_back(c);
  }
  if (counts.empty()) lines.fail(n, "the atom counts", lines.at(n, "the atom counts"));
  if (!names.empty() && names.size() != counts.size())
    lines.fail(n, std::to_string(names.size()) + " counts, one per species", lines.at(n, "the atom counts"));
  if (names.empty() && comment.size() >= counts.size()) {
    // A VASP 4 file may name its species on the comment line, as ASE writes it.
    bool all = true;
    for (size_t i = 0; i < counts.size(); ++i) all = all && symbol_like(comment[i]);
    if (all) names.assign(comment.begin(), comment.begin() + static_cast<long>(counts.size()));
  }
  long long total = 0;
  for (long long c : counts) {
    total += c;
    if (total > static_cast<long long>(kMaxBasisAtoms)) lines.fail(n, "at most 65535 atoms");
  }
  ++n;
  std::string_view mode = lines.at(n, "Direct or Cartesian");
  const auto first_char = [](std::string_view l) {
    const std::vector<std::string_view> w = words(l);
    return w.empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(w[0][0])));
  };
  if (first_char(mode) == 's') mode = lines.at(++n, "Direct or Cartesian");
  const char m = first_char(mode);
  if (m != 'd' && m != 'c' && m != 'k') lines.fail(n, "Direct or Cartesian", mode);
  const bool cartesian = m == 'c' || m == 'k';
  for (size_t g = 0; g < counts.size(); ++g) {
    std::string symbol(1, '?');
    if (g < names.size()) {
      symbol = std::string(names[g]);
    } else {
      symbol += std::to_string(g + 1);
    }
    for (long long a = 0; a < counts[g]; ++a) {
      ++n;
      const std::vector<double> r = reals(lines, n, 3, "an atom's coordinates");
      Vec3 x{r[0], r[1], r[2]};
      if (cartesian) {
        for (int c = 0; c < 3; ++c) x[c] = x[c] * s[c];
        x = fractional_of(cell.vectors, x);
      }
      cell.fractional.push_back(x);
      cell.symbols.push_back(symbol);
    }
  }
  return cell;
}

namespace {

struct KeyValue {
  std::string key, value;
};

// The key=value pairs of an extended XYZ comment line: a value in double quotes may hold blanks (with \" and a
// doubled backslash escaped); a key without "=" is a flag.
std::vector<KeyValue> key_values(std::string_view line, const Lines& lines) {
  std::vector<KeyValue> out;
  size_t i = 0;
  const auto blank = [&](size_t k) { return std::isspace(static_cast<unsigned char>(line[k])) != 0; };
  while (true) {
    while (i < line.size() && blank(i)) ++i;
    if (i >= line.size()) break;
    KeyValue kv;
    while (i < line.size() && !blank(i) && line[i] != '=') kv.key += line[i++];
    if (i < line.size() && line[i] == '=') {
      ++i;
      if (i < line.size() && line[i] == '"') {
        ++i;
        bool closed = false;
        while (i < line.size()) {
          if (line[i] == '\\' && i + 1 < line.size()) {
            kv.value += line[i + 1];
            i += 2;
          } else if (line[i] == '"') {
            ++i;
            closed = true;
            break;
          } else {
            kv.value += line[i++];
          }
        }
        if (!closed) lines.fail(2, "a closing '\"' for the value of " + kv.key);
      } else {
        while (i < line.size() && !blank(i)) kv.value += line[i++];
      }
    }
    out.push_back(kv);
  }
  return out;
}

bool same_key(const std::string& a, const char* b) {
  const std::string_view v(b);
  if (a.size() != v.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(v[i]))) return false;
  return true;
}

}  // namespace

UnitCell parse_extxyz_cell(std::string_view text, const std::string& source) {
  const Lines lines(text, source);
  const std::vector<std::string_view> head = words(lines.at(1, "the atom count"));
  long long count = 0;
  if (head.size() != 1 || !to_count(head[0], count)) lines.fail(1, "the atom count", lines.at(1, "the atom count"));
  if (count > static_cast<long long>(kMaxBasisAtoms)) lines.fail(1, "at most 65535 atoms");
  const std::vector<KeyValue> kv = key_values(lines.at(2, "the comment line"), lines);
  UnitCell cell;
  bool have_lattice = false;
  // Columns of the species and of x (x, y, z follow it).
  size_t species_col = 0, pos_col = 1, columns = 4;
  for (const KeyValue& p : kv) {
    if (same_key(p.key, "Lattice")) {
      const std::vector<std::string_view> w = words(p.value);
      double x[9];
      if (w.size() != 9) lines.fail(2, "nine numbers in Lattice", p.value);
      for (size_t i = 0; i < 9; ++i)
        if (!to_real(w[i], x[i])) lines.fail(2, "a finite number in Lattice", w[i]);
      for (int r = 0; r < 3; ++r) cell.vectors[static_cast<size_t>(r)] = {x[3 * r], x[3 * r + 1], x[3 * r + 2]};
      have_lattice = true;
    } else if (same_key(p.key, "Properties")) {
      // name:type:count, repeated.
      std::vector<std::string> parts;
      size_t start = 0;
      while (true) {
        const size_t colon = p.value.find(':', start);
        parts.push_back(p.value.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
      }
      if (parts.size() % 3 != 0) lines.fail(2, "Properties as name:type:count triples", p.value);
      bool species = false, pos = false;
      size_t col = 0;
      for (size_t t = 0; t < parts.size(); t += 3) {
        long long k = 0;
        if (!to_count(parts[t + 2], k) || k < 1) lines.fail(2, "a column count in Properties", parts[t + 2]);
        if (same_key(parts[t], "species") && parts[t + 1] == "S" && k == 1) {
          species_col = col;
          species = true;
        } else if (same_key(parts[t], "pos") && parts[t + 1] == "R" && k == 3) {
          pos_col = col;
          pos = true;
        }
        col += static_cast<size_t>(k);
      }
      if (!species || !pos) lines.fail(2, "species:S:1 and pos:R:3 among the Properties", p.value);
      columns = col;
    }
  }
  if (!have_lattice) lines.fail(2, "the cell as Lattice=\"...\" (a file without a cell is no unit cell)");
  const double det = dot(cell.vectors[0], cross(cell.vectors[1], cell.vectors[2]));
  if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) lines.fail(2, "Lattice rows that span a cell");
  for (long long a = 0; a < count; ++a) {
    const size_t n = static_cast<size_t>(3 + a);
    const std::vector<std::string_view> w = words(lines.at(n, "an atom line"));
    if (w.size() < columns) lines.fail(n, std::to_string(columns) + " columns", lines.at(n, "an atom line"));
    Vec3 x{};
    for (int c = 0; c < 3; ++c)
      if (!to_real(w[pos_col + static_cast<size_t>(c)], x[c]))
        lines.fail(n, "a finite coordinate", w[pos_col + static_cast<size_t>(c)]);
    cell.fractional.push_back(fractional_of(cell.vectors, x));
    cell.symbols.emplace_back(w[species_col]);
  }
  return cell;
}

UnitCell parse_cell_text(std::string_view text, const std::string& source) {
  const Lines lines(text, source);
  long long count = 0;
  const bool xyz = lines.size() >= 2 && words(lines.at(1, "")).size() == 1 && to_count(words(lines.at(1, ""))[0], count) &&
                   lines.at(2, "").find("attice=") != std::string_view::npos;
  return xyz ? parse_extxyz_cell(text, source) : parse_poscar(text, source);
}

}  // namespace tavex
