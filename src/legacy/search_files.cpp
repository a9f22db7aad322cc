// The triple search with its scratch files: every meeting point of three planes, inside or out.
#include <string>
#include <vector>

#include "core/threads.hpp"
#include "io/free_format.hpp"
#include "io/ordered_writer.hpp"
#include "io/safe_files.hpp"
#include "legacy/legacy.hpp"

namespace tavex {

namespace {

void progress_line(TextOut& console, int i, int M, long long tests) {
  free_line(console, "FINISHED FACET: ", i + 1, " / ", M, "  {times_inside = ", tests, "}");
}

// The triples (i, j, k) with j in [j_begin, j_end): a piece of first plane i.
struct Piece {
  int i, j_begin, j_end;
  bool ends_plane;
};

// Triples per piece: the text of one piece stays under a megabyte, so the pieces waiting to be written stay a few
// tens of megabytes.
constexpr long long kPieceTriples = 1 << 13;

std::vector<Piece> pieces(int M) {
  std::vector<Piece> out;
  for (int i = 0; i < M; ++i) {
    int begin = i + 1;
    long long work = 0;
    for (int j = i + 1; j < M; ++j) {
      work += M - 1 - j;
      if (work >= kPieceTriples && j + 1 < M) {
        out.push_back({i, begin, j + 1, false});
        begin = j + 1;
        work = 0;
      }
    }
    out.push_back({i, begin, M, true});
  }
  return out;
}

struct Searched {
  long long calls = 0;
  std::vector<VertexRecord> records;
};

}  // namespace

std::vector<VertexRecord> search_with_scratch_files(const Planes& plane_set, const OutputDir& dir, TextOut& console,
                                                    unsigned threads) {
  const PlaneSet planes(plane_set);
  const int M = planes.size();
  // Every triple i < j < k writes one record to one of the two files: three reals of about 20 characters, three
  // labels, two letters and the blanks between.
  const double m = M;
  const double labels = 3.0 * static_cast<double>(std::to_string(M).size() + 1);
  ensure_room(dir.dir(), "temp.vertices-in.dat and temp.vertices-out.dat", m * (m - 1) * (m - 2) / 6.0,
              64.0 + labels + 4.0);
  ResultFile in = dir.open("temp.vertices-in.dat");
  ResultFile out = dir.open("temp.vertices-out.dat");
  const std::vector<Piece> list = pieces(M);
  std::vector<VertexRecord> records;
  long long calls = 0;
  write_in_order(
      std::array<TextOut*, 2>{&in, &out}, list.size(), threads_for_work(threads, m * (m - 1) * (m - 2) / 6, kPieceTriples),
      [&](size_t c, const std::array<TextOut*, 2>& files) {
        const Piece& piece = list[c];
        Searched s;
        visit_triples(planes, piece.i, piece.j_begin, piece.j_end, [&](const double* p, int j, int k, bool inside) {
          ++s.calls;
          free_line(*files[inside ? 0 : 1], p[0], p[1], p[2], piece.i + 1, j + 1, k + 1, true, inside);
          if (inside) s.records.push_back({{p[0], p[1], p[2]}, {piece.i, j, k}});
        });
        return s;
      },
      [&](size_t c, Searched s) {
        calls += s.calls;
        records.insert(records.end(), s.records.begin(), s.records.end());
        if (list[c].ends_plane) {
          progress_line(console, list[c].i, M, calls);
          if (console.is_terminal()) console.flush();  // a person watching sees a long search go on
        }
      });
  in.close();
  out.close();
  return records;
}

void print_search_progress(const InsideSearch& search, TextOut& console) {
  const int M = static_cast<int>(search.inside_calls.size());
  long long tests = 0;
  for (int i = 0; i < M; ++i) {
    tests += search.inside_calls[static_cast<size_t>(i)];
    progress_line(console, i, M, tests);
  }
}

}  // namespace tavex
