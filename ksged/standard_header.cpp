/*
 * Writes the records around the persons and families, and numbers the sources they cite. Citing
 * fills the list that the source writer later prints, so it must run after the last citation.
 */
#include "ksged/standard_header.h"

#include "platform/clock.h"
#include "text/text_utils.h"

namespace ksged {

const std::string& StandardSources::Cite(const std::string& text) {
  // The map stores the text's position: the first text gets 0 and "@S1@", the second 1 and "@S2@",
  // and citing the first again finds 0. The returned reference holds only until a new text is
  // added, which may move the records.
  const auto [at, added] = byText_.try_emplace(text, records_.size());
  if (added) records_.emplace_back("@S" + std::to_string(records_.size() + 1) + "@", text);
  return records_[at->second].first;
}

void WriteStandardHeader(StandardLines& lines, std::string_view fileName) {
  lines.Line(0, "HEAD");
  lines.Line(1, "SOUR", kStandardSourceName);
  lines.Line(2, "VERS", kGedcomVersionText);
  lines.Line(2, "NAME", kStandardSourceName);
  lines.Line(1, "DATE", text::UpperText(HeaderDate(platform::Today())));
  lines.Pointer(1, "SUBM", kStandardSubmitterXref);
  lines.LineIfAny(1, "FILE", fileName);
  lines.Line(1, "GEDC");
  lines.Line(2, "VERS", "5.5.1");
  lines.Line(2, "FORM", "LINEAGE-LINKED");
  lines.Line(1, "CHAR", "UTF-8");
}

void WriteStandardSubmitter(StandardLines& lines, const SubmitterValues& s) {
  lines.Record(kStandardSubmitterXref, "SUBM");
  lines.Line(1, "NAME", text::TrimmedView(s.Name, 'B').empty() ? kStandardSourceName : s.Name);
  // The CONT lines continue ADDR, so a blank first line drops the whole address.
  if (!text::TrimmedView(s.Address[0], 'B').empty()) {
    lines.Line(1, "ADDR", s.Address[0]);
    lines.LineIfAny(2, "CONT", s.Address[1]);
    lines.LineIfAny(2, "CONT", s.Address[2]);
  }
  lines.LineIfAny(1, "PHON", s.Phone);
}

void WriteStandardSources(StandardLines& lines, const StandardSources& sources) {
  for (const auto& [xref, text] : sources.Records()) {
    lines.Record(xref, "SOUR");
    lines.Line(1, "TITL", text);
  }
}

}  // namespace ksged
