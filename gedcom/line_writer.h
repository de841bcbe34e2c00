// The GEDCOM line writer: lines of the product's own dialect written into a
// text file. Each line is cut to 255 characters, a CR or LF inside its text
// is written as a blank (so that no stored text can break a line in two),
// and CR LF ends it. A text too long for one line goes on in "2 CONC"
// lines. After each line it writes with progress, the writer calls its
// progress callback, from which the caller counts the lines and shows them.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/dos_file.h"

namespace gedcom {

constexpr size_t kMaxGedcomLine = 255;

class LineWriter {
 public:
  using Progress = std::function<void()>;
  // Writes into `sink`, which must outlive the writer.
  LineWriter(platform::TextWriter& sink, Progress progress);

  // One line, as the rules above say, then the progress callback.
  void WriteLine(std::string_view text);
  // One line without the progress callback.
  void WriteLineWithoutProgress(std::string_view text);
  // prefix + text as one line, or, when that is longer than a GEDCOM line,
  // as that line continued by "2 CONC " lines that carry the rest, no
  // character lost: each piece is cut beside characters that are not blanks
  // where it can be, so that a reader that trims its lines loses nothing.
  void WriteContinuedLine(std::string_view prefix, std::string_view text);

 private:
  void WriteJoinedLine(std::string_view prefix, std::string_view text);

  platform::TextWriter* sink_;
  Progress progress_;
};

}  // namespace gedcom
