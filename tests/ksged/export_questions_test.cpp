// The Ancestral File question, the notes question and the options screen.
#include "ksged/export_questions.h"

#include "export_test_fixture.h"

namespace gedcom_test {
namespace {

// The empty subclass only gives these tests a suite name of their own; the scripted keys and the
// screen helpers come from the shared fixture.
class ExportQuestionsTest : public GedcomDirTest {};

TEST_F(ExportQuestionsTest, OptionsScreenBindsEveryRowToItsOption) {
  // The name must be set before the screen is drawn, because row 7 below expects it inside its
  // question.
  config::Configuration().Settings.Event1Name = "Confirmation";
  // Field 1 to Yes, up from the first row to the last (strip blank lines),
  // ESC refused, then down from the last row to the first and on to the
  // second (unique data) to No.
  ScriptKeys({"Y", "Up", "Y", "Esc", "Down", "Down", "N", "F10"});
  ksged::AskExportOptions();
  // An empty queue proves that ESC did not end the screen; otherwise the keys after it would still
  // be waiting.
  EXPECT_EQ(Term().Pending(), 0u);
  const ksged::ExportOptions& o = Options();
  EXPECT_TRUE(o.ReplaceForeignChars);
  EXPECT_TRUE(o.StripBlankLines);
  EXPECT_FALSE(o.ExportUniqueData);
  EXPECT_FALSE(o.CombineNotes);
  EXPECT_TRUE(o.ExportEvent1 && o.ExportMisc && o.ExportExternalNotes);

  // This is the screen as the first key was awaited, so it shows the preset answers: foreign
  // characters still read N here although the option ends up true.
  const std::string& first = ScreensAtKeys().front();
  EXPECT_NE(first.find("F1=Help   Press F10 when you are done adjusting these settings."),
            std::string::npos);
  // Pairs of screen row, counted from 1, and question text; the text is searched verbatim,
  // spelling included.
  const std::vector<std::pair<int, std::string>> rows = {
      {5, "Should foreign characters be stripped out?"},
      {7, "Export Confirmation information?"},
      {8, "Export Christening information?"},
      {10, "Export Last Known Address information?"},
      {11, "Export Name Change information?"},
      {16, "Export Miscelaneous information?"},
      {20, "IF notes are exported, strip blank lines?"},
  };
  const Lines lines = SplitRows(first);
  // The highest row read below is 20, index 19, so a shorter screen must stop the test here before
  // the indexing.
  ASSERT_GE(lines.size(), 20u);
  for (const auto& [row, question] : rows) {
    EXPECT_EQ(lines[row - 1].find(question), 2u) << row;  // column 3
  }
  // The answers stand in column 55: unique data Y, foreign characters N.
  EXPECT_EQ(lines[4].substr(54, 1), "N");
  EXPECT_EQ(lines[5].substr(54, 1), "Y");
  // Afterwards the work area is cleared and the progress line drawn.
  EXPECT_EQ(Screen().find("Should foreign"), std::string::npos);
  EXPECT_EQ(Row(21).find("Action:"), 2u);
  // The gaps leave room for the counters: from column 3, "Line:" and 14 blanks put "Persons
  // exported:" at column 22.
  EXPECT_EQ(Row(22).find("Line:              Persons exported:            Families exported:"), 2u);
}

TEST_F(ExportQuestionsTest, HelpWindowOfEachField) {
  for (int field = 1; field <= ksged::kOptionQuestions; ++field) {
    SCOPED_TRACE(field);
    // Each call starts on field 1, so field n takes n - 1 steps down. Field 3 gives Down, Down,
    // F1, Enter, F10, and the last screen but one is the one at Enter, inside the help.
    std::vector<std::string> keys(static_cast<size_t>(field - 1), "Down");
    keys.insert(keys.end(), {"F1", "Enter", "F10"});
    ScriptKeys(keys);
    ksged::AskExportOptions();
    // The screen while the help window waited for its key.
    const std::string& help = ScreensAtKeys()[ScreensAtKeys().size() - 2];
    EXPECT_NE(help.find(std::string(ksged::OptionHelpTitle(field))), std::string::npos);
    EXPECT_NE(help.find(" press any key "), std::string::npos);
  }
  // The loop compares the screen with the title function itself, so a wrong title would pass
  // there; these literals pin three of them.
  EXPECT_EQ(ksged::OptionHelpTitle(13), " Export Other Information ");
  EXPECT_EQ(ksged::OptionHelpTitle(14), " Exporting External Notes ");
  EXPECT_EQ(ksged::OptionHelpTitle(1), " Replace Foreign Characters ");
}

TEST_F(ExportQuestionsTest, HelpOfOtherInformationHidesTheCursor) {
  bool hiddenInHelp = false;
  bool visibleInOwnHelp = false;
  int keyNumber = 0;
  // The hook sees the cursor as each key is read, before the program acts on it. Both flags start
  // false, so a run that never reaches key 4 or key 8 fails.
  tui::Keyboard().keyHook = [&](uint8_t&) {
    ++keyNumber;
    const tui::CursorInfo cursor = tui::GetCursor();
    const bool hidden = cursor.start == 0 && cursor.end == 0;
    if (keyNumber == 4) hiddenInHelp = hidden;       // the help of field 3
    if (keyNumber == 8) visibleInOwnHelp = !hidden;  // the help of field 1
  };
  ScriptKeys({"Down", "Down", "F1", "Enter", "Up", "Up", "F1", "Enter", "F10"});
  ksged::AskExportOptions();
  EXPECT_TRUE(hiddenInHelp);
  EXPECT_TRUE(visibleInOwnHelp);
}

TEST_F(ExportQuestionsTest, AncestralFileYesForcesTheSubmissionOptions) {
  // Unique data, combined notes and census start opposite to what a submission forces, so the
  // checks cannot pass on values left alone.
  Options().ExportUniqueData = true;
  Options().CombineNotes = false;
  Options().ExportCensus = false;
  Options().ExportExternalNotes = false;
  ScriptKeys({"Y", "Enter"});
  ksged::AskAncestralFile();
  EXPECT_TRUE(ShownAtSomeKey("Is this an Ancestral File submission? "));
  EXPECT_TRUE(ShownAtSomeKey("Ancestral File is a large genealogical database that is maintained"));
  EXPECT_TRUE(ShownAtSomeKey("Enter the letter Y or the letter N"));
  EXPECT_TRUE(ksged::ExportState().AncestralFileSubmission);
  const ksged::ExportOptions& o = Options();
  EXPECT_TRUE(o.ReplaceForeignChars && o.StripBlankLines && o.CombineNotes &&
              o.ExportInternalNotes && o.ExportCensus);
  EXPECT_FALSE(o.ExportUniqueData);
  EXPECT_FALSE(o.ExportExternalNotes);  // asked separately
  // The explanation is gone once the question is answered, which is why the texts above are looked
  // up in the screens kept at each key.
  EXPECT_EQ(Screen().find("Ancestral File is"), std::string::npos);
}

TEST_F(ExportQuestionsTest, AncestralFileNoKeepsTheOptions) {
  Options().ExportCensus = false;
  // ENTER alone takes the preset answer, which is No.
  ScriptKeys({"Enter"});
  ksged::AskAncestralFile();
  EXPECT_FALSE(ksged::ExportState().AncestralFileSubmission);
  EXPECT_FALSE(Options().ExportCensus);
  EXPECT_TRUE(Options().ExportUniqueData);
}

TEST_F(ExportQuestionsTest, IncludeNotesStartsAtTheStoredAnswer) {
  // Both stored values are tried, since a fixed preset would agree with one of them.
  for (bool stored : {true, false}) {
    SCOPED_TRACE(stored);
    Options().ExportExternalNotes = stored;
    ScriptKeys({"Enter"});
    ksged::AskIncludeNotes();
    EXPECT_EQ(Options().ExportExternalNotes, stored);
  }
  ScriptKeys({"N", "Enter"});
  ksged::AskIncludeNotes();
  EXPECT_FALSE(Options().ExportExternalNotes);
  EXPECT_TRUE(ShownAtSomeKey("Include notes in the submission? "));
  EXPECT_EQ(Row(22).find("Line:"), 2u);
}

}  // namespace
}  // namespace gedcom_test
