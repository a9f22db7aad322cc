#pragma once
// Free-format input. Each read starts at the beginning of the next line; values
// are separated by blanks or commas; once a read has its values the rest of the
// line is ignored; a read that needs more values goes on to the next lines. A
// text is a bare token (ending at a blank, comma or slash) or a string between
// apostrophes or double quotes. A slash outside quotes ends the read, leaving the
// fields not yet filled as they were. Reals accept the exponent letters e, E, d, D.
// Failures throw FileError naming the file, the line and what was expected. A
// line longer than kMaxLine bytes is a read error (an endless line, such as
// /dev/zero, would otherwise take all memory).
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace tavex {

// Generous: a 3 MiB line of blanks before a value and a 1 MiB comment are read.
inline constexpr size_t kMaxLine = size_t{16} << 20;

class FreeReader {
 public:
  struct Field {
    enum class Kind { integer, real, finite_real, text, letter, name };
    Kind kind;
    // Where the value goes: int for integer, double for the reals, std::string for text, char for letter.
    std::variant<int*, double*, std::string*, char*> target;
    size_t width;           // text fields: cut or blank-padded to this length
    std::string_view name;  // for messages
  };
  static Field integer(int& v, std::string_view name) { return {Field::Kind::integer, &v, 0, name}; }
  static Field real(double& v, std::string_view name) { return {Field::Kind::real, &v, 0, name}; }
  // A real that must be finite: Infinity and NaN are refused as not a number.
  static Field finite_real(double& v, std::string_view name) { return {Field::Kind::finite_real, &v, 0, name}; }
  static Field text(std::string& v, size_t width, std::string_view name) {
    return {Field::Kind::text, &v, width, name};
  }
  static Field letter(char& v, std::string_view name) { return {Field::Kind::letter, &v, 1, name}; }
  // A file name: the whole text, however long, blank-padded to at least width.
  // A bare name with a slash inside ("sub/f.txt") is refused: the slash would
  // end the read, and the name must be quoted.
  static Field file_name(std::string& v, size_t width, std::string_view name) {
    return {Field::Kind::name, &v, width, name};
  }

  // Opens a file for reading; display_name is the name used in messages.
  FreeReader(const std::filesystem::path& path, std::string display_name);
  // Reads a stream it does not own (standard input).
  FreeReader(std::FILE* stream, std::string display_name);
  // Reads the given text (tests, in-memory data).
  static FreeReader from_string(std::string text, std::string display_name);

  ~FreeReader();
  FreeReader(FreeReader&& other) noexcept;
  FreeReader(const FreeReader&) = delete;
  FreeReader& operator=(const FreeReader&) = delete;
  FreeReader& operator=(FreeReader&&) = delete;

  // One read. Returns the number of fields filled: all of them, or fewer when a
  // slash ended the read early.
  size_t read(std::initializer_list<Field> fields);

  // The same read in steps, for a read whose length depends on a value in it:
  // begin() starts at the next line, take() fills one field (false once a slash
  // has ended the read), end() drops the rest of the line.
  void begin(std::string_view first_field_description);
  bool take(const Field& f);
  void end() { rest_ = {}; ended_ = false; }

  // Raw access: the next whole line (without its newline), or false at the end.
  // The view stays valid until the next call on this reader.
  bool next_line(std::string_view& line);

  int line() const { return line_no_; }  // number of the last line used
  const std::string& name() const { return name_; }

  [[noreturn]] void fail(std::string_view what) const;

 private:
  FreeReader() = default;
  bool fill();
  bool fill_line(size_t old);
  bool take_token(std::string_view& tok, bool& quoted, bool& slash);

  std::FILE* file_ = nullptr;
  bool owns_ = false;
  bool eof_ = false;
  std::string name_;
  std::string data_;
  // The size of the next read from the file: it doubles from a small first one,
  // as most files read back are short and a chunk is zero-filled before the read.
  size_t chunk_ = size_t{1} << 14;
  size_t pos_ = 0;          // start of the unread text in data_
  std::string_view rest_;   // unread part of the current line during a read
  bool ended_ = false;      // a slash has ended the current read
  int line_no_ = 0;
};

// Quotes a token for a message: printable ASCII as is, other bytes as \xNN, cut
// to a sensible length.
std::string quote_token(std::string_view tok);

}  // namespace tavex
