// The shared text layer: free-format reading and writing, fixed-format fields.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>
#include <limits>
#include <string>

#include "test_support.hpp"
#include "io/errors.hpp"
#include "io/fixed_format.hpp"
#include "io/free_format.hpp"
#include "io/free_reader.hpp"
#include "io/overflow_notes.hpp"
#include "io/result_file.hpp"
#include "tavex/polyhedron.hpp"

using namespace tavex;

namespace {

std::string fixed(const char* descriptors, std::initializer_list<Value> values) {
  TextBuffer o;
  Format(descriptors).write(o, values);
  return o.take();
}

template <class... T>
std::string line(const T&... items) {
  TextBuffer o;
  free_line(o, items...);
  return o.take();
}

std::string message_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const FileError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

TEST(FreeWriter, ItemsAfterOneBlankSeparatedByBlanks) {
  EXPECT_EQ(line(), "\n");
  EXPECT_EQ(line("text"), " text\n");
  EXPECT_EQ(line("  lead", 5, true, false, 'S'), "   lead 5 T F S\n");
  EXPECT_EQ(line(-12, 1.0), " -12 1.0000000000000000\n");
}

TEST(FreeWriter, RealsHave17DigitsAndReadBack) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {1.0, "1.0000000000000000"},
      {0.0, "0.0000000000000000"},
      {-2.5, "-2.5000000000000000"},
      {0.1, "0.10000000000000001"},
      {1e-5, "1.0000000000000001e-05"},
      {123456.789, "123456.78900000000"},
      {1e17, "1.0000000000000000e+17"},
      {12345678901234567.0, "12345678901234568."},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {std::nan(""), "NaN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(line(c.v), std::string(" ") + c.text + "\n") << c.text;
  }
  for (double v : {0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e-9, 6.02214076e23, -1.2345678901234567e-300, 5e-324}) {
    char buf[kRealChars];
    std::string s(buf, format_real(buf, v));
    double back = 0;
    auto r = FreeReader::from_string(s, "x");
    r.read({FreeReader::real(back, "v")});
    EXPECT_EQ(back, v) << s;
    EXPECT_NE(s.find_first_of(".e"), std::string::npos) << s;
  }
}

// The exports' reals: the shortest form that reads back.
TEST(FormatReal, ShortestFormReadsBack) {
  for (double x : {0.1, 1.0 / 3.0, 1.283, 2.0 * std::sqrt(3.0), 1e-300, -7.25e22, 5e-324}) {
    const std::string s = format_real(x);
    EXPECT_EQ(std::strtod(s.c_str(), nullptr), x) << s;
    EXPECT_LE(s.size(), 24u);
  }
  EXPECT_EQ(format_real(-0.0), "0");
  EXPECT_EQ(format_real(1.627), "1.627");
}

TEST(FixedWriter, IntegersRightAlignedOrAsterisks) {
  EXPECT_EQ(fixed("(i5)", {42}), "   42\n");
  EXPECT_EQ(fixed("(i5)", {-1234}), "-1234\n");
  EXPECT_EQ(fixed("(i5)", {123456}), "*****\n");
  EXPECT_EQ(fixed("(i2)", {-10}), "**\n");
  EXPECT_EQ(fixed("(2i3)", {1, 2}), "  1  2\n");
}

