/*
 * Shows one index file as a scrolling list and returns the record number of the entry chosen. The
 * row of kKinds for the kind decides the file, the start prompt and the columns. SearchIndex
 * counts the entries, opens the window, asks for a start value, finds the first entry that reaches
 * it and lets SearchWindow::Run handle keys until ENTER or ESC. Open must come before AskStart and
 * ShowList before Run, as each draws on what the one before left on the screen. Persons are kept
 * in the ring of SearchWindowState, and the zoom setting lives in the shared configuration.
 */
#include "browse/search_window.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "config/config_state.h"
#include "config/palette.h"
#include "platform/key_codes.h"
#include "store/date_format.h"
#include "store/file_set.h"
#include "store/index_files.h"
#include "store/record_scan.h"
#include "text/text_utils.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace browse {

bool IsFamilyKind(SearchKind kind) {
  // RecordOf uses this to choose between the family and the person count as the limit of a record
  // number, and DrawRow to choose the row layout, so a new kind for families must be added here.
  return kind == SearchKind::FamilyByName || kind == SearchKind::FamilyByMarriage ||
         kind == SearchKind::FamilyByNumber || kind == SearchKind::FamilyByDivorce;
}

namespace {

using store::StoreFile;

// What the start prompt asks for and which field of an entry it is
// compared with.
enum class StartKey : uint8_t {
  None,        // the children: no prompt, the list starts at entry 1
  Text,        // EntryText
  Date,        // EntryDate
  Number,      // EntryKey
  FamilyName,  // EntryFamilyName
  Marriage,    // EntryMarriageDate
  Divorce,     // EntryDivorceDate
  Id,          // EntryId
};

// What a row shows.
enum class Columns : uint8_t { SurnameFirst, FirstNameFirst, WithId, WithBurial, Family };

// One row of the table: the words after "Find" in the title, the index file, the field compared
// with the start value and the row layout. The layout must suit the entry type of the index,
// because RecordOf unpacks family entries for family kinds.
struct KindInfo {
  std::string_view title;
  StoreFile index;
  StartKey start;
  Columns columns;
};

// By kind number.
constexpr std::array<KindInfo, 14> kKinds = {{
    {"person by surname", StoreFile::Name, StartKey::Text, Columns::SurnameFirst},
    {"male by surname", StoreFile::Males, StartKey::Text, Columns::SurnameFirst},
    {"female by surname", StoreFile::Females, StartKey::Text, Columns::SurnameFirst},
    {"person by birthdate", StoreFile::Bday, StartKey::Date, Columns::FirstNameFirst},
    {"person by record number", StoreFile::Pnum, StartKey::Number, Columns::FirstNameFirst},
    {"family by family name", StoreFile::Fname, StartKey::FamilyName, Columns::Family},
    {"family by marriage date", StoreFile::Marriage, StartKey::Marriage, Columns::Family},
    {"family by record number", StoreFile::Fnum, StartKey::Number, Columns::Family},
    {"person by date deceased", StoreFile::Deceased, StartKey::Date, Columns::FirstNameFirst},
    {"person by first name", StoreFile::FirstName, StartKey::Text, Columns::FirstNameFirst},
    {"person by ID", StoreFile::Id, StartKey::Id, Columns::WithId},
    {"family by divorce date", StoreFile::Divorced, StartKey::Divorce, Columns::Family},
    {"person by burial/cremation date", StoreFile::BurCre, StartKey::Date, Columns::WithBurial},
    {"child", StoreFile::Kids, StartKey::None, Columns::FirstNameFirst},
}};

const KindInfo& InfoOf(SearchKind kind) {
  // The kind's value is the table position, with no range check, so the rows of kKinds must stay
  // in the order of SearchKind.
  return kKinds[static_cast<size_t>(kind)];
}

// Shown for a deleted person and also for an entry whose record number is 0 or beyond the data
// file.
constexpr std::string_view kDeletedRow = "DELETED RECORD - REINDEX TO REMOVE FROM SEARCH";
constexpr size_t kNameWidth = 47;
// Larger counts are cut to this, so the cast to uint16_t in RecordOf cannot wrap around to a low
// entry.
constexpr int32_t kLastEntry = 65535;  // entries are addressed by a word
constexpr int kFirstColumn = 2, kLastColumn = 79;

// ---- Names as the rows show them ----

std::string Cut(std::string s, size_t width) {
  if (s.size() > width) s.resize(width);
  return s;
}

// Every run of spaces becomes one space.
std::string SingleSpaced(std::string s) {
  // Empty name parts leave their separators behind, and this takes them out: "Lee, Ann" followed
  // by three spaces and "(Dr)" becomes "Lee, Ann (Dr)".
  s.erase(std::unique(s.begin(), s.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
          s.end());
  return s;
}

std::string SurnameFirstName(const store::PersonRecord& p) {
  // The cut to 47 characters comes before the spaces are joined, so separators of empty parts
  // count towards the width and the shown name can be shorter than 47.
  std::string name =
      Cut(p.Surname + ", " + p.FirstName + " " + p.Middle1 + " " + p.Middle2 + " " + p.Suffix,
          kNameWidth);
  if (!p.TitleOrNickname.empty()) name = Cut(name + "(" + p.TitleOrNickname + ")", kNameWidth);
  return SingleSpaced(name);
}

std::string FirstNameFirstName(const store::PersonRecord& p) {
  std::string name =
      Cut(p.FirstName + " " + p.Middle1 + " " + p.Middle2 + " " + p.Surname, kNameWidth);
  // Suffix and title bring their own space and are added just when present; each addition is cut
  // to the width again.
  if (!p.Suffix.empty()) name = Cut(name + " " + p.Suffix, kNameWidth);
  if (!p.TitleOrNickname.empty()) name = Cut(name + " (" + p.TitleOrNickname + ")", kNameWidth);
  return SingleSpaced(name);
}

// ---- The start value ----

// What the user typed in the start prompt.
struct StartValue {
  std::string text;
  uint16_t number = 0;
};

// Whether an entry's compared field is not smaller than the start value.
bool ReachesStart(StartKey key, std::span<const uint8_t> entry, const StartValue& start) {
  switch (key) {
    case StartKey::None:
      return true;
    case StartKey::Number:
      return store::EntryKeyOf(entry) >= start.number;
    // Each key has its own entry layout, so the bytes are unpacked into the matching type before
    // the comparison.
    case StartKey::Text: {
      store::IndexTextEntry e;
      store::Unpack(entry, e);
      return store::CompareIndexText(e.EntryText, start.text) >= 0;
    }
    case StartKey::Id: {
      store::IndexIdEntry e;
      store::Unpack(entry, e);
      return store::CompareIndexText(e.EntryId, start.text) >= 0;
    }
    case StartKey::FamilyName: {
      store::IndexFamilyEntry e;
      store::Unpack(entry, e);
      return store::CompareIndexText(e.EntryFamilyName, start.text) >= 0;
    }
    // The three date keys leave the switch to share the check for an empty date and the date
    // comparison below.
    case StartKey::Date:
    case StartKey::Marriage:
    case StartKey::Divorce:
      break;
  }
  // An empty date starts at the top, whatever the keys of the first entries.
  if (start.text.empty()) return true;
  std::string date;
  if (key == StartKey::Date) {
    store::IndexDateEntry e;
    store::Unpack(entry, e);
    date = e.EntryDate;
  } else {
    // Marriage and divorce dates are both in the family entry, unlike the single date of the
    // person indexes.
    store::IndexFamilyEntry e;
    store::Unpack(entry, e);
    date = key == StartKey::Marriage ? e.EntryMarriageDate : e.EntryDivorceDate;
  }
  return store::CompareIndexDate(date, start.text) >= 0;
}

// The first entry whose compared field is not smaller than the start value,
// else the last entry; one pass over the index.
int32_t StartEntry(StoreFile index, int32_t count, StartKey key, const StartValue& start) {
  if (key == StartKey::None) return 1;
  // Entries are tested in index order from 1, and a failed read throws instead of ending the scan
  // early, which would look like a start value past the end.
  store::RecordScan scan(index, 1, static_cast<uint32_t>(count), store::ScanReadFailure::Throws);
  uint16_t n = 0;
  std::span<uint8_t> entry;
  // With keys 3, 7 and 12, a start value of 5 gives entry 2. A start value of 20 is reached by
  // none, and the result is the last entry, 3.
  while (scan.Next(n, entry))
    if (ReachesStart(key, entry, start)) return n;
  return count;
}

// A form of the engine for the prompt, with the caller's form current again
// afterwards: the highest-numbered form that holds no fields (a screen that
// calls the window may be running its own form).
class PromptForm {
 public:
  // The number of the current form is saved first, because FormSelect below changes it.
  PromptForm() : previous_(tui::FormEngine().currentForm) {
    tui::FormEngineState& engine = tui::FormEngine();
    if (!engine.setUp) return;  // FormFields makes form 1
    // Searching from the top finds a form without fields, so a form the caller is running is
    // passed over.
    for (int k = engine.formCount; k >= 1; --k) {
      if (engine.forms[static_cast<size_t>(k)].fieldsMade) continue;
      tui::FormSelect(k);
      return;
    }
    // Every form is in use: the last one that is not current is lent and
    // given back as it was.
    int k = engine.formCount;
    // With 4 forms in use and form 4 current, form 3 is lent. If there is just one form, the
    // current form itself is lent.
    if (k == previous_ && k > 1) --k;
    lent_ = k;
    // The whole form is saved before it is replaced by an empty one, so the prompt starts without
    // the other screen's fields.
    saved_ = engine.forms[static_cast<size_t>(k)];
    tui::FormSelect(k);
    engine.forms[static_cast<size_t>(k)] = tui::Form{};
  }
  ~PromptForm() {
    tui::FormEngineState& engine = tui::FormEngine();
    // The order matters: FormFree works on the current form, so the prompt's fields go first, then
    // the lent form is put back and last the caller's form becomes current again. Putting the
    // saved form back earlier would free its fields instead.
    if (engine.forms[static_cast<size_t>(engine.currentForm)].fieldsMade) tui::FormFree();
    if (saved_) engine.forms[static_cast<size_t>(lent_)] = std::move(*saved_);
    engine.currentForm = previous_;
  }
  // A copy would free and restore the same form a second time.
  PromptForm(const PromptForm&) = delete;
  PromptForm& operator=(const PromptForm&) = delete;

 private:
  int previous_;
  int lent_ = 0;
  std::optional<tui::Form> saved_;
};

// Runs the one-field start prompt; false when it was left with ESC.
bool AskStartValue(StartKey key, StartValue& value) {
  const config::PaletteState& p = config::Palette();
  tui::FillRect(14, 10, 66, 15, p.Black, p.LightGray);
  tui::WriteText(16, 11, p.Black, p.LightGray, "Enter a value to begin searching at or leave this");
  tui::WriteText(16, 12, p.Black, p.LightGray, "field blank to start at the top of the index.");
  tui::WriteText(16, 14, p.Black, p.LightGray, "Start at:");
  // Must stand before FormFields, because it chooses the form in which the field is made.
  PromptForm form;
  tui::FormFields(1);
  tui::FormColours(p.ValueFg, p.ValueBg, p.ValueFg, p.ValueBg, p.PromptFg, p.PromptBg);
  // The field begins at column 26 of row 14, one column after "Start at:", which takes columns 16
  // to 24.
  tui::FieldPlace(1, 0, 0, 0, 0, 26, 14);
  switch (key) {
    case StartKey::Number:
      tui::FieldWord(1, value.number, "", 0, 0);
      break;
    case StartKey::Id:
      tui::FieldText(1, value.text, std::string(15, '*'));
      break;
    case StartKey::Date:
    case StartKey::Marriage:
    case StartKey::Divorce:
      tui::FieldText(1, value.text, "**-!@@-####");
      break;
    // Text and FamilyName come here; None does not, since AskStart answers for it without a
    // prompt.
    default:
      tui::FieldText(1, value.text, std::string(18, '!'));
      break;
  }
  // Set before FormRun so that ESC can end the prompt; the last key then tells a cancelled prompt
  // from a blank one.
  tui::FormEscAllowed(true);
  tui::FormDraw();
  tui::FormRun(1);
  return tui::FormLastKey() != keys::kEsc;
}

// The "no records" box; waits for a key.
void ShowNoRecords() {
  const config::PaletteState& p = config::Palette();
  tui::PopupGuard box(17, 11, 65, 15, p.White, p.Red, 1);
  tui::WriteCentered(17, 65, 15, p.Black, p.LightGray, " press any key ");
  tui::WriteText(19, 11, p.Black, p.LightGray, " Error ");
  tui::WriteText(19, 12, p.LightGray, p.Red, "There are no records in this index file.");
  tui::WriteText(19, 13, p.LightGray, p.Red, "Either you have not entered any data of this");
  tui::WriteText(19, 14, p.LightGray, p.Red, "type, or you need to reindex (Alt-R).");
  tui::GetKey();
}

// Puts the cursor back as the caller had it.
class CursorKeeper {
 public:
  // The cursor is read in the initializer, before it is hidden; the other way round the hidden
  // shape would be saved and restored.
  CursorKeeper() : saved_(tui::GetCursor()) { tui::CursorHidden(); }
  ~CursorKeeper() {
    tui::SetCursorShape(saved_.start, saved_.end);
    tui::MoveCursor(saved_.column, saved_.row);
  }
  CursorKeeper(const CursorKeeper&) = delete;
  CursorKeeper& operator=(const CursorKeeper&) = delete;

 private:
  tui::CursorInfo saved_;
};

// ---- The window ----

class SearchWindow {
 public:
  // The window keeps a reference to the state, so the caller's object must outlive it. Nothing is
  // drawn yet; just the row range is set.
  SearchWindow(SearchKind kind, int32_t count, SearchWindowState& state)
      : kind_(kind), info_(InfoOf(kind)), count_(std::min(count, kLastEntry)), state_(state) {
    SetGeometry();
  }

  // The window with its title; the prompt's footer until the list is shown.
  void Open() {
    const config::PaletteState& p = config::Palette();
    // After a zoom change the old popup is closed first, so the new one opens over the screen
    // beneath and not over the old window.
    popup_.reset();
    // The frame is two rows larger than the list at each end, for the border and the heading or
    // footer: list rows 9 to 18 give 7 to 20, and zoomed rows 3 to 23 give 1 to 25.
    popup_.emplace(1, topRow_ - 2, 80, bottomRow_ + 2, p.Yellow, p.Cyan, 1);
    tui::WriteText(3, topRow_ - 2, p.Black, p.Cyan, " Find " + std::string(info_.title) + " ");
    tui::WriteCentered(1, 80, bottomRow_ + 1, p.Black, p.Cyan, "ESC=Exit");
  }

  bool AskStart(StartValue& value) {
    return info_.start == StartKey::None || AskStartValue(info_.start, value);
  }

  void ShowList(int32_t startEntry) {
    // The start entry goes to the top row even near the end of the index: entry 30 of 30 stands
    // alone above blank rows.
    topEntry_ = startEntry;
    cursorRow_ = 1;
    ClearList();
    DrawFrameTexts();
    DrawList();
  }

  // The key loop; the chosen record, or nothing after ESC.
  std::optional<uint16_t> Run() {
    for (;;) {
      // Painted on each pass, because Move takes the bar off and redrawn rows lose it.
      PaintBar(true);
      uint8_t key = tui::GetKey();
      // Codes from 128 up are passed on unchanged, so that changing case cannot turn one key code
      // into another.
      if (key < 128)
        key = static_cast<uint8_t>(text::UpperText(std::string(1, static_cast<char>(key)))[0]);
      switch (key) {
        case keys::kEnter:
          return Chosen();
        case keys::kEsc:
          return std::nullopt;
        case keys::AltLetter('Z'):
          ToggleZoom();
          break;
        default:
          Move(key);
          break;
      }
    }
  }

  // A choice that names no record gives 0.
  static uint16_t NoRecord() { return 0; }

 private:
  int Rows() const { return bottomRow_ - topRow_ + 1; }
  // Entries and rows both count from 1: top entry 21 with the bar on row 3 means entry 23.
  int32_t BarEntry() const { return topEntry_ + cursorRow_ - 1; }
  int BarRow() const { return topRow_ + cursorRow_ - 1; }

  void SetGeometry() {
    // The popup does not follow by itself; after a change Open must be called to draw the frame
    // around the new rows.
    const bool zoomed = config::Configuration().Config.SearchZoomed != 0;
    topRow_ = zoomed ? 3 : 9;
    bottomRow_ = zoomed ? 23 : 18;
  }

  void ClearList() {
    const config::PaletteState& p = config::Palette();
    tui::FillRect(kFirstColumn, topRow_, kLastColumn, bottomRow_, p.Black, p.LightGray);
  }

  void DrawFrameTexts() {
    const config::PaletteState& p = config::Palette();
    // The headings use the row between the frame and the first list row, which ClearList does not
    // touch.
    const int row = topRow_ - 1;
    tui::FillRect(kFirstColumn, row, kLastColumn, row, p.Blue, p.Cyan);
    tui::WriteText(2, row, p.Blue, p.Cyan, "#");
    const auto header = [&](int column, std::string_view s) {
      tui::WriteText(column, row, p.Blue, p.Cyan, s);
    };
    switch (info_.columns) {
      case Columns::SurnameFirst:
        header(8, "Last, First Middle1 Middle2");
        break;
      case Columns::Family:
        header(8, "Family name - Wife's maiden name");
        header(51, "Married       Divorced   Kids");
        break;
      default:
        header(8, "First Middle1 Middle2 Last");
        break;
    }
    if (info_.columns == Columns::WithId) {
      header(48, "Sex");
      header(53, "ID");
      header(69, "Born");
    } else if (info_.columns != Columns::Family) {
      header(50, "Sex");
      header(55, "Born");
      header(69, info_.columns == Columns::WithBurial ? "Buried/Cre" : "Died");
    }
    const bool zoomed = config::Configuration().Config.SearchZoomed != 0;
    // This replaces the short footer that Open wrote for the prompt.
    tui::FillRect(kFirstColumn, bottomRow_ + 1, kLastColumn, bottomRow_ + 1, p.Black, p.Cyan);
    tui::WriteCentered(1, 80, bottomRow_ + 1, p.Black, p.Cyan,
                       std::string{static_cast<char>(24), static_cast<char>(25)} +
                           "  PgUP  PgDN  Home  End=Scroll   ENTER=Select   ALT-Z=" +
                           (zoomed ? "UnZoom" : "Zoom") + "   ESC=Exit");
  }

  // The record an entry names when it is one of the data file's records that
  // the window may give (a person that is not deleted), else nothing.
  // `named` receives the entry's EntryRecord, `person` the person read.
  std::optional<uint16_t> RecordOf(int32_t entry, uint16_t& named,
                                   const store::PersonRecord*& person) {
    // The buffer has the size of a family entry, and first() requires that the recordSize of the
    // index is not larger.
    std::array<uint8_t, store::IndexFamilyEntry::kSize> bytes{};
    const auto entryBytes = std::span(bytes).first(store::InfoOf(info_.index).recordSize);
    store::ReadRecord(info_.index, static_cast<uint16_t>(entry), entryBytes);
    const uint16_t record = store::EntryRecordOf(entryBytes);
    // Set before the checks, so DrawRow can show the number even on a row whose record cannot be
    // given.
    named = record;
    if (IsFamilyKind(kind_)) {
      // Family rows are drawn from this unpacked index entry, without reading the family record;
      // persons are read from their own record.
      store::Unpack(entryBytes, family_);
      if (record == 0 || record > store::FamilyCount()) return std::nullopt;
      return record;
    }
    if (record == 0 || record > store::PersonCount()) return std::nullopt;
    // The pointer leads into the ring and holds this person until a later call reuses the slot, so
    // it must be used before the next entry is read.
    person = &RingPerson(record);
    if (person->Deleted != 0) return std::nullopt;
    return record;
  }

  // Person n from the ring, or read through the store into OtherPerson; it
  // then takes the ring slot at the cursor.
  const store::PersonRecord& RingPerson(uint16_t n) {
    auto& ring = state_.ring;
    const auto hit = std::find_if(ring.begin(), ring.end(),
                                  [n](const auto& slot) { return slot.used && slot.record == n; });
    SearchWindowState::RingSlot* found = nullptr;
    if (hit != ring.end()) {
      // On a hit the cursor jumps to the slot found, so after the step below the next miss
      // replaces the slot behind it.
      state_.ringCursor = static_cast<int>(hit - ring.begin()) + 1;
      found = &*hit;
      ++state_.ringHits;
    } else {
      store::ReadPerson(n, store::Store().OtherPerson);
      ++state_.personReads;
    }
    SearchWindowState::RingSlot& slot = ring[static_cast<size_t>(state_.ringCursor - 1)];
    if (found == nullptr) {
      // OtherPerson is shared by the store and overwritten by the next miss, so the person is
      // copied into the slot.
      slot.person = store::Store().OtherPerson;
      slot.record = n;
      slot.used = true;
    }
    // The cursor counts from 1: in the last slot the remainder is 0 and the next slot is 1.
    state_.ringCursor = state_.ringCursor % kSearchRingSlots + 1;
    return slot.person;
  }

  void DrawRow(int row, int32_t entry) {
    const config::PaletteState& p = config::Palette();
    tui::FillRect(kFirstColumn, row, kLastColumn, row, p.Black, p.LightGray);
    const auto write = [&](int column, std::string_view s) {
      // Text is cut at the last column inside the frame: from column 69 there is room for 11
      // characters.
      tui::WriteText(column, row, p.Black, p.LightGray, s.substr(0, kLastColumn - column + 1));
    };
    const store::PersonRecord* person = nullptr;
    uint16_t named = 0;
    const std::optional<uint16_t> record = RecordOf(entry, named, person);
    write(2, std::to_string(named));
    if (!record) return write(8, kDeletedRow);
    if (IsFamilyKind(kind_)) {
      write(8, family_.EntryFamilyName);
      write(51, store::FormatDate(family_.EntryMarriageDate));
      write(65, store::FormatDate(family_.EntryDivorceDate));
      std::string kids = std::to_string(family_.EntryChildCount);
      // Padded to two characters, so 3 and 12 both end in column 79.
      if (kids.size() < 2) kids.insert(0, 2 - kids.size(), ' ');
      write(kLastColumn + 1 - static_cast<int>(kids.size()), kids);
      return;
    }
    // RecordOf has set the pointer whenever it returned a record of a person kind, so it is not
    // null here.
    const store::PersonRecord& q = *person;
    switch (info_.columns) {
      case Columns::SurnameFirst:
        write(8, SurnameFirstName(q));
        break;
      default:
        write(8, FirstNameFirstName(q));
        break;
    }
    if (info_.columns == Columns::WithId) {
      write(49, q.Sex);
      write(53, q.IdNumber);
      write(69, store::FormatDate(q.BirthDate));
      return;
    }
    write(51, q.Sex);
    write(55, store::FormatDate(q.BirthDate));
    write(69, store::FormatDate(info_.columns == Columns::WithBurial ? q.BurialDate : q.DeathDate));
  }

  void DrawList() {
    const config::PaletteState& p = config::Palette();
    for (int row = topRow_; row <= bottomRow_; ++row) {
      const int32_t entry = topEntry_ + (row - topRow_);
      if (entry > count_) {
        // The first row past the last entry clears itself and all rows below it in one step, which
        // removes what an earlier page left there.
        tui::FillRect(kFirstColumn, row, kLastColumn, bottomRow_, p.Black, p.LightGray);
        break;
      }
      DrawRow(row, entry);
    }
  }

  void PaintBar(bool on) {
    const config::PaletteState& p = config::Palette();
    if (on)
      tui::PaintAttr(kFirstColumn, BarRow(), kLastColumn, BarRow(), p.LightCyan, p.Black);
    else
      tui::PaintAttr(kFirstColumn, BarRow(), kLastColumn, BarRow(), p.Black, p.LightGray);
  }

  std::optional<uint16_t> Chosen() {
    const store::PersonRecord* person = nullptr;
    uint16_t named = 0;
    // ENTER on a row without a usable record still closes the window, with 0 as the choice;
    // SearchIndex then leaves the result alone.
    return RecordOf(BarEntry(), named, person).value_or(NoRecord());
  }

  void ToggleZoom() {
    config::ConfigRecord& c = config::Configuration().Config;
    c.SearchZoomed = c.SearchZoomed != 0 ? 0 : 1;
    // The setting is saved at once, and it is changed before SetGeometry, which reads it.
    config::WriteConfig();
    SetGeometry();
    Open();
    // The bar stays on its entry when the window shrinks: from 21 rows to 10, top entry 1 with the
    // bar on row 15 becomes top entry 6 with the bar on row 10, entry 15 both times.
    while (cursorRow_ > Rows()) {
      --cursorRow_;
      ++topEntry_;
    }
    ClearList();
    DrawFrameTexts();
    DrawList();
  }

  // The scrolling keys; others are ignored.
  void Move(uint8_t key) {
    const int32_t oldTop = topEntry_;
    // Taken off first, while cursorRow_ still names the row where the bar stands.
    PaintBar(false);
    switch (key) {
      case keys::kHome:
        topEntry_ = 1;
        cursorRow_ = 1;
        break;
      case keys::kUp:
        // The bar moves inside the window first; once it is on the top row the list scrolls
        // instead.
        if (cursorRow_ > 1)
          --cursorRow_;
        else if (topEntry_ > 1)
          --topEntry_;
        break;
      case keys::kDown:
        // The bar does not go below the last entry, even when blank rows follow it.
        if (BarEntry() + 1 > count_) break;
        if (cursorRow_ < Rows())
          ++cursorRow_;
        else if (topEntry_ + Rows() <= count_)
          ++topEntry_;
        break;
      case keys::kPgUp:
        // With 10 rows, top entry 15 goes to 5 and the bar keeps its row; top entry 8 has no full
        // page above it and goes to entry 1.
        if (topEntry_ > Rows()) {
          topEntry_ -= Rows();
        } else {
          topEntry_ = 1;
          cursorRow_ = 1;
        }
        break;
      case keys::kPgDn:
        if (topEntry_ + Rows() < count_) {
          topEntry_ += Rows();
          // A short last page may end above the bar: with 25 entries, 10 rows, top entry 21 and
          // the bar on row 8, the bar moves up to row 5, entry 25.
          if (BarEntry() > count_) cursorRow_ = static_cast<int>(count_ - topEntry_) + 1;
        } else {
          End();
        }
        break;
      case keys::kEnd:
        End();
        break;
      default:
        break;
    }
    // Up and Down inside the window leave the top entry as it was, so the rows are not read again
    // and just the bar moves.
    if (topEntry_ != oldTop || key == keys::kHome || key == keys::kPgUp || key == keys::kPgDn ||
        key == keys::kEnd)
      DrawList();
  }

  // The last entry under the bar: on its row when the index fits the window
  // (from the top, so that no row below the last entry gets the bar).
  void End() {
    // With 10 rows, 6 entries give top entry 1 and bar row 6, while 25 entries give top entry 16
    // and bar row 10.
    if (count_ <= Rows()) {
      topEntry_ = 1;
      cursorRow_ = static_cast<int>(count_);
    } else {
      topEntry_ = count_ - Rows() + 1;
      cursorRow_ = Rows();
    }
  }

  SearchKind kind_;
  const KindInfo& info_;
  int32_t count_;
  SearchWindowState& state_;
  int topRow_ = 9, bottomRow_ = 18;
  int32_t topEntry_ = 1;
  int cursorRow_ = 1;
  // The family entry last unpacked by RecordOf; DrawRow reads it directly after that call.
  store::IndexFamilyEntry family_;
  // Empty until Open; the popup lasts as long as the window object unless Open replaces it.
  std::optional<tui::PopupGuard> popup_;
};

}  // namespace

void SearchIndex(SearchKind kind, uint16_t& result, SearchWindowState& state) {
  // Starts with an empty ring, so persons changed since an earlier search are read again and the
  // counters begin anew.
  state = SearchWindowState{};
  const KindInfo& info = InfoOf(kind);
  // Declared first and so destroyed last: the cursor comes back after the popup is gone and the
  // index guard has ended.
  CursorKeeper cursor;
  store::StoreFileGuard index(info.index);
  const int32_t count = store::Count(info.index);
  // Like ESC at the prompt or in the list, this return leaves the result as the caller set it.
  if (count <= 0) return ShowNoRecords();
  SearchWindow window(kind, count, state);
  window.Open();
  StartValue start;
  if (!window.AskStart(start)) return;
  // The count is cut as in the window's constructor, so the start entry lies inside the range the
  // window can show.
  window.ShowList(StartEntry(info.index, std::min(count, kLastEntry), info.start, start));
  const std::optional<uint16_t> chosen = window.Run();
  if (chosen && *chosen != SearchWindow::NoRecord()) result = *chosen;
}

void SearchIndex(SearchKind kind, uint16_t& result) {
  SearchWindowState state;
  // For callers that have no use for the ring and its counters, which end with this call.
  SearchIndex(kind, result, state);
}

}  // namespace browse
