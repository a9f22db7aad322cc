// Cofactor determinant, minors and the adjugate inverse; the fast 3 x 3 inverse
// must agree with the general one bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/linalg.hpp"
#include "core_linalg_oracle.hpp"
#include "io/errors.hpp"
#include "tavex/errors.hpp"

using namespace tavex;
using namespace tavex::oracle;

namespace {

Matrix matrix_of(const std::vector<std::vector<double>>& rows) {
  Matrix A(static_cast<int>(rows.size()));
  for (int r = 1; r <= A.size(); ++r)
    for (int c = 1; c <= A.size(); ++c) A(r, c) = rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)];
  return A;
}

std::string stop_text(const std::function<void()>& f) {
  try {
    f();
  } catch (const Stop& s) {
    return s.text();
  } catch (const InputError& e) {  // the engine's inverse: its accuracy check refuses the input
    return e.what();
  }
  return "(no stop)";
}

// Exact integer determinant by fraction-free elimination, independent of the
// cofactor expansion.
int64_t bareiss(std::vector<std::vector<int64_t>> a) {
  const size_t n = a.size();
  int64_t sign = 1;
  int64_t prev = 1;
  for (size_t k = 0; k + 1 < n; ++k) {
    if (a[k][k] == 0) {
      size_t p = k + 1;
      while (p < n && a[p][k] == 0) ++p;
      if (p == n) return 0;
      std::swap(a[k], a[p]);
      sign = -sign;
    }
    for (size_t i = k + 1; i < n; ++i)
      for (size_t j = k + 1; j < n; ++j) a[i][j] = (a[i][j] * a[k][k] - a[i][k] * a[k][j]) / prev;
    prev = a[k][k];
  }
  return sign * a[n - 1][n - 1];
}

// Rows (30000.1, 30000.7) and (29999.7, w) with det near 1e-3: the adjugate
// loses more than 1e-4 in A B.
const std::vector<std::vector<double>> kIllConditioned = {
    {30000.1, 30000.7, 0.0}, {29999.7, 30000.299992033364, 0.0}, {0.0, 0.0, 1.0}};

}  // namespace

TEST(Determinant, StopsOnBadSizeOrIndices) {
  Matrix A = matrix_of({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}});
  Matrix B(2);
  double d = 0.0;
  struct Case {
    std::function<void()> call;
    const char* text;
  } cases[] = {
      {[&] { minor(3, A, 0, 1, B); }, "ERRORE in \"minor\" : indici del minor = 0 !!!!"},
      {[&] { minor(3, A, 2, 0, B); }, "ERRORE in \"minor\" : indici del minor = 0 !!!!"},
      {[&] { minor(3, A, 4, 1, B); }, "ERRORE in \"minor\" : indice riga > di rango !!! "},
      {[&] { minor(3, A, 1, 4, B); }, "ERRORE in \"minor\" : indice colonna > di rango !!! "},
      {[&] { determinant(0, A, 1, 0, d); }, "ERRORE in \"determinant.v01\": rango negativo o nullo !!"},
      {[&] { determinant(3, A, 0, 0, d); },
       "ERROR in \"determinant.v01\" : dove si sviluppa ? : tutti indici = 0 "},
      {[&] { determinant(3, A, -1, 0, d); },
       "ERROR in \"determinant.v01\" : dove si sviluppa ? : tutti indici = 0 "},
      {[&] { determinant(3, A, 1, 2, d); },
       "ERRORE in \"determinant.v01\" : dove si sviluppa ? : NON c'e un indice nullo!! "},
      {[&] { determinant(3, A, 4, 0, d); }, "ERRORE in \"minor\" : indice riga > di rango !!! "},
      {[&] { determinant(3, A, 0, 4, d); }, "ERRORE in \"minor\" : indice colonna > di rango !!! "},
  };
  for (const auto& c : cases) EXPECT_EQ(stop_text(c.call), c.text);
}

TEST(Determinant, EveryRowAndColumnExpansionGivesTheExactIntegerValue) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> entry(-9, 9);
  for (int n = 1; n <= 6; ++n) {
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<std::vector<int64_t>> rows(static_cast<size_t>(n), std::vector<int64_t>(static_cast<size_t>(n)));
      Matrix A(n);
      for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) A(r, c) = static_cast<double>(rows[r - 1][c - 1] = entry(gen));
      const double exact = static_cast<double>(bareiss(rows));
      for (int t = 1; t <= n; ++t) {
        double by_row = -1.0;
        double by_column = -1.0;
        determinant(n, A, t, 0, by_row);
        determinant(n, A, 0, t, by_column);
        ASSERT_EQ(by_row, exact) << "n " << n << " row " << t;
        ASSERT_EQ(by_column, exact) << "n " << n << " column " << t;
      }
    }
  }
}

TEST(Determinant, TwoByTwoIgnoresTheExpansionChoice) {
  const Matrix A = matrix_of({{3, 5}, {2, 7}});
  for (auto [r, c] : {std::pair{1, 0}, {2, 0}, {0, 1}, {0, 2}}) {
    double d = 0.0;
    determinant(2, A, r, c, d);
    EXPECT_EQ(d, 11.0);
  }
}

TEST(Minor, KeepsTheOrderOfTheRemainingRowsAndColumns) {
  const Matrix A = matrix_of({{11, 12, 13, 14}, {21, 22, 23, 24}, {31, 32, 33, 34}, {41, 42, 43, 44}});
  Matrix B(3);
  minor(4, A, 2, 3, B);
  const double want[3][3] = {{11, 12, 14}, {31, 32, 34}, {41, 42, 44}};
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(B(r, c), want[r - 1][c - 1]) << r << "," << c;
}

