/*
 * Runs the list windows in which a relative of the current person is picked, and carries out the
 * store edits their keys ask for. PickSpouse and PickSibling share one cycle: draw the list, let
 * RunBar move the bar until an ending key, act on that key and draw again. PickChild instead
 * builds an index and hands it to SearchIndex. The edits end in ReloadCurrent, which refreshes the
 * caller's record through context.current, so the next drawing shows what is stored. The pick is
 * left in context.pickedRecord.
 */
#include "browse/pickers.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "browse/display_name.h"
#include "browse/linked_records.h"
#include "browse/search_window.h"
#include "config/palette.h"
#include "platform/key_codes.h"
#include "store/date_format.h"
#include "store/file_set.h"
#include "store/index_files.h"
#include "text/text_utils.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace browse {
namespace {

constexpr int kNoFrame = 0;
constexpr int kSingleFrame = 1;
constexpr char kArrowUp = 24;
constexpr char kArrowDown = 25;
constexpr size_t kSpouseNameMax = 40;
constexpr size_t kSiblingNameMax = 38;

const config::PaletteState& P() {
  return config::Palette();
}

// The lists: Black on Cyan, the bar White on Black, the entry being moved
// or asked about Yellow on Red.
void ListText(int column, int row, std::string_view text) {
  tui::WriteText(column, row, P().Black, P().Cyan, text);
}

void PaintBar(int first, int last, int row) {
  tui::PaintAttr(first, row, last, row, P().White, P().Black);
}

void PaintPlain(int first, int last, int row) {
  tui::PaintAttr(first, row, last, row, P().Black, P().Cyan);
}

void PaintMoving(int first, int last, int row) {
  tui::PaintAttr(first, row, last, row, P().Yellow, P().Red);
}

// A key of the lists: typed characters of code 128 or more are no commands.
uint8_t ListKey() {
  for (;;) {
    const uint8_t key = tui::GetKey();
    // Asked after GetKey, since it tells about the key just read; a typed high character is
    // dropped and the loop waits for the next key.
    if (!tui::TypedHighCharacter()) return key;
  }
}

bool IsUp(uint8_t key) {
  return key == keys::kUp || key == keys::kAltUp;
}
bool IsDown(uint8_t key) {
  return key == keys::kDown || key == keys::kAltDown;
}
bool IsDelete(uint8_t key) {
  return key == keys::F(5) || key == keys::kDel;
}

// A one-row question centred on `row` (columns 2-79); true for "Y" or "y".
bool AskOnRow(int row, std::string_view question) {
  tui::PopupGuard popup(2, row, 79, row, P().Yellow, P().Red, kNoFrame);
  tui::WriteCentered(2, 79, row, P().Yellow, P().Red, question);
  const uint8_t key = ListKey();
  // Every other key, ENTER and ESC included, counts as no.
  return key == 'Y' || key == 'y';
}

int SpouseSlotsShown(const store::PersonRecord& person) {
  // SpouseCount comes from the record and may be larger than the array; the cap keeps slot numbers
  // inside Spouses.
  return std::min<int>(person.SpouseCount, store::kMaxSpouses);
}

// Re-reads the current person after an edit wrote its record.
void ReloadCurrent(PickerContext& context) {
  // A current person without a record in the file is left as it is in memory.
  if (IsPersonNumber(context.current.RecordNumber))
    store::ReadPerson(context.current.RecordNumber, context.current);
}

// ---- the spouse list ----

std::string DivorceText(const store::SpouseEntry& entry, const store::FamilyRecord& family) {
  // A stored date wins over the family's code; with neither a date nor the codes N or S the answer
  // is "No".
  if (!entry.SpouseDivorceDate.empty()) return store::FormatDate(entry.SpouseDivorceDate);
  if (family.DivorceDateCode == "N") return "Annulled";
  if (family.DivorceDateCode == "S") return "Separated";
  return "No";
}

void DrawSpouseRow(const store::SpouseEntry& entry, int slot) {
  // Slot 1 is on row 10, below the headings on row 9.
  const int row = 9 + slot;
  // Filling starts at column 4, so the slot number that DrawSpouseList wrote at column 3 stays.
  tui::FillRect(4, row, 79, row, P().Black, P().Cyan);
  store::FamilyRecord family;
  // The result is not checked: when the entry names no family, the row is drawn from the newly
  // constructed record.
  ReadLinkedFamily(entry.SpouseFamily, family);
  const bool unmarried = family.MarriageDateCode == "U";
  // An entry can hold a family but no partner, which is how UnlinkFromFamily leaves the one who
  // remains; such a row shows the family's child count in place of a name.
  if (entry.SpouseRecord != 0) {
    ListText(5, row, std::to_string(entry.SpouseRecord));
    // A partner number beyond the file is still shown, but without a name.
    if (const auto spouse = LinkedPerson(entry.SpouseRecord))
      ListText(11, row, PersonDisplayName(*spouse).substr(0, kSpouseNameMax));
    if (unmarried) {
      ListText(47, row, "Unmarried");
    } else {
      ListText(47, row, store::FormatDate(entry.SpouseMarriageDate));
      ListText(61, row, DivorceText(entry, family));
    }
  } else {
    const unsigned children = family.ChildCount;
    ListText(
        11, row,
        "Person unknown (" + std::to_string(children) + (children == 1 ? " child)" : " children)"));
    if (unmarried) ListText(47, row, "Unmarried");
    if (family.DivorceDateCode == "N") ListText(61, row, "Annulled");
    if (family.DivorceDateCode == "S") ListText(61, row, "Separated");
  }
  // Right-aligned in columns 75 to 79: family 12 has its digits in columns 78 and 79.
  ListText(75, row, text::JustifyRight(std::to_string(entry.SpouseFamily), 5));
}

void DrawSpouseList(const store::PersonRecord& person) {
  tui::FillRect(2, 10, 79, 16, P().Black, P().Cyan);
  // All slots are numbered, used or not; then the used ones are filled in.
  for (int slot = 1; slot <= store::kMaxSpouses; ++slot)
    ListText(3, 9 + slot, std::to_string(slot));
  for (int slot = 1; slot <= SpouseSlotsShown(person); ++slot)
    DrawSpouseRow(person.Spouses[static_cast<size_t>(slot - 1)], slot);
}

void OpenSpouseWindow() {
  // Opened without a guard, so the popup outlives this function; PickSpouse closes it.
  tui::OpenPopup(1, 8, 80, 18, P().Black, P().Cyan, kSingleFrame);
  ListText(3, 8, " Spouses ");
  ListText(5, 9, "#");
  ListText(11, 9, "Name");
  ListText(47, 9, "Married");
  ListText(61, 9, "Divorced");
  ListText(75, 9, "Fam #");
  tui::WriteCentered(1, 80, 17, P().Black, P().Cyan,
                     std::string{kArrowUp, kArrowDown} +
                         "=Scroll   ENTER=Select   F5,DEL=Delete   ALT-C Change Order   ESC=Exit");
}

void ShowNoSpouses() {
  tui::PopupGuard popup(19, 11, 62, 15, P().White, P().Red, kSingleFrame);
  tui::WriteText(21, 11, P().Black, P().LightGray, " Error ");
  tui::WriteText(21, 12, P().LightGray, P().Red, "No spouses and/or unmarried partners");
  tui::WriteText(21, 13, P().LightGray, P().Red, "have been entered in the family database");
  tui::WriteText(21, 14, P().LightGray, P().Red, "for this person.");
  tui::WriteCentered(19, 62, 15, P().Black, P().LightGray, " press any key ");
  tui::GetKey();
}

// Alt-C: the entry of `slot` moves with Up and Down; ENTER stores the order.
void MoveSpouse(PickerContext& context, int slot) {
  const int used = SpouseSlotsShown(context.current);
  // The moves are made in a copy. ESC drops it and leaves the record alone, and PickSpouse then
  // redraws the stored order over the rows moved here.
  auto slots = context.current.Spouses;
  int at = slot;
  PaintMoving(5, 79, 9 + at);
  tui::PopupGuard popup(2, 17, 79, 17, P().Yellow, P().Red, kNoFrame);
  tui::WriteCentered(2, 79, 17, P().Yellow, P().Red,
                     "Move this spouse to a new position and press ENTER.  ESC=Abort");
  for (;;) {
    const uint8_t key = ListKey();
    if (key == keys::kEsc) return;
    if (key == keys::kEnter) {
      WriteSpouseOrder(context, slots);
      return;
    }
    int to = 0;
    // Moving past an end wraps around: with 3 used slots, Up from slot 1 gives slot 3. The two
    // entries then change places, while slot 2 stays where it is.
    if (IsUp(key)) to = at == 1 ? used : at - 1;
    if (IsDown(key)) to = at == used ? 1 : at + 1;
    // A target of 0 means that the key was neither Up nor Down.
    if (to == 0 || to == at) continue;
    std::swap(slots[static_cast<size_t>(at - 1)], slots[static_cast<size_t>(to - 1)]);
    // Both rows are drawn again in the plain colours, which also removes the moving colour from
    // the old row; it is painted on the new row afterwards.
    DrawSpouseRow(slots[static_cast<size_t>(at - 1)], at);
    DrawSpouseRow(slots[static_cast<size_t>(to - 1)], to);
    at = to;
    PaintMoving(5, 79, 9 + at);
  }
}

std::string SpouseChoiceLine(std::string_view label, uint16_t number) {
  const auto person = LinkedPerson(number);
  // A number that names no record gives an empty name and birth date, while the number itself is
  // still shown.
  const std::string name = person ? PersonDisplayName(*person) : std::string();
  const std::string born = person ? store::FormatDate(person->BirthDate) : std::string();
  return std::string(label) + name + " #" + std::to_string(number) + ", born: " + born;
}

// "1" the husband, "2" the wife; 0 after ESC.
uint16_t AskWhichSpouse(const store::FamilyRecord& family) {
  tui::PopupGuard popup(1, 10, 80, 17, P().White, P().Red, kSingleFrame);
  tui::WriteText(3, 10, P().Black, P().LightGray, " Which person? ");
  tui::WriteText(3, 12, P().LightGray, P().Red,
                 "Which spouse should be unlinked from family number " +
                     std::to_string(family.RecordNumber) + "?");
  tui::WriteText(5, 14, P().White, P().Red, "1");
  tui::WriteText(5, 15, P().White, P().Red, "2");
  tui::WriteText(8, 14, P().LightGray, P().Red,
                 SpouseChoiceLine("Husband: ", family.HusbandRecord));
  tui::WriteText(8, 15, P().LightGray, P().Red, SpouseChoiceLine("Wife:    ", family.WifeRecord));
  tui::WriteCentered(1, 80, 17, P().Black, P().LightGray, " Choose number 1 or number 2. ");
  for (;;) {
    const uint8_t key = ListKey();
    // The result is the partner's record number, not the digit typed. An empty side gives 0, which
    // the caller treats like ESC.
    if (key == '1') return family.HusbandRecord;
    if (key == '2') return family.WifeRecord;
    if (key == keys::kEsc) return 0;
  }
}

// F5 or Del: after "Y", the chosen partner leaves the slot's family.
void UnlinkSpouse(PickerContext& context, int slot) {
  // Taken by value, so the entry keeps its numbers when the edit reads the current person again.
  const store::SpouseEntry entry = context.current.Spouses[static_cast<size_t>(slot - 1)];
  PaintMoving(5, 79, 9 + slot);
  if (!AskOnRow(17, "Unlink with this spouse? (Y/N)")) return;
  store::FamilyRecord family;
  if (!ReadLinkedFamily(entry.SpouseFamily, family)) return;
  // When the entry names no partner there is nobody to choose between, and the current person is
  // the one who leaves.
  const uint16_t leaving =
      entry.SpouseRecord != 0 ? AskWhichSpouse(family) : context.current.RecordNumber;
  if (leaving != 0) UnlinkFromFamily(context, entry.SpouseFamily, leaving);
}

// ---- the sibling list ----

std::vector<uint16_t> ListedChildren(const store::FamilyRecord& family) {
  std::vector<uint16_t> children;
  // Empty slots are skipped, so a bar position counts listed children and is not a slot number;
  // the edits therefore get the child's record number.
  for (uint16_t child : family.Children)
    if (child != 0) children.push_back(child);
  return children;
}

void OpenSiblingWindow(uint16_t familyNumber) {
  tui::OpenPopup(1, 1, 80, 25, P().Black, P().Cyan, kSingleFrame);
  // The bottom border gives way to one more list row; only the two side lines are drawn again on
  // row 25.
  tui::FillRect(1, 25, 80, 25, P().Black, P().Cyan);
  ListText(1, 25, "\xB3");
  ListText(80, 25, "\xB3");
  ListText(3, 1, " Siblings of family #" + std::to_string(familyNumber) + " ");
  ListText(46, 1, "Born");
  ListText(59, 1, "Died");
  // Position 1 is on row 2, the same offset as in DrawSiblingList and in the call of RunBar.
  for (int position = 1; position <= store::kMaxChildren; ++position)
    ListText(2, position + 1, std::to_string(position));
  const std::pair<int, std::string_view> keyLines[] = {
      {5, "\x18\x19 ="}, {6, "Scroll"},  {9, "ENTER ="}, {10, "Select"}, {11, "Person"},
      {14, "F5,DEL ="},  {15, "Delete"}, {16, "Child"},  {19, "ESC ="},  {20, "Exit"}};
  for (const auto& [row, text] : keyLines) ListText(71, row, text);
}

void DrawSiblingList(const std::vector<uint16_t>& children) {
  // Columns 5 to 69 are cleared, which spares the position numbers on the left and the key help
  // from column 71 on.
  tui::FillRect(5, 2, 69, 25, P().Black, P().Cyan);
  for (size_t i = 0; i < children.size(); ++i) {
    const int row = static_cast<int>(i) + 2;
    ListText(5, row, std::to_string(children[i]));
    const auto child = LinkedPerson(children[i]);
    // An unreadable child keeps its row with the number alone, so rows and bar positions still
    // match the vector.
    if (!child) continue;
    ListText(11, row, PersonDisplayName(*child).substr(0, kSiblingNameMax));
    ListText(46, row, store::FormatDate(child->BirthDate));
    ListText(59, row, store::FormatDate(child->DeathDate));
  }
}

// F5 or Del: after "Y", the child at the bar leaves the family.
void RemoveChild(PickerContext& context, uint16_t familyNumber, uint16_t child, int row) {
  PaintMoving(5, 69, row);
  // The question covers row 1, the title row, because the list may reach down to row 25 and the
  // child in question should stay visible.
  if (AskOnRow(1, "Remove child from this family? (Y/N)"))
    RemoveChildFromFamily(context, familyNumber, child);
}

// A bar over `count` rows from `firstRow` (columns first-last), moved with
// Up and Down (wrapping); returns the key that ended it and the bar's place.
struct BarChoice {
  uint8_t key;
  int position;
};

// The count must be at least 1, since the bar is painted at position 1 before the first key; both
// callers leave when their list is empty. With 3 rows, Up from 1 gives 3 and Down from 3 gives 1.
// The bar is still painted on return, and the callers' next drawing removes it.
BarChoice RunBar(int count, int firstRow, int first, int last, bool (*ends)(uint8_t key)) {
  int position = 1;
  for (;;) {
    PaintBar(first, last, firstRow + position - 1);
    const uint8_t key = ListKey();
    if (ends(key)) return {key, position};
    const int before = position;
    if (IsUp(key)) position = position == 1 ? count : position - 1;
    if (IsDown(key)) position = position == count ? 1 : position + 1;
    // Just the row left behind is reset here; the new row gets the bar at the top of the loop.
    if (position != before) PaintPlain(first, last, firstRow + before - 1);
  }
}

bool EndsSpouseBar(uint8_t key) {
  return key == keys::kEnter || key == keys::kEsc || key == keys::AltLetter('C') || IsDelete(key);
}

bool EndsSiblingBar(uint8_t key) {
  // PickSibling takes a key other than ENTER and ESC as a delete, so another key added here needs
  // a branch of its own there.
  return key == keys::kEnter || key == keys::kEsc || IsDelete(key);
}

}  // namespace

