// The header display of the GEDCOM import and preview: what a HEAD or SUBM
// record says about the file, one labelled row each, a page at a time.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace ksged {

// Where the display takes its lines from and keeps its place: the import
// and the preview each read the file in their own way and keep their own row.
struct HeaderLines {
  std::string* line = nullptr;     // the current line
  std::function<void()> readLine;  // replaces *line with the next line
  std::function<bool()> atEnd;     // the file has ended
  int* headerRow = nullptr;        // next row; 5 until the display is opened
  bool interactive = true;         // waits for a key at a page break
  std::ostream* log = nullptr;     // without a screen: the rows as text lines
  bool* productFile = nullptr;     // set when the SOUR value names the product (may be null)
  bool* ksdfFile = nullptr;        // set when the SOUR value begins with KSDF (may be null)
};

// Called with the current line on "0 HEAD" or a submitter record line;
// consumes the record's lines and leaves the next level-0 line (or nothing,
// at the end of the file).
void ShowHeaderInfo(const HeaderLines& lines);
// The import's display, on the import's current line and reader; sets
// ProductFile and KsdfFile from the SOUR line.
void ShowHeaderInfo();

}  // namespace ksged
