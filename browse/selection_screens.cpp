/*
 * Runs the two full-screen loops that pick a person or a family by record number. Each loop reads
 * one key command or typed number through a one-field form, then acts on the store's current
 * record, which the screen holds by reference, so whatever is shown last stays current after ESC.
 * Loading goes through Show, which clamps the number before it is narrowed to 16 bits. Jumps to
 * relatives and search results push the record being left on a history stack, and going back pops
 * it. Those stacks live in one static object, so they outlast the screen objects.
 */
#include "browse/selection_screens.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browse/display_panels.h"
#include "browse/linked_records.h"
#include "browse/pickers.h"
#include "browse/search_window.h"
#include "browse/selection_history.h"
#include "config/palette.h"
#include "platform/key_codes.h"
#include "screens/screen_frame.h"
#include "store/file_set.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/menu.h"
#include "tui/screen.h"

namespace browse {

// ---- histories ----

void RecordHistory::Push(uint16_t record) {
  // Zero marks an empty place, so a pushed 0 would make Empty() true and hide the entries under
  // it.
  if (record == 0) return;
  // Copies from the bottom up, so that each entry is read before it is overwritten; the other
  // direction would fill the stack with the old top.
  for (size_t i = kDepth - 1; i > 0; --i) entries_[i] = entries_[i - 1];
  entries_[0] = record;
}

// On an empty stack this returns 0 and changes nothing. With 7, 5 on the stack it returns 7 and
// leaves 5 on top.
uint16_t RecordHistory::Pop() {
  const uint16_t top = entries_[0];
  for (size_t i = 0; i + 1 < kDepth; ++i) entries_[i] = entries_[i + 1];
  // Without this 0 a full stack would keep a copy of its last entry at the bottom and never become
  // empty again.
  entries_[kDepth - 1] = 0;
  return top;
}

SelectionState& Selection() {
  // Built on the first call and kept until the program ends, so the screens can hold references to
  // the stacks inside it.
  static SelectionState state;
  return state;
}

void ResetBrowse() {
  // Assigns into the existing object rather than replacing it, which keeps references to the
  // histories valid.
  Selection() = SelectionState{};
  // The hook captures nothing and looks the state up at each call.
  store::Store().clearHistories = [] {
    Selection().personHistory.Clear();
    Selection().familyHistory.Clear();
  };
}

namespace {

constexpr int kSingleFrame = 1;
constexpr int kRecordForm = 1;
constexpr int32_t kLargestTypedNumber = 99999;

const config::PaletteState& P() {
  return config::Palette();
}

// The WORKING notice on the footer while a step through the file runs.
class WorkingNotice {
 public:
  // Remembers whether a popup was really opened. ClosePopup takes no argument saying which one to
  // close, so the destructor calls it only in that case.
  WorkingNotice() : open_(screens::ShowStatus(P(), screens::kStatusWorking)) {}
  ~WorkingNotice() {
    if (open_) tui::ClosePopup();
  }
  // A copy would close the popup a second time.
  WorkingNotice(const WorkingNotice&) = delete;
  WorkingNotice& operator=(const WorkingNotice&) = delete;