void WriteSpouseOrder(PickerContext& context,
                      const std::array<store::SpouseEntry, store::kMaxSpouses>& slots) {
  const uint16_t n = context.current.RecordNumber;
  if (!IsPersonNumber(n)) return;
  // Spouses alone is replaced and SpouseCount stays, so the slots passed in must be the same
  // entries in another order.
  store::UpdatePerson(n, [&slots](store::PersonRecord& p) { p.Spouses = slots; });
  ReloadCurrent(context);
}

void UnlinkFromFamily(PickerContext& context, uint16_t familyNumber, uint16_t leaving) {
  store::FamilyRecord family;
  if (!ReadLinkedFamily(familyNumber, family) || leaving == 0) return;
  uint16_t remaining = 0;
  // Both comparisons are made before the fields are cleared, since afterwards they could no longer
  // tell who left.
  const bool husbandLeaves = family.HusbandRecord == leaving;
  const bool wifeLeaves = family.WifeRecord == leaving;
  if (husbandLeaves) family.HusbandRecord = 0;
  if (wifeLeaves) family.WifeRecord = 0;
  // In a family with husband 12 and wife 30, leaving 12 clears HusbandRecord and makes 30 the
  // remaining partner. When the leaving person is neither, the family is not written and remaining
  // stays 0, but the children and his own entries are still put in order.
  if (husbandLeaves || wifeLeaves) {
    remaining = husbandLeaves ? family.WifeRecord : family.HusbandRecord;
    store::WriteRecord(store::StoreFile::Family, familyNumber, family);
  }
  for (uint16_t child : family.Children) {
    if (!IsPersonNumber(child)) continue;
    store::UpdatePerson(child, [&](store::PersonRecord& p) {
      // A child whose ParentFamily is another family keeps its parents. A child of this family
      // keeps ParentFamily and loses just the parent who leaves.
      if (p.ParentFamily != familyNumber) return;
      if (p.FatherRecord == leaving) p.FatherRecord = 0;
      if (p.MotherRecord == leaving) p.MotherRecord = 0;
    });
  }
  if (IsPersonNumber(remaining) && remaining != leaving) {
    store::UpdatePerson(remaining, [familyNumber](store::PersonRecord& p) {
      // The entry itself stays and SpouseCount with it, so the family can still be reached from
      // the remaining partner's list.
      for (store::SpouseEntry& entry : p.Spouses)
        if (entry.SpouseFamily == familyNumber) entry.SpouseRecord = 0;
    });
  }
  if (IsPersonNumber(leaving)) {
    store::UpdatePerson(leaving, [familyNumber](store::PersonRecord& p) {
      // The entries to keep are packed to the front and counted: families 5, 9 and 12 without 9
      // become 5 and 12 with SpouseCount 2, and the slots behind them are empty. Entries with
      // family 0 are dropped too.
      std::array<store::SpouseEntry, store::kMaxSpouses> kept{};
      size_t count = 0;
      for (const store::SpouseEntry& entry : p.Spouses)
        if (entry.SpouseFamily != 0 && entry.SpouseFamily != familyNumber) kept[count++] = entry;
      p.Spouses = kept;
      p.SpouseCount = static_cast<uint8_t>(count);
    });
  }
  // The current person may be the one who leaves, the one who remains or one of the children, so
  // it is read again in each case.
  ReloadCurrent(context);
}

