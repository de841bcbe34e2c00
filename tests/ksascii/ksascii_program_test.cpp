// The KSASCII program as a whole on the headless terminal: the missing
// configuration, the "Ascii Export Menu" with its help, an export from the
// menu, and a fatal failure that ends with its DOS number.
#include "ksascii/ksascii_program.h"

#include <sstream>

#include "ksascii/main_menu.h"
#include "ksascii_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/program_directory.h"
#include "tui/screen.h"

namespace ksascii_test {
namespace {

class KsasciiProgramTest : public KsasciiTest {
 protected:
  // The program resets the keyboard's hooks: the screens at each key are
  // kept by the backend.
  void SetUp() override {
    KsasciiTest::SetUp();
    auto backend = std::make_unique<ksged_test::SnapshotBackend>();
    snapshots_ = backend.get();
    platform::InstallBackend(std::move(backend));
  }
  void Keys(const std::vector<std::string>& items) { test_support::ScriptKeys(*snapshots_, items); }
  std::vector<std::string> Snapshots() const {
    std::vector<std::string> texts;
    for (const platform::ScreenGrid& grid : snapshots_->Snapshots())
      texts.push_back(platform::ScreenText(grid));
    return texts;
  }
  int Run(const std::vector<std::string>& parameters = {}) {
    store::CloseDatabase();
    screens::ProgramStartup startup;
    startup.out = &out_;
    return ksascii::RunKsascii(parameters, startup);
  }
  std::ostringstream out_;
  ksged_test::SnapshotBackend* snapshots_ = nullptr;
};

TEST_F(KsasciiProgramTest, WithoutConfigurationPrintsTheMessageAndCreatesNothing) {
  std::filesystem::remove(Path("CONFIG.DAT"));
  const std::vector<std::string> names = test_support::HostNames(Root());
  EXPECT_EQ(Run({"MONO"}), 0);  // the script is empty: no key may be read
  EXPECT_EQ(out_.str(),
            "This utility program works with the Kinstead v1.15 genealogy\n"
            "program's data files.  It is a KST data to ASCII exportation utility.\n"
            "\n"
            "CONFIG.DAT file not found!  It must be in the same directory as KSASCII.EXE\n"
            "\n"
            "If you have not run KINSTEAD.EXE at least once, you must do so to create the\n"
            "data files.\n");
  EXPECT_EQ(test_support::HostNames(Root()), names);
}

TEST_F(KsasciiProgramTest, TheMenuItsHelpAndTheWayOut) {
  const tools::GeneratedDatabase db = Generate(40);
  Keys({"F1", "x", "Esc"});
  EXPECT_EQ(Run(), 0);
  const std::vector<std::string> screens = Snapshots();
  ASSERT_EQ(screens.size(), 3u);
  const std::string& menu = screens[0];
  EXPECT_NE(menu.find("Ascii Export Menu"), std::string::npos) << menu;
  EXPECT_NE(menu.find("v1.15"), std::string::npos);
  EXPECT_NE(menu.find("Current database : DEMO (40 persons, " + std::to_string(db.families) +
                      " families)"),
            std::string::npos)
      << menu;
  EXPECT_NE(menu.find("F1=Help  \u2191\u2193=Scroll  ENTER=Select  ESC=Exit Program"),
            std::string::npos);
  for (std::string_view item : ksascii::MenuItems())
    EXPECT_NE(menu.find(std::string(item)), std::string::npos) << item;
  EXPECT_NE(screens[1].find(" Help "), std::string::npos);
  EXPECT_NE(screens[1].find("This utility will let you export your Kinstead v1.1x data into ASCII"),
            std::string::npos);
  EXPECT_NE(screens[1].find("files are structured."), std::string::npos);
  EXPECT_EQ(screens[2].find("files are structured."), std::string::npos);
  EXPECT_EQ(tui::GetCursor().row, 25);
}

// Export All Persons from the menu; the menu comes back with its bar on the
// item, and the delimiter chosen stays for the next export.
TEST_F(KsasciiProgramTest, ExportAllPersonsFromTheMenu) {
  Generate(25);
  Keys({"Down", "Down", "Enter", "F10", "PEOPLE", "Enter", "Down", "Down", "Enter", "x", "Enter",
        "F10", "AGAIN", "Enter", "F1", "x", "Esc"});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(snapshots_->Pending(), 0u);
  const Lines first = ReadLines("PEOPLE.ASC");
  EXPECT_EQ(CountBlocks(first), 25u);
  EXPECT_EQ(first[0], "Person Record #....|1");
  EXPECT_EQ(ReadHostFile("AGAIN.ASC"), ReadHostFile("PEOPLE.ASC"));
}

// A disk that fills up: the error report with the DOS number, the number
// as exit code, the old file whole.
TEST_F(KsasciiProgramTest, AFullDiskEndsWithTheErrorReport) {
  Generate(200, true);
  test_support::WriteHostFile(Path("PEOPLE.ASC"), "the old export");
  Keys({"Down", "Down", "Enter", "F10", "PEOPLE", "Enter", "Y", "Enter", "x"});
  test_support::FullDisk full(50000);
  EXPECT_EQ(Run(), 101);
  EXPECT_TRUE(full.Filled());
  EXPECT_NE(platform::ScreenText(platform::TheDisplay().grid).find("Runtime error #101"),
            std::string::npos)
      << platform::ScreenText(platform::TheDisplay().grid);
  EXPECT_EQ(ReadHostFile("PEOPLE.ASC"), "the old export");
}

}  // namespace
}  // namespace ksascii_test
