// The note lines of GEDCOM files: which lines go on with a note, how CONC
// and CONT lines join into the note's lines, the note record a NOTE value
// points to, and where a note line too long for its place is wrapped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gedcom {

// A NOTE of a record (its text on the NOTE line) or a note record ("0 @N1@
// NOTE text").
enum class NoteForm { Inline, Record };

// Whether `line` goes on with a note: under a NOTE of a record, every line
// one level down (in the compact dialect, NOTE and CONT lines of any level);
// under a note record, its CONT and CONC lines.
bool ContinuesNote(std::string_view line, NoteForm form, bool compactDialect);
// Adds a continuation line to the note's lines: a CONC line continues the
// line before it, any other starts a new line (its text from column 8).
void AddNoteContinuation(std::vector<std::string>& lines, std::string_view line);
// The identifier of the note record a NOTE value points to ("@N1@", blanks
// after it allowed), without its "@"s; nullopt for a value that is text.
std::optional<std::string_view> PointedNoteXref(std::string_view value);

// How many characters of `text` go into a place of `width`: all of it when
// it fits; otherwise up to and including the last blank that leaves the
// piece within `width`, or `width` when there is none. The rest goes on in
// the next line, so no character is lost.
size_t WrapPoint(std::string_view text, size_t width);

}  // namespace gedcom
