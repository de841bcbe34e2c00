// The selection exports: the records each one writes on small family trees,
// damaged databases, the screens' F10 actions, full disks and the command
// line.
#include "ksged/export_selection.h"

#include <cerrno>
#include <map>
#include <set>
#include <sstream>

#include "export_test_fixture.h"
#include "family_tree_fixture.h"
#include "ksged/export_run.h"
#include "platform/dos_error.h"
#include "platform/file_faults.h"
#include "tests/support/thrown_dos_error.h"
#include "tools/database_generator.h"

namespace gedcom_test {
namespace {

using ksged::PersonExportMode;
using Numbers = std::vector<uint16_t>;

// The record lines ("0 @I6@ INDI", "0 @F2@ FAM") of an export file.
Lines RecordLines(const Lines& file) {
  // File order and repeats are kept, so comparing the result with a full list also catches a
  // record in the wrong place or one written twice.
  Lines records;
  for (const std::string& line : file)
    if (line.starts_with("0 @I") || line.starts_with("0 @F")) records.push_back(line);
  return records;
}

// Persons come before families, each in the order given. The comparison is order-sensitive, so
// callers must list the numbers as the file should hold them: {6}, {2} gives "0 @I6@ INDI", then
// "0 @F2@ FAM".
Lines ExpectedRecords(const Numbers& persons, const Numbers& families) {
  Lines records;
  for (const uint16_t n : persons) records.push_back("0 @I" + std::to_string(n) + "@ INDI");
  for (const uint16_t f : families) records.push_back("0 @F" + std::to_string(f) + "@ FAM");
  return records;
}

// Three generations around person 6 with in-laws, a step-family on both
// levels, a cousin line, a childless marriage and a "U" partnership:
//   F1  1 x 2   children 3, 4        F7  6 x 16  none, code "U"
//   F2  3 x 5   children 6, 7        F8  17 x 18 child 16
//   F3  3 x 8   child 9              F9  4 x 19  child 20
//   F4  6 x 10  child 11             F10 7 x 21  none
//   F5  12 x 13 child 10             F11 1 x 23  child 24
//   F6  11 x 14 child 15             person 22 has no links
FamilyTree AroundPersonSix() {
  // Add numbers the families by call order, starting at 1, so these calls must stay in the order
  // of the table above. The order also fixes the spouse slots: person 6 gets wife 10 (F4) in the
  // first slot and 16 (F7) in the second.
  FamilyTree t;
  // The count must cover the highest person number used below, because Links() sizes its vector
  // from it and indexes without a check. Person 22 exists through this count alone.
  t.personCount = 24;
  t.Add({1, 2, {3, 4}, ""});
  t.Add({3, 5, {6, 7}, ""});
  t.Add({3, 8, {9}, ""});
  t.Add({6, 10, {11}, ""});
  t.Add({12, 13, {10}, ""});
  t.Add({11, 14, {15}, ""});
  t.Add({6, 16, {}, "U"});
  t.Add({17, 18, {16}, ""});
  t.Add({4, 19, {20}, ""});
  t.Add({7, 21, {}, ""});
  t.Add({1, 23, {24}, ""});
  return t;
}

// A father and a paternal grandfather, nothing else.
FamilyTree FatherAndGrandfather() {
  // A wife of 0 means none: Links() skips number 0, so each child gets a father, a parents' family
  // and mother 0. Person 3 leads to father 2 through F2, and 2 leads to grandfather 1 through F1.
  FamilyTree t;
  t.personCount = 3;
  t.Add({1, 0, {2}, ""});
  t.Add({2, 0, {3}, ""});
  return t;
}

// Second cousins... first cousins 6 and 8 marry; their child 9 reaches the
// grandparents 1 and 2 along two paths.
FamilyTree CousinMarriage() {
  // From 9, F4 leads to 6 and 8. Then 6 goes through F2 to 3, and 8 through F3 to 4, and both 3
  // and 4 are children of F1.
  FamilyTree t;
  t.personCount = 9;
  t.Add({1, 2, {3, 4}, ""});
  t.Add({3, 5, {6}, ""});
  t.Add({4, 7, {8}, ""});
  t.Add({6, 8, {9}, ""});
  return t;
}

// Children in slots 1, 2 and 20.
FamilyTree SlotsOneTwoAndTwenty() {
  // The zeros between index 1 and index 19 stay as empty slots, so a reader that stops at the
  // first gap, or after ChildCount (3) slots, misses person 5.
  FamilyTree t;
  t.personCount = 5;
  std::vector<uint16_t> children(20, 0);
  children[0] = 3;
  children[1] = 4;
  children[19] = 5;
  t.Add({1, 2, children, ""});
  return t;
}

// Each tree replaces the whole database, and each export goes through the same create, write and
// close steps before its record lines are read back from disk.
class SelectionExportTest : public GedcomDirTest {
 protected:
  // The open database is closed before its files are removed, and a new one is opened in the empty
  // directory, so no record of a larger earlier tree survives into a smaller one.
  void WriteTree(const FamilyTree& tree) {
    store::CloseDatabase();
    fs::remove_all(Path("DATA"));
    fs::create_directory(Path("DATA"));
    OpenScratchDatabase();
    tree.Write();
  }

