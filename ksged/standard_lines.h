// The lines of a standard GEDCOM 5.5.1 export, composed from the stored
// (code page 437) texts and written through the export's line writer, which
// turns them into UTF-8: a level, a tag and a value; an "@" of a value
// doubled, as GEDCOM wants it; dates and places in the 5.5.1 forms; notes in
// NOTE, CONT and CONC lines of at most 255 characters.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "gedcom/line_writer.h"

namespace ksged {

class StandardLines {
 public:
  explicit StandardLines(gedcom::LineWriter& writer) : writer_(&writer) {}

  // "<level> <tag>" and, when not empty, " <value>" (blanks around the value
  // removed, "@" doubled).
  void Line(int level, std::string_view tag, std::string_view value = {});
  // The same, only when the value is not empty once its blanks are removed.
  void LineIfAny(int level, std::string_view tag, std::string_view value);
  // "<level> <tag> <xref>", the identifier as it stands ("@I12@").
  void Pointer(int level, std::string_view tag, std::string_view xref);
  // "0 <xref> <tag>", the first line of a record.
  void Record(std::string_view xref, std::string_view tag);
  // "<level> DATE" with the 5.5.1 form of the stored date, when it has one.
  void Date(int level, std::string_view date, std::string_view dateCode);
  // "<level> PLAC" with the parts joined, when any part is not empty.
  void Place(int level, const std::array<std::string, 4>& parts);
  // A NOTE at `level` with the lines in order: the first on the NOTE line,
  // each further one on a CONT line, a line too long for its own going on
  // in CONC lines. Blank lines at the end say nothing and are left out; with
  // `stripBlank` trailing blanks are removed and blank lines left out
  // everywhere. Nothing at all when no line is left.
  void Note(int level, std::vector<std::string> lines, bool stripBlank);

 private:
  // The value with each "@" doubled, in escaped_ when it holds one.
  std::string_view Escaped(std::string_view value);

  gedcom::LineWriter* writer_;
  std::string escaped_;  // kept from line to line, so that a line allocates nothing
};

// "@I12@", "@F3@": the identifiers of persons and families.
std::string PersonXref(uint16_t person);
std::string FamilyXref(uint16_t family);

}  // namespace ksged