TEST(Inverse, StopsOnBadSizeOrFailedCheck) {
  TextBuffer console;
  Matrix B;
  bool ok = false;
  Matrix big(1000);
  EXPECT_EQ(stop_text([&] { inverse(0, big, B, ok, console); }),
            "ERRORE in \"determinant\": rango negativo o nullo !!");
  EXPECT_EQ(stop_text([&] { inverse(1000, big, B, ok, console); }),
            "ERRORE in \"determinant\" : sistemare scrittura x rg + grande !!");
  const Matrix bad = matrix_of(kIllConditioned);
  EXPECT_EQ(stop_text([&] { inverse(3, bad, B, ok, console); }), "ERROR in \"inverse\" : non è inverse !");
  EXPECT_EQ(console.take(), "");
}

TEST(Inverse, OneByOnePrintsItsLineInBothOutcomes) {
  TextBuffer console;
  Matrix B(1);
  B(1, 1) = 99.0;
  bool ok = false;
  inverse(1, matrix_of({{4.0}}), B, ok, console);
  EXPECT_TRUE(ok);
  EXPECT_EQ(B(1, 1), 0.25);
  EXPECT_EQ(console.take(), " Scalare inverso =  0.25000000000000000\n");

  inverse(1, matrix_of({{-5e-5}}), B, ok, console);
  EXPECT_FALSE(ok);
  EXPECT_EQ(B(1, 1), 0.25);  // untouched
  EXPECT_EQ(console.take(), " Matrice (scalare) NON invertibile : det =  -5.0000000000000002e-05\n");

  inverse(1, matrix_of({{1e-4}}), B, ok, console);  // the threshold itself is invertible
  EXPECT_TRUE(ok);
  EXPECT_EQ(B(1, 1), 1.0 / 1e-4);
}

TEST(Inverse, IdentitySingularAndThresholdCases) {
  TextBuffer console;
  bool ok = false;
  Matrix B;
  inverse(3, matrix_of({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), B, ok, console);
  ASSERT_TRUE(ok);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(B(r, c), r == c ? 1.0 : 0.0);

  Matrix untouched = matrix_of({{7, 7, 7}, {7, 7, 7}, {7, 7, 7}});
  inverse(3, matrix_of({{1, 2, 3}, {2, 4, 6}, {0, 1, 5}}), untouched, ok, console);  // two parallel rows
  EXPECT_FALSE(ok);
  EXPECT_EQ(untouched(2, 2), 7.0);

  inverse(3, matrix_of({{1e-4, 0, 0}, {0, 1, 0}, {0, 0, 1}}), B, ok, console);
  EXPECT_TRUE(ok) << "|det| equal to 1e-4 is invertible";
  inverse(3, matrix_of({{std::nextafter(1e-4, 0.0), 0, 0}, {0, 1, 0}, {0, 0, 1}}), B, ok, console);
  EXPECT_FALSE(ok);
  EXPECT_EQ(console.take(), "") << "sizes above 1 print nothing";
}

TEST(Inverse, LargerMatricesPassTheirOwnCheck) {
  TextBuffer console;
  const Matrix A = matrix_of({{2, -1, 0, 3, 1}, {1, 4, 2, 0, -2}, {0, 1, 5, -1, 0}, {3, 0, -2, 6, 1}, {1, 1, 1, 1, 7}});
  Matrix B;
  bool ok = false;
  inverse(5, A, B, ok, console);
  ASSERT_TRUE(ok);
  for (int r = 1; r <= 5; ++r) {
    for (int c = 1; c <= 5; ++c) {
      double s = 0.0;
      for (int k = 1; k <= 5; ++k) s += A(r, k) * B(k, c);
      EXPECT_NEAR(s, r == c ? 1.0 : 0.0, 1e-12);
    }
  }
}

// The fast path is used in the triple search; any difference in the order of
// operations would show in the 17-digit temp files.
TEST(Inverse3x3, BitIdenticalToTheGeneralInverse) {
  std::mt19937 gen(2024);
  std::uniform_int_distribution<int> small(-6, 6);
  std::uniform_real_distribution<double> real(-10.0, 10.0);
  TextBuffer console;
  int compared = 0;
  int singular = 0;
  int stopped = 0;
  auto compare = [&](const double a[3][3]) {
    Matrix A(3);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) A(r + 1, c + 1) = a[r][c];
    Matrix G;
    bool ok_general = false;
    const std::string general_stop = stop_text([&] { inverse(3, A, G, ok_general, console); });
    double F[3][3];
    bool ok_fast = false;
    const std::string fast_stop = stop_text([&] { ok_fast = inverse_3x3(a, F); });
    ASSERT_EQ(fast_stop, general_stop);
    if (general_stop != "(no stop)") {
      ++stopped;
      return;
    }
    ASSERT_EQ(ok_fast, ok_general);
    if (!ok_general) {
      ++singular;
      return;
    }
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        const double g = G(r + 1, c + 1);
        ASSERT_EQ(std::memcmp(&g, &F[r][c], sizeof g), 0) << g << " vs " << F[r][c];
      }
    ++compared;
  };
  for (int trial = 0; trial < 20000; ++trial) {
    double a[3][3];
    for (auto& row : a)
      for (double& x : row) x = trial % 2 == 0 ? small(gen) : real(gen);
    compare(a);
  }
  double bad[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) bad[r][c] = kIllConditioned[r][c];
  compare(bad);
  EXPECT_GT(compared, 15000);
  EXPECT_GT(singular, 0);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(console.take(), "");
}
