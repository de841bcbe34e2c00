/*
 * Runs the whole program through RunKsged on a headless terminal and checks what it leaves behind:
 * exit code, printed text, screen and files. Except in the case without a configuration, a test
 * first generates a database in the program directory. Keys must be queued before the run, because
 * RunKsged returns only once the program has ended. Afterwards the last screen is read from the
 * grid, and earlier screens from the snapshots, of which there is one for each key read.
 */
#include "ksged/ksged_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "config/palette.h"
#include "ksged/export_options.h"
#include "ksged/main_menu.h"
#include "ksged/selection_entries.h"
#include "platform/file_faults.h"
#include "platform/headless_backend.h"
#include "tests/support/program_directory.h"
#include "tools/database_generator.h"
#include "tui/screen.h"
#include "tui/toolkit.h"

namespace ksged {
namespace {

using ksged_test::ProgramDirectoryTest;
using ksged_test::TextAt;

class KsgedProgram : public ProgramDirectoryTest {
 protected:
  // The returned counts are needed for expected texts, because the number of families is the
  // generator's choice and not an option set here.
  tools::GeneratedDatabase Generate(tools::GeneratorOptions options = {}) {
    return tools::GenerateDatabase(options, root_.string());
  }
  // Returns the program's exit code. Printed text is added to out_, which is not cleared here, so
  // a test that runs twice and compares the text must empty it in between.
  int Run(const std::vector<std::string>& parameters = {}) {
    KsgedStartup startup;
    startup.out = &out_;
    return RunKsged(parameters, startup);
  }
  // Takes all 80 columns, so an index into the string plus 1 is the screen column.
  static std::string Row(int row) { return tui::ReadText(1, 80, row); }
  // The row on which an entry of the menu stands (0 when it is not shown).
  static int RowOfEntry(int entry) {
    // The number, a blank and the item text, which has its own leading blank and is padded: entry
    // 3 is looked for as "3  Export One Person" and 17 blanks. The number alone would match other
    // text on the screen.
    const std::string item = std::to_string(entry) + " " + MainMenuItem(entry);
    for (int row = 1; row <= 25; ++row)
      if (Row(row).find(item) != std::string::npos) return row;
    return 0;
  }
  // Gives the column of the entry's number, counted from 1: found at index 20, it stands in column
  // 21. The entry must be on the screen, since the row 0 that RowOfEntry gives otherwise is no
  // screen row.
  static int ColumnOfEntry(int entry) {
    const std::string item = std::to_string(entry) + " " + MainMenuItem(entry);
    return static_cast<int>(Row(RowOfEntry(entry)).find(item)) + 1;
  }
  static uint8_t AttrAt(int column, int row) { return Grid().At(column, row).attr; }

