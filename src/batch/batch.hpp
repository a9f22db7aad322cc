#pragma once
// The batch mode: JSON Lines in, one JSON line out per input line. A record describes one particle (its facets,
// cell, point group, size, atoms and exports); its output line holds the particle's summary, the object
// out.summary.json holds for the same input on the command line, or the command line's message for it.
#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "io/text_out.hpp"

namespace tavex {

// The longest line taken as a record (1 MiB): a longer one is a failed record, skipped without being held, so the
// memory of a run stays bounded whatever its input.
inline constexpr size_t kMaxRecordBytes = size_t{1} << 20;
inline constexpr const char* kTooLong = "the record is longer than 1 MiB";

// One record's output line (no newline) and whether it is an ok record.
struct RecordOutput {
  std::string line;
  bool ok = false;
};

// Runs one record: `line` is the text of one input line (without its newline), `line_number` its number (from 1)
// for the error record. The output is {"id":ID,"ok":true,"summary":{...}} with the summary as json_text writes it
// (lengths in ångström), on one line, or {"id":ID,"ok":false,"error":"...","line":N}; ID is the record's id
// (null when it has none or is not a JSON object). Writes the exports the record asks for, into its export.dir
// (created if missing) as <id>.<extension>. Never throws for a bad record: every failure is its error record.
RecordOutput run_record(std::string_view line, long long line_number);

// run_record's output line alone: the one call front ends make (the Python module's tavex.batch).
std::string batch_record(std::string_view line, long long line_number);

// The error record of a line with no id to give (one too long to read, say).
std::string failed_record(long long line_number, const std::string& message);

// What a batch run is asked for beyond its input and output.
struct BatchOptions {
  unsigned threads = 0;         // records computed at once (0: every core the process may use)
  bool unordered = false;       // a record's line goes out as soon as it is done, not in input order
  long long shard_index = 0;    // keep only the lines L with (L - 1) mod shard_count = shard_index
  long long shard_count = 1;
  long long first_line = 1;     // the number of the input's first line (a piece of a longer file)
};

// What a batch run did, updated as it goes (read by the progress line).
struct BatchCounts {
  std::atomic<long long> done{0};
  std::atomic<long long> failed{0};
};

// The input could not be read (exit status 2): what() names it and the system's reason.
class BatchInputError : public std::runtime_error {
 public:
  explicit BatchInputError(const std::string& message) : std::runtime_error(message) {}
};

// Reads records line by line from descriptor `in` (named `in_name` in messages) and writes each one's output line
// to `out`: in input order unless options.unordered, with a bound on the records in flight, so the memory stays
// flat however long the input. Throws BatchInputError when reading fails, FileError when writing does.
void run_batch(int in, const std::string& in_name, TextOut& out, const BatchOptions& options, BatchCounts& counts);

// `tavex batch ...`: argv[0] the program, argv[1] "batch". Returns the exit status: 0 every record ok, 1 some
// failed, 2 the input or output could not be read or written (or a bad command line), 3 an internal error.
int batch_main(int argc, char** argv);

}  // namespace tavex
