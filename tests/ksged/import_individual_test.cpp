/*
 * Imports short GEDCOM texts into a small database and compares what lands in the data files with
 * the expected fields: persons, supplementary records, notes, sources and the dialects of other
 * programs. A test builds its text, hands it to ImportText, and then reads the records back
 * through Record, SupplementaryOnDisk, PersonOnDisk or ReadText. Configuration and import state
 * are reached through global accessors, so settings are put in place before ImportText and the
 * counters are read after it. Tests that loop over cases generate an empty database for each one,
 * so that the case's first person is record 1 again.
 */
#include <filesystem>

#include "ksged/import_state.h"
#include "store/flag_set.h"
#include "store/supplementary.h"
#include "tests/ksged/import_test_fixture.h"

namespace import_test {
namespace {

// The expected records of the next test are worked out from these lines by hand, so a change here
// needs a change there. Blanks count: the place codes "ab d" are read by position and give a, b,
// an empty third code and d, while a code line that ends in blanks stands for no code at all.
const std::string kEveryBlock = Ged({
    "0 HEAD",
    "1 SOUR Kinstead",
    "2 VERS 1.15",
    "1 CHAR IBMPC",
    "0 @I1@ INDI",
    "1 NAME Mary_Ann Louise /Smith/Jr",
    "1 TITL Dr",
    "1 DATA KINSTEAD NAME ORDER: 4123",
    "1 SEX F",
    "1 REFN 12-345",
    "1 BIRT",
    "2 DATE ABT  5 JAN 1900",
    "2 DATA KINSTEAD DATE CODE: A",
    "2 PLAC Boston_ MA,Suffolk,,USA",
    "2 DATA KINSTEAD PLACE CODES: ab d",
    "1 DEAT",
    "2 DATE 12 MAR 1970",
    "2 DATA KINSTEAD DATE CODE: ",
    "2 PLAC Springfield",
    "2 DATA KINSTEAD PLACE CODES:     ",
    "1 BURI",
    "2 DATE 15 MAR 1970",
    "2 PLAC Oak Hill",
    "1 ADOP Y",
    "1 CHR",
    "2 DATE 6 JAN 1900",
    "2 PLAC St. Mary_ Boston",
    "2 NOTE Godparents",
    "1 EVEN NAME LEGALLY CHANGED",
    "2 DATE 1 JUN 1925",
    "2 DATA KINSTEAD DATE CODE: B",
    "2 NAME Mary Louise /Jones/",
    "2 DATA KINSTEAD NAME ORDER: 1234",
    "2 NOTE Married name",
    "1 BAPT",
    "2 DATE 10 JAN 1900",
    "1 IMMI",
    "2 DATE 1905",
    "2 DATA KINSTEAD DATE CODE: F",
    "2 PLAC New York",
    "1 EMIG",
    "2 PLAC Cork",
    "1 NATU",
    "2 DATE 1910",
    "2 DATA KINSTEAD DATE CODE: ",
    "1 ADDR 12 Elm Street",
    "2 CONT Apt 4",
    "2 CONT Boston MA",
    "2 CONT a fourth line",
    "2 DATA KINSTEAD: INCLUDE IN ADDRESS LIST",
    "2 DATA KINSTEAD: FAMILY ADDRESS",
    "2 DATA KINSTEAD: MAIL TO: Mrs M Jones",
    "2 PHON 555-1234",
    "1 CENS",
    "2 YEAR 1910",
    "2 PLAC Boston",
    "1 CENS",
    "2 YEAR 1920",
    "1 EVEN Passenger list information",
    "2 SHIP Lusitania",
    "2 EVEN Embarkment",
    "3 PORT Queenstown",
    "3 DATE 2 MAY 1905",
    "3 DATA KINSTEAD DATE CODE: ",
    "2 EVEN Arrival",
    "3 PORT New York",
    "3 DATE 9 MAY 1905",
    "3 DATA KINSTEAD DATE CODE: A",
    "2 NOTE Steerage",
    "1 SSN 123456789",
    "2 COMM ISSUED: Massachusetts",
    "2 COMM RESIDED: Boston",
    "1 SOUR Parish register",
    "1 OCCU Teacher",
    "1 EDUC Radcliffe",
    "1 RELI Catholic",
    "1 COMM POLITICAL PARTY: Whig",
    "1 COMM HOBBIES: Chess",
    "1 MILI Nurse corps",
    "2 DATE 1917",
    "2 DATA KINSTEAD DATE CODE: ",
    "2 DATE 1918",
    "2 DATA KINSTEAD DATE CODE: A",
    "1 COMM MEMBERSHIP: Red Cross",
    "1 COMM MEMBERSHIP: Library",
    "1 COMM ACHIEVEMENT: Medal",
    "2 DATE 1918",
    "1 NOTE KST_INTERNAL Line one",
    "2 CONT Line two",
    "1 NOTE KST_EXTERNAL File line one",
    "2 CONT File line two",
    "0 TRLR",
});

// Each comparison takes the packed bytes of a whole record. A field that is not set below is
// therefore checked too: it must hold its default on disk, and a value stored in the wrong field
// fails the test twice over.
TEST_F(ImportTest, EveryBlockOfAPersonIsStoredFieldForField) {
  // Both defaults must be in place before the import. The burial has no place code line, so it
  // ends up with the default x and y; the birth brings its own codes, so the four q values must
  // not appear anywhere.
  config::Configuration().Config.DefaultBurialPlaceCode = {"x", "y", "", ""};
  config::Configuration().Config.DefaultBirthPlaceCode = {"q", "q", "q", "q"};
  ImportText(kEveryBlock);

  store::PersonRecord p;
  p.RecordNumber = 1;
  p.Sex = "F";
  p.IdNumber = "12-345";
  p.Surname = "Smith";
  // An underscore in a name stands for a blank inside one field. "Mary_Ann Louise" is split at its
  // real blank first, which gives the first name "Mary Ann" and the middle name "Louise".
  p.FirstName = "Mary Ann";
  p.Middle1 = "Louise";
  p.TitleOrNickname = "Dr";
  p.Suffix = "Jr";
  // Dates are stored in nine characters with the day padded to two, so "5 JAN 1900" becomes "
  // 5Jan1900". The word ABT leaves no trace in the date itself; the code A has its own field.
  p.BirthDate = " 5Jan1900";
  p.BirthDateCode = "A";
  // In a place the underscore stands for a comma, since real commas separate the four parts.
  // "Boston_ MA,Suffolk,,USA" gives "Boston, MA", "Suffolk", an empty part and "USA"; the empty
  // part keeps its position.
  p.BirthPlace = {"Boston, MA", "Suffolk", "", "USA"};
  p.BirthPlaceCode = {"a", "b", "", "d"};
  p.DeathDate = "12Mar1970";
  p.DeathPlace = {"Springfield", "", "", ""};
  p.BurialKind = "B";
  p.BurialDate = "15Mar1970";
  p.BurialPlace = {"Oak Hill", "", "", ""};
  p.BurialPlaceCode = {"x", "y", "", ""};
  // 0x1FFF sets the thirteen lowest bits. The comparison fails if one of them is missing or a
  // higher one is set, even where the supplementary record itself was written correctly.
  p.PersonFlags = 0x1FFF;
  p.NameOrder = "4123";
  EXPECT_EQ(Record("PERSON.DAT", store::kPersonRecordSize, 1), Packed(p));

  // CHR lands in EVENT2.DAT and BAPT in EVENT1.DAT because of the event tags in the settings, not
  // because of their order in the text: the CHR block comes first there.
  store::EventRecord christening;
  christening.RecordNumber = 1;
  christening.OwnerRecord = 1;
  christening.EventDate = " 6Jan1900";
  christening.EventPlace = {"St. Mary, Boston", "", "", ""};
  christening.EventNote = "Godparents";
  EXPECT_EQ(Record("EVENT2.DAT", store::EventRecord::kSize, 1), Packed(christening));
  store::EventRecord baptism;
  baptism.RecordNumber = 1;
  baptism.OwnerRecord = 1;
  baptism.EventDate = "10Jan1900";
  EXPECT_EQ(Record("EVENT1.DAT", store::EventRecord::kSize, 1), Packed(baptism));

  store::NameChangeRecord change;
  change.RecordNumber = 1;
  change.OwnerRecord = 1;
  change.ChangeDate = " 1Jun1925";
  change.ChangeDateCode = "B";
  change.NewSurname = "Jones";
  change.NewFirstName = "Mary";
  change.NewMiddle1 = "Louise";
  change.NewNameOrder = "1234";
  change.ChangeNote = "Married name";
  EXPECT_EQ(Record("NAMECH.DAT", store::NameChangeRecord::kSize, 1), Packed(change));

  // The IMMI, EMIG and NATU blocks share one record, each filling its own fields. A date with a
  // year alone is padded on the left to nine characters, so 1905 is stored after five blanks.
  store::ImmigrationRecord immigration;
  immigration.RecordNumber = 1;
  immigration.OwnerRecord = 1;
  immigration.ImmigrationDate = "     1905";
  immigration.ImmigrationDateCode = "F";
  immigration.ImmigratedTo = "New York";
  immigration.EmigratedFrom = "Cork";
  immigration.NaturalizationDate = "     1910";
  EXPECT_EQ(Record("IMMI.DAT", store::ImmigrationRecord::kSize, 1), Packed(immigration));

  store::AddressRecord address;
  address.RecordNumber = 1;
  address.OwnerRecord = 1;
  // The record has room for three address lines. The ADDR value takes the first and two CONT lines
  // the others; "a fourth line" is dropped without disturbing the DATA and PHON lines that follow
  // it.
  address.AddressLine = {"12 Elm Street", "Apt 4", "Boston MA"};
  address.Phone = "555-1234";
  address.InAddressList = 1;
  address.FamilyAddress = 1;
  address.MailTo = "Mrs M Jones";
  EXPECT_EQ(Record("ADDR.DAT", store::AddressRecord::kSize, 1), Packed(address));

  store::CensusRecord census;
  census.RecordNumber = 1;
  census.OwnerRecord = 1;
  census.CensusYear[0] = "1910";
  census.CensusPlace[0] = "Boston";
  census.CensusYear[1] = "1920";
  EXPECT_EQ(Record("CENS.DAT", store::CensusRecord::kSize, 1), Packed(census));

  store::PassengerListRecord list;
  // PORT and DATE occur twice in this block with the same tags. The level 2 EVEN line above them,
  // Embarkment or Arrival, decides which pair of fields they fill.
  list.RecordNumber = 1;
  list.OwnerRecord = 1;
  list.ShipName = "Lusitania";
  list.EmbarkPort = "Queenstown";
  list.EmbarkDate = " 2May1905";
  list.ArrivalPort = "New York";
  list.ArrivalDate = " 9May1905";
  list.ArrivalDateCode = "A";
  list.ListNote = "Steerage";
  EXPECT_EQ(Record("LIST.DAT", store::PassengerListRecord::kSize, 1), Packed(list));

  store::SsnRecord ssn;
  ssn.RecordNumber = 1;
  ssn.OwnerRecord = 1;
  ssn.SsNumber = "123456789";
  ssn.SsIssued = "Massachusetts";
  ssn.SsResided = "Boston";
  EXPECT_EQ(Record("SSN.DAT", store::SsnRecord::kSize, 1), Packed(ssn));

  store::SourceRecord source;
  source.RecordNumber = 1;
  source.OwnerRecord = 1;
  source.SourceText = "Parish register";
  EXPECT_EQ(Record("SOURCE.DAT", store::SourceRecord::kSize, 1), Packed(source));

  // One record gathers the OCCU, EDUC, RELI and MILI lines and the COMM lines, which are told
  // apart by the words before their colon. Repeated MEMBERSHIP lines take the next free place in
  // turn.
  store::MiscRecord misc;
  misc.RecordNumber = 1;
  misc.OwnerRecord = 1;
  misc.Occupation = "Teacher";
  misc.Education = "Radcliffe";
  misc.Religion = "Catholic";
  misc.PoliticalParty = "Whig";
  misc.Hobbies = "Chess";
  misc.Military = "Nurse corps";
  misc.MilitaryDate1 = "     1917";
  // The second DATE under MILI goes to the second date field, and a code line belongs to the date
  // just before it. The blank code after 1917 therefore leaves the first code empty, and the A
  // goes with 1918.
  misc.MilitaryDate2 = "     1918";
  misc.MilitaryDate2Code = "A";
  misc.Membership = {"Red Cross", "Library", "", ""};
  misc.Achievement[0] = {"     1918", "", "Medal"};
  EXPECT_EQ(Record("MISC.DAT", store::MiscRecord::kSize, 1), Packed(misc));

  // The words KST_INTERNAL and KST_EXTERNAL at the start of a note choose its destination and are
  // not stored with it. The first note fills NOTES.DAT, the second goes to the person's note file.
  store::NotesRecord notes;
  notes.RecordNumber = 1;
  notes.OwnerRecord = 1;
  notes.NoteLine = {"Line one", "Line two", "", ""};
  EXPECT_EQ(Record("NOTES.DAT", store::NotesRecord::kSize, 1), Packed(notes));

  EXPECT_EQ(ReadText("NOTES/P0/P1.NOT"), "File line one\r\nFile line two\r\n");
  EXPECT_EQ(store::PersonCount(), 1);
}

// A repeated block must not start a second record for the same person, nor wipe what the first one
// stored. Ann's second BAPT adds only a place, so her date and note have to survive beside it.
TEST_F(ImportTest, SecondBlocksOfOneKindContinueTheFirstRecord) {
  ImportText(Ged({"0 HEAD", "0 @P1@ INDI", "1 NAME Ann /Lee/", "1 BAPT", "2 DATE 1 MAY 1800",
                  "2 NOTE First note", "1 BAPT", "2 PLAC Leeds", "1 CENS", "2 YEAR 1841", "1 CENS",
                  "2 YEAR 1851", "2 PLAC York", "0 @P2@ INDI", "1 NAME Bob /Lee/", "1 BAPT",
                  "2 DATE 2 MAY 1802", "0 TRLR"}));
  auto first = SupplementaryOnDisk<store::EventRecord>("EVENT1.DAT", 1);
  EXPECT_EQ(first.OwnerRecord, 1);
  EXPECT_EQ(first.EventDate, " 1May1800");
  EXPECT_EQ(first.EventNote, "First note");
  EXPECT_EQ(first.EventPlace[0], "Leeds");
  auto second = SupplementaryOnDisk<store::EventRecord>("EVENT1.DAT", 2);
  EXPECT_EQ(second.OwnerRecord, 2);
  // The count includes record zero, which belongs to no person: record zero, Ann's record and
  // Bob's record make 3. A separate record for Ann's second BAPT would make it 4.
  EXPECT_EQ(RecordsIn("EVENT1.DAT", store::EventRecord::kSize), 3u);
  auto census = SupplementaryOnDisk<store::CensusRecord>("CENS.DAT", 1);
  EXPECT_EQ(census.CensusYear[0], "1841");
  EXPECT_EQ(census.CensusYear[1], "1851");
  EXPECT_EQ(census.CensusPlace[1], "York");
}

// The writer puts a name change's suffix after the surname's closing slash
// and the social security note on a line of its own: both come back to their
// own fields.
TEST_F(ImportTest, NameChangeSuffixAndSsnNoteKeepTheirOwnFields) {
  // With zero persons Generate leaves an empty database. Each case calls it first, so the person
  // it imports is number 1 and the record it checks is number 1 as well.
  const auto NoPersons = [] {
    tools::GeneratorOptions options;
    options.persons = 0;
    return options;
  };
  struct NameCase {
    std::string line, surname, suffix, first, middle;
  };
  for (const NameCase& c : std::vector<NameCase>{
           {"2 NAME John Henry /Berg/Sr", "Berg", "Sr", "John", "Henry"},
           {"2 NAME John  /Berg/", "Berg", "", "John", ""},
           {"2 NAME John /Berg", "Berg", "", "John", ""},
           {"2 NAME Ann //Jr", "???", "Jr", "Ann", ""},
           {"2 NAME Ann /St. Clair/ Ph.D.", "St. Clair", "Ph.D.", "Ann", ""},
       }) {
    Generate(NoPersons());
    ImportText(Ged({"0 HEAD", "0 @I1@ INDI", "1 EVEN NAME LEGALLY CHANGED", c.line,
                    "2 NOTE By deed", "0 TRLR"}));
    const auto change = SupplementaryOnDisk<store::NameChangeRecord>("NAMECH.DAT", 1);
    EXPECT_EQ(change.NewSurname, c.surname) << c.line;
    EXPECT_EQ(change.NewSuffix, c.suffix) << c.line;
    EXPECT_EQ(change.NewFirstName, c.first) << c.line;
    EXPECT_EQ(change.NewMiddle1, c.middle) << c.line;
    EXPECT_EQ(change.ChangeNote, "By deed") << c.line;
  }
  struct SsnCase {
    std::vector<std::string_view> lines;
    std::string issued, resided, note, source;
  };
  // The three COMM prefixes are independent, so a missing one leaves its field empty. In the last
  // case the level 1 SOUR line ends the SSN block and must still be read as a source of the
  // person, not swallowed by the block.
  for (const SsnCase& c : std::vector<SsnCase>{
           {{"2 COMM ISSUED: Ohio", "2 COMM RESIDED: Texas", "2 COMM SSN NOTE: see card"},
            "Ohio",
            "Texas",
            "see card",
            ""},
           {{"2 COMM SSN NOTE: only a note"}, "", "", "only a note", ""},
           {{"2 COMM RESIDED: Texas", "1 SOUR after the block"},
            "",
            "Texas",
            "",
            "after the block"},
       }) {
    Generate(NoPersons());
    std::vector<std::string_view> lines = {"0 HEAD", "0 @I1@ INDI", "1 SSN 123456789"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.push_back("0 TRLR");
    std::string text;
    for (std::string_view line : lines) text += std::string(line) + "\r\n";
    ImportText(text);
    const auto ssn = SupplementaryOnDisk<store::SsnRecord>("SSN.DAT", 1);
    EXPECT_EQ(ssn.SsNumber, "123456789") << c.lines[0];
    EXPECT_EQ(ssn.SsIssued, c.issued) << c.lines[0];
    EXPECT_EQ(ssn.SsResided, c.resided) << c.lines[0];
    EXPECT_EQ(ssn.SsNote, c.note) << c.lines[0];
    // An empty expected source means that the case has no SOUR line. No source record is read
    // then, as there is none to look for.
    if (!c.source.empty()) {
      EXPECT_EQ(SupplementaryOnDisk<store::SourceRecord>("SOURCE.DAT", 1).SourceText, c.source);
    }
  }
}

TEST_F(ImportTest, KsdfFilesGiveEveryPersonAnSsnRecord) {
  // In a KSDF file the birth and death places are read as the places of issue and residence of the
  // SSN record. The number comes from a NOTE line and loses its hyphens: 123-45-6789 becomes
  // 123456789. Bea has neither a place nor a number, yet she gets a record and its flag too.
  ImportText(
      Ged({"0 HEAD", "1 SOUR KSDF 2.0", "0 @I1@ INDI", "1 NAME Al /Brown/", "1 BIRT", "2 PLAC Ohio",
           "1 DEAT", "2 PLAC Texas", "1 NOTE Social Security Number: 123-45-6789", "0 @I2@ INDI",
           "1 NAME Bea /Brown/", "0 TRLR"}));
  auto first = SupplementaryOnDisk<store::SsnRecord>("SSN.DAT", 1);
  EXPECT_EQ(first.OwnerRecord, 1);
  EXPECT_EQ(first.SsNumber, "123456789");
  EXPECT_EQ(first.SsIssued, "Ohio");
  EXPECT_EQ(first.SsResided, "Texas");
  EXPECT_EQ(PersonOnDisk(1).BirthPlace[0], "") << "the place goes to the SSN record";
  auto second = SupplementaryOnDisk<store::SsnRecord>("SSN.DAT", 2);
  EXPECT_EQ(second.OwnerRecord, 2);
  EXPECT_TRUE(store::TestFlag(PersonOnDisk(2).PersonFlags, store::kFlagSsn));
}

TEST_F(ImportTest, EveryNotesModeSendsTheLinesWhereItSays) {
  // These are six lines in the text but five once joined. "2 CONC  four" has two blanks: the first
  // ends the tag and the second belongs to the value, so "three" becomes "three four". The SEX
  // line shows that reading goes on after the note.
  const std::string sixLines =
      Ged({"0 HEAD", "0 @I1@ INDI", "1 NAME A /B/", "1 NOTE one", "2 CONT two", "2 CONT three",
           "2 CONC  four", "2 CONT five", "2 CONT six", "1 SEX M", "0 TRLR"});
  struct Case {
    int mode;
    std::array<std::string, 4> internal;
    std::string file;  // the note file, "" when none
  };
  // Modes 0 and 1 send this unmarked note to the file whole. Modes 2 and 3 fill the four internal
  // lines first; the fifth line, "six", is then lost in mode 2 and goes to the file in mode 3.
  // Mode 4 stores nothing in either place.
  const std::vector<Case> cases = {
      // CONC continues the line before it.
      {0, {}, "one\r\ntwo\r\nthree four\r\nfive\r\nsix\r\n"},
      {1, {}, "one\r\ntwo\r\nthree four\r\nfive\r\nsix\r\n"},
      {2, {"one", "two", "three four", "five"}, ""},
      {3, {"one", "two", "three four", "five"}, "six\r\n"},
      {4, {}, ""},
  };
  for (const Case& c : cases) {
    tools::GeneratorOptions options;
    options.persons = 0;
    Generate(options);
    ImportText(sixLines, c.mode);
    const store::PersonRecord p = PersonOnDisk(1);
    EXPECT_EQ(p.Sex, "M") << "mode " << c.mode << ": the line after the note is still read";
    // The first internal line is enough to tell whether a notes record is expected, because
    // internal lines are filled from the start. NOTES.DAT is read only then, as other modes create
    // no record to read.
    const bool internal = !c.internal[0].empty();
    EXPECT_EQ(store::TestFlag(p.PersonFlags, store::kFlagNotes), internal) << c.mode;
    if (internal) {
      EXPECT_EQ(SupplementaryOnDisk<store::NotesRecord>("NOTES.DAT", 1).NoteLine, c.internal)
          << c.mode;
    }
    EXPECT_EQ(store::TestFlag(p.PersonFlags, store::kFlagNoteFile), !c.file.empty()) << c.mode;
    EXPECT_EQ(std::filesystem::exists(Path("NOTES/P0/P1.NOT")), !c.file.empty()) << c.mode;
    if (!c.file.empty()) {
      EXPECT_EQ(ReadText("NOTES/P0/P1.NOT"), c.file) << c.mode;
    }
  }
}

// No mode is passed here. The marker applies to the CONT line as well, so both lines must reach
// NOTES.DAT and no note file may be flagged.
TEST_F(ImportTest, DefaultModeKeepsMarkedInternalNotesInside) {
  ImportText(
      Ged({"0 HEAD", "0 @I1@ INDI", "1 NOTE KST_INTERNAL First", "2 CONT Second", "0 TRLR"}));
  const auto notes = SupplementaryOnDisk<store::NotesRecord>("NOTES.DAT", 1);
  EXPECT_EQ(notes.NoteLine[0], "First");
  EXPECT_EQ(notes.NoteLine[1], "Second");
  EXPECT_FALSE(store::TestFlag(PersonOnDisk(1).PersonFlags, store::kFlagNoteFile));
}

TEST_F(ImportTest, DeletedPersonSlotsAreReusedBeforeTheFileGrows) {
  // Ten persons in no family; persons 3 and 7 deleted, and the settings
  // count one deleted person more than there are.
  std::string ten;
  for (int k = 1; k <= 10; ++k) ten += "0 @I" + std::to_string(k) + "@ INDI\r\n";
  ImportText(ten);
  // The files are edited on disk behind the store's back. The store is therefore reset before the
  // edit and loaded again after it, so that the import starts from the edited bytes.
  store::ResetStore();
  Bytes image = ReadBytes("DATA/PERSON.DAT");
  // Record n starts at n times the record size, because record zero takes the first place in the
  // file. The byte at offset 695 within it is the person's Deleted mark.
  image[3 * store::kPersonRecordSize + 695] = 1;
  image[7 * store::kPersonRecordSize + 695] = 1;
  WriteFile("DATA/PERSON.DAT", std::string(image.begin(), image.end()));
  Bytes settings = ReadBytes("DEMO.SET");
  settings[209] = 3;  // DeletedPersons
  WriteFile("DEMO.SET", std::string(settings.begin(), settings.end()));
  Load();
  // Ann takes slot 3 and Bob slot 7. The count still claims one more deleted person, but the
  // search for Cy finds none, so he is appended as number 11 and the count is brought down to 0.
  ImportText(Ged({"0 HEAD", "0 @A@ INDI", "1 NAME Ann /One/", "0 @B@ INDI", "1 NAME Bob /Two/",
                  "0 @C@ INDI", "1 NAME Cy /Three/", "0 TRLR"}));
  EXPECT_EQ(PersonOnDisk(3).Surname, "One");
  EXPECT_EQ(PersonOnDisk(3).RecordNumber, 3);
  EXPECT_EQ(PersonOnDisk(3).Deleted, 0);
  EXPECT_EQ(PersonOnDisk(7).Surname, "Two");
  EXPECT_EQ(PersonOnDisk(11).Surname, "Three");
  EXPECT_EQ(RecordsIn("PERSON.DAT", store::kPersonRecordSize), 12u);
  EXPECT_EQ(SettingsOnDisk().DeletedPersons, 0);
}

TEST_F(ImportTest, AFullDatabaseStoresNothingMoreAndSaysSo) {
  store::ResetStore();
  // 65535 persons (all zeros: none deleted).
  std::filesystem::resize_file(Path("DATA/PERSON.DAT"), 65536 * store::kPersonRecordSize);
  Load();
  const std::string log = ImportText(Ged({"0 HEAD", "0 @A@ INDI", "1 NAME Ann /One/", "0 @B@ INDI",
                                          "0 @F1@ FAM", "1 HUSB @A@", "0 TRLR"}));
  EXPECT_NE(log.find("This database is full."), std::string::npos) << log;
  EXPECT_TRUE(ksged::Import().DatabaseFull);
  EXPECT_EQ(ksged::Import().PersonsImported, 0);
  // The family file has room, but the family's only person was not
  // imported: a family that nobody would reach is not stored.
  EXPECT_EQ(ksged::Import().FamiliesImported, 0);
  EXPECT_EQ(RecordsIn("FAMILY.DAT", store::kFamilyRecordSize), 1u);
  EXPECT_EQ(RecordsIn("PERSON.DAT", store::kPersonRecordSize), 65536u);
  EXPECT_EQ(SettingsOnDisk().NeedsReindex, 1) << "the run still ends through its end step";
}

TEST_F(ImportTest, AFullDatabaseWithAStaleDeletedCountNeverWritesRecordZero) {
  store::ResetStore();
  std::filesystem::resize_file(Path("DATA/PERSON.DAT"), 65536 * store::kPersonRecordSize);
  Bytes settings = ReadBytes("DEMO.SET");
  settings[209] = 5;  // DeletedPersons, though none is deleted
  WriteFile("DEMO.SET", std::string(settings.begin(), settings.end()));
  Load();
  // Taken before the import, for the comparison at the end. The count of 5 promises slots that do
  // not exist: the search comes back without one, and the next number, 65536, would turn into 0 in
  // 16 bits. Neither may lead to a write to record zero.
  const Bytes recordZero = Record("PERSON.DAT", store::kPersonRecordSize, 0);
  ImportText(Ged({"0 HEAD", "0 @A@ INDI", "1 NAME Ann /One/", "0 TRLR"}));
  EXPECT_TRUE(ksged::Import().DatabaseFull);
  EXPECT_EQ(Record("PERSON.DAT", store::kPersonRecordSize, 0), recordZero);
}

TEST_F(ImportTest, SourcePointersTakeTheTitlesOfSourceRecords) {
  // The SOUR record stands at the end of the text, after the pointers to it, so its title has to
  // be collected in pass 1 before the persons are read. Only the producer's name differs between
  // the two runs.
  const auto run = [this](std::string_view producer) {
    tools::GeneratorOptions options;
    options.persons = 0;
    Generate(options);
    ImportText(Ged({"0 HEAD", std::string("1 SOUR ") + std::string(producer), "0 @I1@ INDI",
                    "1 BIRT", "2 SOUR @S1@", "1 DEAT", "2 SOUR other", "0 @I2@ INDI", "1 SOUR @S9@",
                    "0 @S1@ SOUR Parish book", "0 TRLR"}));
  };
  run("kinstead");
  // The title replaces the pointer, and the event it was cited under follows in brackets. A
  // pointer without a matching record keeps its identifier minus the leading sign, "S9@". That
  // this is already record 2 shows that the plain text under DEAT made no record of its own.
  EXPECT_EQ(SupplementaryOnDisk<store::SourceRecord>("SOURCE.DAT", 1).SourceText,
            "Parish book (BIRTH)");
  EXPECT_EQ(SupplementaryOnDisk<store::SourceRecord>("SOURCE.DAT", 2).SourceText, "S9@");
  // The product's own files carry no source records: pass 1 stops at the header.
  run("Kinstead");
  EXPECT_EQ(SupplementaryOnDisk<store::SourceRecord>("SOURCE.DAT", 1).SourceText, "S1@ (BIRTH)");
}

}  // namespace
}  // namespace import_test

namespace import_test {
namespace {

// Ends each line with CR LF, the last one included.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class ForeignRecordTest : public ImportTest {
 protected:
  // Replaces the database with one that has no persons. Call it before each import of a loop;
  // otherwise the next case's person gets a higher number and the checks on person 1 read the case
  // before.
  void EmptyDatabase() {
    tools::GeneratorOptions options;
    options.persons = 0;
    Generate(options);
  }
};

// Records of other programs: a citation's lines inside an event, a second
// name or birth, an event that took place without a date, a calendar escape.
TEST_F(ForeignRecordTest, ThePersonKeepsItsFirstNameAndEventsAndOnlyTheirOwnDates) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::string surname, first, birth, birthPlace, death, burial, burialKind;
  };
  // Only lines directly below an event belong to it. In the first case the dates and the place at
  // levels 3 and 4 are the citation's, while "2 PLAC Leeds" after them is the birth's again. A
  // second NAME, BIRT or DEAT is skipped as a whole: York stays out although the first birth had
  // no place to defend.
  const std::vector<Case> cases = {
      {"citation under the birth",
       {"1 NAME Ann /Lee/", "1 BIRT", "2 DATE 21 JUN 1855", "2 SOUR @S1@", "3 PAGE 12",
        "3 DATE 24 JUN 1855", "3 DATA", "4 DATE 25 JUN 1855", "3 PLAC Elsewhere", "2 PLAC Leeds"},
       "Lee",
       "Ann",
       "21Jun1855",
       "Leeds",
       "",
       "",
       ""},
      {"second name and birth",
       {"1 NAME John /Smith/", "2 GIVN John", "1 NAME Johnny /Smyth/", "2 TYPE aka", "1 BIRT",
        "2 DATE 1850", "1 BIRT", "2 DATE 1851", "2 PLAC York", "1 DEAT", "2 DATE 1900", "1 DEAT",
        "2 DATE 1901"},
       "Smith",
       "John",
       "     1850",
       "",
       "     1900",
       "",
       ""},
      {"events without a date",
       {"1 NAME Al /Ash/", "1 BIRT Y", "1 DEAT Y", "1 BURI y"},
       "Ash",
       "Al",
       "Y",
       "",
       "Y",
       "Y",
       "B"},
      {"a date after the Y",
       {"1 DEAT Y", "2 DATE 1900", "1 BURI"},
       "",
       "",
       "",
       "",
       "     1900",
       "",
       ""},
      {"calendar escape",
       {"1 BURI", "2 DATE @#DJULIAN@ 24 APR 1827"},
       "",
       "",
       "",
       "",
       "",
       "24Apr1827",
       "B"},
      {"a cremation is the burial of kind C",
       {"1 CREM", "2 DATE 3 MAY 1920", "2 PLAC Oak Hill"},
       "",
       "",
       "",
       "",
       "",
       " 3May1920",
       "C"},
      {"the first of a burial and a cremation",
       {"1 BURI", "2 DATE 1920", "1 CREM", "2 DATE 1921"},
       "",
       "",
       "",
       "",
       "",
       "     1920",
       "B"},
  };
  for (const Case& c : cases) {
    EmptyDatabase();
    std::vector<std::string> lines = {"0 HEAD", "1 SOUR Other", "0 @I1@ INDI"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.push_back("1 SEX F");
    lines.push_back("0 TRLR");
    ImportText(Lines(lines));
    const store::PersonRecord p = PersonOnDisk(1);
    EXPECT_EQ(p.Surname, c.surname) << c.name;
    EXPECT_EQ(p.FirstName, c.first) << c.name;
    EXPECT_EQ(p.BirthDate, c.birth) << c.name;
    EXPECT_EQ(p.BirthPlace[0], c.birthPlace) << c.name;
    EXPECT_EQ(p.DeathDate, c.death) << c.name;
    EXPECT_EQ(p.BurialDate, c.burial) << c.name;
    // A burial exists here once it has a Y or a date. "1 BURI y" stores a capital Y and kind B,
    // whereas a bare "1 BURI" leaves both date and kind empty. Burial and cremation share these
    // fields, so whichever block comes first keeps them.
    EXPECT_EQ(p.BurialKind, c.burialKind) << c.name;
    EXPECT_EQ(p.Sex, "F") << c.name << ": the line after the blocks is still read";
    // The second NAME must not be taken for a legal change of name, which has its own EVEN block
    // and record.
    EXPECT_FALSE(store::TestFlag(p.PersonFlags, store::kFlagNameChange)) << c.name;
  }
}

// A census date gives its year; lines deeper than the census's own are not
// its date.
TEST_F(ForeignRecordTest, CensusDatesGiveTheirYears) {
  // A census takes a place in the arrays only if it has a year. The one dated with a phrase is
  // dropped together with its place Hull, and the one whose date is at level 3 is dropped as well.
  // The four years left stand in a row, with 1921 directly after 1901.
  ImportText(Lines({"0 HEAD", "0 @I1@ INDI", "1 CENS", "2 DATE 1 JUN 1880", "2 PLAC Leeds",
                    "1 CENS", "2 YEAR 1891", "1 CENS", "2 DATE ABT 1901", "2 PLAC York", "1 CENS",
                    "2 DATE (the year of the flood)", "2 PLAC Hull", "1 CENS", "3 DATE 1911",
                    "1 CENS", "2 DATE @#DJULIAN@ 1921", "0 TRLR"}));
  const auto census = SupplementaryOnDisk<store::CensusRecord>("CENS.DAT", 1);
  // The record holds nine censuses. The array elements not listed here are empty strings, so the
  // comparison also proves that nothing was stored past the fourth.
  const std::array<std::string, 9> years = {"1880", "1891", "1901", "1921"};
  const std::array<std::string, 9> places = {"Leeds", "", "York", ""};
  EXPECT_EQ(census.CensusYear, years);
  EXPECT_EQ(census.CensusPlace, places);
}

// BAPM, the standard baptism tag, is the event whose tag is BAPT while no
// event of the database has BAPM for its own; its date comes from its own
// level.
TEST_F(ForeignRecordTest, BapmIsTheBaptismEventUnlessADatabaseEventIsBapm) {
  struct Case {
    std::string event1Tag, event2Tag;
    std::string event1File, event2File;  // where the BAPM goes ("" none)
  };
  // In the third case both events could claim the block: event 1 through BAPT and event 2 through
  // BAPM itself. The exact tag wins and event 1 stays empty. In the last case neither matches, and
  // the block is skipped up to the SEX line.
  const std::vector<Case> cases = {
      {"BAPT", "CHR", "baptism", ""},
      {"CHR", "BAPT", "", "baptism"},
      {"BAPT", "BAPM", "", "baptism"},
      {"CONF", "CHR", "", ""},
  };
  for (const Case& c : cases) {
    EmptyDatabase();
    // The tags are set after the database has been generated and before the import reads them.
    config::Configuration().Settings.Event1Tag = c.event1Tag;
    config::Configuration().Settings.Event2Tag = c.event2Tag;
    ImportText(Lines({"0 HEAD", "0 @I1@ INDI", "1 BAPM", "2 DATE 1 MAY 1800", "2 SOUR @S1@",
                      "3 DATE 9 MAY 1800", "2 PLAC Leeds", "2 NOTE baptism", "1 SEX M", "0 TRLR"}));
    const store::PersonRecord p = PersonOnDisk(1);
    EXPECT_EQ(p.Sex, "M") << c.event1Tag << c.event2Tag;
    for (int which : {1, 2}) {
      const std::string& expected = which == 1 ? c.event1File : c.event2File;
      const int bit = which == 1 ? store::kFlagEvent1 : store::kFlagEvent2;
      EXPECT_EQ(store::TestFlag(p.PersonFlags, bit), !expected.empty())
          << c.event1Tag << c.event2Tag << which;
      if (expected.empty()) continue;
      const auto e =
          SupplementaryOnDisk<store::EventRecord>(which == 1 ? "EVENT1.DAT" : "EVENT2.DAT", 1);
      EXPECT_EQ(e.EventDate, " 1May1800");
      EXPECT_EQ(e.EventPlace[0], "Leeds");
      // The word in the case table serves twice: a word that is not empty says that this event
      // gets the block, and it is also the text of the NOTE line that must arrive in the record.
      EXPECT_EQ(e.EventNote, expected);
    }
  }
}

// Gives n blocks of ten characters, each ending in a blank. Lines made of them have a possible cut
// after every tenth character, which keeps the expected lengths easy to work out.
std::string Blocks(int n) {
  std::string text;
  for (int k = 0; k < n; ++k) text += "abcdefghi ";
  return text;
}

// A NOTE that points to a note record stores the record's text as an inline
// note would be stored, in every notes mode: CONC continues the line before
// it, CONT starts a new one, and a line longer than its place goes on in the
// next one, cut after a blank.
TEST_F(ForeignRecordTest, NoteRecordsAreStoredAsTheirTextInEveryMode) {
  // N1 is the person's note and N2 is shared by an event and a family, so one record must serve
  // more than one pointer. N9 exists nowhere. The CHAN and DATE lines below N1 are not text and
  // must not show up in the note.
  const std::string text = Lines({
      "0 HEAD",
      "1 SOUR Other",
      "0 @I1@ INDI",
      "1 NAME A /B/",
      "1 NOTE @N1@",
      "1 BAPT",
      "2 NOTE @N2@",
      "1 SEX M",
      "0 @I2@ INDI",
      "1 NOTE @N9@",
      "0 @F1@ FAM",
      "1 HUSB @I1@",
      "1 NOTE @N2@",
      "0 @N1@ NOTE First line con",
      "1 CONC tinued here",
      "1 CONT Second line ",
      "1 CONC " + Blocks(20),
      "1 CONC " + Blocks(19) + "abcdefghi",
      "1 CHAN",
      "2 DATE 1 JAN 2020",
      "0 @N2@ NOTE Short one",
      "1 CONT and more",
      "0 TRLR",
  });
  const std::string first = "First line continued here";
  // CONC joins without adding a blank, so "con" and "tinued" form one word above. Here the 12
  // characters of "Second line ", 390 of the blocks and the last 9 make 411.
  const std::string joined = "Second line " + Blocks(39) + "abcdefghi";
  ASSERT_EQ(joined.size(), 411u) << "the joined line needs two lines of a note file";
  struct Case {
    int mode;
    std::array<std::string, 4> internal;
    std::string file;
  };
  // The first piece is 12 + 240 = 252 characters long, as another block would not fit. The other
  // 15 blocks and the tail, 159 characters, form the next line: 252 + 159 = 411, so nothing is
  // lost at the cut.
  const std::string fileForm =
      first + "\r\n" + "Second line " + Blocks(24) + "\r\n" + Blocks(15) + "abcdefghi\r\n";
  // Internal lines are shorter: 12 + 60 = 72 characters in the second, then 70 and 70. That uses 6
  // + 7 + 7 = 20 of the 39 blocks. The remaining 19 and the tail are what mode 3 puts in the file
  // and mode 2 drops.
  const std::array<std::string, 4> internal = {first, "Second line " + Blocks(6), Blocks(7),
                                               Blocks(7)};
  const std::vector<Case> cases = {
      {0, {}, fileForm},
      {1, {}, fileForm},
      {2, internal, ""},
      {3, internal, Blocks(19) + "abcdefghi\r\n"},
  };
  for (const Case& c : cases) {
    EmptyDatabase();
    ImportText(text, c.mode);
    const store::PersonRecord p = PersonOnDisk(1);
    EXPECT_EQ(p.Sex, "M") << c.mode;
    if (!c.internal[0].empty()) {
      EXPECT_EQ(SupplementaryOnDisk<store::NotesRecord>("NOTES.DAT", 1).NoteLine, c.internal)
          << c.mode;
    }
    EXPECT_EQ(store::TestFlag(p.PersonFlags, store::kFlagNoteFile), !c.file.empty()) << c.mode;
    if (!c.file.empty()) {
      EXPECT_EQ(ReadText("NOTES/P0/P1.NOT"), c.file) << c.mode;
    }
    // An event note holds a single line, so "and more" is left out here. The family's note keeps
    // both lines, and it goes to a file in each of the modes tried, including those that store a
    // person's notes inside.
    EXPECT_EQ(SupplementaryOnDisk<store::EventRecord>("EVENT1.DAT", 1).EventNote, "Short one");
    EXPECT_EQ(ReadText("NOTES/F0/F1.NOT"), "Short one\r\nand more\r\n") << c.mode;
    if (c.mode <= 1) {
      EXPECT_EQ(ReadText("NOTES/P0/P2.NOT"), "@N9@\r\n") << "a pointer to no note record";
    }
  }
}

// The compact dialect is the file's, decided once from its first pointer or
// date line: identifiers beginning with INDI or FAM do not make a file
// compact, and a compact file reads its dates, RFN lines, notes and
// pointers in its own form from the first record on.
TEST_F(ForeignRecordTest, TheCompactDialectIsDecidedOncePerFile) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::string birth, birthCode, idNumber, noteFile;
    uint16_t father;  // of person 2
  };
  // The first file is an ordinary one: the eight-digit date in its header does not count as a
  // sign, its RFN line is ignored, and a CONT at level 1 does not continue the note. In compact
  // form 18500312A is year, month, day and date code, the RFN and CONT lines count, and a day of
  // 00 becomes two blanks.
  const std::vector<Case> cases = {
      {"identifiers beginning with INDI and FAM",
       {"0 HEAD", "1 DATE 19960305", "0 @INDI1@ INDI", "1 NAME A /B/", "1 BIRT",
        "2 DATE 12 MAR 1850", "1 RFN 77", "1 NOTE x", "1 CONT y", "0 @INDI2@ INDI", "0 @FAM1@ FAM",
        "1 HUSB @INDI1@", "1 CHIL @INDI2@", "0 TRLR"},
       "12Mar1850",
       "",
       "",
       "x\r\n",
       1},
      {"compact",
       {"0 HEAD", "1 SOUR KSDF", "0 @INDI1@INDI", "1 NAME A /B/", "1 BIRT", "2 DATE 18500312A",
        "1 RFN 77", "1 NOTE x", "1 CONT y", "0 @INDI2@INDI", "0 @FAM1@FAM", "1 CHIL",
        "2 CHIL @INDI2@", "0 TRLR"},
       "12Mar1850",
       "A",
       "77",
       "x\r\ny\r\n",
       0},
      {"compact, its first sign a date after a family",
       {"0 HEAD", "0 @F1@FAM", "1 MARR", "2 DATE 19000101", "0 @I1@INDI", "1 BIRT",
        "2 DATE 18500300", "0 TRLR"},
       "  Mar1850",
       "",
       "",
       "",
       0},
  };
  for (const Case& c : cases) {
    EmptyDatabase();
    ImportText(Lines(c.lines));
    const store::PersonRecord p = PersonOnDisk(1);
    EXPECT_EQ(p.BirthDate, c.birth) << c.name;
    EXPECT_EQ(p.BirthDateCode, c.birthCode) << c.name;
    EXPECT_EQ(p.IdNumber, c.idNumber) << c.name;
    if (!c.noteFile.empty()) {
      EXPECT_EQ(ReadText("NOTES/P0/P1.NOT"), c.noteFile) << c.name;
    }
    // The last case has only one person, so there is no second one to read. A father of 0 is
    // expected in the compact family because it names a child but no husband.
    if (ksged::Import().PersonsImported >= 2) {
      EXPECT_EQ(PersonOnDisk(2).ParentFamily, 1) << c.name;
      EXPECT_EQ(PersonOnDisk(2).FatherRecord, c.father) << c.name;
    }
  }
}