  std::ostringstream out_;
};

TEST_F(KsgedProgram, WithoutConfigurationPrintsTheMessageAndCreatesNothing) {
  for (const std::vector<std::string>& parameters :
       {std::vector<std::string>{}, std::vector<std::string>{"MONO"}}) {
    // Both passes write to the same stream, so without this the second comparison would see the
    // message twice.
    out_.str("");
    // The script is empty: any attempt to read a key would fail the test.
    EXPECT_EQ(Run(parameters), 0);
    EXPECT_EQ(out_.str(),
              "CONFIG.DAT file not found!  It must be in the same directory as KSGED.EXE\n"
              "\n"
              "If you have not run KINSTEAD.EXE at least once, you must do so to create the\n"
              "data files.\n");
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(Term().PresentCount(), 0) << "nothing is drawn";
  }
}

TEST_F(KsgedProgram, MenuShowsTheFrameVersionAndDatabase) {
  const auto db = Generate();
  Term().Script({"Esc"});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(tui::ReadText(4, 14, 2), "Gedcom Menu");
  EXPECT_EQ(tui::ReadText(73, 77, 2), "v1.15");
  // ReadText takes the first and last column, both included, so a text of n characters from column
  // 4 ends at 3 + n. In the same way the five characters of the version fill columns 73 to 77.
  EXPECT_EQ(tui::ReadText(4, 3 + static_cast<int>(MainMenuFooter().size()), 24), MainMenuFooter());
  EXPECT_EQ(tui::ReadText(4, 5, 24).substr(0, 2), "F1");
  EXPECT_EQ(MainMenuFooter().substr(9, 2), "\x18\x19");
  const std::string line =
      "Current database : DEMO (200 persons, " + std::to_string(db.families) + " families)";
  EXPECT_EQ(tui::ReadText(3, 2 + static_cast<int>(line.size()), 4), line);
  EXPECT_EQ(tui::ReadText(3, 54, 5), "Description      : Generated database of 200 persons");
  EXPECT_EQ(tui::ReadText(3, 26, 6), "Path to data     : DATA\\");
  EXPECT_EQ(AttrAt(3, 4), tui::MakeAttr(tui::LightGray, tui::Blue));
  EXPECT_EQ(AttrAt(73, 2), tui::MakeAttr(15, 4));
  EXPECT_EQ(Grid().At(80, 25).ch, 'R') << "the generated database awaits reindexing";
  // The eight entries in order on consecutive rows, 35 characters each.
  const int first = RowOfEntry(1);
  // Must stop the test here: with no entry shown, first would be 0 and the check of entry 1 below
  // would pass as 0 == 0.
  ASSERT_NE(first, 0) << ScreenText();
  for (int entry = 1; entry <= 8; ++entry) EXPECT_EQ(RowOfEntry(entry), first + entry - 1);
  // 18 characters of text and 17 blanks make up the width of 35.
  EXPECT_EQ(MainMenuItem(3), " Export One Person" + std::string(17, ' '));
  // The column found is that of the number; a blank follows it, so 2 further on is the first
  // character of the item text.
  EXPECT_EQ(AttrAt(ColumnOfEntry(1) + 2, first), tui::MakeAttr(14, 0)) << "the bar on entry 1";
}

TEST_F(KsgedProgram, F1ShowsTheHelpWindowAndAnyKeyClosesIt) {
  Generate();
  // Snapshot 0 is the menu as F1 is read, 1 the help window as "x" is read, and 2 the menu again
  // as Esc is read.
  Term().Script({"F1", "x", "Esc"});
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(Term().Snapshots().size(), 3u);
  const platform::ScreenGrid& help = Term().Snapshots()[1];
  EXPECT_EQ(TextAt(help, 12, 8, 8), " Gedcom ");
  EXPECT_EQ(help.At(12, 8).attr, tui::MakeAttr(tui::Black, tui::LightGray));
  for (int i = 0; i < 8; ++i) {
    const std::string_view line = MainMenuHelpLines()[i];
    EXPECT_EQ(TextAt(help, 12, 9 + i, line.size()), line);
    EXPECT_EQ(help.At(12, 9 + i).attr, tui::MakeAttr(tui::LightGray, tui::Red));
  }
  EXPECT_EQ(MainMenuHelpLines()[1], "uses the Gedcom v2.1/v2.2 specifcation, which is supported");
  EXPECT_EQ(help.At(10, 12).ch, 179) << "single frame on the left edge";
  EXPECT_EQ(help.At(71, 17).ch, 217) << "bottom right corner";
  EXPECT_EQ(help.At(10, 12).attr, tui::MakeAttr(tui::White, tui::Red));
  // After the key the menu is back as it was.
  EXPECT_EQ(ScreenText().find("Gedcom v2.1/v2.2"), std::string::npos);
  EXPECT_EQ(platform::ScreenText(Term().Snapshots()[2]),
            platform::ScreenText(Term().Snapshots()[0]));
}

// A typed character of code 187 is not F1.
TEST_F(KsgedProgram, TypedHighCharacterDoesNotOpenTheHelp) {
  Generate();
  // Comes before Esc on purpose: had it opened the help, Esc would only close that window and the
  // menu would be left waiting with no key to read.
  Term().Press({187, true});
  Term().Script({"Esc"});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Term().Pending(), 0u);
  EXPECT_EQ(ScreenText().find("Gedcom v2.1/v2.2"), std::string::npos);
}

// Entries 3-7 open the selection screens with their titles, footers and
// help texts; F10 shows that the export is not there yet; ESC goes back.
TEST_F(KsgedProgram, ExportEntriesOpenTheirSelectionScreens) {
  // Title and footer are compared over their own length only, so a shortened text checks just the
  // start of the row.
  struct Entry {
    int entry;
    std::string_view title, footer, whatIsItRow3, exportKey;
  };
  const Entry entries[] = {
      {3, "Export Individual", "F1=Help  F5-F9=Search Windows  F10=Export Person  ESC=Exit",
       "The GEDCOM file will hold all personal information about the individual,",
       "F10 = Begin gedcom export."},
      {4, "Export Individual and Ancestors", "F1=Help  F5-F9=Search Windows  F10=Export Person",
       "The GEDCOM file will hold all information about the individual, his or",
       "F10 = Begin gedcom export."},
      {5, "Export Individual and Descendants", "F1=Help  F5-F9=Search Windows", "her parents",
       "F10 = Begin gedcom export."},
      {6, "Export Individual and Relatives", "F1=Help  F5-F9=Search Windows", "   ",
       "F10 = Begin gedcom export."},
      {7, "Export Family", "F1=Help  F6-F9=Search Windows  F10=Export Family  ESC=Exit",
       "The GEDCOM file will hold all personal information about the individuals,",
       "F10 = Export family."},
  };
  Generate();
  for (const Entry& e : entries) {
    Term().Type(std::to_string(e.entry));
    // With the digit typed before them these are eight keys for each entry. The digit opens the
    // screen without Enter, F1 and Esc open and close the help, "1" and Enter choose a record, F10
    // brings up the prompt, and the two Esc leave the prompt and the screen.
    Term().Script({"F1", "Esc", "1", "Enter", "F10", "Esc", "Esc"});
  }
  Term().Script({"Esc"});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Term().Pending(), 0u);
  // Eight snapshots for each of the five entries and one for the last Esc, 41 in all. The indexes
  // below rely on this: 8 * i + k is the screen on which key k of entry i was read, so k = 1 is
  // the selection screen, 2 the help and 6 the prompt.
  ASSERT_EQ(Term().Snapshots().size(), 8 * std::size(entries) + 1);
  for (size_t i = 0; i < std::size(entries); ++i) {
    const Entry& e = entries[i];
    const platform::ScreenGrid& screen = Term().Snapshots()[8 * i + 1];
    EXPECT_EQ(TextAt(screen, 4, 2, e.title.size()), e.title) << e.entry;
    EXPECT_EQ(TextAt(screen, 4, 24, e.footer.size()), e.footer) << e.entry;
    const platform::ScreenGrid& help = Term().Snapshots()[8 * i + 2];
    const std::string helpText = platform::ScreenText(help);
    // The text given for entry 5 stands on row 4, whatever the field's name says.
    if (e.entry == 5) {
      EXPECT_EQ(TextAt(help, 3, 4, e.whatIsItRow3.size()), e.whatIsItRow3) << helpText;
    } else {
      EXPECT_EQ(TextAt(help, 3, 3, e.whatIsItRow3.size()), e.whatIsItRow3) << helpText;
    }
    EXPECT_NE(helpText.find(e.exportKey), std::string::npos) << helpText;
    // F10 starts the export: its file name prompt, left with ESC.
    const platform::ScreenGrid& prompt = Term().Snapshots()[8 * i + 6];
    EXPECT_NE(platform::ScreenText(prompt).find("Type the name of the gedcom file to create"),
              std::string::npos)
        << platform::ScreenText(prompt);
  }
}

