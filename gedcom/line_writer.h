// The GEDCOM line writer: lines composed in code page 437 written into a
// text file, as code page 437 (the product's own dialect) or as UTF-8 (the
// standard form). Each line is cut to 255 characters, a CR or LF inside its
// text is written as a blank (so that no stored text can break a line in
// two), and CR LF ends it. A text too long for one line goes on in CONC
// lines. After each line it writes with progress, the writer calls its
// progress callback, from which the caller counts the lines and shows them.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace gedcom {

constexpr size_t kMaxGedcomLine = 255;

// The characters of the file: code page 437 bytes as they stand, or UTF-8,
// where every character keeps its code page 437 meaning (the symbols of
// codes 1-31 and 127 included) except NUL and the tab, which become blanks,
// as GEDCOM allows no control characters. A line's 255 characters are
// counted before the conversion, so a UTF-8 line may take more bytes.
enum class LineCharset { Cp437, Utf8 };

class LineWriter {
 public:
  using Progress = std::function<void()>;
  // Writes into `sink`, which must outlive the writer.
  LineWriter(platform::TextWriter& sink, Progress progress,
             LineCharset charset = LineCharset::Cp437);

  // One line, as the rules above say, then the progress callback.
  void WriteLine(std::string_view text);
  // The parts joined as one line (in the writer's own buffer, so that the
  // callers build no text of their own), then the progress callback.
  void WriteLine(std::initializer_list<std::string_view> parts);
  void WriteLine(std::span<const std::string_view> parts);
  // One line without the progress callback.
  void WriteLineWithoutProgress(std::string_view text);
  // prefix + text as one line, or, when that is longer than a GEDCOM line,
  // as that line continued by "2 CONC " lines that carry the rest, no
  // character lost: each piece is cut beside characters that are not blanks
  // where it can be, so that a reader that trims its lines loses nothing.
  void WriteContinuedLine(std::string_view prefix, std::string_view text);
  // The same with the CONC lines' own prefix ("3 CONC " under a level-2 note).
  void WriteContinuedLine(std::string_view prefix, std::string_view text,
                          std::string_view concatenation);

 private:
  platform::TextWriter* sink_;
  Progress progress_;
  LineCharset charset_;
  // Buffers kept from line to line, so that writing a line allocates nothing.
  std::string joined_;     // the parts of a line joined
  std::string cleaned_;    // a line with its CR and LF made blanks
  std::string converted_;  // the UTF-8 form of the line being written
};

}  // namespace gedcom