  // The record lines a body writes into a file of its own.
  Lines Written(const std::function<void()>& body) {
    // Resetting here and not after the export leaves the counters standing when the body is done,
    // so a test can read the totals of its latest export.
    ksged::ResetExportCounters();
    ksged::GedcomExport().showProgress = false;
    ksged::CreateExportFile("OUT.GED");
    body();
    // The text is read back from the host file, so the export has to be closed first.
    ksged::CloseExportFile();
    return RecordLines(SplitCrLf(ReadHostFile("OUT.GED")));
  }
  Lines WrittenPersons(const ksged::PersonSelection& request) {
    return Written([&] { ksged::WritePersonSelection(request); });
  }
  Lines WrittenFamily(uint16_t family) {
    return Written([&] { ksged::WriteSelection(ksged::SelectFamilyRecords(family), {}, {}); });
  }
};

// Each case builds its tree afresh and names the exact persons and families expected, so a record
// too many fails as surely as a missing one.
TEST_F(SelectionExportTest, RecordsOfEachExportInOrder) {
  struct Case {
    const char* name;
    FamilyTree (*tree)();
    // Mode, start person, generations and half-relatives, in that order; members left out of a
    // case keep the defaults of PersonSelection.
    ksged::PersonSelection request;
    Numbers persons;
    Numbers families;
  };
  // Descendants of 6 over 2 generations show the rules at work. F2 is the parents' family, F4
  // holds child 11, and F5 and F8 are the parents' families of the partners 10 and 16. F7, the
  // childless partnership with 16, is not written although 16 is. With generations 0, F6 with 14
  // and 15 joins them; with 1, F2 alone remains. Ancestors differ: there F7 is written with the
  // own marriages.
  const Case cases[] = {
      {"one person", AroundPersonSix, {PersonExportMode::OnePerson, 6}, {6}, {}},
      {"ancestors: parents' family, own marriages, the father's parents' family",
       AroundPersonSix,
       {PersonExportMode::Ancestors, 6},
       {1, 2, 3, 4, 5, 6, 7, 10, 11, 16},
       {1, 2, 4, 7}},
      {"ancestors: a father and a paternal grandfather only",
       FatherAndGrandfather,
       {PersonExportMode::Ancestors, 3},
       {1, 2, 3},
       {1, 2}},
      {"descendants, 2 generations: the child, not the grandchild",
       AroundPersonSix,
       {PersonExportMode::Descendants, 6, 2},
       {3, 5, 6, 7, 10, 11, 12, 13, 16, 17, 18},
       {2, 4, 5, 8}},
      {"descendants, every generation",
       AroundPersonSix,
       {PersonExportMode::Descendants, 6, 0},
       {3, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18},
       {2, 4, 5, 6, 8}},
      {"descendants, 1 generation: the parents' family",
       AroundPersonSix,
       {PersonExportMode::Descendants, 6, 1},
       {3, 5, 6, 7},
       {2}},
      {"descendants of a person whose only marriage is childless, without parents",
       AroundPersonSix,
       {PersonExportMode::Descendants, 21},
       {3, 5, 6, 7, 21},
       {2}},
      {"relatives with half-relatives",
       AroundPersonSix,
       {PersonExportMode::Relatives, 6, 10, true},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 23, 24},
       {1, 2, 3, 4, 5, 6, 7, 9, 11}},
      {"relatives without half-relatives: no other wife of the father or grandfather",
       AroundPersonSix,
       {PersonExportMode::Relatives, 6, 10, false},
       {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 19, 20},
       {1, 2, 4, 5, 6, 7, 9}},
      {"relatives of a person without links",
       AroundPersonSix,
       {PersonExportMode::Relatives, 22},
       {22},
       {}},
      {"ancestors of a person without links",
       AroundPersonSix,
       {PersonExportMode::Ancestors, 22},
       {22},
       {}},
      {"ancestors reached along two paths, each written once",
       CousinMarriage,
       {PersonExportMode::Ancestors, 9},
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       {1, 2, 3, 4}},
      {"relatives through a cousin marriage",
       CousinMarriage,
       {PersonExportMode::Relatives, 9},
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTree(c.tree());
    EXPECT_EQ(WrittenPersons(c.request), ExpectedRecords(c.persons, c.families));
    // The counters must agree with the records in the file, not merely with the number of links
    // followed.
    EXPECT_EQ(ksged::GedcomExport().PersonsExported, c.persons.size());
    EXPECT_EQ(ksged::GedcomExport().FamiliesExported, c.families.size());
    // The start person is loaded again.
    EXPECT_EQ(store::Store().CurrentPerson.RecordNumber, c.request.startPerson);
    // The name shows that the whole record was read back, not just its number set.
    EXPECT_EQ(store::Store().CurrentPerson.FirstName, "P" + std::to_string(c.request.startPerson));
  }
  // Neither list file is left behind.
  EXPECT_FALSE(HostFileExists("KS.TMP"));
  EXPECT_FALSE(HostFileExists("KS1.TMP"));
  EXPECT_FALSE(HostFileExists("KS2.TMP"));
}

// Children in slots 1, 2 and 20 cover the gap between filled slots; family 7 covers a couple
// without children and with the code "U".
TEST_F(SelectionExportTest, OneFamilyWritesItsMembersInSlotOrderThenTheFamily) {
  WriteTree(SlotsOneTwoAndTwenty());
  EXPECT_EQ(WrittenFamily(1), ExpectedRecords({1, 2, 3, 4, 5}, {1}));
  WriteTree(AroundPersonSix());
  EXPECT_EQ(WrittenFamily(7), ExpectedRecords({6, 16}, {7}));
  // Two persons and one family are the totals of the second export alone, since Written resets the
  // counters before each one.
  EXPECT_EQ(ksged::GedcomExport().PersonsExported, 2);
  EXPECT_EQ(ksged::GedcomExport().FamiliesExported, 1);
}

// ---- Damaged databases ----

// Every record line of a file names a record of the database that is not
// deleted, and none twice.
void ExpectSoundRecords(const Lines& records, const std::set<uint16_t>& deletedPersons,
                        const std::set<uint16_t>& deletedFamilies) {
  // The whole line is the key, so person 5 and family 5 do not clash; insert reports false in
  // second when the line was there already.
  std::set<std::string> seen;
  for (const std::string& line : records) {
    EXPECT_TRUE(seen.insert(line).second) << line << " twice";
    const bool person = line.starts_with("0 @I");
    // Four characters, "0 @I" or "0 @F", are skipped, and stoi stops at the next "@": "0 @I12@
    // INDI" gives 12.
    const int n = std::stoi(line.substr(4));
    EXPECT_GE(n, 1) << line;
    // The limits come from the database that is open now, so the check has to run before another
    // tree is written.
    EXPECT_LE(n, person ? store::PersonCount() : store::FamilyCount()) << line;
    const auto& deleted = person ? deletedPersons : deletedFamilies;
    EXPECT_FALSE(deleted.contains(static_cast<uint16_t>(n))) << line << " is deleted";
  }
}

// The damage is one-sided: a link is changed in one record while the records it concerns keep
// theirs. For the relatives of 6, deleting person 10 also loses her parents 12 and 13 with F5, and
// deleting F9 loses 19 and 20. F4 is still written, since 6 and child 11 remain.
TEST_F(SelectionExportTest, DamagedLinksAreNotFollowedAndNothingIsWrittenTwice) {
  WriteTree(AroundPersonSix());
  // Reading, changing and writing back keeps all other fields, so a deleted person still carries
  // the links an export might follow.
  const auto changePerson = [](uint16_t n, const std::function<void(store::PersonRecord&)>& f) {
    store::PersonRecord p = store::ReadPerson(n);
    f(p);
    store::WritePerson(p);
  };
  const auto changeFamily = [](uint16_t n, const std::function<void(store::FamilyRecord&)>& f) {
    store::FamilyRecord r;
    store::ReadRecord(store::StoreFile::Family, n, r);
    f(r);
    store::WriteRecord(store::StoreFile::Family, n, r);
  };
  // Links beyond both files.
  changePerson(6, [](auto& p) { p.Spouses[2] = {900, 800, "", ""}; });
  // The tree has 24 persons and 11 families, so 700 and 600 both point past the end of their
  // files.
  changePerson(5, [](auto& p) { p.FatherRecord = 700, p.ParentFamily = 600; });
  // Index 5 is the sixth slot, and ChildCount stays 1, so the bad number lies beyond the counted
  // children.
  changeFamily(4, [](auto& f) { f.Children[5] = 999; });
  // A deleted spouse with its links left, a deleted family still linked.
  changePerson(10, [](auto& p) { p.Deleted = 1; });
  changeFamily(9, [](auto& f) { f.Deleted = 1; });
  // The same child in several slots; a husband who is his own child.
  changeFamily(2, [](auto& f) { f.Children[2] = 6, f.Children[3] = 7, f.Children[7] = 6; });
  // Person 11 is the husband of family 6 and now also its second child; with the next change he is
  // his own father too, which would send an unguarded walk round for ever.
  changeFamily(6, [](auto& f) { f.Children[1] = 11; });
  changePerson(11, [](auto& p) { p.FatherRecord = 11; });
  // A spouse slot whose family names neither partner; a spouse count past
  // the slots.
  changePerson(7, [](auto& p) { p.Spouses[1] = {13, 5, "", ""}, p.SpouseCount = 9; });
  // Taken after the damage, so the comparison at the end shows that exporting neither repairs nor
  // alters the data files.
  const std::string persons = ReadHostFile("DATA/PERSON.DAT");
  const std::string families = ReadHostFile("DATA/FAMILY.DAT");

  for (uint16_t start = 1; start <= store::PersonCount(); ++start) {
    SCOPED_TRACE("start person " + std::to_string(start));
    for (const auto mode : {PersonExportMode::OnePerson, PersonExportMode::Ancestors,
                            PersonExportMode::Descendants, PersonExportMode::Relatives}) {
      // 0 asks for every generation, so no depth limit can hide a loop in the links; 10 is the
      // limited walk.
      for (const int generations : {0, 10}) {
        const Lines records = WrittenPersons({mode, start, generations});
        ExpectSoundRecords(records, {10}, {9});
        // Whatever a deleted start person yields must still pass the soundness check above, but it
        // cannot be expected to contain that person.
        if (start == 10) continue;  // deleted
        EXPECT_NE(
            std::find(records.begin(), records.end(), "0 @I" + std::to_string(start) + "@ INDI"),
            records.end());
      }
    }
  }
  for (uint16_t f = 1; f <= store::FamilyCount(); ++f)
    ExpectSoundRecords(WrittenFamily(f), {10}, {9});
  // The family listing child 6 twice writes him once.
  EXPECT_EQ(WrittenFamily(2), ExpectedRecords({3, 5, 6, 7}, {2}));
  // A deleted start record writes nothing.
  EXPECT_EQ(WrittenPersons({PersonExportMode::Relatives, 10}), Lines{});
  EXPECT_EQ(WrittenFamily(9), Lines{});
  // The relatives of 6 still reach what the damage left reachable.
  EXPECT_EQ(
      WrittenPersons({PersonExportMode::Relatives, 6}),
      ExpectedRecords({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 14, 15, 16, 23, 24}, {1, 2, 3, 4, 6, 7, 11}));
  EXPECT_EQ(ReadHostFile("DATA/PERSON.DAT"), persons);
  EXPECT_EQ(ReadHostFile("DATA/FAMILY.DAT"), families);
}

// ---- The screens ----

class SelectionScreenTest : public GedcomDirTest {
 public:
  // The base SetUp reads this flag, so it must be false before SetUp runs; the database here comes
  // from the generator instead of the scratch one.
  SelectionScreenTest() { openDatabase_ = false; }

