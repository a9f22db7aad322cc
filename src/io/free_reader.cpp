#include "io/free_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <utility>

#include "io/errors.hpp"

namespace tavex {

namespace {
constexpr size_t kChunk = size_t{1} << 20;  // the largest read from a file

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool is_separator(char c) { return is_blank(c) || c == ','; }

std::string_view article(FreeReader::Field::Kind k) {
  switch (k) {
    case FreeReader::Field::Kind::integer:
      return "an integer";
    case FreeReader::Field::Kind::real:
      return "a real";
    case FreeReader::Field::Kind::finite_real:
      return "a finite real";
    default:
      return "a text";
  }
}

bool parse_int(std::string_view tok, int& v, bool& range) {
  range = false;
  if (!tok.empty() && tok[0] == '+') tok.remove_prefix(1);
  if (tok.empty() || tok[0] == '+') return false;
  auto r = std::from_chars(tok.data(), tok.data() + tok.size(), v);
  if (r.ec == std::errc::result_out_of_range) range = true;
  return r.ec == std::errc() && r.ptr == tok.data() + tok.size();
}

bool parse_real(std::string_view tok, double& v, bool& range) {
  range = false;
  if (!tok.empty() && tok[0] == '+') tok.remove_prefix(1);
  if (tok.empty() || tok.size() > 400 || tok[0] == '+') return false;
  char buf[400];
  for (size_t i = 0; i < tok.size(); ++i) {
    const char c = tok[i];
    buf[i] = (c == 'd' || c == 'D') ? 'e' : c;
  }
  auto r = std::from_chars(buf, buf + tok.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) range = true;
  return r.ec == std::errc() && r.ptr == buf + tok.size();
}
}  // namespace

std::string quote_token(std::string_view tok) {
  std::string out = "'";
  const size_t limit = 40;
  for (size_t i = 0; i < tok.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(tok[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (tok.size() > limit) out += "...";
  out += "'";
  return out;
}

FreeReader::FreeReader(const std::filesystem::path& path, std::string display_name)
    : owns_(true), name_(std::move(display_name)) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw FileError(name_ + ": cannot open for reading: it is a directory");
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) throw FileError(name_ + ": cannot open for reading: " + std::strerror(errno));
}

FreeReader::FreeReader(std::FILE* stream, std::string display_name)
    : file_(stream), owns_(false), name_(std::move(display_name)) {}

FreeReader FreeReader::from_string(std::string text, std::string display_name) {
  FreeReader r;
  r.name_ = std::move(display_name);
  r.data_ = std::move(text);
  r.eof_ = true;
  return r;
}

FreeReader::FreeReader(FreeReader&& o) noexcept
    : file_(std::exchange(o.file_, nullptr)),
      owns_(std::exchange(o.owns_, false)),
      eof_(o.eof_),
      name_(std::move(o.name_)),
      data_(std::move(o.data_)),
      chunk_(o.chunk_),
      pos_(o.pos_),
      line_no_(o.line_no_) {}

FreeReader::~FreeReader() {
  if (file_ && owns_) std::fclose(file_);
}

void FreeReader::fail(std::string_view what) const {
  throw FileError(name_ + ", line " + std::to_string(line_no_) + ": " + std::string(what));
}

bool FreeReader::fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    data_.erase(0, pos_);
    pos_ = 0;
  }
  const size_t old = data_.size();
  if (!owns_) return fill_line(old);
  const size_t chunk = chunk_;
  chunk_ = std::min(2 * chunk_, kChunk);
  data_.resize(old + chunk);
  const size_t n = std::fread(data_.data() + old, 1, chunk, file_);
  data_.resize(old + n);
  if (n < chunk) {
    if (std::ferror(file_)) throw FileError(name_ + ": read failed: " + std::strerror(errno));
    eof_ = true;
  }
  return n > 0;
}

// A stream that is not ours (standard input) may be a terminal or a pipe that
// stays open: take one line at a time, so a read ends when its line has come in
// instead of waiting for a whole chunk or the end of the stream.
bool FreeReader::fill_line(size_t old) {
  int c = 0;
  while ((c = std::getc(file_)) != EOF) {
    data_.push_back(static_cast<char>(c));
    if (c == '\n' || data_.size() - old > kMaxLine) break;  // next_line refuses the long one
  }
  if (c == EOF) {
    if (std::ferror(file_)) throw FileError(name_ + ": read failed: " + std::strerror(errno));
    eof_ = true;
  }
  return data_.size() > old;
}

bool FreeReader::next_line(std::string_view& line) {
  size_t scanned = pos_;
  for (;;) {
    const void* nl = std::memchr(data_.data() + scanned, '\n', data_.size() - scanned);
    if (nl) {
      const size_t end = static_cast<size_t>(static_cast<const char*>(nl) - data_.data());
      line = std::string_view(data_.data() + pos_, end - pos_);
      pos_ = end + 1;
      ++line_no_;
      return true;
    }
    const size_t offset = data_.size() - pos_;  // already scanned, relative to pos_
    if (offset > kMaxLine) {
      ++line_no_;
      fail("the line is longer than " + std::to_string(kMaxLine) + " bytes (16 MiB): is this a text file?");
    }
    if (!fill()) break;
    scanned = pos_ + offset;
  }
  if (pos_ < data_.size()) {  // a last line without a newline
    line = std::string_view(data_.data() + pos_, data_.size() - pos_);
    pos_ = data_.size();
    ++line_no_;
    return true;
  }
  return false;
}

