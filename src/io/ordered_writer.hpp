#pragma once
// The one way a large result is written on several threads: its pieces formatted in parallel into memory and
// written to their files in piece order, so the bytes do not depend on the thread count.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "core/ordered_chunks.hpp"
#include "core/spare_pool.hpp"
#include "io/text_out.hpp"
#include "io/overflow_notes.hpp"
#include "io/queued_writer.hpp"

namespace tavex {

// Pieces 0 .. pieces-1 of N files. format(piece, outs) writes piece's lines into outs[0..N-1] and returns a value
// (anything movable: a tally, records) that done(piece, value) receives on one thread at a time, in piece order,
// once the piece's text is in the files. With threads <= 1 each piece is formatted straight into the files. Else
// on `threads` threads into memory texts that carry the files' overflow notes (a value too wide for its field is
// written in full, as in the file) and are noted again, in order, where they are written: files, notes and done
// see what one thread would have given them. With writer_threads, a file of its own writer thread each (a second
// file written at the same time as the first; the kernel copies into one file for one writer at a time), from
// that many threads on. At most window pieces wait (default threads + 2): memory stays bounded.
template <size_t N, class Format, class Done>
void write_in_order(const std::array<TextOut*, N>& files, size_t pieces, unsigned threads, Format&& format,
                    Done&& done, unsigned writer_threads_from = 0) {
  using R = decltype(format(size_t{0}, files));
  if (threads <= 1 || pieces <= 1) {
    for (size_t c = 0; c < pieces; ++c) done(c, format(c, files));
    return;
  }
  struct Texts {
    std::array<std::string, N> text;
    OverflowNotes notes;
    std::optional<R> value;
  };
  SparePool<Texts> spare;
  std::array<std::optional<QueuedWriter>, N> writers;
  unsigned formatters = threads;
  if (writer_threads_from > 0 && threads >= writer_threads_from) {
    for (size_t f = 0; f < N && formatters > 1; ++f) {
      writers[f].emplace(*files[f], threads + 2);
      --formatters;
    }
  }
  ordered_chunks(
      pieces, formatters,
      [&](size_t c) {
        Texts t = spare.take();
        t.notes.clear();
        std::array<TextBuffer, N> sinks;
        std::array<TextOut*, N> outs;
        for (size_t f = 0; f < N; ++f) {
          sinks[f].reuse(std::move(t.text[f]));
          sinks[f].set_notes(files[f]->notes() ? &t.notes : nullptr, files[f]->notes_name());
          outs[f] = &sinks[f];
        }
        t.value.emplace(format(c, outs));
        for (size_t f = 0; f < N; ++f) t.text[f] = sinks[f].take();
        return t;
      },
      [&](size_t c, Texts t) {
        for (size_t f = 0; f < N; ++f) {
          if (writers[f]) {
            t.text[f] = writers[f]->push(std::move(t.text[f]));
          } else {
            files[f]->put(t.text[f]);
          }
        }
        // The piece's notes, in order: each names its file, and a run's files share one list.
        for (size_t f = 0; f < N; ++f)
          if (OverflowNotes* notes = files[f]->notes()) {
            notes->replay(t.notes);
            break;
          }
        done(c, std::move(*t.value));
        t.value.reset();
        spare.give(std::move(t));
      },
      formatters + 2);
  for (auto& w : writers)
    if (w) w->finish();
}

}  // namespace tavex
