#include "ksged/import_family.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "config/config_state.h"
#include "gedcom/date.h"
#include "gedcom/line_reader.h"
#include "gedcom/place.h"
#include "ksged/import_convert.h"
#include "ksged/import_line.h"
#include "ksged/import_slots.h"
#include "ksged/import_state.h"
#include "store/file_set.h"
#include "text/text_utils.h"

namespace ksged {
namespace {

using namespace import_line;

constexpr size_t kCompactDateLength = 9;

FamilyImportState& F() {
  return FamilyImport();
}

// Reads the lines of a MARR or DIV block. The line that ends the block is a
// new line: it goes through the remaining steps of this turn and, unless one
// of them uses it, through the next turn as well.
template <class SubLines>
void Block(SubLines subLines) {
  do {
    ReadGedcomLine();
    subLines();
  } while (!AtBlockEnd());
  F().retry = 0;
}

// A MARR line with neither a date nor a place under it says that the couple
// married without a date recorded: the writer's form of the date "Y". The
// date and place are those one level below the MARR line, not those of a
// source citation inside the block.
void MarriageBlock() {
  store::FamilyRecord& f = F().family;
  bool dateOrPlace = false;
  Block([&f, &dateOrPlace] {
    if (TagBelow("DATE", 1)) {
      TakeDate(f.MarriageDate, f.MarriageDateCode);
      dateOrPlace = true;
    }
    if (Tag("DATA KINSTEAD DATE CODE")) TakeDateCode(f.MarriageDateCode);
    if (TagBelow("PLAC", 1)) {
      TakePlace(f.MarriagePlace, store::person_width::kPlace);
      dateOrPlace = true;
    }
    if (Has("KINSTEAD PLACE CODES")) {
      TakePlaceCodes(f.MarriagePlaceCode);
    }
  });
  if (!dateOrPlace && f.MarriageDate.empty()) f.MarriageDate = "Y";
}

void DivorceBlock() {
  store::FamilyRecord& f = F().family;
  if (text::UpperText(Line().substr(std::min<size_t>(6, Line().size()), 1)) == "Y")
    f.DivorceDate = "Y";
  Block([&f] {
    if (Starts("1")) return;
    if (TagBelow("DATE", 1)) TakeDate(f.DivorceDate, f.DivorceDateCode);
    if (Tag("DATA KINSTEAD DATE CODE")) TakeDateCode(f.DivorceDateCode);
  });
}

void CopyFamilyNote() {
  store::FamilyRecord& f = F().family;
  f.FamilyHasNotes = 1;
  OpenImportNoteFile(true, f.RecordNumber);
  WriteNoteLines();
  F().retry = 0;
}

// One turn over the current line.
void FamilyTurn() {
  FamilyImportState& w = F();
  store::FamilyRecord& f = w.family;
  if (w.lineDone) {
    ReadGedcomLine();
    w.lineDone = false;
    w.retry = 0;
  }
  if (Tag("MARR")) MarriageBlock();
  if (Tag("DIV")) DivorceBlock();
  if (Tag("HUSB")) {
    w.namesPerson = true;
    f.HusbandRecord = ReferencedPerson(8);
    w.lineDone = true;
    Consume();
  }
  if (Tag("WIFE")) {
    w.namesPerson = true;
    f.WifeRecord = ReferencedPerson(8);
    w.lineDone = true;
    Consume();
  }
  if (Starts("1 COMM") && gedcom::Contains(text::UpperText(Line()), "DID NOT MARRY")) {
    f.MarriageDateCode = "U";
    w.lineDone = true;
    Consume();
  }
  if (Tag("CHIL")) {
    ++w.childIndex;
    w.namesPerson = true;
    const uint16_t child = ReferencedPerson(9);
    if (w.childIndex <= store::kMaxChildren)
      f.Children[static_cast<size_t>(w.childIndex - 1)] = child;
    w.lineDone = true;
    Consume();
  }
  if (Starts("1 NOTE") && Import().notesMode != 4) CopyFamilyNote();
  if (++w.retry > kRetryLimit) w.lineDone = true;
}

// The spouse entry of `person` that the working family takes: the first one
// that is free or names the family already; -1 when all seven belong to
// other families.
int SpouseEntryFor(uint16_t person) {
  const uint16_t family = F().family.RecordNumber;
  const auto& spouses = store::ReadCachedPerson(person).Spouses;
  const auto entry = std::find_if(spouses.begin(), spouses.end(), [family](const auto& e) {
    return e.SpouseFamily == 0 || e.SpouseFamily == family;
  });
  return entry == spouses.end() ? -1 : static_cast<int>(entry - spouses.begin());
}

// Whether `child` may be listed by the working family: an imported person
// who is neither one of its spouses nor listed before it in the family, and
// whom no family before it in the file lists.
bool MayListChild(size_t slot) {
  const store::FamilyRecord& f = F().family;
  const uint16_t child = f.Children[slot];
  if (child > store::PersonCount()) return false;
  if (child == f.HusbandRecord || child == f.WifeRecord) return false;
  if (std::find(f.Children.begin(), f.Children.begin() + static_cast<std::ptrdiff_t>(slot),
                child) != f.Children.begin() + static_cast<std::ptrdiff_t>(slot))
    return false;
  const uint16_t parents = store::ReadCachedPerson(child).ParentFamily;
  return parents == 0 || parents == f.RecordNumber;
}

// The family names only the links that can exist on both sides: a spouse
// with all seven spouse entries taken by other families is not named, nor is
// the wife when she is the husband, and a child is listed by the first
// family of the file that lists it (its slot stays empty in the others).
void KeepLinksWhole() {
  store::FamilyRecord& f = F().family;
  if (f.WifeRecord == f.HusbandRecord) f.WifeRecord = 0;
  for (uint16_t* spouse : {&f.HusbandRecord, &f.WifeRecord})
    if (*spouse != 0 && (*spouse > store::PersonCount() || SpouseEntryFor(*spouse) < 0))
      *spouse = 0;
  for (size_t slot = 0; slot < f.Children.size(); ++slot)
    if (f.Children[slot] != 0 && !MayListChild(slot)) f.Children[slot] = 0;
}

bool LinksSomeone() {
  const store::FamilyRecord& f = F().family;
  return f.HusbandRecord != 0 || f.WifeRecord != 0 ||
         std::any_of(f.Children.begin(), f.Children.end(), [](uint16_t c) { return c != 0; });
}

// A family that is not stored gives its number back: a deleted slot is free
// again for the next family, and its note file goes.
void ReleaseFamilyNumber() {
  store::FamilyRecord& f = F().family;
  if (f.FamilyHasNotes != 0) ClearFamilySlot(f.RecordNumber);
  if (f.RecordNumber <= store::FamilyCount()) {
    ++store::Store().settings.DeletedFamilies;
    Import().deletedFamilyCursor = f.RecordNumber - 1u;
  }
}

void StoreFamily() {
  store::FamilyRecord& f = F().family;
  ReplaceImportChars(f);
  int children = 0;
  for (uint16_t child : f.Children)
    if (child != 0) ++children;
  f.ChildCount = static_cast<uint8_t>(children);
  f.Deleted = 0;
  store::WriteRecord(store::StoreFile::Family, f.RecordNumber, f);
}

}  // namespace

void ResetFamilyImport() {
  static const FamilyImportState kFresh;  // copied: the texts keep their buffers
  FamilyImport() = kFresh;
}

uint16_t ReferencedPerson(int column) {
  if (Import().CompactDialect) {
    ReadGedcomLine();
    column = column == 9 ? 9 : 8;
  } else {
    column = 9;
  }
  return LookupXref(gedcom::PointerXref(Line(), static_cast<size_t>(column)));
}

bool AllocateFamilyNumber() {
  ImportState& run = Import();
  const uint16_t n =
      AllocateRecordNumber(store::StoreFile::Family, store::kFamilyRecordSize,
                           store::Store().settings.DeletedFamilies, run.deletedFamilyCursor);
  if (n == 0) return false;
  if (n <= store::FamilyCount()) ClearFamilySlot(n);
  F().family.RecordNumber = n;
  return true;
}

void LinkSpouse(uint16_t person, uint16_t spouse) {
  const store::FamilyRecord& f = F().family;
  const int entry = SpouseEntryFor(person);
  if (entry < 0) return;
  const auto slot = static_cast<size_t>(entry);
  store::UpdatePerson(person, [&](store::PersonRecord& p) {
    store::SpouseEntry& e = p.Spouses[slot];
    if (e.SpouseFamily == 0) ++p.SpouseCount;
    e.SpouseRecord = spouse;
    e.SpouseFamily = f.RecordNumber;
    e.SpouseMarriageDate = f.MarriageDate.substr(0, kCompactDateLength);
    e.SpouseDivorceDate = f.DivorceDate.substr(0, kCompactDateLength);
  });
}

void SetParents(uint16_t child) {
  const store::FamilyRecord& f = F().family;
  if (child == 0 || child > store::PersonCount()) return;
  const store::PersonRecord& p = store::ReadCachedPerson(child);
  const bool changed = p.FatherRecord != f.HusbandRecord || p.MotherRecord != f.WifeRecord ||
                       p.ParentFamily != f.RecordNumber;
  if (!changed) return;
  store::UpdatePerson(child, [&f](store::PersonRecord& linked) {
    linked.FatherRecord = f.HusbandRecord;
    linked.MotherRecord = f.WifeRecord;
    linked.ParentFamily = f.RecordNumber;
  });
}

void UnlinkLostFamilies(std::span<const uint16_t> persons) {
  const auto lost = [](uint16_t family) {
    if (family == 0) return false;
    if (family > store::FamilyCount()) return true;
    store::FamilyRecord f;
    store::ReadRecord(store::StoreFile::Family, family, f);
    return f.Deleted != 0;
  };
  store::ClearPersonCache();  // the disk decides, not what the cache expected it to hold
  for (uint16_t n : persons) {
    if (n == 0 || n > store::PersonCount()) continue;
    store::UpdatePerson(n, [&lost](store::PersonRecord& p) {
      for (store::SpouseEntry& e : p.Spouses) {
        if (!lost(e.SpouseFamily)) continue;
        e = store::SpouseEntry{};
        --p.SpouseCount;
      }
      if (!lost(p.ParentFamily)) return;
      p.ParentFamily = 0;
      p.FatherRecord = 0;
      p.MotherRecord = 0;
    });
  }
}

bool ImportFamily() {
  ResetFamilyImport();
  FamilyImportState& w = F();
  if (!AllocateFamilyNumber()) return false;
  w.family.MarriagePlaceCode = config::Configuration().Config.DefaultMarriagePlaceCode;
  do {
    FamilyTurn();
  } while (!Starts("0 ") && !AtEndOfFile());
  CloseImportNoteFile();
  KeepLinksWhole();
  // A family whose persons were none of them imported (the file names no
  // such person, or the database filled up before them) would be a record
  // that nobody reaches; one that names nobody at all is kept as written.
  if (w.namesPerson && !LinksSomeone()) {
    ReleaseFamilyNumber();
    return true;
  }
  StoreFamily();
  const store::FamilyRecord& f = w.family;
  if (f.HusbandRecord != 0) LinkSpouse(f.HusbandRecord, f.WifeRecord);
  if (f.WifeRecord != 0) LinkSpouse(f.WifeRecord, f.HusbandRecord);
  if (f.ChildCount > 0)
    for (uint16_t child : f.Children) SetParents(child);
  ++Import().FamiliesImported;
  return true;
}

}  // namespace ksged
