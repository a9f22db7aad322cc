#include <string>

#include "parallel/default_thread_count.hpp"
#include "parallel/ordered_chunks.hpp"
#include "parallel/spare_pool.hpp"
#include "textio/free_format.hpp"
#include "vertices/inside_search.hpp"

namespace tavex {

namespace {

// The triples (i, j, k) with j in [j_begin, j_end): a piece of first plane i.
struct Piece {
  int i, j_begin, j_end;
  bool ends_plane;
};

// Triples per piece: the text of one piece stays under a megabyte, so the pieces waiting to be written stay
// a few tens of megabytes.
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

struct Tally {
  long long calls = 0;
  long long inside = 0;
};

struct PieceText {
  std::string in, out;
  std::vector<VertexRecord> records;
  Tally tally;
};

// Tests the triples of one piece, writing each record to `in` or `out` and keeping the inside ones in records.
Tally search_triples(const PlaneSet& planes, const Piece& piece, OutFile& in, OutFile& out,
                     std::vector<VertexRecord>* records) {
  const int M = planes.size();
  Tally t;
  size_t hint = 0;
  double p[3];
  const int i = piece.i;
  for (int j = piece.j_begin; j < piece.j_end; ++j)
    for (int k = j + 1; k < M; ++k) {
      if (!planes.intersect(i, j, k, p)) continue;
      ++t.calls;
      const bool inside = planes.inside(p, hint);
      t.inside += inside;
      free_line(inside ? in : out, p[0], p[1], p[2], i + 1, j + 1, k + 1, true, inside);
      if (inside && records) records->push_back({{p[0], p[1], p[2]}, {i, j, k}});
    }
  return t;
}

PieceText search_piece(const PlaneSet& planes, const Piece& piece, bool keep_records, PieceText t) {
  OutFile in, out;  // memory sinks
  in.reuse_memory(std::move(t.in));
  out.reuse_memory(std::move(t.out));
  t.records.clear();
  t.tally = search_triples(planes, piece, in, out, keep_records ? &t.records : nullptr);
  t.in = in.take_memory();
  t.out = out.take_memory();
  return t;
}

}  // namespace

long long triple_search_split(const PlaneSet& planes, unsigned threads, OutFile& in, OutFile& out,
                              const std::function<void(int, long long)>& progress, std::vector<VertexRecord>* records) {
  const std::vector<Piece> list = pieces(planes.size());
  const double M = planes.size();
  threads = threads_for_work(threads, M * (M - 1) * (M - 2) / 6, kPieceTriples);
  Tally total;
  auto searched = [&](const Piece& piece, const Tally& t) {
    total.calls += t.calls;
    total.inside += t.inside;
    if (piece.ends_plane && progress) progress(piece.i, total.calls);
  };
  if (threads <= 1) {
    // Straight into the files: no text in between.
    for (const Piece& piece : list) searched(piece, search_triples(planes, piece, in, out, records));
    return total.inside;
  }
  SparePool<PieceText> spare;  // the texts handed back once written
  ordered_chunks(
      list.size(), threads,
      [&](size_t c) { return search_piece(planes, list[c], records != nullptr, spare.take()); },
      [&](size_t c, PieceText t) {
        in.put(t.in);
        out.put(t.out);
        if (records) records->insert(records->end(), t.records.begin(), t.records.end());
        searched(list[c], t.tally);
        spare.give(std::move(t));
      },
      threads + 2);
  return total.inside;
}

}  // namespace tavex