 protected:
  void SetUp() override {
    // The base goes first because it makes the directory the generator fills and installs the key
    // hook that is copied next.
    GedcomDirTest::SetUp();
    keyHook_ = tui::Keyboard().keyHook;
    tools::GeneratorOptions options;
    options.persons = 300;
    // The fixed seed gives the same 300 persons on each run, so record numbers used in the tests,
    // such as 5 or 301, keep their meaning.
    options.seed = 11;
    options.supplementaryShare = 0.5;
    options.noteShare = 0.3;
    tools::GenerateDatabase(options, Path("").string());
  }

  // The program state as the full-screen program loads it (the fixture's
  // key hook kept).
  void LoadForScreens() {
    // The reset has to come first and the hook has to be put back after it; otherwise no screens
    // would be recorded at the keys.
    ksged::ResetProgramState();
    tui::Keyboard().keyHook = keyHook_;
    screens::LoadConfiguration();
    ksged::LoadExportOptions();
  }

  // Runs one command as a new program start would: both streams are emptied and the program state
  // is reset. Callers close the database they have open first. A result without a value means the
  // parameters were not taken as a selection command; that fails the test and returns -1.
  int Command(const std::vector<std::string>& parameters) {
    out_.str("");
    err_.str("");
    ksged::ResetProgramState();
    const auto code = ksged::RunSelectionCommandLine(parameters, out_, err_);
    EXPECT_TRUE(code.has_value());
    return code.value_or(-1);
  }

