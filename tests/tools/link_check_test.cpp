/*
 * Tests the link checker from both sides: sound links must give no problem, and a broken link at
 * least one. This is done first in memory on a small hand-built family, then on the files of a
 * generated database without and with damage. SoundCouple is the common start of the in-memory
 * cases, which prove something only while it reports no problem itself.
 */
#include "tests/support/link_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/temp_program_dir.h"
#include "tools/database_generator.h"

namespace tools {
namespace {

using test_support::LinkedDatabase;
using test_support::LinkProblems;

// Husband 1 and wife 2 in family 1 with child 3; person 4 unlinked.
LinkedDatabase SoundCouple() {
  LinkedDatabase db;
  // The index is the record number and entry 0 stands for no record, so four persons need five
  // entries and one family needs two.
  db.persons.resize(5);
  db.families.resize(2);
  for (uint16_t n = 0; n < 5; ++n) db.persons[n].RecordNumber = n;
  db.families[1].RecordNumber = 1;
  db.families[1].HusbandRecord = 1;
  db.families[1].WifeRecord = 2;
  db.families[1].Children[0] = 3;
  db.families[1].ChildCount = 1;
  // The spouse comes first, then the family: person 1 is married to person 2 in family 1, and
  // person 2 has the matching entry.
  db.persons[1].Spouses[0] = {2, 1, "", ""};
  db.persons[1].SpouseCount = 1;
  db.persons[2].Spouses[0] = {1, 1, "", ""};
  db.persons[2].SpouseCount = 1;
  db.persons[3].ParentFamily = 1;
  db.persons[3].FatherRecord = 1;
  db.persons[3].MotherRecord = 2;
  return db;
}

TEST(LinkCheckTest, SoundLinksPassAndEachBrokenLinkIsReported) {
  EXPECT_TRUE(LinkProblems(SoundCouple()).empty())
      << test_support::JoinProblems(LinkProblems(SoundCouple()));
  struct Case {
    const char* what;
    std::function<void(LinkedDatabase&)> breakIt;
  };
  const Case cases[] = {
      {"husband lacks the entry", [](LinkedDatabase& db) { db.persons[1].Spouses[0] = {}; }},
      {"entry names another spouse",
       [](LinkedDatabase& db) { db.persons[2].Spouses[0].SpouseRecord = 4; }},
      {"wife deleted", [](LinkedDatabase& db) { db.persons[2].Deleted = 1; }},
      {"child without ParentFamily", [](LinkedDatabase& db) { db.persons[3].ParentFamily = 0; }},
      {"child with other father", [](LinkedDatabase& db) { db.persons[3].FatherRecord = 4; }},
      {"ChildCount off", [](LinkedDatabase& db) { db.families[1].ChildCount = 2; }},
      {"SpouseCount off", [](LinkedDatabase& db) { db.persons[1].SpouseCount = 2; }},
      {"child not listed", [](LinkedDatabase& db) { db.persons[4].ParentFamily = 1; }},
      {"entry for a deleted family", [](LinkedDatabase& db) { db.families[1].Deleted = 1; }},
      {"own parent", [](LinkedDatabase& db) { db.persons[4].MotherRecord = 4; }},
      {"own spouse",
       [](LinkedDatabase& db) {
         // The husband's entry is changed along with the family, so that the two still agree on
         // who his spouse is.
         db.families[1].WifeRecord = 1;
         db.persons[1].Spouses[0].SpouseRecord = 1;
       }},
      {"child is a spouse",
       [](LinkedDatabase& db) {
         db.families[1].Children[1] = 1;
         // The count is raised together with the entry, otherwise the added child would lie
         // outside the children in use.
         db.families[1].ChildCount = 2;
       }},
      {"child beyond the file",
       [](LinkedDatabase& db) {
         // The last person is number 4, so 9 points past the end.
         db.families[1].Children[1] = 9;
         db.families[1].ChildCount = 2;
       }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh couple, so one broken link cannot hide behind that of an
    // earlier case.
    LinkedDatabase db = SoundCouple();
    c.breakIt(db);
    EXPECT_FALSE(LinkProblems(db).empty()) << c.what;
  }
}

TEST(LinkCheckTest, GeneratedDatabaseIsSoundUntilDamaged) {
  GeneratorOptions options;
  options.persons = 400;
  {
    test_support::TempProgramDir dir("links_");
    GenerateDatabase(options, dir.Root().string());
    const auto problems = LinkProblems(dir.Root() / "DATA");
    EXPECT_TRUE(problems.empty()) << test_support::JoinProblems(problems);
  }
  options.damage = true;
  // The damaged database gets a directory of its own, apart from the files of the sound one.
  test_support::TempProgramDir dir("links_damaged_");
  GenerateDatabase(options, dir.Root().string());
  EXPECT_FALSE(LinkProblems(dir.Root() / "DATA").empty());
}

}  // namespace
}  // namespace tools