TEST_F(KsgedProgram, AFamilyExportEndsWithDoneAndTheShorterFooter) {
  Generate();
  // Entry 7, family 1, F10: the file name, the questions at their answers,
  // "Done!  Press any key.", then the screen with the shorter footer.
  Term().Type("7");
  Term().Script({"1", "Enter", "F10"});
  Term().Type("FAM1");
  // No Ancestral File submission, the submitter and the options as they
  // stand, the key for "Done!", then ESC out of the screen and the menu.
  Term().Script({"Enter", "Enter", "F10", "F10", "Enter", "Esc", "Esc"});
  EXPECT_EQ(Run(), 0) << platform::ScreenText(Grid());
  const auto& shots = Term().Snapshots();
  // Looks for the footer text instead of a fixed index, so the number of keys read before it does
  // not matter.
  const auto done = std::find_if(shots.begin(), shots.end(), [](const platform::ScreenGrid& g) {
    return TextAt(g, 4, 24, 21) == "Done!  Press any key.";
  });
  ASSERT_NE(done, shots.end());
  EXPECT_EQ(done->At(4, 24).attr & tui::kBlinkBit, tui::kBlinkBit);
  // Starting behind the "Done!" screen proves the order of the two; done + 1 is valid because the
  // assertion above ruled out the end.
  const auto after = std::find_if(done + 1, shots.end(), [](const platform::ScreenGrid& g) {
    return TextAt(g, 4, 24, 36) == "F1=Help  F10=Export Family  ESC=Exit";
  });
  EXPECT_NE(after, shots.end());
  EXPECT_TRUE(std::filesystem::exists(Path("FAM1.GED")));
}

