#include "ksged/import_slots.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ksged/export_run.h"
#include "ksged/ksged_program.h"
#include "store/flag_set.h"
#include "store/supplementary.h"
#include "tests/ksged/import_test_fixture.h"
#include "tests/support/headless_program.h"
#include "tests/support/shell_command.h"

namespace import_test {
namespace {

constexpr size_t kEventSize = store::EventRecord::kSize;

// A database whose person 2 and family 2 are deleted with everything they
// had (a baptism, an occupation, note files), and which holds what a run cut
// short leaves beyond its last person: the note file and a baptism of the
// next person number, 4.
class ReusedSlotsTest : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    ImportText(Ged({"0 HEAD",
                    "0 @I1@ INDI",
                    "1 NAME Ann /Old/",
                    "1 BAPT",
                    "2 DATE 1 JAN 1800",
                    "1 NOTE kept line",
                    "0 @I2@ INDI",
                    "1 NAME Gone /Old/",
                    "1 BAPT",
                    "2 DATE 2 FEB 1802",
                    "2 PLAC Oldtown",
                    "1 NOTE old line one",
                    "2 CONT old line two",
                    "1 OCCU Smith",
                    "0 @I3@ INDI",
                    "1 NAME Cy /Old/",
                    "0 @F1@ FAM",
                    "1 HUSB @I3@",
                    "1 WIFE @I1@",
                    "0 @F2@ FAM",
                    "1 NOTE old family note",
                    "0 TRLR"}),
               1);
    store::ResetStore();
    Bytes persons = ReadBytes("DATA/PERSON.DAT");
    persons[2 * store::kPersonRecordSize + store::kPersonRecordSize - 1] = 1;
    WriteFile("DATA/PERSON.DAT", std::string(persons.begin(), persons.end()));
    Bytes families = ReadBytes("DATA/FAMILY.DAT");
    families[2 * store::kFamilyRecordSize + store::kFamilyRecordSize - 1] = 1;
    WriteFile("DATA/FAMILY.DAT", std::string(families.begin(), families.end()));
    config::DatabaseSettings settings = SettingsOnDisk();
    settings.DeletedPersons = 1;
    settings.DeletedFamilies = 1;
    const auto packed = config::PackSettings(settings);
    WriteFile("DEMO.SET", std::string(packed.begin(), packed.end()));
    // Left by a run that stopped before it wrote person 4.
    store::EventRecord stale;
    stale.RecordNumber = 3;
    stale.OwnerRecord = 4;
    stale.EventDate = " 9Sep1809";
    const auto staleBytes = Packed(stale);
    Bytes events = ReadBytes("DATA/EVENT1.DAT");
    events.insert(events.end(), staleBytes.begin(), staleBytes.end());
    WriteFile("DATA/EVENT1.DAT", std::string(events.begin(), events.end()));
    WriteFile("NOTES/P0/P4.NOT", "stale line\r\n");
    ASSERT_TRUE(fs::exists(Path("NOTES/P0/P2.NOT")));
    ASSERT_TRUE(fs::exists(Path("NOTES/F0/F2.NOT")));
    Load();
    WriteFile("NEW.GED", kNewFile);
  }

  // The stored records of the new persons and families, field by field.
  void ExpectOnlyTheNewRecords() {
    const store::PersonRecord p2 = PersonOnDisk(2);
    EXPECT_EQ(p2.Surname, "One");
    EXPECT_EQ(p2.Deleted, 0);
    EXPECT_EQ(PersonOnDisk(4).Surname, "Two");
    // The earlier owners' records keep their contents but belong to nobody.
    const auto oldBaptism = SupplementaryOnDisk<store::EventRecord>("EVENT1.DAT", 2);
    EXPECT_EQ(oldBaptism.OwnerRecord, 0);
    EXPECT_EQ(oldBaptism.EventDate, " 2Feb1802");
    EXPECT_EQ(SupplementaryOnDisk<store::MiscRecord>("MISC.DAT", 1).OwnerRecord, 0);
    EXPECT_EQ(SupplementaryOnDisk<store::EventRecord>("EVENT1.DAT", 3).OwnerRecord, 0);
    const auto newBaptism = SupplementaryOnDisk<store::EventRecord>("EVENT1.DAT", 4);
    EXPECT_EQ(newBaptism.OwnerRecord, 2);
    EXPECT_EQ(newBaptism.EventDate, " 3Mar1900");
    EXPECT_EQ(RecordsIn("EVENT1.DAT", kEventSize), 5u);
    EXPECT_EQ(SupplementaryOnDisk<store::EventRecord>("EVENT1.DAT", 1).OwnerRecord, 1);
    // The note files hold the new notes only; the reused family slot has none.
    EXPECT_EQ(ReadText("NOTES/P0/P2.NOT"), "new line\r\n");
    EXPECT_EQ(ReadText("NOTES/P0/P4.NOT"), "second new\r\n");
    EXPECT_EQ(ReadText("NOTES/P0/P1.NOT"), "kept line\r\n");
    EXPECT_FALSE(fs::exists(Path("NOTES/F0/F2.NOT")));
    const store::FamilyRecord f2 = FamilyOnDisk(2);
    EXPECT_EQ(f2.HusbandRecord, 2);
    EXPECT_EQ(f2.FamilyHasNotes, 0);
    EXPECT_EQ(f2.Deleted, 0);
    EXPECT_EQ(FamilyOnDisk(3).WifeRecord, 4);
  }

