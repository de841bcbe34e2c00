/*
 * Works out which persons and families belong to an export of one person, that person's kin or one
 * family, and writes them. For kin, a walk appends family numbers to a temporary list file,
 * sorting removes repeats, the members of those families go through a second list, and the two
 * results form an ExportSelection. WriteSelection then loads each record into the store's shared
 * CurrentPerson or CurrentFamily, where the writers find it. The bodies given to RunGedcomExport
 * take no arguments and read their subject from the same two places, so it must be loaded before
 * the run and is loaded again afterwards.
 */
#include "ksged/export_selection.h"

#include <algorithm>
#include <array>

#include "config/config_state.h"
#include "config/palette.h"
#include "ksged/export_family.h"
#include "ksged/export_individual.h"
#include "ksged/export_output.h"
#include "ksged/export_questions.h"
#include "ksged/export_run.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_fs.h"
#include "platform/terminal.h"
#include "screens/screen_frame.h"
#include "store/file_set.h"
#include "store/sort_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace ksged {
namespace {

constexpr int kNoFrame = 0;
constexpr size_t kListItemSize = 2;
// A multiple of the item size, so a number is not split between two chunks: 16384 bytes hold 8192
// numbers.
constexpr size_t kListBufferBytes = 16 * 1024;

// ---- List files ----

// A name in the work directory of the configuration.
std::string WorkFile(std::string_view name) {
  std::string path = config::Configuration().Config.WorkPath;
  // The separator is added where one is needed: C:\WORK gives C:\WORK\KS.TMP, while an empty path
  // gives KS.TMP and C: gives C:KS.TMP.
  if (!path.empty() && !path.ends_with('\\') && !path.ends_with(':')) path += '\\';
  return path + std::string(name);
}

uint16_t Word(std::span<const uint8_t> bytes) {
  // Low byte first, matching Append: the bytes 34 12 (hex) make 1234 (hex).
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// What a failed sort means for the list it was to sort.
[[noreturn]] void FailSort(int sortError, const std::string& path) {
  // A read failure is reported as 100 and other sort errors as 101; the sort's own code is kept in
  // the text.
  platform::FailDos(sortError == store::kSortReadFailed ? 100 : 101,
                    path + ": sort error " + std::to_string(sortError));
}

// A list file of record numbers: created empty, appended to, sorted with
// duplicates and zeros removed, read back; erased when it goes.
class RecordListFile {
 public:
  explicit RecordListFile(std::string_view name)
      : path_(WorkFile(name)), file_(platform::DosFile::Open(path_, platform::OpenMode::Create)) {}
  RecordListFile(const RecordListFile&) = delete;
  RecordListFile& operator=(const RecordListFile&) = delete;
  // The host lets an open file be removed; the handle closes after.
  ~RecordListFile() { platform::RemoveFile(path_); }

  void Append(uint16_t n) {
    pending_.push_back(static_cast<uint8_t>(n & 0xFF));
    pending_.push_back(static_cast<uint8_t>(n >> 8));
    if (pending_.size() >= kListBufferBytes) Flush();
  }

  // Sorts the file in ascending order, each number once, 0 left out.
  void Sort() {
    // ReleaseAll reads from the file alone, so numbers still waiting in pending_ would be missing
    // from the sorted list.
    Flush();
    const int error = store::SortRecords(
        static_cast<int>(kListItemSize), [this](store::SortEngine& sort) { ReleaseAll(sort); },
        [](std::span<const uint8_t> a, std::span<const uint8_t> b) { return Word(a) < Word(b); },
        [this](store::SortEngine& sort) { RewriteSorted(sort); });
    if (error != store::kSortOk) FailSort(error, path_);
  }

  std::vector<uint16_t> Numbers() {
    // Makes size_ cover everything appended so far. The numbers come back in file order, which is
    // ascending once Sort has run.
    Flush();
    std::vector<uint8_t> bytes(size_);
    file_.ReadAt(0, bytes);
    std::vector<uint16_t> numbers;
    numbers.reserve(bytes.size() / kListItemSize);
    for (size_t at = 0; at + 1 < bytes.size(); at += kListItemSize)
      numbers.push_back(Word(std::span(bytes).subspan(at, kListItemSize)));
    return numbers;
  }

 private:
  void Flush() {
    if (pending_.empty()) return;
    // Written at size_, the end of what the file already holds; size_ moves on only after the
    // write has succeeded.
    file_.WriteAt(size_, pending_);
    size_ += pending_.size();
    pending_.clear();
  }

  void ReleaseAll(store::SortEngine& sort) {
    std::vector<uint8_t> chunk(kListBufferBytes);
    // Goes chunk by chunk up to size_: a list of 20000 bytes is read at 0 and at 16384, the second
    // read giving 3616 bytes. The inner loop uses the count actually read, so old bytes left in
    // the buffer are not released.
    for (uint64_t at = 0; at < size_; at += chunk.size()) {
      const size_t got = file_.ReadAt(at, chunk);
      for (size_t k = 0; k + 1 < got; k += kListItemSize)
        store::SortRelease(sort, std::span(chunk).subspan(k, kListItemSize));
    }
  }

  void RewriteSorted(store::SortEngine& sort) {
    // The sort has taken in the whole list by now, so the file can be emptied and filled again
    // with the result.
    file_.Truncate(0);
    size_ = 0;
    // Starting at 0 drops zeros by the same test that drops repeats, which works because the input
    // is ascending: 0, 0, 5, 5, 9 leaves 5, 9.
    uint16_t previous = 0;
    std::array<uint8_t, kListItemSize> item{};
    while (!store::SortAtEnd(sort)) {
      store::SortReturn(sort, item);
      const uint16_t n = Word(item);
      if (n == previous) continue;
      Append(n);
      previous = n;
    }
    Flush();
  }

  // Declared before file_ because members are initialised in this order and opening the file uses
  // the path.
  std::string path_;
  platform::DosFile file_;
  std::vector<uint8_t> pending_;
  // Counts the bytes in the file, without those in pending_; the full length of the list is the
  // two together.
  uint64_t size_ = 0;
};

// ---- Collections ----

void Collect(const PersonSelection& request, const WalkRecords& records,
             const CollectionProgress& progress, RecordListFile& families) {
  // The walks may report a family more than once; the later sort removes repeats, so nothing is
  // checked here.
  const FamilySink add = [&families](uint16_t f) { families.Append(f); };
  const uint16_t start = request.startPerson;
  switch (request.mode) {
    case PersonExportMode::Ancestors:
      CollectAncestorFamilies(records, start, add);
      return;
    case PersonExportMode::Descendants:
      CollectDescendantFamilies(records, start, request.descendantGenerations, add);
      return;
    case PersonExportMode::Relatives:
      CollectRelativeFamilies(records, start, request.includeHalfRelatives, add, progress.phase);
      return;
    case PersonExportMode::OnePerson:
      // Adds no families. SelectPersonRecords answers this mode itself before any list is made.
      return;
  }
}

// The families of the sorted list that can be read, with their members
// appended to the person list.
std::vector<uint16_t> FamiliesWithMembers(const WalkRecords& records,
                                          const std::vector<uint16_t>& listed,
                                          RecordListFile& persons) {
  std::vector<uint16_t> families;
  for (const uint16_t f : listed) {
    const auto family = records.Family(f);
    if (!family) continue;
    families.push_back(f);
    // A link of 0 means nobody. Someone who is a child in one family and a spouse in another is
    // appended twice, and sorting the person list reduces that to one.
    for (const uint16_t n : {family->husband, family->wife})
      if (n != 0) persons.Append(n);
    for (const uint16_t child : family->children)
      if (child != 0) persons.Append(child);
  }
  return families;
}

ExportSelection CollectSelection(const PersonSelection& request,
                                 const CollectionProgress& progress) {
  const auto step = [&progress](ListStep s) {
    // The callback is optional, and calling an empty std::function would throw.
    if (progress.lists) progress.lists(s);
  };
  const WalkRecords records;
  // This list still exists while KS2.TMP is in use, so the two names have to differ.
  RecordListFile familyList(request.mode == PersonExportMode::Relatives ? "KS1.TMP" : "KS.TMP");
  Collect(request, records, progress, familyList);
  step(ListStep::SortFamilies);
  familyList.Sort();
  step(ListStep::BuildPersons);
  RecordListFile personList("KS2.TMP");
  ExportSelection selection;
  // Example for start person 7: family 3 has husband 7, wife 12 and child 20, family 5 has husband
  // 20 and child 31. The list receives 7, 12, 20, 20, 31 and then 7 again from the line below;
  // sorted, it holds 7, 12, 20, 31.
  selection.families = FamiliesWithMembers(records, familyList.Numbers(), personList);
  // The export of a person holds that person, also where no collected
  // family names it (a childless marriage, a person without links).
  personList.Append(request.startPerson);
  step(ListStep::SortPersons);
  personList.Sort();
  for (const uint16_t n : personList.Numbers())
    if (records.IsPerson(n)) selection.persons.push_back(n);
  return selection;
}

// ---- Writing ----

void LoadPerson(uint16_t n) {
  store::ReadPerson(n, store::Store().CurrentPerson);
}

uint16_t CurrentPersonNumber() {
  return store::Store().CurrentPerson.RecordNumber;
}

// The body's common part: write the collection, and the start person
// loaded again.
void WriteCollection(const ExportSelection& selection, uint16_t start) {
  WriteSelection(selection, "Exporting person records...", "Exporting family records...");
  LoadPerson(start);
}

// ---- The relatives screen ----

constexpr int kPhaseColumn = 3;

void ShowPhaseLine(int row, std::string_view text) {
  const config::PaletteState& p = config::Palette();
  tui::WriteText(kPhaseColumn, row, p.LightGray, p.Blue, text);
  // The text is presented at once, because a long search follows without reading a key.
  platform::PresentScreen();
}

void ShowRelativesPhase(RelativesPhase phase) {
  switch (phase) {
    case RelativesPhase::Descendants:
      return ShowPhaseLine(5, "Looking for descendants...");
    case RelativesPhase::Siblings:
      return ShowPhaseLine(6, "Looking for spouses and descendants of person's siblings...");
    case RelativesPhase::PaternalAncestors:
      return ShowPhaseLine(7, "Looking for paternal ancestors and their collary relatives...");
    case RelativesPhase::MaternalAncestors:
      return ShowPhaseLine(8, "Looking for maternal ancestors and their collary relatives...");
    case RelativesPhase::InLaws:
      return ShowPhaseLine(9, "Looking for inlaws...");
  }
}

void ShowListStep(ListStep step) {
  switch (step) {
    // The list steps use rows 11 to 13, below the search phases on rows 5 to 9, so earlier lines
    // stay visible as a record of progress.
    case ListStep::SortFamilies:
      return ShowPhaseLine(11, "Sorting temporary family record file...");
    case ListStep::BuildPersons:
      return ShowPhaseLine(12, "Building temporary person record file...");
    case ListStep::SortPersons:
      return ShowPhaseLine(13, "Sorting temporary person record file...");
  }
}

bool AskHalfRelatives() {
  screens::DrawScreenFrame(config::Palette(), store::Store().settings.NeedsReindex,
                           "Export Person and Relatives", "");
  bool answer = true;
  tui::AskYesNo(answer, 3, 5, kNoFrame, "Include half-relatives in gedcom file? ");
  return answer;
}

}  // namespace

// ---- Selections ----

ExportSelection SelectPersonRecords(const PersonSelection& request,
                                    const CollectionProgress& progress) {
  // An unusable start person gives an empty selection, and no list files are created for it.
  if (!WalkRecords().IsPerson(request.startPerson)) return {};
  if (request.mode == PersonExportMode::OnePerson) return {{request.startPerson}, {}};
  return CollectSelection(request, progress);
}

ExportSelection SelectFamilyRecords(uint16_t family) {
  const WalkRecords records;
  const auto links = records.Family(family);
  if (!links) return {};
  ExportSelection selection;
  // Each member once, at its first place: a person in two roles (or a child
  // in two slots) would otherwise give the file two records of one name.
  const auto take = [&](uint16_t n) {
    // A linear search is enough for one family and keeps the order of first appearance, unlike the
    // sorted result of CollectSelection. Empty links have no test of their own here and are left
    // to IsPerson.
    if (std::find(selection.persons.begin(), selection.persons.end(), n) ==
            selection.persons.end() &&
        records.IsPerson(n))
      selection.persons.push_back(n);
  };
  take(links->husband);
  take(links->wife);
  for (const uint16_t child : links->children) take(child);
  selection.families.push_back(family);
  return selection;
}

void WriteSelection(const ExportSelection& selection, std::string_view personAction,
                    std::string_view familyAction) {
  store::FileSetState& s = store::Store();
  GedcomExportState& run = GedcomExport();
  // An empty text leaves the current action line alone, which callers without their own wording
  // rely on.
  if (!personAction.empty()) ShowExportAction(personAction);
  for (const uint16_t n : selection.persons) {
    // Replaces CurrentPerson on every round, so a caller that needs the earlier person has to keep
    // its number and load it again. Deleted is not tested here, because the selection was filtered
    // when it was built.
    store::ReadPerson(n, s.CurrentPerson);
    WriteIndividual();
    ++run.PersonsExported;
  }
  if (!familyAction.empty()) ShowExportAction(familyAction);
  for (const uint16_t f : selection.families) {
    store::ReadRecord(store::StoreFile::Family, f, s.CurrentFamily);
    WriteFamily();
    ++run.FamiliesExported;
  }
}

void WritePersonSelection(const PersonSelection& request) {
  WriteSelection(SelectPersonRecords(request), {}, {});
  LoadPerson(request.startPerson);
}

// ---- Bodies ----

void ExportOnePerson() {
  // Taken before writing starts, because WriteSelection loads other records into CurrentPerson.
  // The other person bodies keep the number for the same reason.
  const uint16_t start = CurrentPersonNumber();
  WriteSelection(SelectPersonRecords({PersonExportMode::OnePerson, start}),
                 "Exporting person record...", {});
  LoadPerson(start);
}

void ExportAncestors() {
  const uint16_t start = CurrentPersonNumber();
  ShowExportAction("Searching database...");
  WriteCollection(SelectPersonRecords({PersonExportMode::Ancestors, start}), start);
}

void ExportDescendants() {
  const uint16_t start = CurrentPersonNumber();
  // The default is offered as the preset, and the entry is limited to 0 up to
  // kMaxDescendantGenerations before the search begins.
  int generations = kDefaultDescendantGenerations;
  tui::AskNumber(generations, 0, kMaxDescendantGenerations, 3, 6, kNoFrame,
                 "Export how many generations? ", 2);
  ShowExportAction("Searching database...");
  WriteCollection(SelectPersonRecords({PersonExportMode::Descendants, start, generations}), start);
}

void ExportRelatives() {
  const uint16_t start = CurrentPersonNumber();
  const bool half = AskHalfRelatives();
  ClearArea(2, 5, 79, 23);
  const ExportSelection selection =
      SelectPersonRecords({PersonExportMode::Relatives, start, kDefaultDescendantGenerations, half},
                          {ShowRelativesPhase, ShowListStep});
  // AskHalfRelatives drew a whole new frame and the area was cleared after the options screen had
  // set up the progress line, so the line and its counters are drawn again before writing.
  DrawProgressLine();
  ShowExportCounters();
  WriteCollection(selection, start);
}

void ExportOneFamily() {
  // The number is kept because CurrentFamily is shared; the last line uses it to leave the same
  // family loaded.
  const uint16_t family = store::Store().CurrentFamily.RecordNumber;
  WriteSelection(SelectFamilyRecords(family), {}, {});
  store::ReadRecord(store::StoreFile::Family, family, store::Store().CurrentFamily);
}

// ---- Screen actions ----

bool ExportPersonSelection(int exportMode, uint16_t person) {
  // The order is the meaning of exportMode: 1 one person, 2 ancestors, 3 descendants, 4 relatives,
  // found at index exportMode - 1.
  static constexpr std::array<void (*)(), 4> kBodies = {ExportOnePerson, ExportAncestors,
                                                        ExportDescendants, ExportRelatives};
  // Must precede the table access, and also comes before the screen is saved, so a refused mode
  // changes nothing.
  if (exportMode < 1 || exportMode > 4) return false;
  tui::SaveScreen(1);
  ClearArea(2, 4, 79, 23);
  // The bodies have no parameter for the person and start from CurrentPerson, so it has to be
  // loaded before the run.
  LoadPerson(person);
  const bool finished = RunGedcomExport(kBodies[static_cast<size_t>(exportMode - 1)]);
  tui::RestoreScreen(1);
  // Loaded again after a finished run and after ESC alike, so the caller finds the same person
  // current in both cases.
  LoadPerson(person);
  return finished;
}

bool ExportFamilySelection(uint16_t family) {
  if (family == 0) return false;  // the empty record 0 is no family to export
  ClearArea(2, 4, 79, 23);
  // ExportOneFamily takes its family from CurrentFamily, so the record is read before the run
  // starts. A false result here means ESC at the file name.
  store::ReadRecord(store::StoreFile::Family, family, store::Store().CurrentFamily);
  return RunGedcomExport(ExportOneFamily);
}

}  // namespace ksged