 private:
  bool open_;
};

// The letter of a relatives key, typed in either case or with Alt; 0 for
// any other key.
char RelativesLetter(uint8_t key) {
  // Folds lower case first, so 'f', 'F' and Alt-F all come out as 'F'.
  if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
  for (char letter : std::string_view("BFMIKS"))
    if (key == static_cast<uint8_t>(letter) || key == keys::AltLetter(letter)) return letter;
  return 0;
}

// The form hook, the main loop and the help windows all ask this function what counts as a
// command. A new command needs an entry here and a branch in PersonScreen::Handle; with only the
// first, the key would end the field and do nothing.
bool IsPersonCommand(uint8_t key) {
  return RelativesLetter(key) != 0 || key == keys::kF1 || key == keys::F(6) || key == keys::kF10 ||
         key == keys::kPgUp || key == keys::kPgDn;
}

// Plain letters are no commands here, so only Alt-B goes back and a typed 'b' is dropped by the
// field's digit filter. The range test takes in F6 to F10 and relies on their codes being
// consecutive.
bool IsFamilyCommand(uint8_t key) {
  return key == keys::kF1 || key == keys::AltLetter('B') ||
         (key >= keys::F(6) && key <= keys::kF10) || key == keys::kPgUp || key == keys::kPgDn;
}

// The record-number field: digits only, up to 99999 (a number beyond the
// last record shows the last). Returns the command key that ended it, ESC,
// or ENTER with `value` holding the number typed.
uint8_t RunRecordField(int column, int32_t& value, bool (*isCommand)(uint8_t)) {
  // Stays 0 until the hook sees a command key, which makes 0 mean that the form ended by itself.
  uint8_t command = 0;
  tui::FormSelect(kRecordForm);
  tui::FormFields(1);
  tui::FieldPlace(1, 0, 0, 0, 0, column, 4);
  tui::FieldSignedLong(1, value, "#####", 0, kLargestTypedNumber);
  tui::FormColours(P().ValueFg, P().ValueBg, P().ValueFg, P().ValueBg, P().PromptFg, P().PromptBg);
  tui::FormEscAllowed(true);
  // Runs for the keys the form receives. A command is noted, swallowed by setting the key to 0,
  // and ends the form; printable characters other than digits are swallowed too. Control keys and
  // other codes from 128 up pass on to the form, which is how editing keys keep working.
  tui::FormKeyHook([&command, isCommand](uint8_t& key, int&, int& action) {
    if (isCommand(key)) {
      command = key;
      key = 0;
      action = tui::kActionReloadAndEnd;
    } else if (key >= 32 && key < 128 && (key < '0' || key > '9')) {
      key = 0;
    }
  });
  tui::FormDraw();
  tui::FormRun(1);
  tui::FormFree();
  // A command must come from the local variable, because the hook has replaced that key with 0.
  return command != 0 ? command : tui::FormLastKey();
}

// ---- help windows ----

struct HelpText {
  int column, row;
  // A view, not a copy: the string behind it must live as long as the list is in use.
  std::string_view text;
  bool isKey;
};

// "Key Definitions" and "What is it?" together; one key closes both and is
// returned.
uint8_t ShowHelpWindows(std::span<const HelpText> definitions,
                        const std::array<std::string, 4>& whatIsIt) {
  tui::CursorHidden();
  // Both guards keep their windows open until the function returns, so the windows are still up
  // while GetKey waits. They close in reverse order, the upper one first.
  tui::PopupGuard keysWindow(1, 7, 80, 25, P().White, P().Blue, kSingleFrame);
  tui::DrawVLine(41, 8, 24, P().White, P().Blue, kSingleFrame);
  tui::WriteText(3, 7, P().Black, P().LightGray, " Key Definitions ");
  tui::WriteCentered(1, 80, 25, P().Black, P().LightGray, " Enter command or press ESC to return ");
  for (const HelpText& item : definitions)
    tui::WriteText(item.column, item.row, item.isKey ? P().White : P().LightGray, P().Blue,
                   item.text);
  tui::PopupGuard whatWindow(1, 1, 80, 6, P().White, P().Blue, kSingleFrame);
  tui::WriteText(3, 1, P().Black, P().LightGray, " What is it? ");
  for (int line = 0; line < 4; ++line)
    tui::WriteText(3, 2 + line, P().LightGray, P().Blue, whatIsIt[static_cast<size_t>(line)]);
  return tui::GetKey();
}

// Positions are screen coordinates, with column 41 left free for the dividing line. The F10 entry
// points into `texts`, so the list must not outlive it.
std::vector<HelpText> PersonHelp(const SelectionTexts& texts) {
  return {{3, 10, "ENTER", true},
          {9, 10, "= Get record number's data.", false},
          {3, 12, "F6", true},
          {6, 12, "= Searchwindow menu.", false},
          {3, 14, "F10", true},
          {7, 14, texts.exportKeyText, false},
          {3, 16, "PgUP PgDN", true},
          {13, 16, "= Browse database, record", false},
          {3, 17, "by record, in the order of person", false},
          {3, 18, "record number.", false},
          {43, 9, "ALT-B,B", true},
          {51, 9, "= Go back to previous person", false},
          {43, 10, "after ALT-F ALT-I ALT-M or ALT-S.", false},
          {43, 12, "ALT-D", true},
          {49, 12, "= Erase record number field.", false},
          {43, 14, "ALT-F,F", true},
          {51, 14, "= Goto person's Father.", false},
          {43, 16, "ALT-I,I", true},
          {51, 16, "= Show/goto siblings.", false},
          {43, 18, "ALT-K,K", true},
          {51, 18, "= Show/goto children.", false},
          {43, 20, "ALT-M,M", true},
          {51, 20, "= Goto person's Mother.", false},
          {43, 22, "ALT-S,S", true},
          {51, 22, "= Show/goto person's spouses.", false}};
}

std::vector<HelpText> FamilyHelp(const SelectionTexts& texts) {
  return {{3, 10, "ENTER", true},
          {9, 10, "= Get record number's data.", false},
          {3, 12, "Search windows:", false},
          {6, 13, "F6", true},
          {9, 13, "= Search by record number.", false},
          {6, 14, "F7", true},
          {9, 14, "= Search by family name.", false},
          {6, 15, "F8", true},
          {9, 15, "= Search by marriage date.", false},
          {6, 16, "F9", true},
          {9, 16, "= Search by divorce date.", false},
          {3, 18, "F10", true},
          {7, 18, texts.exportKeyText, false},
          {3, 20, "PgUP PgDN", true},
          {13, 20, "= Browse database, record", false},
          {3, 21, "by record, in the order of family", false},
          {3, 22, "record number.", false},
          {43, 10, "ALT-B", true},
          {49, 10, "= Goes back to previous family", false},
          {43, 11, "after changing families with F6-F9.", false},
          {43, 13, "ALT-D", true},
          {49, 13, "= Erase record number field.", false}};
}

// ---- browsing by record number ----

// The record below `n` that is not deleted, stepping over deleted ones; n
// itself when every record from 1 to n - 1 is deleted.
template <class IsDeleted>
int32_t LowerLiveRecord(int32_t n, IsDeleted isDeleted) {
  // With n = 5 and record 4 deleted, 3 is returned if it is live. For n of 1 or less the loop does
  // not run and n comes back.
  for (int32_t m = n - 1; m >= 1; --m)
    if (!isDeleted(m)) return m;
  return n;
}

// The record above `n` that is not deleted; at a deleted last record, the
// nearest record below it that is not (which may be n itself).
template <class IsDeleted>
int32_t HigherLiveRecord(int32_t n, int32_t highest, IsDeleted isDeleted) {
  for (int32_t m = n + 1; m <= highest; ++m)
    if (!isDeleted(m)) return m;
  // Reached when nothing above n is live. With 10 records, n = 7 and 8 to 10 deleted, the walk
  // down from 10 stops at 7 if that is live, otherwise at the next live one below. Getting
  // `highest` back means that no lower record is live, and then n is kept.
  const int32_t below = LowerLiveRecord(highest, isDeleted);
  return below == highest ? n : below;
}

bool PersonDeleted(int32_t n) {
  return store::ReadCachedPerson(static_cast<uint16_t>(n)).Deleted != 0;
}

bool FamilyDeleted(int32_t n) {
  // Reads into a local record, so testing neighbours leaves the store's current family untouched.
  store::FamilyRecord family;
  store::ReadRecord(store::StoreFile::Family, static_cast<uint16_t>(n), family);
  return family.Deleted != 0;
}

// ---- the person screen ----

const std::array<std::pair<std::string_view, SearchKind>, 9> kPersonIndexes = {{
    {" Record number          ", SearchKind::PersonByNumber},
    {" Surname                ", SearchKind::PersonBySurname},
    {" Surname (males only)   ", SearchKind::MaleBySurname},
    {" Surname (females only) ", SearchKind::FemaleBySurname},
    {" First name             ", SearchKind::PersonByFirstName},
    {" Birthdate              ", SearchKind::PersonByBirthDate},
    {" Date deceased          ", SearchKind::PersonByDeathDate},
    {" Date buried/cremated   ", SearchKind::PersonByBurialDate},
    {" ID number              ", SearchKind::PersonById},
}};

// The "Search Which Index?" menu and the window of the index chosen; the
// person found, or `current` after ESC.
uint16_t SearchPersonIndexes(uint16_t current) {
  // Menu items are numbered from 1 while the table starts at 0, hence i + 1 when filling and
  // choice - 1 when looking up: choice 6 is table entry 5, the birthdate index.
  tui::Menu menu;
  tui::MenuDefaults(menu);
  menu.MenuTitle = "Search Which Index?";
  for (size_t i = 0; i < kPersonIndexes.size(); ++i)
    menu.MenuItems[i + 1] = std::string(kPersonIndexes[i].first);
  menu.MenuCount = static_cast<uint16_t>(kPersonIndexes.size());
  int choice = 1;
  int result = tui::kMenuEscaped;
  tui::RunMenu(menu, true, choice, result);
  // Starts as the current record because SearchIndex changes it only on a valid pick; the caller
  // detects "nothing chosen" by comparing the two.
  uint16_t found = current;
  if (result == tui::kMenuChosen && choice >= 1 &&
      choice <= static_cast<int>(kPersonIndexes.size()))
    SearchIndex(kPersonIndexes[static_cast<size_t>(choice - 1)].second, found);
  return found;
}

class PersonScreen {
 public:
  // Keeps references to both arguments, which must outlive the screen. `current_` is the store's
  // own CurrentPerson, so each Show changes it for the whole program.
  PersonScreen(const SelectionTexts& texts, const ExportAction& onExport)
      : texts_(texts),
        onExport_(onExport),
        history_(Selection().personHistory),
        current_(store::Store().CurrentPerson) {}