TEST(FixedWriter, RealsRoundAndAlign) {
  struct Case {
    const char* descriptors;
    double v;
    const char* out;
  } cases[] = {
      {"(f10.5)", 1.25, "   1.25000"},
      {"(f13.5)", -1.0, "     -1.00000"},
      {"(f10.3)", 0.5, "     0.500"},
      {"(f8.3)", 2.0005, "   2.001"},   // 2.0005 is stored just above the half
      {"(f8.3)", 2.00049, "   2.000"},
      {"(f8.2)", -0.001, "   -0.00"},   // negative value rounding to zero keeps its sign
      {"(f4.3)", 0.5, ".500"},          // no room for the leading zero
      {"(f5.3)", -0.5, "-.500"},
      {"(f4.3)", -0.5, "****"},
      {"(f6.2)", 1234.5, "******"},
      {"(f20.10)", 1.0 / 3.0, "        0.3333333333"},
      {"(f20.10)", 1e200, "********************"},
      {"(f20.6)", std::numeric_limits<double>::infinity(), "            Infinity"},
      {"(f20.6)", -std::numeric_limits<double>::infinity(), "           -Infinity"},
      {"(f10.5)", std::nan(""), "       NaN"},
      {"(f5.2)", std::numeric_limits<double>::infinity(), "*****"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixed(c.descriptors, {c.v}), std::string(c.out) + "\n") << c.descriptors << " " << c.v;
}

// The fixed digits are the standard library's, byte for byte: random bit patterns, coordinates, exact ties of
// every decimal count (k / 2^n, k odd), values next to a power of ten or to the limit of the integer path,
// subnormals and both zeros, for 0 to 20 decimals (beyond 17 the library's path).
TEST(FixedWriter, FixedDigitsAreTheLibrarys) {
  std::mt19937_64 rng(17);
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, 0.125, 0.375, 1e-300, -1e-300, 5e-324,
                                18446744073709551615.0, 1e19, 1.8e19, 9.5e18, 1e22, 1e300,
                                std::numeric_limits<double>::infinity(), std::nan("")};
  for (int p = -25; p <= 25; ++p) {
    const double x = std::pow(10.0, p);
    values.insert(values.end(), {x, std::nextafter(x, 0.0), std::nextafter(x, 1e308), -x});
  }
  for (int n = 1; n <= 60; ++n)
    for (uint64_t k = 1; k < 40; k += 2) values.push_back(std::ldexp(static_cast<double>(k), -n));
  std::uniform_real_distribution<double> coordinate(-200.0, 200.0);
  for (int i = 0; i < 60000; ++i) {
    uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
    values.push_back(coordinate(rng));
    values.push_back(std::ldexp(coordinate(rng), static_cast<int>(rng() % 140) - 70));
  }
  char fast[400], ref[400];
  long long checked = 0;
  for (double v : values)
    for (int d = 0; d <= 20; ++d) {
      const char* const fe = fixed_digits(fast, fast + sizeof fast, v, d);
      const char* const re = std::to_chars(ref, ref + sizeof ref, v, std::chars_format::fixed, d).ptr;
      ASSERT_EQ(std::string_view(fast, static_cast<size_t>(fe - fast)), std::string_view(ref, static_cast<size_t>(re - ref))) << "value " << v << " decimals " << d;
      ++checked;
    }
  EXPECT_GT(checked, 3000000);
}

// On a result file (one with overflow notes) a value too wide is written in full
// after a blank; each file and field is noted once. Values that fit keep their
// columns, also one that fills its field after a blank or a letter; one that fills
// its field right after a digit would run into it: it gets the blank (and the note)
// too, so a free-format reader still splits the line.
TEST(FixedWriter, WideValuesOnAResultFileAreWrittenInFull) {
  struct Case {
    const char* descriptors;
    std::initializer_list<Value> values;
    const char* out;
    size_t notes;
  } cases[] = {
      {"(i5,4x,3f13.5,'     x ',i2,8x)", {1, 0.5, -2e6, 2e6, 105},
       "    1          0.50000 -2000000.00000 2000000.00000     x  105        ", 3},
      {"(i5,4x,3f13.5)", {1, 1.0, 2.0, 3.0}, "    1          1.00000      2.00000      3.00000", 0},
      {"(i5,4x,f13.5)", {12345, 2e6}, "12345    2000000.00000", 0},  // full after blanks: columns kept
      {"(i2,i2)", {10, 123}, "10 123", 1},
      {"(a,i2)", {"x", 12}, "x12", 0},
      {"(f20.10)", {1e200}, nullptr, 1},
  };
  for (const auto& c : cases) {
    OverflowNotes notes;
    TextBuffer o;
    o.set_notes(&notes, "r.dat");
    Format f(c.descriptors);
    f.write(o, c.values);
    f.write(o, c.values);  // noted once all the same
    const std::string text = o.take();
    if (c.out) {
      EXPECT_EQ(text, std::string(c.out) + "\n" + c.out + "\n") << c.descriptors;
    } else {
      EXPECT_EQ(text.find('*'), std::string::npos);
      EXPECT_EQ(std::stod(text.substr(1, text.size() / 2 - 1)), 1e200);
    }
    EXPECT_EQ(notes.noted().size(), c.notes) << c.descriptors;
    for (const std::string& n : notes.noted()) EXPECT_EQ(n.rfind("r.dat: field ", 0), 0u) << n;
  }
}

