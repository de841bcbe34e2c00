/*
 * Turns the family held in the store's CurrentFamily into GEDCOM lines: the record line, the
 * members, then marriage, divorce and notes. All steps work on that one shared record, and the
 * place parts are encoded in it before the marriage is written, so the caller must have loaded the
 * family and finds its places changed afterwards.
 */
#include "ksged/export_family.h"

#include <string>

#include "gedcom/foreign_chars.h"
#include "gedcom/place.h"
#include "ksged/export_options.h"
#include "ksged/export_output.h"
#include "platform/dos_fs.h"
#include "store/file_set.h"

namespace ksged {
namespace {

// Record number 0 marks an empty place, so gaps among the children are skipped, not taken as the
// end.
void WriteMembers(const store::FamilyRecord& f) {
  if (f.HusbandRecord != 0) WriteGedcomLine({"1 HUSB @I", std::to_string(f.HusbandRecord), "@"});
  if (f.WifeRecord != 0) WriteGedcomLine({"1 WIFE @I", std::to_string(f.WifeRecord), "@"});
  for (uint16_t child : f.Children)
    if (child != 0) WriteGedcomLine({"1 CHIL @I", std::to_string(child), "@"});
}

bool AnyPlace(const store::FamilyRecord& f) {
  for (const std::string& place : f.MarriagePlace)
    if (!place.empty()) return true;
  return false;
}

// A one-character date ("Y": married, no date given) is the event line alone.
void WriteMarriage(store::FamilyRecord& f) {
  // Date and places count separately: a place without a date still gives the event, and a date
  // without a place stops before the place lines.
  const bool anyPlace = AnyPlace(f);
  if (f.MarriageDate.empty() && !anyPlace) return;
  WriteGedcomLine("1 MARR");
  if (f.MarriageDate.size() > 1) WriteDateLine("2 DATE ", f.MarriageDate, f.MarriageDateCode);
  if (!anyPlace) return;
  if (ExportState().Options.ReplaceForeignChars)
    for (std::string& place : f.MarriagePlace) place = gedcom::ReplaceForeignCharacters(place);
  WritePlaceLine(f.MarriagePlace);
  WritePlaceCodeLine('3', f.MarriagePlaceCode);
}

void WriteDivorce(const store::FamilyRecord& f) {
  // Unlike the marriage, a divorce line is written in both cases: an empty date gives N, a
  // one-character date gives Y without a DATE line.
  if (f.DivorceDate.empty()) {
    WriteGedcomLine("1 DIV N");
    return;
  }
  WriteGedcomLine("1 DIV Y");
  if (f.DivorceDate.size() > 1) WriteDateLine("2 DATE ", f.DivorceDate, f.DivorceDateCode);
}

// Family notes carry no marker and are never combined; a missing file writes
// nothing and leaves the family record as it is.
void WriteFamilyNotes(const store::FamilyRecord& f) {
  if (f.FamilyHasNotes == 0 || !ExportState().Options.ExportExternalNotes) return;
  if (auto file = ExistingFamilyNoteFile(f)) WriteNoteFileLines("1 NOTE ", *file);
}

}  // namespace

void WriteFamily() {
  store::FamilyRecord& f = store::Store().CurrentFamily;
  for (std::string& place : f.MarriagePlace) gedcom::EncodePlacePart(place);
  WriteGedcomLine({"0 @F", std::to_string(f.RecordNumber), "@ FAM"});
  WriteMembers(f);
  if (f.MarriageDateCode == "U") WriteGedcomLine("1 COMM This couple did not marry.");
  WriteMarriage(f);
  WriteDivorce(f);
  WriteFamilyNotes(f);
}

}  // namespace ksged