  void Run() {
    screens::DrawScreenFrame(P(), store::Store().settings.NeedsReindex, texts_.title,
                             texts_.footer);
    // Opens on record 0, which Show loads without testing it for deletion.
    Show(0);
    for (;;) {
      // The field starts with the number on display, so ENTER without typing loads the same record
      // again. A command discards whatever was typed, since Handle works from current_ alone.
      int32_t typed = current_.RecordNumber;
      const uint8_t key = RunRecordField(20, typed, IsPersonCommand);
      if (key == keys::kEsc) return;
      if (IsPersonCommand(key))
        Handle(key);
      else
        Show(typed);
    }
  }

 private:
  // Loads record n (the last one when n is beyond it), steps down over
  // deleted records and draws the panel.
  void Show(int32_t n) {
    // The clamp has to come before the casts below: 99999 narrowed to 16 bits would turn into
    // 34463 and load an unrelated person. With 1200 persons it becomes 1200, and if 1200 and 1199
    // are deleted, 1198 is shown. When all are deleted the walk ends at 0.
    n = std::clamp<int32_t>(n, 0, store::PersonCount());
    while (n > 0 && PersonDeleted(n)) --n;
    store::ReadPerson(static_cast<uint16_t>(n), current_);
    DrawPersonPanel(current_);
  }