TEST_F(KsgedProgram, TheBarReturnsToTheEntryLastChosen) {
  Generate();
  // Six steps down from entry 1 reach entry 7. Enter opens its screen, the first Esc returns to
  // the menu and the second ends the program.
  Term().Script({"Down", "Down", "Down", "Down", "Down", "Down", "Enter", "Esc", "Esc"});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Term().Pending(), 0u);
  const uint8_t bar = tui::MakeAttr(14, 0);
  EXPECT_EQ(AttrAt(ColumnOfEntry(7) + 2, RowOfEntry(7)), bar);
  EXPECT_NE(AttrAt(ColumnOfEntry(1) + 2, RowOfEntry(1)), bar);
}

TEST_F(KsgedProgram, EscSavesTheOptionsClosesAndRestoresTheCursor) {
  Generate();
  // The main program's margins, read at the start, are written back when the
  // database is closed, over whatever MARGINS.DAT came to hold meanwhile.
  std::vector<uint8_t> margins(100, 0);
  // Marks the first and the last byte, so a copy that is cut short or shifted shows up in the
  // comparison.
  margins[0] = 42;
  margins[99] = 7;
  WriteBytes("MARGINS.DAT", margins);
  // Runs while the program is about to read Esc, thus after the margins were loaded and before the
  // closing writes them back. The zeros would remain if the closing did not write.
  Term().BeforeNextKey([this] { WriteBytes("MARGINS.DAT", std::vector<uint8_t>(100, 0)); });
  Term().Script({"Esc"});
  EXPECT_EQ(Run(), 0);
  std::vector<uint8_t> expected(kExportOptionsSize, 1);
  for (size_t zero : {0, 62, 63, 66, 67}) expected[zero] = 0;
  EXPECT_EQ(ReadBytes("KSGED.DAT"), expected);
  EXPECT_FALSE(store::IsStoreFileOpen(store::StoreFile::Person));
  EXPECT_EQ(ReadBytes("MARGINS.DAT"), margins);
  EXPECT_EQ(Grid().cursor.column, 1);
  EXPECT_EQ(Grid().cursor.row, 25);
  EXPECT_FALSE(Grid().cursor.Hidden());
  EXPECT_TRUE(Term().WasShutDown());
}