void RemoveChildFromFamily(PickerContext& context, uint16_t familyNumber, uint16_t child) {
  store::FamilyRecord family;
  if (!ReadLinkedFamily(familyNumber, family) || child == 0) return;
  // A child number beyond the file has no record to update, but its slot is still removed below,
  // so a damaged link can be taken out of the list.
  if (IsPersonNumber(child)) {
    store::UpdatePerson(child, [familyNumber](store::PersonRecord& p) {
      if (p.ParentFamily != familyNumber) return;
      p.FatherRecord = 0;
      p.MotherRecord = 0;
      p.ParentFamily = 0;
    });
  }
  std::array<uint16_t, store::kMaxChildren> kept{};
  size_t count = 0;
  for (uint16_t slot : family.Children)
    if (slot != 0 && slot != child) kept[count++] = slot;
  family.Children = kept;
  family.ChildCount = static_cast<uint8_t>(count);
  store::WriteRecord(store::StoreFile::Family, familyNumber, family);
  ReloadCurrent(context);
}

bool PickSpouse(PickerContext& context) {
  if (context.current.RecordNumber > store::PersonCount()) return false;
  if (SpouseSlotsShown(context.current) == 0) {
    ShowNoSpouses();
    return false;
  }
  tui::CursorHidden();
  OpenSpouseWindow();
  for (;;) {
    DrawSpouseList(context.current);
    const int used = SpouseSlotsShown(context.current);
    const BarChoice choice = RunBar(used, 10, 5, 79, EndsSpouseBar);
    const store::SpouseEntry& entry =
        context.current.Spouses[static_cast<size_t>(choice.position - 1)];
    // On a row with no partner named this stores 0, which the return below turns into false. After
    // ESC pickedRecord still has the person's own number from the constructor, with the same
    // result.
    if (choice.key == keys::kEnter) context.pickedRecord = entry.SpouseRecord;
    if (choice.key == keys::kEnter || choice.key == keys::kEsc) break;
    if (IsDelete(choice.key)) {
      UnlinkSpouse(context, choice.position);
      // Without entries RunBar has no row to stand on, so the window closes after the last one is
      // unlinked.
      if (SpouseSlotsShown(context.current) == 0) break;
    } else if (used >= 2) {
      MoveSpouse(context, choice.position);
    }
  }
  tui::ClosePopup();
  return context.pickedRecord != 0 && context.pickedRecord != context.current.RecordNumber;
}