  // A link that names no person (0, or beyond PERSON.DAT) leads nowhere.
  void JumpTo(uint16_t target) {
    if (!IsPersonNumber(target)) return;
    // Pushed before Show, which overwrites current_. Leaving record 0 adds nothing, as Push
    // ignores it.
    history_.Push(current_.RecordNumber);
    Show(target);
  }

  // Relatives letters are tried first, then the function and paging keys; any other key falls
  // through without effect.
  void Handle(uint8_t key) {
    switch (RelativesLetter(key)) {
      case 'B':
        return GoBack();
      case 'F':
        return JumpTo(current_.FatherRecord);
      case 'M':
        return JumpTo(current_.MotherRecord);
      case 'I':
        return Pick(PickSibling);
      case 'K':
        return Pick(PickChild);
      case 'S':
        return Pick(PickSpouse);
      default:
        break;
    }
    if (key == keys::kF1) return Help();
    if (key == keys::F(6)) return Search();
    if (key == keys::kF10) return Export();
    if (key == keys::kPgUp) return PageUp();
    if (key == keys::kPgDn) return PageDown();
  }

  void GoBack() {
    if (history_.Empty()) return;
    WorkingNotice working;
    // The record being left is not pushed, so going back cannot be undone by going forward.
    Show(history_.Pop());
  }