// The engine measures the legacy solid on its vertices as the 5-decimal list prints them: printed_value must be
// the value an f13.5 field's text reads back to, whatever the width.
TEST(FixedWriter, PrintedValueIsWhatTheFieldReadsBackTo) {
  EXPECT_EQ(printed_value(-2000000.000004, 5), -2000000.0);
  EXPECT_EQ(printed_value(0.123456, 5), 0.12346);
  EXPECT_EQ(std::signbit(printed_value(-0.000001, 5)), true) << "-0.00000 reads back as -0";
  std::mt19937_64 g(11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const Format f13("(f13.5)");
  for (int n = 0; n < 20000; ++n) {
    // Values at every scale of a solid, and halves of the last decimal (ties on the exact binary value).
    const double x = n % 4 == 3 ? (std::floor(unit(g) * 1e7) + 0.5) / 1e5 : unit(g) * std::pow(10.0, n % 9 - 3);
    TextBuffer o;
    f13.write(o, {x});
    const std::string text = o.take();
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), printed_value(x, 5)) << text;
  }
}

TEST(FixedWriter, TextsBlanksGroupsAndPartialWrites) {
  EXPECT_EQ(fixed("(a4)", {"S"}), "   S\n");
  EXPECT_EQ(fixed("(a2)", {"abc"}), "ab\n");
  EXPECT_EQ(fixed("(a,i3,a)", {"x=", 7, "!"}), "x=  7!\n");
  EXPECT_EQ(fixed("(i5,4x,'     x ',i2,8x)", {1, 3}), "    1         x  3        \n");
  EXPECT_EQ(fixed("(a,i3,a,2(f15.5,\",\"),f15.5)", {"set label ", 1, " '", 1.0, 2.0, 3.0}),
            "set label   1 '        1.00000,        2.00000,        3.00000\n");
  // Output stops at the first data descriptor without a value.
  EXPECT_EQ(fixed("(i3,' x ',i3)", {5}), "  5 x \n");
  TextBuffer o;
  Format("(3x,i4)").write(o, {12}, false);
  Format("(3x,i4)").write(o, {345}, false);
  o.newline();
  EXPECT_EQ(o.take(), "     12    345\n");
  EXPECT_THROW(Format("(i5"), std::invalid_argument);
  EXPECT_THROW(Format("(q5)"), std::invalid_argument);
}

TEST(FreeReader, SeparatorsCommentsContinuationAndQuotes) {
  auto r = FreeReader::from_string(
      "1, 2.5d0 this is a comment\n"
      "7\n"
      "\n"
      "8 'a name/with blanks' \"x\" bare/rest\n"
      "2.5D-3,+4 -1E2\n",
      "f");
  int a = 0, b = 0;
  double x = 0, y = 0;
  r.read({FreeReader::integer(a, "a"), FreeReader::real(x, "x")});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(x, 2.5);
  // Needs two values: the second comes from the lines that follow (an empty line is skipped).
  r.read({FreeReader::integer(a, "a"), FreeReader::integer(b, "b")});
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
  EXPECT_EQ(r.line(), 4);
  std::string s;
  auto r2 = FreeReader::from_string("'a name/with blanks' \"x\"\nbare/rest\nabcdefgh\n", "f");
  r2.read({FreeReader::text(s, 20, "s")});
  EXPECT_EQ(s, "a name/with blanks  ");
  r2.read({FreeReader::text(s, 6, "s")});
  EXPECT_EQ(s, "bare  ");
  char c = 0;
  r2.read({FreeReader::letter(c, "c")});
  EXPECT_EQ(c, 'a');
  r.read({FreeReader::real(x, "x"), FreeReader::integer(a, "a"), FreeReader::real(y, "y")});
  EXPECT_EQ(x, 2.5e-3);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(y, -100.0);
}

TEST(FreeReader, SlashEndsTheReadAndKeepsOldValues) {
  auto r = FreeReader::from_string("5 / 6\n9\n", "f");
  int a = 0, b = -3;
  EXPECT_EQ(r.read({FreeReader::integer(a, "a"), FreeReader::integer(b, "b")}), 1u);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, -3);
  EXPECT_EQ(r.read({FreeReader::integer(b, "b")}), 1u);
  EXPECT_EQ(b, 9);
}

