/*
 * Turns one family record into its FAM record: members first, then marriage, the end of the
 * marriage and notes. Both marriage steps share one event writer, which decides whether a bare "Y"
 * must stand for an unknown date. Output goes through the context's lines, and its links decide
 * which members appear.
 */
#include "ksged/standard_family.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gedcom/place.h"
#include "ksged/export_output.h"
#include "text/text_utils.h"

namespace ksged {
namespace {

void WriteMembers(StandardContext& c, const store::FamilyRecord& f) {
  // A member who is not exported gets no pointer, since it would lead to a record absent from the
  // file.
  for (const auto& [tag, person] : {std::pair{"HUSB", f.HusbandRecord}, {"WIFE", f.WifeRecord}})
    if (person != 0 && c.links.IsPersonExported(person))
      c.lines.Pointer(1, tag, PersonXref(person));
  for (const uint16_t child : f.Children)
    if (child != 0 && c.links.IsPersonExported(child))
      c.lines.Pointer(1, "CHIL", PersonXref(child));
}

// "1 <tag>" ("Y" when the date is one character and no place is given),
// TYPE, DATE and PLAC.
void WriteFamilyEvent(StandardContext& c, std::string_view tag, std::string_view type,
                      const std::string& date, std::string_view dateCode,
                      const std::string& place) {
  // A divorce date "Y" without a place gives "1 DIV Y". An event with a TYPE never gets the "Y",
  // so a separation starts with a bare "1 EVEN".
  const bool occurred = type.empty() && date.size() == 1 && place.empty();
  c.lines.Line(1, tag, occurred ? "Y" : "");
  c.lines.LineIfAny(2, "TYPE", type);
  c.lines.Date(2, date, dateCode);
  c.lines.LineIfAny(2, "PLAC", place);
}

void WriteMarriage(StandardContext& c, const store::FamilyRecord& f) {
  const std::string place = gedcom::JoinStandardPlace(f.MarriagePlace);
  const bool any = !f.MarriageDate.empty() || !place.empty();
  if (f.MarriageDateCode != "U") {
    if (any) WriteFamilyEvent(c, "MARR", {}, f.MarriageDate, f.MarriageDateCode, place);
    return;
  }
  // Written even without a date or place. The code "U" has done its work here and is not passed on
  // as a date qualifier.
  c.lines.Note(1, {"This couple did not marry."}, false);
  if (any) WriteFamilyEvent(c, "EVEN", "Unmarried couple", f.MarriageDate, {}, place);
}

// Without a date nothing is written, whatever the code. "N" and "S" only choose the kind of event;
// any other code goes along with the date.
void WriteMarriageEnd(StandardContext& c, const store::FamilyRecord& f) {
  if (f.DivorceDate.empty()) return;
  const std::string& code = f.DivorceDateCode;
  if (code == "N")
    WriteFamilyEvent(c, "ANUL", {}, f.DivorceDate, {}, {});
  else if (code == "S")
    WriteFamilyEvent(c, "EVEN", "Separated", f.DivorceDate, {}, {});
  else
    WriteFamilyEvent(c, "DIV", {}, f.DivorceDate, code, {});
}

void WriteFamilyNotes(StandardContext& c, const store::FamilyRecord& f) {
  if (f.FamilyHasNotes == 0 || !c.options.ExportExternalNotes) return;
  // A family marked as having notes but without an existing file gets no note.
  auto file = ExistingFamilyNoteFile(f);
  if (!file) return;
  c.lines.Note(1, NoteFileLines(*file), c.options.StripBlankLines);
}

}  // namespace

void WriteStandardFamily(StandardContext& c, const store::FamilyRecord& f) {
  c.lines.Record(FamilyXref(f.RecordNumber), "FAM");
  WriteMembers(c, f);
  WriteMarriage(c, f);
  WriteMarriageEnd(c, f);
  WriteFamilyNotes(c, f);
}

}  // namespace ksged