  // A picker; its edits may have changed the person, who is shown again
  // unless the user picked someone to jump to.
  void Pick(bool (*picker)(PickerContext&)) {
    PickerContext context(current_);
    if (picker(context))
      JumpTo(context.pickedRecord);
    else
      Show(current_.RecordNumber);
  }

  void Search() {
    const uint16_t found = SearchPersonIndexes(current_.RecordNumber);
    // An unchanged number means no move: the panel is redrawn without reading the record or adding
    // to the history.
    if (found != current_.RecordNumber)
      JumpTo(found);
    else
      DrawPersonPanel(current_);
  }

  void Help() {
    const uint8_t key = ShowHelpWindows(PersonHelp(texts_), texts_.whatIsIt);
    // The key that closes help also runs as a command, so pressing F there goes straight to the
    // father. ESC only closes, and F1 is left out so that it does not open help again. A typed
    // high character is ignored even if its code equals a command's.
    if (key != keys::kEsc && key != keys::kF1 && !tui::TypedHighCharacter() && IsPersonCommand(key))
      Handle(key);
  }

  void Export() {
    // Noted before the action runs, so the same person is loaded again whatever the action leaves
    // in CurrentPerson.
    const uint16_t record = current_.RecordNumber;
    const std::vector<tui::Cell> screen = tui::SaveRect(1, 1, 80, 25);
    tui::FillRect(2, 4, 79, 23, P().LightGray, P().Blue);
    if (onExport_) onExport_(record);
    tui::RestoreRect(1, 1, 80, 25, screen);
    Show(record);
  }

  void PageUp() {
    const int32_t n = current_.RecordNumber;
    // Records 0 and 1 have nothing below them.
    if (n < 2 || n > store::PersonCount()) return;
    WorkingNotice working;
    Show(LowerLiveRecord(n, PersonDeleted));
  }

  void PageDown() {
    const int32_t n = current_.RecordNumber;
    // Record 0 passes this test when there are persons, so PgDn from the opening screen leads to
    // the first live one.
    if (n >= store::PersonCount()) return;
    WorkingNotice working;
    Show(HigherLiveRecord(n, store::PersonCount(), PersonDeleted));
  }

  const SelectionTexts& texts_;
  const ExportAction& onExport_;
  RecordHistory& history_;
  store::PersonRecord& current_;
};

// ---- the family screen ----

constexpr std::array<SearchKind, 4> kFamilySearchKeys = {
    SearchKind::FamilyByNumber, SearchKind::FamilyByName, SearchKind::FamilyByMarriage,
    SearchKind::FamilyByDivorce};

class FamilyScreen {
 public:
  FamilyScreen(const SelectionTexts& texts, const ExportAction& onExport, bool skipDeletedOnEnter)
      : texts_(texts),
        onExport_(onExport),
        skipDeletedOnEnter_(skipDeletedOnEnter),
        history_(Selection().familyHistory),
        current_(store::Store().CurrentFamily) {}