TEST_F(KsgedProgram, OptionsOfAnEarlierRunSurviveARun) {
  Generate();
  // Mostly zeros, where the options saved in the test above are mostly ones, so defaults written
  // over the file would be noticed.
  std::vector<uint8_t> saved(kExportOptionsSize, 0);
  // A length byte followed by that many characters, here the five of "X.GED".
  saved[0] = 5;
  for (int i = 0; i < 5; ++i) saved[1 + i] = static_cast<uint8_t>("X.GED"[i]);
  saved[56] = 1, saved[70] = 3;
  WriteBytes("KSGED.DAT", saved);
  Term().Script({"Esc"});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadBytes("KSGED.DAT"), saved);
}

TEST_F(KsgedProgram, MonoParameterInAnyCaseSelectsTheMonochromeSet) {
  // Covers the parameter in second place and a longer word that only begins with it. The last case
  // follows monochrome runs and expects colour, so the choice must not carry over from one run to
  // the next.
  const struct {
    std::vector<std::string> parameters;
    bool mono;
  } kCases[] = {
      {{}, false},           {{"MONO"}, true},        {{"mono"}, true},
      {{"x", "MoNo"}, true}, {{"monochrome"}, false},
  };
  Generate();
  for (const auto& c : kCases) {
    Term().Script({"Esc"});
    EXPECT_EQ(Run(c.parameters), 0);
    const uint8_t title = c.mono ? tui::MakeAttr(0, 7) : tui::MakeAttr(15, 4);
    EXPECT_EQ(AttrAt(4, 2), title) << ::testing::PrintToString(c.parameters);
    EXPECT_EQ(config::Palette().TitleBarBg, c.mono ? 7 : 4);
  }
}

TEST_F(KsgedProgram, MoreDeletedThanRecordsShowsNegativeCounts) {
  tools::GeneratorOptions options;
  options.persons = 10;
  options.deletedPersons = 12;
  // More than the database holds, as with the persons, where 10 - 12 gives the -2 expected below.
  options.deletedFamilies = 65535;
  const auto db = Generate(options);
  Term().Script({"Esc"});
  EXPECT_EQ(Run(), 0);
  // The cast to int comes before the subtraction so that the result is a signed, negative number.
  const std::string expected = "Current database : DEMO (-2 persons, " +
                               std::to_string(static_cast<int>(db.families) - 65535) + " families)";
  EXPECT_EQ(tui::ReadText(3, 2 + static_cast<int>(expected.size()), 4), expected);
}

TEST_F(KsgedProgram, AFatalFileFailureEndsWithItsNumber) {
  Generate();
  // A directory of this name cannot be opened as the options file, which makes the program fail
  // with error 5.
  std::filesystem::create_directory(Path("KSGED.DAT"));
  Term().Script({"x"});  // the key the error report waits for
  EXPECT_EQ(Run(), 5);
  EXPECT_NE(ScreenText().find("Runtime error"), std::string::npos) << ScreenText();
  EXPECT_TRUE(Term().WasShutDown());
}

// The largest database opens at once: the menu shows its 65,535 persons
// without a scan of PERSON.DAT (45 MB); less than 1 % of it is read.
// bench/open_bench times the opening.
TEST_F(KsgedProgram, LargestDatabaseOpensWithoutReadingThePersons) {
  tools::GeneratorOptions options;
  options.persons = 65535;
  const auto db = Generate(options);
  Term().Script({"Esc"});
  uint64_t personBytesRead = 0;
  {
    // Serves only to count: the function returns 0 for each call and the run still succeeds. The
    // inner block ends the counting right after the run, and the total is declared outside it to
    // outlive the scope.
    platform::FileFaultScope countReads([&](const platform::FileCall& call) {
      if (call.kind == platform::FileCallKind::Read && call.hostPath.ends_with("PERSON.DAT"))
        personBytesRead += call.size;
      return 0;
    });
    EXPECT_EQ(Run(), 0);
  }
  EXPECT_NE(Row(4).find("(65535 persons, " + std::to_string(db.families) + " families)"),
            std::string::npos)
      << Row(4);
  // 696 bytes for each of 65,536 records are 45,613,056 bytes, so the limit is 456,130.
  EXPECT_LT(personBytesRead, 696u * 65536 / 100);
}

}  // namespace
}  // namespace ksged
