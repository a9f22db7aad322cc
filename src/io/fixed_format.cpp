#include "io/fixed_format.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tavex {

namespace {

void put_stars(TextOut& out, size_t w) {
  char* p = out.room(w);
  std::memset(p, '*', w);
  out.advance(p + w);
}

// A value too wide for its field: asterisks, or on a result file with notes the
// whole text after one blank, so that a free-format reader still splits the line.
void put_too_wide(TextOut& out, const char* s, size_t n, size_t w, std::string_view field) {
  if (out.notes() == nullptr) {
    put_stars(out, w);
    return;
  }
  out.put(' ');
  out.put(std::string_view(s, n));
  out.notes()->note(out.notes_name(), field.empty() ? std::string("a fixed-format field") : std::string(field));
}

void put_field(TextOut& out, const char* s, size_t n, int width, std::string_view field) {
  const size_t w = static_cast<size_t>(width);
  // A value that fills its field right after a digit would run into it: on a result file it goes apart by a blank,
  // as a value too wide does.
  const bool runs_in = n == w && n > 0 && out.notes() != nullptr && std::isdigit(static_cast<unsigned char>(out.last_char()));
  if (n > w || runs_in) {
    put_too_wide(out, s, n, w, field);
    return;
  }
  char* p = out.room(w);
  std::memset(p, ' ', w - n);
  std::memcpy(p + (w - n), s, n);
  out.advance(p + w);
}

// Room for any finite double in fixed notation with up to kMaxDecimals decimals.
constexpr int kMaxDecimals = 40;
constexpr size_t kFixedChars = 310 + 2 + kMaxDecimals;

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  std::vector<Format::Item> parse_all() {
    skip_blanks();
    if (!eat('(')) fail("expected '('");
    auto items = parse_list(')');
    skip_blanks();
    if (pos_ != s_.size()) fail("text after the closing ')'");
    return items;
  }

 private:
  using Item = Format::Item;

  std::vector<Item> parse_list(char close) {
    std::vector<Item> items;
    for (;;) {
      skip_blanks();
      if (eat(close)) return items;
      if (pos_ >= s_.size()) fail("missing ')'");
      parse_element(items);
      skip_blanks();
      if (eat(',')) continue;
      if (peek() == close) continue;
      fail("expected ',' or ')'");
    }
  }

  void parse_element(std::vector<Item>& items) {
    const char c = peek();
    if (c == '\'' || c == '"') {
      Item it(Item::Kind::literal);
      it.literal = quoted();
      items.push_back(std::move(it));
      return;
    }
    int repeat = 1;
    bool has_repeat = false;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      repeat = number();
      has_repeat = true;
    }
    const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(peek())));
    std::vector<Item> unit;
    if (d == '(') {
      ++pos_;
      unit = parse_list(')');
    } else if (d == 'x' && has_repeat) {
      ++pos_;
      Item it(Item::Kind::blanks);
      it.width = repeat;
      items.push_back(it);
      return;
    } else if (d == 'i') {
      ++pos_;
      Item it(Item::Kind::integer);
      it.width = number();
      unit.push_back(it);
    } else if (d == 'f') {
      ++pos_;
      Item it(Item::Kind::real);
      it.width = number();
      if (!eat('.')) fail("expected '.' in fW.D");
      it.decimals = number();
      unit.push_back(it);
    } else if (d == 'a') {
      ++pos_;
      Item it(Item::Kind::text);
      if (std::isdigit(static_cast<unsigned char>(peek()))) {
        it.kind = Item::Kind::text_w;
        it.width = number();
      }
      unit.push_back(it);
    } else {
      fail("unknown edit descriptor");
    }
    for (int r = 0; r < repeat; ++r) items.insert(items.end(), unit.begin(), unit.end());
  }

  std::string quoted() {
    const char q = s_[pos_++];
    std::string out;
    for (;;) {
      if (pos_ >= s_.size()) fail("unterminated quoted text");
      const char c = s_[pos_++];
      if (c == q) {
        if (peek() == q) {  // a doubled quote stands for itself
          out += q;
          ++pos_;
          continue;
        }
        return out;
      }
      out += c;
    }
  }

  int number() {
    int v = 0;
    const char* b = s_.data() + pos_;
    auto r = std::from_chars(b, s_.data() + s_.size(), v);
    if (r.ec != std::errc() || v < 0) fail("expected a number");
    pos_ += static_cast<size_t>(r.ptr - b);
    return v;
  }

  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  bool eat(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  void skip_blanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  [[noreturn]] void fail(const char* what) const {
    throw std::invalid_argument("bad format \"" + std::string(s_) + "\": " + what);
  }

  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace

void put_i(TextOut& out, long long v, int width, std::string_view field) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  put_field(out, buf, static_cast<size_t>(r.ptr - buf), width, field);
}