TEST(FreeReader, ErrorsNameFileLineFieldAndToken) {
  auto bad = [](const std::string& text, auto field_maker) {
    return message_of([&] {
      auto r = FreeReader::from_string(text, "Input_TAVEX.input");
      r.read({});
      field_maker(r);
    });
  };
  int i = 0;
  double d = 0;
  EXPECT_EQ(bad("t\none\n", [&](FreeReader& r) { r.read({FreeReader::integer(i, "l_modulus_normals")}); }),
            "tavex: Input_TAVEX.input, line 2: expected an integer for l_modulus_normals, found 'one'");
  EXPECT_EQ(bad("t\n1.5\n", [&](FreeReader& r) { r.read({FreeReader::integer(i, "n")}); }),
            "tavex: Input_TAVEX.input, line 2: expected an integer for n, found '1.5'");
  EXPECT_EQ(bad("t\n99999999999\n", [&](FreeReader& r) { r.read({FreeReader::integer(i, "n")}); }),
            "tavex: Input_TAVEX.input, line 2: expected an integer for n, found '99999999999' (out of range)");
  EXPECT_EQ(bad("t\n1.0x\n", [&](FreeReader& r) { r.read({FreeReader::real(d, "a")}); }),
            "tavex: Input_TAVEX.input, line 2: expected a real for a, found '1.0x'");
  EXPECT_EQ(bad("t\n'1.0'\n", [&](FreeReader& r) { r.read({FreeReader::real(d, "a")}); }),
            "tavex: Input_TAVEX.input, line 2: expected a real for a, found the quoted text '1.0' (a number is "
            "written without quotes)");
  EXPECT_EQ(bad("t\n1\n", [&](FreeReader& r) { r.read({FreeReader::integer(i, "a"), FreeReader::real(d, "b")}); }),
            "tavex: Input_TAVEX.input, line 3: expected a real for b, found the end of the file");
  EXPECT_EQ(bad("t\n\xff\xfe\n", [&](FreeReader& r) { r.read({FreeReader::integer(i, "n")}); }),
            "tavex: Input_TAVEX.input, line 2: expected an integer for n, found '\\xff\\xfe'");
}

TEST(FreeReader, LongLinesAndFilesLargerThanOneChunk) {
  test::TempDir dir;
  std::string text(3u << 20, ' ');  // a line longer than the read chunk
  text += "17\n";
  for (int k = 0; k < 200000; ++k) text += std::to_string(k) + " 0.5\n";
  dir.write("big.txt", text);
  FreeReader r(dir / "big.txt", "big.txt");
  int a = 0;
  double x = 0;
  r.read({FreeReader::integer(a, "a")});
  EXPECT_EQ(a, 17);
  for (int k = 0; k < 200000; ++k) {
    r.read({FreeReader::integer(a, "a"), FreeReader::real(x, "x")});
    ASSERT_EQ(a, k);
  }
  EXPECT_THROW(r.read({FreeReader::integer(a, "a")}), FileError);
  EXPECT_EQ(message_of([&] { FreeReader(dir.path(), "dir"); }),
            "tavex: dir: cannot open for reading: it is a directory");
  EXPECT_EQ(message_of([&] { FreeReader(dir / "missing", "missing"); }),
            "tavex: missing: cannot open for reading: No such file or directory");
}

TEST(ResultFile, ReplaceKeep) {
  test::TempDir dir;
  dir.write("f", "old content\n");
  { ResultFile o = ResultFile::open(dir / "f", ResultFile::Mode::keep); }
  EXPECT_EQ(dir.read("f"), "old content\n");
  { ResultFile o = ResultFile::open(dir / "f"); }
  EXPECT_EQ(dir.read("f"), "");
  {
    ResultFile o = ResultFile::open(dir / "g");
    for (int k = 0; k < 300000; ++k) free_line(o, k);
  }
  EXPECT_EQ(test::lines_of(dir.read("g")).size(), 300000u);
  EXPECT_THROW(ResultFile::open(dir / "no-such-dir" / "x"), FileError);
}