bool PickSibling(PickerContext& context) {
  // Copied before the loop: removing the current person from the family sets current.ParentFamily
  // to 0, while the window must go on showing this family.
  const uint16_t familyNumber = context.current.ParentFamily;
  store::FamilyRecord family;
  if (!ReadLinkedFamily(familyNumber, family) || family.Deleted != 0) return false;
  std::vector<uint16_t> children = ListedChildren(family);
  if (children.empty()) return false;
  tui::CursorHidden();
  OpenSiblingWindow(familyNumber);
  for (;;) {
    DrawSiblingList(children);
    const BarChoice choice = RunBar(static_cast<int>(children.size()), 2, 5, 69, EndsSiblingBar);
    const uint16_t child = children[static_cast<size_t>(choice.position - 1)];
    if (choice.key == keys::kEnter) context.pickedRecord = child;
    if (choice.key == keys::kEnter || choice.key == keys::kEsc) break;
    // The row is the position plus 1, because the list starts on row 2.
    RemoveChild(context, familyNumber, child, choice.position + 1);
    // Read again whatever the user answered, so the list follows the stored family; the number was
    // already checked on entry.
    ReadLinkedFamily(familyNumber, family);
    children = ListedChildren(family);
    if (children.empty()) break;
  }
  tui::ClosePopup();
  return context.pickedRecord != 0 && context.pickedRecord != context.current.RecordNumber;
}

bool PickChild(PickerContext& context) {
  if (SpouseSlotsShown(context.current) == 0) return false;
  // SearchIndex leaves pickedRecord alone when nothing is chosen, so comparing with the earlier
  // value tells whether a child was picked.
  const uint16_t before = context.pickedRecord;
  if (store::BuildKidsIndex(context.current) > 0)
    SearchIndex(SearchKind::Child, context.pickedRecord);
  // Reached whether or not the index had entries, since building it may have left the file open.
  store::CloseStoreFile(store::StoreFile::Kids);
  return context.pickedRecord != before && context.pickedRecord != 0;
}

}  // namespace browse
