/*
 * Paints a person or family record at fixed screen positions. Both entry points first blank rows 4
 * to 23, then write the fixed labels, then lay value boxes and text over them, so later steps may
 * overwrite earlier ones but not the reverse. Relatives are stored as record numbers and are
 * looked up again on each draw, and a failed lookup leaves less on the screen instead of stopping
 * the panel. No state is kept between draws apart from the screen itself.
 */
#include "browse/display_panels.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "browse/display_name.h"
#include "browse/linked_records.h"
#include "config/palette.h"
#include "store/date_format.h"
#include "store/file_set.h"
#include "store/flag_set.h"
#include "text/text_utils.h"
#include "tui/screen.h"

namespace browse {
namespace {

constexpr int kSingleLine = 1;
// These limits are the widths of the boxes the names go into: columns 17 to 49 hold 33 cells, 14
// to 54 hold 41, and a child's name box of column + 6 to column + 20 holds 15. Change a box and
// its limit together.
constexpr size_t kPanelNameMax = 33;
constexpr size_t kFamilyNameMax = 41;
constexpr size_t kChildNameMax = 15;
// Codes 18 and 7 of code page 437: the up-down arrow and the dot beside the
// record-number field.
constexpr std::string_view kBrowseMarker = "\x12\x07";

const config::PaletteState& P() {
  return config::Palette();
}

void Label(int column, int row, std::string_view text) {
  tui::WriteText(column, row, P().LightGray, P().Blue, text);
}

void Marker(int column, int row, std::string_view text) {
  tui::WriteText(column, row, P().White, P().Blue, text);
}

// An empty value box from column `first` to `last`.
void Area(int first, int last, int row) {
  // Has to run before Value or Accent on the same cells, since the fill would wipe their text.
  tui::FillRect(first, row, last, row, P().ValueFg, P().ValueBg);
}

void Value(int column, int row, std::string_view text) {
  tui::WriteText(column, row, P().ValueFg, P().ValueBg, text);
}

void Accent(int column, int row, int fg, std::string_view text) {
  tui::WriteText(column, row, fg, P().ValueBg, text);
}

void ClearCells(int first, int last, int row) {
  tui::FillRect(first, row, last, row, P().LightGray, P().Blue);
}

std::string Cut(const std::string& text, size_t length) {
  return text.substr(0, std::min(text.size(), length));
}

std::string Number(unsigned n) {
  return std::to_string(n);
}

// ---- person panel ----

struct PlacedText {
  int column, row;
  // A view that owns nothing; the label tables pass string literals, which outlive the call.
  std::string_view text;
};

void Labels(std::initializer_list<PlacedText> labels) {
  for (const PlacedText& label : labels) Label(label.column, label.row, label.text);
}

void PersonLabels() {
  Labels({{3, 4, "Person record #:"},
          {30, 4, "Fam#:"},
          {45, 4, "Sex:"},
          {58, 4, "ID#:"},
          {3, 6, "NAME"},
          {4, 7, "Last :"},
          {4, 8, "First:"},
          {4, 9, "Mid 1:"},
          {4, 10, "Mid 2:"},
          {4, 11, "Title/Nickname:"},
          {42, 6, "BIRTH"},
          {43, 7, "Date"},
          {72, 7, "Code:"},
          {43, 8, "Place"},
          {3, 13, "DEATH"},
          {4, 14, "Date"},
          {33, 14, "Code:"},
          {4, 15, "Place"},
          {43, 14, "Buried/Cremated?:   (B/C)"},
          {43, 15, "Date"},
          {72, 15, "Code:"},
          {43, 16, "Place"}});
  // The five cells from column 20 to 24 are left free for the record-number field, so the marker
  // stands right after it.
  Marker(25, 4, kBrowseMarker);
  tui::DrawHLine(8, 37, 6, P().LightGray, P().Blue, kSingleLine);
  tui::DrawHLine(48, 78, 6, P().LightGray, P().Blue, kSingleLine);
  tui::DrawHLine(10, 78, 13, P().LightGray, P().Blue, kSingleLine);
  // One colon for the date row and one for each of the four place rows below it: birth on 7 to 11,
  // death on 14 to 18, burial on 15 to 19.
  for (int row = 7; row <= 11; ++row) Label(48, row, ":");
  for (int row = 14; row <= 18; ++row) Label(9, row, ":");
  for (int row = 15; row <= 19; ++row) Label(48, row, ":");
}

// An event's date, code and four place lines: the date at (dateColumn,
// dateRow) in an area to dateLast, the code at codeColumn, the places from
// the next row on at placeColumn to placeLast with their codes at placeCode.
struct EventLayout {
  // Callers fill these by position, so the order of the fields matters: {11, 26, 14, 39, 11, 37,
  // 39} puts the date in columns 11 to 26 of row 14 with its code at 39, and the places in 11 to
  // 37 with their codes at 39.
  int dateColumn, dateLast, dateRow, codeColumn;
  int placeColumn, placeLast, placeCodeColumn;
};

void EventValues(const EventLayout& at, const std::string& date, const std::string& code,
                 const std::array<std::string, store::kPlaceLines>& places,
                 const std::array<std::string, store::kPlaceLines>& placeCodes) {
  Area(at.dateColumn, at.dateLast, at.dateRow);
  Area(at.codeColumn, at.codeColumn, at.dateRow);
  Value(at.dateColumn, at.dateRow, store::FormatDateLong(date));
  Value(at.codeColumn, at.dateRow, code);
  for (int line = 0; line < store::kPlaceLines; ++line) {
    const int row = at.dateRow + 1 + line;
    Area(at.placeColumn, at.placeLast, row);
    Area(at.placeCodeColumn, at.placeCodeColumn, row);
    Value(at.placeColumn, row, places[line]);
    Value(at.placeCodeColumn, row, placeCodes[line]);
  }
}

void PersonValues(const store::PersonRecord& p) {
  Area(50, 50, 4);
  Value(50, 4, p.Sex);
  Area(63, 77, 4);
  Value(63, 4, p.IdNumber);
  tui::FillRect(36, 4, 40, 4, P().White, P().Blue);
  // Parent family 0 means there is none, and is shown as a word instead of a number.
  Marker(36, 4, p.ParentFamily == 0 ? std::string("None") : Number(p.ParentFamily));
  // Same order as the labels on rows 7 to 10: last, first and the two middle names.
  const std::string* names[] = {&p.Surname, &p.FirstName, &p.Middle1, &p.Middle2};
  for (int i = 0; i < 4; ++i) {
    Area(11, 28, 7 + i);
    Value(11, 7 + i, *names[i]);
  }
  Area(20, 37, 11);
  Value(20, 11, p.TitleOrNickname);
  Area(33, 37, 7);
  Value(33, 7, p.Suffix);
  Area(34, 37, 8);
  Value(34, 8, p.NameOrder);
  EventValues({50, 65, 7, 78, 50, 76, 78}, p.BirthDate, p.BirthDateCode, p.BirthPlace,
              p.BirthPlaceCode);
  EventValues({11, 26, 14, 39, 11, 37, 39}, p.DeathDate, p.DeathDateCode, p.DeathPlace,
              p.DeathPlaceCode);
  Area(61, 61, 14);
  Value(61, 14, p.BurialKind);
  EventValues({50, 65, 15, 78, 50, 76, 78}, p.BurialDate, p.BurialDateCode, p.BurialPlace,
              p.BurialPlaceCode);
}

void PersonMarkers(const store::PersonRecord& p) {
  // Written over the start of the line that PersonLabels drew on row 6, so the labels must come
  // first. Nothing here removes it; the fill at the start of the next draw does.
  if (store::TestFlag(p.PersonFlags, store::kFlagNameChange)) Marker(8, 6, "(later changed)");
  ClearCells(3, 15, 19);
  if (store::TestFlag(p.PersonFlags, store::kFlagAdopted)) Marker(3, 19, "Adopted");
  ClearCells(54, 79, 21);
  Marker(54, 21,
         store::TestFlag(p.PersonFlags, store::kFlagNoteFile) ? "External notes exist."
                                                              : "No external notes.");
}

// "Father"/"Mother"/"Spouse", the number and the name of a linked person.
void RelativeLine(int row, std::string_view label, const store::PersonRecord& relative,
                  int nameColour) {
  Label(3, row, label);
  Area(10, 14, row);
  Value(10, row, Number(relative.RecordNumber));
  Area(17, 49, row);
  Accent(17, row, nameColour, Cut(PersonDisplayName(relative), kPanelNameMax));
}

void ParentLine(int row, std::string_view label, uint16_t parent) {
  // Stops at column 49 because row 21 also holds the notes message, which PersonMarkers has
  // already written from column 54 on. With no parent the row stays blank, without even a label.
  ClearCells(3, 49, row);
  if (parent == 0) return;
  const auto person = LinkedPerson(parent);
  if (!person) {
    // A parent beyond PERSON.DAT: the number alone shows the broken link.
    Label(3, row, label);
    Area(10, 14, row);
    Value(10, row, Number(parent));
    return;
  }
  RelativeLine(row, label, *person, P().AccentB);
}

int SpouseSlotsShown(const store::PersonRecord& p) {
  // A stored count above kMaxSpouses is cut to it, so slot indexes derived from the result stay
  // below kMaxSpouses.
  return std::min<int>(p.SpouseCount, store::kMaxSpouses);
}

void SpouseSummary(const store::PersonRecord& p) {
  ClearCells(3, 79, 22);
  ClearCells(3, 79, 23);
  const int slots = SpouseSlotsShown(p);
  if (slots == 0) return;
  const MarriageCounts counts = CountMarriages(p);
  // The early return above keeps slots - 1 from going below zero.
  const store::SpouseEntry& last = p.Spouses[static_cast<size_t>(slots - 1)];
  if (!last.SpouseDivorceDate.empty()) Marker(17, 23, "(Divorced)");
  // Cannot overwrite "(Divorced)" in the same cells: CountMarriages skips a slot that has a
  // divorce date, so lastUnmarried is then false.
  if (counts.lastUnmarried) Marker(17, 23, "(not married)");
  const auto spouse = LinkedPerson(last.SpouseRecord);
  // A last spouse who cannot be found also hides the marriage counts, while a remark already
  // written on row 23 stays.
  if (!spouse || spouse->RecordNumber == 0) return;
  RelativeLine(22, "Spouse", *spouse, P().AccentA);
  // At least one slot is in use here, so zero means that each of them was counted as unmarried.
  if (counts.married == 0) {
    Label(54, 22, "No known marriage.");
  } else {
    Label(54, 22, "Married");
    Label(62, 22,
          counts.married == 1 ? std::string("1 time.")
                              : Number(static_cast<unsigned>(counts.married)) + " times.");
  }
  if (counts.unmarried > 0)
    Label(54, 23, Number(static_cast<unsigned>(counts.unmarried)) + " unmarried partner(s)");
}

// ---- family panel ----

void FamilyLabels() {
  Labels({{3, 4, "Family record number :"},
          {56, 5, "Born:"},
          {68, 5, "Died:"},
          {3, 6, "Husb"},
          {3, 7, "Wife"},
          {3, 9, "Married? :"},
          {32, 9, "Code:"},
          {3, 10, "Divorced?:"},
          {32, 10, "Code:"},
          {41, 9, "Marriage"},
          {41, 10, "Place"},
          {3, 13, "CHILDREN :"}});
  Marker(31, 4, kBrowseMarker);
  for (int row = 9; row <= 12; ++row) Label(49, row, ":");
  tui::DrawHLine(17, 78, 13, P().LightGray, P().Blue, kSingleLine);
  for (int slot = 1; slot <= store::kMaxChildren; ++slot) {
    // Slots run down three columns of eight, on rows 14 to 21. Slot 12 gives 13 + 11 % 8 + 1 = 17
    // in the middle column; its two digits start at 30 + 1 - 2 = 29, so that the units line up at
    // column 30.
    const int row = 13 + (slot - 1) % 8 + 1;
    const std::string digits = Number(static_cast<unsigned>(slot));
    const int unitsColumn = slot <= 8 ? 4 : (slot <= 16 ? 30 : 56);
    Label(unitsColumn + 1 - static_cast<int>(digits.size()), row, digits);
  }
}

void SpouseLine(int row, uint16_t number) {
  Area(7, 11, row);
  Area(14, 54, row);
  Area(56, 66, row);
  Area(68, 78, row);
  const auto person = LinkedPerson(number);
  // The boxes are already painted, so a missing spouse shows as an empty line.
  if (!person || person->RecordNumber == 0) {
    Marker(55, row, " ");
    return;
  }
  Value(7, row, Number(number));
  Accent(14, row, P().AccentA, Cut(PersonDisplayNameWithTitle(*person), kFamilyNameMax));
  // Column 55 is the gap between the name and birth date boxes; the plus tells that this person
  // has more than one spouse on record.
  Marker(55, row, person->SpouseCount > 1 ? "+" : " ");
  Value(56, row, store::FormatDate(person->BirthDate));
  Value(68, row, store::FormatDate(person->DeathDate));
}

void MarriageValues(const store::FamilyRecord& f) {
  Area(14, 29, 9);
  Area(38, 38, 9);
  Value(14, 9, store::FormatDateLong(f.MarriageDate));
  Value(38, 9, f.MarriageDateCode);
  Area(14, 29, 10);
  Area(38, 38, 10);
  Value(14, 10, store::FormatDateLong(f.DivorceDate));
  Value(38, 10, f.DivorceDateCode);
  // Unlike in EventValues, the places begin on the date's own row, so rows 9 and 10 also carry the
  // marriage and divorce dates on the left.
  for (int line = 0; line < 4; ++line) {
    Area(51, 76, 9 + line);
    Area(78, 78, 9 + line);
    Value(51, 9 + line, f.MarriagePlace[line]);
    Value(78, 9 + line, f.MarriagePlaceCode[line]);
  }
}

void ChildSlots(const store::FamilyRecord& f) {
  Area(14, 15, 13);
  Value(14, 13, text::JustifyRight(Number(f.ChildCount), 2));
  for (int slot = 1; slot <= store::kMaxChildren; ++slot) {
    // Must match the grid in FamilyLabels, or numbers and boxes drift apart. Slot 20 falls on row
    // 13 + 19 % 8 + 1 = 17 with column 58: the record number in 58 to 62, the name in 64 to 78.
    const int row = 13 + (slot - 1) % 8 + 1;
    const int column = slot <= 8 ? 6 : (slot <= 16 ? 32 : 58);
    Area(column, column + 4, row);
    Area(column + 6, column + 20, row);
    const uint16_t child = f.Children[static_cast<size_t>(slot - 1)];
    // Goes on to the next slot instead of ending the loop, so children after a gap are still
    // shown, whatever ChildCount says.
    if (child == 0) continue;
    Value(column, row, Number(child));
    // The number is already written, so a link without a person still shows which record it names.
    if (const auto person = LinkedPerson(child))
      Accent(column + 6, row, P().AccentB, Cut(person->FirstName, kChildNameMax));
  }
}

}  // namespace

MarriageCounts CountMarriages(const store::PersonRecord& person) {
  MarriageCounts counts;
  const int slots = SpouseSlotsShown(person);
  // Every slot starts as a marriage and is moved over only on proof, so married + unmarried stays
  // equal to slots. With three slots of which just the second has no dates and a family coded "U",
  // the result is 2 married, 1 unmarried and lastUnmarried false.
  counts.married = slots;
  for (int k = 0; k < slots; ++k) {
    const store::SpouseEntry& entry = person.Spouses[static_cast<size_t>(k)];
    // Either date settles the slot as a marriage, without looking up its family.
    if (!entry.SpouseMarriageDate.empty() || !entry.SpouseDivorceDate.empty()) continue;
    const auto family = LinkedFamily(entry.SpouseFamily);
    // A family that cannot be found leaves the slot counted as married.
    if (!family || family->MarriageDateCode != "U") continue;
    --counts.married;
    ++counts.unmarried;
    if (k == slots - 1) counts.lastUnmarried = true;
  }
  return counts;
}

void DrawPersonPanel(const store::PersonRecord& person) {
  // Also removes what the previous record left behind, such as remarks that are written only under
  // a condition.
  tui::FillRect(2, 4, 79, 23, P().LightGray, P().Blue);
  PersonLabels();
  PersonValues(person);
  PersonMarkers(person);
  ParentLine(20, "Father", person.FatherRecord);
  ParentLine(21, "Mother", person.MotherRecord);
  SpouseSummary(person);
}

void DrawFamilyPanel(const store::FamilyRecord& family) {
  tui::FillRect(2, 4, 79, 23, P().LightGray, P().Blue);
  FamilyLabels();
  SpouseLine(6, family.HusbandRecord);
  SpouseLine(7, family.WifeRecord);
  MarriageValues(family);
  ChildSlots(family);
  // The second text ends in a space to make both 18 characters long, so either one fully covers
  // the other.
  Marker(53, 22, family.FamilyHasNotes != 0 ? "Notes are on disk." : "No notes on disk. ");
}

}  // namespace browse