void put_f(TextOut& out, double v, int width, int decimals, std::string_view field) {
  if (!std::isfinite(v)) {
    const char* s = std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
    put_field(out, s, std::strlen(s), width, field);
    return;
  }
  const size_t w = static_cast<size_t>(width);
  // Too wide whatever the decimals: without notes, avoid formatting hundreds of digits.
  if (std::fabs(v) >= 1e100 && out.notes() == nullptr) {
    put_stars(out, w);
    return;
  }
  if (decimals > kMaxDecimals) throw std::invalid_argument("format: too many decimals");
  char buf[kFixedChars];
  size_t n = static_cast<size_t>(fixed_digits(buf, buf + sizeof buf, v, decimals) - buf);
  const char* s = buf;
  if (n > w) {
    // Drop the optional leading zero: "0.5" -> ".5", "-0.5" -> "-.5".
    if (buf[0] == '0' && n > 1 && buf[1] == '.') {
      ++s;
      --n;
    } else if (buf[0] == '-' && n > 2 && buf[1] == '0' && buf[2] == '.') {
      buf[1] = '-';
      ++s;
      --n;
    }
  }
  put_field(out, s, n, width, field);
}

void put_a(TextOut& out, std::string_view s, int width) {
  const size_t w = static_cast<size_t>(width);
  if (s.size() >= w) {
    out.put(s.substr(0, w));  // the leftmost W characters
  } else {
    put_field(out, s.data(), s.size(), width, {});
  }
}

Format::Format(std::string_view descriptors) : items_(Parser(descriptors).parse_all()) {
  // Each data descriptor is named in an overflow note by its place in the format.
  int field = 0;
  for (Item& it : items_) {
    if (it.kind != Item::Kind::integer && it.kind != Item::Kind::real) {
      if (it.kind == Item::Kind::text_w || it.kind == Item::Kind::text) ++field;
      continue;
    }
    ++field;
    std::string name = "field ";
    name += std::to_string(field);
    name += it.kind == Item::Kind::integer ? " (i" : " (f";
    name += std::to_string(it.width);
    if (it.kind == Item::Kind::real) {
      name += '.';
      name += std::to_string(it.decimals);
    }
    name += ") of the format ";
    name += descriptors;
    it.literal = std::move(name);
  }
}

void Format::write(TextOut& out, std::initializer_list<Value> values, bool end_line) const {
  const Value* v = values.begin();
  const Value* const vend = values.end();
  for (const Item& it : items_) {
    switch (it.kind) {
      case Item::Kind::literal:
        out.put(std::string_view(it.literal));
        continue;
      case Item::Kind::blanks: {
        char* p = out.room(static_cast<size_t>(it.width));
        std::memset(p, ' ', static_cast<size_t>(it.width));
        out.advance(p + it.width);
        continue;
      }
      default:
        break;
    }
    if (v == vend) break;
    switch (it.kind) {
      case Item::Kind::integer:
        if (v->kind != Value::Kind::integer) throw std::invalid_argument("format: iW needs an integer");
        put_i(out, v->i, it.width, it.literal);
        break;
      case Item::Kind::real:
        if (v->kind != Value::Kind::real) throw std::invalid_argument("format: fW.D needs a real");
        put_f(out, v->d, it.width, it.decimals, it.literal);
        break;
      case Item::Kind::text_w:
        if (v->kind != Value::Kind::text) throw std::invalid_argument("format: aW needs a text");
        put_a(out, v->s, it.width);
        break;
      case Item::Kind::text:
        if (v->kind != Value::Kind::text) throw std::invalid_argument("format: a needs a text");
        out.put(v->s);
        break;
      default:
        break;
    }
    ++v;
  }
  if (v != vend) throw std::invalid_argument("format: more values than descriptors");
  if (end_line) out.put('\n');
}

}  // namespace tavex