// Takes the next token of the current read, moving to further lines as needed.
// Returns false at the end of the file. slash is set when a slash ends the read.
bool FreeReader::take_token(std::string_view& tok, bool& quoted, bool& slash) {
  quoted = false;
  slash = false;
  for (;;) {
    size_t i = 0;
    while (i < rest_.size() && is_separator(rest_[i])) ++i;
    rest_.remove_prefix(i);
    if (!rest_.empty()) break;
    if (!next_line(rest_)) return false;
  }
  const char c = rest_[0];
  if (c == '/') {
    slash = true;
    return true;
  }
  if (c == '\'' || c == '"') {
    quoted = true;
    const size_t close = rest_.find(c, 1);
    if (close == std::string_view::npos) {
      tok = rest_.substr(1);
      rest_ = {};
    } else {
      tok = rest_.substr(1, close - 1);
      rest_.remove_prefix(close + 1);
    }
    return true;
  }
  size_t n = 0;
  while (n < rest_.size() && !is_separator(rest_[n]) && rest_[n] != '/') ++n;
  tok = rest_.substr(0, n);
  rest_.remove_prefix(n);
  return true;
}

void FreeReader::begin(std::string_view first_field_description) {
  ended_ = false;
  if (!next_line(rest_)) {
    rest_ = {};
    ++line_no_;
    fail("expected " + std::string(first_field_description) + ", found the end of the file");
  }
}

bool FreeReader::take(const Field& f) {
  if (ended_) return false;
  std::string_view tok;
  bool quoted = false;
  bool slash = false;
  if (!take_token(tok, quoted, slash)) {
    ++line_no_;
    fail("expected " + std::string(article(f.kind)) + " for " + std::string(f.name) +
         ", found the end of the file");
  }
  if (slash) {
    ended_ = true;
    return false;
  }
  bool range = false;
  const bool number = f.kind == Field::Kind::integer || f.kind == Field::Kind::real ||
                      f.kind == Field::Kind::finite_real;
  // A number in quotes is a text: say so, or '2.0' would look like a number refused.
  if (number && quoted)
    fail("expected " + std::string(article(f.kind)) + " for " + std::string(f.name) + ", found the quoted text " +
         quote_token(tok) + " (a number is written without quotes)");
  switch (f.kind) {
    case Field::Kind::integer:
      if (!parse_int(tok, *std::get<int*>(f.target), range))
        fail("expected an integer for " + std::string(f.name) + ", found " + quote_token(tok) +
             (range ? " (out of range)" : ""));
      break;
    case Field::Kind::real:
    case Field::Kind::finite_real: {
      double& d = *std::get<double*>(f.target);
      const double old = d;
      if (!parse_real(tok, d, range) || (f.kind == Field::Kind::finite_real && !std::isfinite(d))) {
        d = old;
        fail("expected " + std::string(article(f.kind)) + " for " + std::string(f.name) + ", found " +
             quote_token(tok) + (range ? " (out of range)" : ""));
      }
      break;
    }
    case Field::Kind::name: {
      if (!quoted && !rest_.empty() && rest_[0] == '/' && rest_.size() > 1 && !is_separator(rest_[1])) {
        size_t n = 1;
        while (n < rest_.size() && !is_separator(rest_[n])) ++n;
        const std::string whole = std::string(tok) + std::string(rest_.substr(0, n));
        fail("expected " + std::string(f.name) + ", found " + quote_token(whole) +
             " without quotes: a name with a slash must be quoted");
      }
      auto& s = *std::get<std::string*>(f.target);
      s.assign(tok);
      if (s.size() < f.width) s.resize(f.width, ' ');
      break;
    }
    case Field::Kind::text: {
      auto& s = *std::get<std::string*>(f.target);
      s.assign(tok.substr(0, std::min(tok.size(), f.width)));
      s.resize(f.width, ' ');
      break;
    }
    case Field::Kind::letter:
      *std::get<char*>(f.target) = tok.empty() ? ' ' : tok[0];
      break;
  }
  return true;
}

size_t FreeReader::read(std::initializer_list<Field> fields) {
  // A read starts at the beginning of the next line, even when it needs no value.
  if (fields.size() == 0) {
    begin("a line");
    end();
    return 0;
  }
  const Field& first = *fields.begin();
  begin(std::string(article(first.kind)) + " for " + std::string(first.name));
  size_t filled = 0;
  for (const Field& f : fields) {
    if (!take(f)) break;
    ++filled;
  }
  end();
  return filled;
}

}  // namespace tavex