  static inline const std::string kNewFile =
      Ged({"0 HEAD", "0 @N1@ INDI", "1 NAME New /One/", "1 BAPT", "2 DATE 3 MAR 1900",
           "1 NOTE new line", "0 @N2@ INDI", "1 NAME New /Two/", "1 NOTE second new", "0 @G1@ FAM",
           "1 HUSB @N1@", "0 @G2@ FAM", "1 WIFE @N2@", "0 TRLR"});
};

TEST_F(ReusedSlotsTest, ANewRecordCarriesNothingOfTheNumbersEarlierOwner) {
  ImportFile("NEW.GED");
  ExpectOnlyTheNewRecords();
  EXPECT_EQ(store::FindSupplementaryNumber(store::SupplementaryKind::Event1, 2), 4);
  EXPECT_EQ(store::FindSupplementaryNumber(store::SupplementaryKind::Misc, 2), std::nullopt);
  EXPECT_EQ(SettingsOnDisk().DeletedPersons, 0);
  EXPECT_EQ(SettingsOnDisk().DeletedFamilies, 0);
}

// The export shows the new person's baptism and note, and Datamend after the
// import keeps the new records as they are.
TEST_F(ReusedSlotsTest, ExportAndDatamendAfterTheImportSeeOnlyTheNewRecords) {
  ImportFile("NEW.GED");
  std::ostringstream out, err;
  ASSERT_EQ(ksged::ExportAllCommand("OUT.GED", false, out, err), 0) << err.str();
  const std::string exported = ReadText("OUT.GED");
  EXPECT_NE(exported.find("3 Mar 1900"), std::string::npos) << exported;
  EXPECT_NE(exported.find("new line"), std::string::npos) << exported;
  for (std::string_view old : {"2 Feb 1802", "Oldtown", "old line", "Smith", "stale", "1809"})
    EXPECT_EQ(exported.find(old), std::string::npos) << old;

  store::ResetStore();
  const test_support::ShellResult mend =
      test_support::RunShell(std::string(KS_BINARY_DIR) + "/datamend --yes DEMO 2>&1");
  ASSERT_EQ(mend.code, 0) << mend.output;
  Load();
  ExpectOnlyTheNewRecords();
  EXPECT_TRUE(store::TestFlag(PersonOnDisk(2).PersonFlags,
                              store::FlagBitOf(store::SupplementaryKind::Event1)));
}

// A terminal that answers the program's last message and then leaves the
// main menu: while the passes run, the program reads the keys waiting
// between lines, so these keys come only once their screen is shown.
class AnsweringBackend : public platform::HeadlessBackend {
 public:
  void Present(const platform::ScreenGrid& grid) override {
    shown_ = platform::ScreenText(grid);
    HeadlessBackend::Present(grid);
  }
  std::optional<platform::KeyEvent> ReadKey(int timeoutMs) override {
    if (Pending() == 0 && !answered_ &&
        shown_.find("Done!  You should now reindex.  Press any key.") != std::string::npos) {
      Press(*platform::KeyByName("Enter"));
      answered_ = true;
    } else if (Pending() == 0 && answered_ && shown_.find("Gedcom Menu") != std::string::npos) {
      Press(*platform::KeyByName("Esc"));
    }
    return HeadlessBackend::ReadKey(timeoutMs);
  }
  bool Answered() const { return answered_; }

 private:
  std::string shown_;
  bool answered_ = false;
};

// The same import from KSGED's main menu, on the headless terminal.
TEST_F(ReusedSlotsTest, TheMenuImportOfTheProgramClearsTheReusedNumbers) {
  auto backend = std::make_unique<AnsweringBackend>();
  AnsweringBackend& term = *backend;
  platform::InstallBackend(std::move(backend));
  test_support::ScriptKeys(term, {"Down", "Enter", "Enter", "NEW", "Enter", "N", "Enter"});
  store::ResetStore();
  std::ostringstream out;
  ksged::KsgedStartup startup;
  startup.out = &out;
  EXPECT_EQ(ksged::RunKsged({}, startup), 0) << out.str();
  EXPECT_TRUE(term.Answered());
  EXPECT_EQ(term.Pending(), 0u);
  ExpectOnlyTheNewRecords();
  platform::UseHeadless();
}

}  // namespace
}  // namespace import_test