  // A person born in the tree with a few generations above.
  uint16_t PersonWithGrandparents() {
    // The search has no upper end and relies on the generated tree having such a person from
    // record 150 on. While the links are unchanged it returns the same number, so the screen and
    // the command line export the same person.
    for (uint16_t n = 150;; ++n) {
      const store::PersonRecord p = store::ReadPerson(n);
      if (p.FatherRecord != 0 && store::ReadPerson(p.FatherRecord).FatherRecord != 0) return n;
    }
  }

  // Just the DATE lines at level 1 are dropped; dates at level 2, as under an event, are still
  // compared.
  static Lines WithoutDate(Lines lines) {
    std::erase_if(lines, [](const std::string& l) { return l.starts_with("1 DATE "); });
    return lines;
  }

  std::ostringstream out_;
  std::ostringstream err_;
  decltype(tui::Keyboard().keyHook) keyHook_;
};

// F10 on a person in the relatives mode: the question, the phase lines, the
// closing message, the screen as it was before; the file is the command
// line's.
TEST_F(SelectionScreenTest, RelativesFromThePersonScreenAsTheCommandLineWritesThem) {
  LoadForScreens();
  // The list files should appear in this directory, apart from the program directory and the
  // export itself.
  config::Configuration().Config.WorkPath = "WORK";
  fs::create_directory(Path("WORK"));
  const uint16_t person = PersonWithGrandparents();
  store::ReadPerson(person, store::Store().CurrentPerson);
  // Gives the screen some content, so that restoring it can be told apart from clearing it.
  tui::WriteText(3, 10, 15, 1, "the selection screen");
  const std::string before = Screen();
  std::set<std::string> listFiles;
  // The hook is used here to watch, not to fail: returning 0 lets each call go ahead. The list
  // files are gone by the end, so their names have to be caught as they are opened.
  platform::FileFaultScope watch([&](const platform::FileCall& call) {
    if (call.kind == platform::FileCallKind::Open && call.hostPath.ends_with(".TMP"))
      listFiles.insert(fs::relative(call.hostPath, Path("")).string());
    return 0;
  });
  // The keys are queued before the call, which does not return until the export is over. Items
  // that name a key are pressed and the rest is typed. The last two Enters answer the
  // half-relatives question and the closing message.
  ScriptKeys({"Alt-D", "A\\REL", "Enter", "Enter", "F10", "F10", "Enter", "Enter"});
  fs::create_directory(Path("A"));
  EXPECT_TRUE(ksged::ExportPersonSelection(4, person));
  // No key left over means that the export asked exactly as many questions as the script answers.
  EXPECT_EQ(Term().Pending(), 0u);
  EXPECT_TRUE(ShownAtSomeKey("Export Person and Relatives"));
  EXPECT_TRUE(ShownAtSomeKey("Include half-relatives in gedcom file? "));
  ASSERT_FALSE(ScreensAtKeys().empty());
  // Screens are recorded when a key is read, so the last one was taken at the closing message and
  // holds all the phase lines.
  const std::string& done = ScreensAtKeys().back();
  for (const char* line :
       {"Looking for descendants...", "Looking for spouses and descendants of person's siblings...",
        "Looking for paternal ancestors and their collary relatives...",
        "Looking for maternal ancestors and their collary relatives...", "Looking for inlaws...",
        "Sorting temporary family record file...", "Building temporary person record file...",
        "Sorting temporary person record file...", "Action: Exporting family records...",
        "Done!  Press any key."})
    EXPECT_NE(done.find(line), std::string::npos) << line << " not in\n" << done;
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(store::Store().CurrentPerson.RecordNumber, person);
  EXPECT_EQ(listFiles, (std::set<std::string>{"WORK/KS1.TMP", "WORK/KS2.TMP"}));
  EXPECT_TRUE(test_support::HostNames(Path("WORK")).empty());
  // Command resets the program state, so options held just in memory would be lost to it; they are
  // saved before the database is closed.
  ksged::SaveExportOptions();
  store::CloseDatabase();

  fs::create_directory(Path("B"));
  EXPECT_EQ(Command({"--export-person", std::to_string(person), "B/REL.GED", "--relatives"}), 0)
      << err_.str();
  const Lines screen = SplitCrLf(ReadHostFile("A/REL.GED"));
  EXPECT_EQ(WithoutDate(SplitCrLf(ReadHostFile("B/REL.GED"))), WithoutDate(screen));
  // Guards against two nearly empty files that agree with each other.
  EXPECT_GT(RecordLines(screen).size(), 20u);
}

// The other person modes and the family screen against the command line;
// the generations prompt takes the number typed.
TEST_F(SelectionScreenTest, EveryScreenActionWritesWhatItsCommandWrites) {
  struct Case {
    int mode;
    // These go between the second F10 and the Enter that answers the closing message; a mode that
    // asks nothing has none.
    std::vector<std::string> keysAfterOptions;
    std::vector<std::string> command;
  };
  // Esc at the generations prompt keeps the default, so its file must equal that of "--descendants
  // 10". Answering N to the half-relatives question matches --no-half.
  const Case cases[] = {
      {1, {}, {}},
      {2, {}, {"--ancestors"}},
      {3, {"Alt-D", "3", "Enter"}, {"--descendants", "3"}},
      {3, {"Esc"}, {"--descendants", "10"}},
      {4, {"N"}, {"--relatives", "--no-half"}},
  };
  fs::create_directory(Path("A"));
  fs::create_directory(Path("B"));
  for (const Case& c : cases) {
    // The position in the table gives M0 to M4, so the two descendants cases do not share a file.
    // The loop variable must stay a reference for the subtraction to work.
    const std::string name = "M" + std::to_string(&c - cases);
    SCOPED_TRACE(name);
    LoadForScreens();
    const uint16_t person = PersonWithGrandparents();
    std::vector<std::string> keys = {"Alt-D", "A\\" + name, "Enter", "Enter", "F10", "F10"};
    keys.insert(keys.end(), c.keysAfterOptions.begin(), c.keysAfterOptions.end());
    keys.push_back("Enter");
    ScriptKeys(keys);
    EXPECT_TRUE(ksged::ExportPersonSelection(c.mode, person));
    EXPECT_EQ(Term().Pending(), 0u);
    store::CloseDatabase();
    std::vector<std::string> command = {"--export-person", std::to_string(person),
                                        "B/" + name + ".GED"};
    command.insert(command.end(), c.command.begin(), c.command.end());
    EXPECT_EQ(Command(command), 0) << err_.str();
    EXPECT_EQ(WithoutDate(SplitCrLf(ReadHostFile("B/" + name + ".GED"))),
              WithoutDate(SplitCrLf(ReadHostFile("A/" + name + ".GED"))));
  }
  // The recorded screens pile up over all the cases, so one look after the loop is enough.
  EXPECT_TRUE(ShownAtSomeKey("Export how many generations? "));

  LoadForScreens();
  ScriptKeys({"Alt-D", "A\\FAM", "Enter", "Enter", "F10", "F10", "Enter"});
  EXPECT_TRUE(ksged::ExportFamilySelection(5));
  EXPECT_EQ(store::Store().CurrentFamily.RecordNumber, 5);
  // The closing message is still on the screen after the call, whereas the person export puts the
  // earlier screen back.
  EXPECT_EQ(tui::ReadText(4, 25, 24), "Done!  Press any key. ");
  store::CloseDatabase();
  EXPECT_EQ(Command({"--export-family", "5", "B/FAM.GED"}), 0) << err_.str();
  EXPECT_EQ(WithoutDate(SplitCrLf(ReadHostFile("B/FAM.GED"))),
            WithoutDate(SplitCrLf(ReadHostFile("A/FAM.GED"))));

  // ESC at the file name: no file, the screen as it was.
  LoadForScreens();
  const std::string before = Screen();
  ScriptKeys({"Esc"});
  // False tells the caller that nothing was exported.
  EXPECT_FALSE(ksged::ExportPersonSelection(2, PersonWithGrandparents()));
  EXPECT_EQ(Screen(), before);
}

// ---- Full disks ----

TEST_F(SelectionScreenTest, FullDiskWhileAListOrTheFileIsWritten) {
  LoadForScreens();
  const std::string person = std::to_string(PersonWithGrandparents());
  // The database was loaded just to pick a person; the command works on the files from a fresh
  // state.
  store::CloseDatabase();
  struct Case {
    const char* name;
    const char* hostFile;  // the file whose writes fail
  };
  // The export is written under a temporary name starting with ".OUT.GED.", which is why that is
  // matched and why the old OUT.GED can outlive a failure.
  const Case cases[] = {
      {"family list", "/KS1.TMP"}, {"person list", "/KS2.TMP"}, {"GEDCOM file", "/.OUT.GED."}};
  WriteHostFile("OUT.GED", "the old export");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> before = test_support::HostNames(Path(""));
    const std::string persons = ReadHostFile("DATA/PERSON.DAT");
    const std::string families = ReadHostFile("DATA/FAMILY.DAT");
    // Opening still succeeds and writing fails, so the half-made file already exists and has to be
    // cleaned up. The scope ends with each pass, so one case's fault does not reach the next.
    platform::FileFaultScope full([&c](const platform::FileCall& call) {
      return call.kind == platform::FileCallKind::Write &&
                     call.hostPath.find(c.hostFile) != std::string::npos
                 ? ENOSPC
                 : 0;
    });
    // The old export is in the way, so --force is needed to get as far as writing.
    EXPECT_EQ(Command({"--export-person", person, "OUT.GED", "--relatives", "--force"}), 101);
    EXPECT_NE(err_.str().find("Disk write error"), std::string::npos) << err_.str();
    EXPECT_EQ(ReadHostFile("OUT.GED"), "the old export");
    EXPECT_EQ(test_support::HostNames(Path("")), before);  // no list file left
    EXPECT_EQ(ReadHostFile("DATA/PERSON.DAT"), persons);
    EXPECT_EQ(ReadHostFile("DATA/FAMILY.DAT"), families);
  }
}

// ---- The command line ----

TEST_F(SelectionScreenTest, CommandLineRefusals) {
  struct Case {
    std::vector<std::string> parameters;
    const char* message;  // part of the message on standard error
  };
  // The first group fails on the parameters alone: 65536 is one more than 16 bits hold, --no-half
  // needs --relatives, and the shortened --relative is not accepted. The last four are well formed
  // but name no record: 0 is never a record, and 301 is one past the 300 generated persons.
  const Case cases[] = {
      {{"--export-person"}, "usage"},
      {{"--export-person", "5"}, "usage"},
      {{"--export-person", "x", "OUT.GED"}, "usage"},
      {{"--export-person", "65536", "OUT.GED"}, "usage"},
      {{"--export-person", "5", "OUT.GED", "B.GED"}, "usage"},
      {{"--export-person", "5", "OUT.GED", "--ancestors", "--relatives"}, "usage"},
      {{"--export-person", "5", "OUT.GED", "--descendants"}, "usage"},
      {{"--export-person", "5", "OUT.GED", "--descendants", "100"}, "usage"},
      {{"--export-person", "5", "OUT.GED", "--no-half"}, "usage"},
      {{"--export-person", "5", "OUT.GED", "--relative"}, "usage"},
      {{"--export-family", "5", "OUT.GED", "--ancestors"}, "usage"},
      {{"--export-person", "0", "OUT.GED"}, "person record 0 "},
      {{"--export-person", "301", "OUT.GED"}, "person record 301 does not exist"},
      {{"--export-family", "0", "OUT.GED"}, "family record 0 "},
      {{"--export-family", "9999", "OUT.GED"}, "family record 9999 does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters.back());
    EXPECT_EQ(Command(c.parameters), 2);
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    EXPECT_FALSE(HostFileExists("OUT.GED"));
  }
  // Called directly because Command treats a missing value as a failure; here it is the right
  // answer, leaving the parameters to another command.
  EXPECT_EQ(ksged::RunSelectionCommandLine({"--export-all", "OUT.GED"}, out_, err_), std::nullopt);
}

TEST_F(SelectionScreenTest, CommandLineDeletedRecordsAndExistingFiles) {
  LoadForScreens();
  store::PersonRecord p = store::ReadPerson(7);
  p.Deleted = 1;
  store::WritePerson(p);
  store::FamilyRecord f;
  store::ReadRecord(store::StoreFile::Family, 3, f);
  f.Deleted = 1;
  store::WriteRecord(store::StoreFile::Family, 3, f);
  // Closed so that the commands below open the database themselves and find the deletion marks on
  // disk.
  store::CloseDatabase();
  EXPECT_EQ(Command({"--export-person", "7", "OUT.GED", "--ancestors"}), 2);
  EXPECT_NE(err_.str().find("person record 7 is deleted"), std::string::npos) << err_.str();
  EXPECT_EQ(Command({"--export-family", "3", "OUT.GED"}), 2);
  EXPECT_NE(err_.str().find("family record 3 is deleted"), std::string::npos) << err_.str();
  EXPECT_FALSE(HostFileExists("OUT.GED"));

  WriteHostFile("OUT.GED", "precious");
  // Without --force an existing target is refused with 80, the DOS code for a file that exists,
  // and its content stays.
  EXPECT_EQ(Command({"--export-family", "4", "OUT.GED"}), 80);
  EXPECT_EQ(ReadHostFile("OUT.GED"), "precious");
  // The file name stands where the record number belongs and no target follows, so the parameters
  // are refused.
  EXPECT_EQ(Command({"--export-person", "DATA/PERSON.DAT"}), 2);
  // Even --force does not allow a data file of the database to be overwritten; 5 is the DOS code
  // for access denied.
  EXPECT_EQ(Command({"--export-person", "8", "DATA/PERSON.DAT", "--force"}), 5);
  // The switch is also accepted ahead of the command.
  EXPECT_EQ(Command({"--force", "--export-family", "4", "OUT.GED"}), 0) << err_.str();
  EXPECT_NE(out_.str().find("OUT.GED: "), std::string::npos);
  EXPECT_NE(out_.str().find(" families"), std::string::npos);
  const Lines records = RecordLines(SplitCrLf(ReadHostFile("OUT.GED")));
  // Stops the test here if there are no records, since back() on an empty vector is undefined.
  ASSERT_FALSE(records.empty());
  // The family follows its members, so it is the last record in the file.
  EXPECT_EQ(records.back(), "0 @F4@ FAM");
}

}  // namespace
}  // namespace gedcom_test