// A file in UTF-16 imports as the same file in UTF-8.
TEST_F(ForeignRecordTest, Utf16FilesImportLikeUtf8) {
  const std::u16string text =
      u"0 HEAD\r\n1 CHAR UNICODE\r\n0 @I1@ INDI\r\n1 NAME Ren\u00E9e /M\u00FCller/\r\n"
      u"0 @I2@ INDI\r\n1 NAME Al /Ash/\r\n0 @F1@ FAM\r\n1 WIFE @I1@\r\n1 CHIL @I2@\r\n0 TRLR\r\n";
  for (const bool bigEndian : {false, true}) {
    EmptyDatabase();
    // The byte order mark comes first and tells the two byte orders apart.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
      const char high = static_cast<char>(unit >> 8);
      const char low = static_cast<char>(unit & 0xFF);
      // The braces build a string of exactly two characters. For plain letters one of them is a
      // zero byte, which has to be kept for the text to stay valid UTF-16.
      bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    ImportText(bytes);
    EXPECT_EQ(ksged::Import().PersonsImported, 2) << bigEndian;
    // The letter é is 0x82 in code page 437. The literal is split because a hex escape takes in as
    // many hex digits as follow, and the next letter, e, is one.
    EXPECT_EQ(PersonOnDisk(1).FirstName,
              "Ren\x82"
              "e");
    EXPECT_EQ(PersonOnDisk(1).Surname, "M\x81ller");
    EXPECT_EQ(PersonOnDisk(2).MotherRecord, 1);
  }
}

}  // namespace
}  // namespace import_test
