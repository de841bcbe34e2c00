/*
 * Decides line by line whether a note goes on, joins continuation texts into note lines, reads
 * note pointers and finds where a long line breaks.
 */
#include "gedcom/note.h"

#include "gedcom/line_reader.h"

namespace gedcom {

bool ContinuesNote(std::string_view line, NoteForm form, bool compactDialect) {
  if (form == NoteForm::Record)
    return LevelOf(line) == 1 && (TagAt3(line, "CONT") || TagAt3(line, "CONC"));
  if (compactDialect) return TagAt3(line, "NOTE") || TagAt3(line, "CONT");
  return StartsWith(line, "2 ");
}

void AddNoteContinuation(std::vector<std::string>& lines, std::string_view line) {
  const std::string_view text = WithoutView(line, 7);
  if (TagAt3(line, "CONC") && !lines.empty())
    lines.back() += text;
  else
    lines.emplace_back(text);
}

std::optional<std::string_view> PointedNoteXref(std::string_view value) {
  // The "@" in front also stops the loop below, so the value never runs empty.
  if (value.size() < 3 || value.front() != '@') return std::nullopt;
  while (value.back() == ' ') value.remove_suffix(1);
  if (value.size() < 3 || value.back() != '@') return std::nullopt;
  return value.substr(1, value.size() - 2);
}

size_t WrapPoint(std::string_view text, size_t width) {
  if (text.size() <= width) return text.size();
  // The search starts at width - 1 so that the blank itself still fits: "John Smith" at width 7
  // gives 5, the piece "John ".
  const size_t blank = text.rfind(' ', width - 1);
  return blank == std::string_view::npos || blank == 0 ? width : blank + 1;
}

}  // namespace gedcom