  void Run() {
    screens::DrawScreenFrame(P(), store::Store().settings.NeedsReindex, texts_.title,
                             texts_.footer);
    Show(0, false);
    for (;;) {
      int32_t typed = current_.RecordNumber;
      const uint8_t key = RunRecordField(26, typed, IsFamilyCommand);
      if (key == keys::kEsc) return;
      if (IsFamilyCommand(key))
        Handle(key);
      else
        Show(typed, skipDeletedOnEnter_);
    }
  }

 private:
  // Only ENTER passes the screen's own setting. The other callers pass false: paging has already
  // stepped over deleted families, and going back or searching shows exactly the record asked for.
  void Show(int32_t n, bool skipDeleted) {
    n = std::clamp<int32_t>(n, 0, store::FamilyCount());
    while (skipDeleted && n > 0 && FamilyDeleted(n)) --n;
    store::ReadRecord(store::StoreFile::Family, static_cast<uint16_t>(n), current_);
    DrawFamilyPanel(current_);
  }

  void Handle(uint8_t key) {
    if (key == keys::kF1) return Help();
    if (key == keys::AltLetter('B')) return GoBack();
    // The table follows the key order: F6 gives entry 0 (number), F7 entry 1 (name), F8 entry 2
    // (marriage) and F9 entry 3 (divorce).
    if (key >= keys::F(6) && key <= keys::F(9))
      return Search(kFamilySearchKeys[static_cast<size_t>(key - keys::F(6))]);
    if (key == keys::kF10) return Export();
    if (key == keys::kPgUp) return PageUp();
    if (key == keys::kPgDn) return PageDown();
  }

  void GoBack() {
    // This stack is filled by Search alone, so back retraces the families left through F6 to F9,
    // not those left by paging or typing.
    if (history_.Empty()) return;
    Show(history_.Pop(), false);
  }

  void Search(SearchKind kind) {
    if (store::FamilyCount() < 1) return;
    uint16_t found = current_.RecordNumber;
    SearchIndex(kind, found);
    // No pick, or a number that names no family, redraws the current panel and leaves the history
    // as it was.
    if (found == current_.RecordNumber || !IsFamilyNumber(found)) return DrawFamilyPanel(current_);
    history_.Push(current_.RecordNumber);
    Show(found, false);
  }

  void Help() {
    const uint8_t key = ShowHelpWindows(FamilyHelp(texts_), texts_.whatIsIt);
    if (key != keys::kEsc && key != keys::kF1 && !tui::TypedHighCharacter() && IsFamilyCommand(key))
      Handle(key);
  }

  void Export() {
    // The number is copied first because the action may load other families; the final Show then
    // returns to this one. With record 0 on display there is nothing to export and the action is
    // not called.
    const uint16_t family = current_.RecordNumber;
    if (family == 0) return;
    tui::FillRect(2, 4, 79, 23, P().LightGray, P().Blue);
    if (onExport_) onExport_(family);
    Show(family, false);
  }

  void PageUp() {
    const int32_t n = current_.RecordNumber;
    if (n < 2 || n > store::FamilyCount()) return;
    WorkingNotice working;
    Show(LowerLiveRecord(n, FamilyDeleted), false);
  }

  void PageDown() {
    const int32_t n = current_.RecordNumber;
    if (n >= store::FamilyCount()) return;
    Show(HigherLiveRecord(n, store::FamilyCount(), FamilyDeleted), false);
  }

  const SelectionTexts& texts_;
  const ExportAction& onExport_;
  bool skipDeletedOnEnter_;
  RecordHistory& history_;
  store::FamilyRecord& current_;
};

}  // namespace

// The screen object lives just for this call. What remains afterwards is the store's current
// person and the history, so B still works on the next visit.
void SelectPerson(const SelectionTexts& texts, const ExportAction& onExport) {
  PersonScreen(texts, onExport).Run();
}

void SelectFamily(const SelectionTexts& texts, const ExportAction& onExport,
                  bool skipDeletedOnEnter) {
  FamilyScreen(texts, onExport, skipDeletedOnEnter).Run();
}

}  // namespace browse
