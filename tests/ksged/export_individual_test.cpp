// The INDI record: every block and condition, notes in both modes, the
// missing note file, and damaged or unusual input.
#include <functional>

#include "export_test_fixture.h"
#include "store/person_record.h"
#include "store/supplementary.h"

namespace gedcom_test {
namespace {

using store::SupplementaryKind;

// The tests build a person with NewPerson, store it with Put, add supplementary records or a note
// file, and compare the lines that ExportPerson returns with the complete expected record. A flag
// in the person record, the stored data and an export option together decide whether a block
// appears, so the tables vary them separately. Store, options and files outlive a single export;
// the loops therefore reset what their cases change before each one. The later tests look at side
// effects instead: the working record, the flag word in PERSON.DAT, the note directories and the
// progress line.
class GedcomIndividualTest : public GedcomDirTest {};

struct IndiCase {
  std::string name;
  // Receives the fixture for the options and a fresh person 1 that is not stored yet; the loop
  // stores it after the call.
  std::function<void(GedcomIndividualTest&, store::PersonRecord&)> setup;
  Lines expected;  // the whole INDI record
};

TEST_F(GedcomIndividualTest, PersonBlocksAndConditions) {
  // The bare name line is "1 NAME   //": one blank after the tag, then the blanks between first
  // name, first middle name and second middle name, which are written even when the names are
  // empty. With unique data on, the SEX line also appears without a value.
  const std::vector<IndiCase> cases = {
      {"empty person, unique data on",
       [](GedcomIndividualTest&, store::PersonRecord&) {},
       {"0 @I1@ INDI", "1 NAME   //", "1 SEX "}},
      {"empty person, unique data off",
       [](GedcomIndividualTest& t, store::PersonRecord&) { t.Options().ExportUniqueData = false; },
       {"0 @I1@ INDI", "1 NAME   //"}},
      {"given names with blanks and commas become one word each",
       [](GedcomIndividualTest&, store::PersonRecord& p) {
         // Blanks separate the given names on the NAME line, so a blank or comma inside one of
         // them becomes "_". The surname stands between slashes and can keep its blanks, as "Van
         // Dyke" does in the next case.
         p.FirstName = "Mary Ann";
         p.Middle1 = "Lou,Ise";
         p.Surname = "Smith";
       },
       {"0 @I1@ INDI", "1 NAME Mary_Ann Lou_Ise /Smith/", "1 SEX "}},
      {"title, name order, sex, reference number",
       [](GedcomIndividualTest&, store::PersonRecord& p) {
         p.FirstName = "John";
         // The empty first middle name keeps its place, which gives the two blanks in "John  Q/".
         p.Middle2 = "Q";
         p.Surname = "Van Dyke";
         p.Suffix = "Jr";
         p.TitleOrNickname = "Dr";
         p.NameOrder = "4123";
         p.Sex = "M";
         p.IdNumber = "A-17";
       },
       {"0 @I1@ INDI", "1 NAME John  Q/Van Dyke/Jr", "1 TITL Dr",
        "1 DATA KINSTEAD NAME ORDER: 4123", "1 SEX M", "1 REFN A-17"}},
      {"without unique data: sex only when M or F, no name order",
       [](GedcomIndividualTest& t, store::PersonRecord& p) {
         t.Options().ExportUniqueData = false;
         p.Sex = "F";
         p.NameOrder = "1234";
       },
       {"0 @I1@ INDI", "1 NAME   //", "1 SEX F"}},
      {"sex other than M or F without unique data is left out",
       [](GedcomIndividualTest& t, store::PersonRecord& p) {
         t.Options().ExportUniqueData = false;
         p.Sex = "X";
       },
       {"0 @I1@ INDI", "1 NAME   //"}},
      {"birth place only: place line and place codes, no date line",
       [](GedcomIndividualTest&, store::PersonRecord& p) {
         p.BirthPlace = {"Boston, MA", "", "", "USA"};
         // The codes line of a person's place has level 2, beside PLAC; in the family record the
         // same line has level 3, below PLAC.
         p.BirthPlaceCode = {"X", "", "", "Z"};
       },
       {"0 @I1@ INDI", "1 NAME   //", "1 SEX ", "1 BIRT", "2 PLAC Boston_ MA,,,USA",
        "2 DATA KINSTEAD PLACE CODES: X  Z"}},
      {"birth date with an empty day, code U",
       [](GedcomIndividualTest&, store::PersonRecord& p) {
         // Day 00 becomes two blanks. With the blank after the tag and the one before the month,
         // four blanks stand between DATE and JAN.
         p.BirthDate = "00JAN1900";
         // U puts no qualifier before a birth date and is only reported in the unique data. The
         // place codes line follows although no place is set.
         p.BirthDateCode = "U";
       },
       {"0 @I1@ INDI", "1 NAME   //", "1 SEX ", "1 BIRT", "2 DATE    JAN 1900",
        "2 DATA KINSTEAD DATE CODE: U", "2 DATA KINSTEAD PLACE CODES:     "}},
      {"death about, burial before with a double year, unique data off",
       [](GedcomIndividualTest& t, store::PersonRecord& p) {
         t.Options().ExportUniqueData = false;
         p.DeathDate = "05JAN1900";
         p.DeathDateCode = "A";
         p.DeathPlace = {"Salem", "", "MA", ""};
         p.BurialKind = "C";
         // Twelve characters hold a double year: after day and month, 1730 and 1731 are joined by
         // a slash. Code B gives BEF, as code A gives ABT for the death.
         p.BurialDate = "12JAN17301731";
         p.BurialDateCode = "B";
       },
       {"0 @I1@ INDI", "1 NAME   //", "1 DEAT", "2 DATE ABT  5 JAN 1900", "2 PLAC Salem,,MA",
        "1 BURI", "2 DATE BEF 12 JAN 1730/1731"}},
      {"a one-character date is said on the event line, with no DATE line",
       [](GedcomIndividualTest&, store::PersonRecord& p) {
         // A single character cannot be split into day, month and year, so it is written behind
         // the event tag itself. The marriage in the family record differs: there "Y" gives a bare
         // "1 MARR".
         p.BirthDate = "Y";
         p.BirthPlace = {"Salem", "", "", ""};
         p.DeathDate = "Y";
         // Without a DATE line the code has nothing to qualify: neither ABT nor a date code line
         // is expected.
         p.DeathDateCode = "A";
         p.BurialDate = "Y";
       },
       {"0 @I1@ INDI", "1 NAME   //", "1 SEX ", "1 BIRT Y", "2 PLAC Salem",
        "2 DATA KINSTEAD PLACE CODES:     ", "1 DEAT Y",
        "2 DATA KINSTEAD PLACE CODES:     ", "1 BURI Y", "2 DATA KINSTEAD PLACE CODES:     "}},
      {"date code after, lower-case code gives no qualifier",
       [](GedcomIndividualTest&, store::PersonRecord& p) {
         // The month keeps its upper and lower case as stored; only the day is padded and the
         // parts are set apart by blanks.
         p.BirthDate = "01Feb1901";
         p.BirthDateCode = "F";
         p.DeathDate = "02Mar1950";
         // Qualifiers are matched on capital letters. The "a" therefore gives no ABT, but the
         // unique data still reports it as stored.
         p.DeathDateCode = "a";
       },
       {"0 @I1@ INDI", "1 NAME   //", "1 SEX ", "1 BIRT", "2 DATE AFT  1 Feb 1901",
        "2 DATA KINSTEAD DATE CODE: F", "2 DATA KINSTEAD PLACE CODES:     ", "1 DEAT",
        "2 DATE  2 Mar 1950", "2 DATA KINSTEAD DATE CODE: a", "2 DATA KINSTEAD PLACE CODES:     "}},
      {"foreign characters replaced in names and places only when asked",
       [](GedcomIndividualTest& t, store::PersonRecord& p) {
         t.Options().ReplaceForeignChars = true;
         t.Options().ExportUniqueData = false;
         // In the IBM PC character set 0x81 is a u with two dots. A hex escape in C++ runs on
         // through every hex digit, so a letter from a to f directly after one would be swallowed;
         // the letters used here end it.
         p.Surname = "M\x81ller";
         p.FirstName = "Jos\x82";
         // The inverted question mark 0xA8 becomes a plain "?", and the "?" already in the text
         // stays as it is.
         p.TitleOrNickname = "\xA8Se\xA4or?";
         p.BirthPlace = {"Z\x81rich", "", "", ""};
       },
       {"0 @I1@ INDI", "1 NAME Jose  /Muller/", "1 TITL ?Senor?", "1 BIRT", "2 PLAC Zurich"}},
      {"foreign characters kept as stored by default",
       [](GedcomIndividualTest& t, store::PersonRecord& p) {
         t.Options().ExportUniqueData = false;
         p.Surname = "M\x81ller";
       },
       {"0 @I1@ INDI", "1 NAME   /M\x81ller/"}},
      {"adopted, spouse slots in slot order whatever the count, parent family",
       [](GedcomIndividualTest& t, store::PersonRecord& p) {
         t.Options().ExportUniqueData = false;
         store::SetFlag(p.PersonFlags, store::kFlagAdopted, true);
         // The count says 1 but three slots are filled. The three FAMS lines are expected in slot
         // order with the empty slots passed over, so the count plays no part.
         p.SpouseCount = 1;
         p.Spouses[0].SpouseFamily = 4;
         p.Spouses[2].SpouseFamily = 9;
         p.Spouses[6].SpouseFamily = 60000;  // beyond FAMILY.DAT: written as stored
         p.ParentFamily = 2;
       },
       {"0 @I1@ INDI", "1 NAME   //", "1 ADOP Y", "1 FAMS @F4@", "1 FAMS @F9@", "1 FAMS @F60000@",
        "1 FAMC @F2@"}},
      {"texts filled to their full width",
       [](GedcomIndividualTest& t, store::PersonRecord& p) {
         t.Options().ExportUniqueData = false;
         p.Surname = std::string(18, 'S');
         p.FirstName = std::string(18, 'F');
         p.Suffix = "SUFFX";
         p.IdNumber = std::string(15, '9');
         // Even with four full parts the line stays short: 7 characters of tag, 4 times 27 of text
         // and 3 commas make 118, well below the limit of 255, so no part may be cut.
         p.BirthPlace = {std::string(27, 'a'), std::string(27, 'b'), std::string(27, 'c'),
                         std::string(27, 'd')};
       },
       {"0 @I1@ INDI", "1 NAME " + std::string(18, 'F') + "  /" + std::string(18, 'S') + "/SUFFX",
        "1 REFN " + std::string(15, '9'), "1 BIRT",
        "2 PLAC " + std::string(27, 'a') + "," + std::string(27, 'b') + "," + std::string(27, 'c') +
            "," + std::string(27, 'd')}},
      {"control and high bytes pass through; CR and LF never split a line",
       [](GedcomIndividualTest& t, store::PersonRecord& p) {
         t.Options().ExportUniqueData = false;
         p.Surname = "A\x01\x1F\xFF\xB0";
         // CR and LF each turn into one blank, because either would end the line for a reader of
         // the file. The other control bytes in the surname above are left alone.
         p.TitleOrNickname = "one\rtwo\nthree";
       },
       {"0 @I1@ INDI", "1 NAME   /A\x01\x1F\xFF\xB0/", "1 TITL one two three"}},
  };
  for (const IndiCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases switch unique data off or character replacement on; without the reset the next
    // case would start with those settings.
    ksged::ResetExportOptions();
    store::PersonRecord p = NewPerson(1);
    c.setup(*this, p);
    Put(p);
    EXPECT_EQ(ExportPerson(1), c.expected);
  }
}

TEST_F(GedcomIndividualTest, WriterChangesTheWorkingRecordButNotTheFile) {
  store::PersonRecord p = NewPerson(1);
  p.FirstName = "Mary Ann";
  p.BirthPlace[0] = "Boston, MA";
  Put(p);
  ExportPerson(1);
  // The replacements for the NAME and PLAC lines are made in the shared working record. Storing
  // CurrentPerson after an export would therefore carry the underscores into PERSON.DAT.
  EXPECT_EQ(store::Store().CurrentPerson.FirstName, "Mary_Ann");
  EXPECT_EQ(store::Store().CurrentPerson.BirthPlace[0], "Boston_ MA");
  // Without this the next read could be answered from the cache and would prove nothing about the
  // file.
  store::ClearPersonCache();
  EXPECT_EQ(store::ReadPerson(1).FirstName, "Mary Ann");
}

struct BlockCase {
  std::string name;
  // Person 1 is already stored when this runs. AddSupplementary also sets the matching flag of the
  // person unless its last argument is false.
  std::function<void(GedcomIndividualTest&)> setup;  // records of person 1
  Lines expected;                                    // the lines after "1 SEX "
};

TEST_F(GedcomIndividualTest, SupplementaryBlocks) {
  const std::vector<BlockCase> cases = {
      {"event 1 with date, places with commas and note",
       [](GedcomIndividualTest& t) {
         store::EventRecord e;
         e.EventDate = "03APR1901";
         e.EventDateCode = "A";
         // Places of events follow the rule for birth places: the inner comma becomes "_" and the
         // empty second part keeps its comma. No place codes line is expected for them.
         e.EventPlace = {"St. Mary, Boston", "", "MA", ""};
         e.EventNote = "godparents present";
         t.AddSupplementary(SupplementaryKind::Event1, 1, e);
       },
       {"1 BAPT", "2 DATE ABT  3 APR 1901", "2 DATA KINSTEAD DATE CODE: A",
        "2 PLAC St. Mary_ Boston,,MA", "2 NOTE godparents present"}},
      {"event 2 uses its own tag; no date, no place",
       [](GedcomIndividualTest& t) {
         // An event record without content still writes its tag, since the existence of the record
         // is what counts here.
         t.AddSupplementary(SupplementaryKind::Event2, 1, store::EventRecord{});
       },
       {"1 CHR"}},
      {"name change, always with its NAME line",
       [](GedcomIndividualTest& t) {
         store::NameChangeRecord n;
         n.ChangeDate = "10OCT1920";
         n.NewFirstName = "Anne";
         // The blank in this middle name stays, whereas the same blank in the person's own NAME
         // line would become "_".
         n.NewMiddle1 = "Marie Jo";
         n.NewSurname = "Brown";
         n.NewSuffix = "Sr";
         n.NewNameOrder = "4123";
         n.ChangeNote = "court order";
         t.AddSupplementary(SupplementaryKind::NameChange, 1, n);
       },
       {"1 EVEN NAME LEGALLY CHANGED", "2 DATE 10 OCT 1920",
        "2 DATA KINSTEAD DATE CODE: ", "2 NAME Anne Marie Jo /Brown/Sr",
        "2 DATA KINSTEAD NAME ORDER: 4123", "2 NOTE court order"}},
      {"immigration, emigration, naturalization; the note is not written",
       [](GedcomIndividualTest& t) {
         // One record can open three blocks, and each appears only if it has something to say.
         // Here IMMI has date and place, EMIG a place, and NATU a date whose empty code still gets
         // its unique data line.
         store::ImmigrationRecord m;
         m.ImmigrationDate = "01MAY1890";
         m.ImmigrationDateCode = "B";
         m.ImmigratedTo = "New York";
         m.EmigratedFrom = "Hamburg";
         m.NaturalizationDate = "02JUN1895";
         m.ImmigrationNote = "not exported";
         t.AddSupplementary(SupplementaryKind::Immigration, 1, m);
       },
       {"1 IMMI", "2 DATE BEF  1 MAY 1890", "2 DATA KINSTEAD DATE CODE: B", "2 PLAC New York",
        "1 EMIG", "2 PLAC Hamburg", "1 NATU", "2 DATE  2 JUN 1895", "2 DATA KINSTEAD DATE CODE: "}},
      {"immigration record with only an emigration place",
       [](GedcomIndividualTest& t) {
         store::ImmigrationRecord m;
         m.EmigratedFrom = "Cork";
         t.AddSupplementary(SupplementaryKind::Immigration, 1, m);
       },
       {"1 EMIG", "2 PLAC Cork"}},
      {"address with both marks, mail-to and phone",
       [](GedcomIndividualTest& t) {
         store::AddressRecord a;
         // The empty first line is still written as "1 ADDR ", so the later lines have a record to
         // continue. The submitter's address differs: there an empty first line drops the others.
         a.AddressLine = {"", "12 Elm St", "Salem"};
         a.InAddressList = 1;
         a.FamilyAddress = 1;
         a.MailTo = "The Smiths";
         a.Phone = "555-1234";
         t.AddSupplementary(SupplementaryKind::Address, 1, a);
       },
       {"1 ADDR ", "2 CONT 12 Elm St", "2 CONT Salem", "2 DATA KINSTEAD: INCLUDE IN ADDRESS LIST",
        "2 DATA KINSTEAD: FAMILY ADDRESS", "2 DATA KINSTEAD: MAIL TO: The Smiths",
        "2 PHON 555-1234"}},
      {"census entries 2 and 5 only",
       [](GedcomIndividualTest& t) {
         store::CensusRecord c;
         // The year decides whether an entry is written. Index 1 is entry 2; entry 1 has a place
         // but no year and is left out, while entry 5 has a year but no place and loses only its
         // PLAC line.
         c.CensusYear[1] = "1900";
         c.CensusPlace[1] = "Ward 3";
         c.CensusYear[4] = "1930";
         c.CensusPlace[0] = "unused entry";
         t.AddSupplementary(SupplementaryKind::Census, 1, c);
       },
       {"1 CENS", "2 YEAR 1900", "2 PLAC Ward 3", "1 CENS", "2 YEAR 1930"}},
      {"passenger list with embarkment and arrival",
       [](GedcomIndividualTest& t) {
         store::PassengerListRecord l;
         l.ShipName = "Elbe";
         // Port and date belong to the embarkment inside the list, hence level 3. The arrival
         // opens its own group although it has a date and no port.
         l.EmbarkPort = "Bremen";
         l.EmbarkDate = "01MAR1880";
         l.EmbarkDateCode = "A";
         l.ArrivalDate = "20MAR1880";
         l.ListNote = "steerage";
         t.AddSupplementary(SupplementaryKind::PassengerList, 1, l);
       },
       {"1 EVEN Passenger list information", "2 SHIP Elbe", "2 EVEN Embarkment", "3 PORT Bremen",
        "3 DATE ABT  1 MAR 1880", "3 DATA KINSTEAD DATE CODE: A", "2 EVEN Arrival",
        "3 DATE 20 MAR 1880", "3 DATA KINSTEAD DATE CODE: ", "2 NOTE steerage"}},
      {"passenger list without anything but its record",
       [](GedcomIndividualTest& t) {
         t.AddSupplementary(SupplementaryKind::PassengerList, 1, store::PassengerListRecord{});
       },
       {"1 EVEN Passenger list information"}},
      {"social security number with comments",
       [](GedcomIndividualTest& t) {
         store::SsnRecord s;
         s.SsNumber = "123456789";
         s.SsIssued = "Ohio";
         s.SsNote = "see card";
         t.AddSupplementary(SupplementaryKind::Ssn, 1, s);
       },
       {"1 SSN 123456789", "2 COMM ISSUED: Ohio", "2 COMM SSN NOTE: see card"}},
      {"social security record without a number writes nothing",
       [](GedcomIndividualTest& t) {
         store::SsnRecord s;
         // The number decides: without it the place of issue is dropped as well, although flag and
         // record exist.
         s.SsIssued = "Ohio";
         t.AddSupplementary(SupplementaryKind::Ssn, 1, s);
       },
       {}},
      {"source",
       [](GedcomIndividualTest& t) {
         store::SourceRecord s;
         s.SourceText = "Family bible";
         t.AddSupplementary(SupplementaryKind::Source, 1, s);
       },
       {"1 SOUR Family bible"}},
      {"miscellaneous: two dates under one MILI, memberships, achievements",
       [](GedcomIndividualTest& t) {
         store::MiscRecord m;
         m.Occupation = "Farmer";
         m.Religion = "Lutheran";
         m.Hobbies = "Chess";
         m.Military = "Union Army";
         // Both dates go under the single MILI line, each followed by its own code line, so the
         // first date's empty code is not confused with the F of the second.
         m.MilitaryDate1 = "01JAN1862";
         m.MilitaryDate2 = "01JAN1865";
         m.MilitaryDate2Code = "F";
         m.Membership = {"Grange", "", "Masons", ""};
         m.Achievement[0] = {"05MAY1870", "", "Mayor"};
         // The three values are date, code and text. An achievement without text is skipped
         // together with its date; the entry at index 3 has text and no date and is written
         // without a DATE line.
         m.Achievement[1] = {"05MAY1871", "", ""};
         m.Achievement[3] = {"", "", "Medal"};
         t.AddSupplementary(SupplementaryKind::Misc, 1, m);
       },
       {"1 OCCU Farmer", "1 RELI Lutheran", "1 COMM HOBBIES: Chess", "1 MILI Union Army",
        "2 DATE  1 JAN 1862", "2 DATA KINSTEAD DATE CODE: ", "2 DATE AFT  1 JAN 1865",
        "2 DATA KINSTEAD DATE CODE: F", "1 COMM MEMBERSHIP: Grange", "1 COMM MEMBERSHIP: Masons",
        "1 COMM ACHIEVEMENT: Mayor", "2 DATE  5 MAY 1870",
        "2 DATA KINSTEAD DATE CODE: ", "1 COMM ACHIEVEMENT: Medal"}},
      {"military dates are not written without the military text",
       [](GedcomIndividualTest& t) {
         store::MiscRecord m;
         // A date alone opens no MILI record, so it disappears; the other fields of the record do
         // not depend on it.
         m.MilitaryDate1 = "01JAN1862";
         m.PoliticalParty = "Whig";
         m.Education = "Yale";
         t.AddSupplementary(SupplementaryKind::Misc, 1, m);
       },
       {"1 EDUC Yale", "1 COMM POLITICAL PARTY: Whig"}},
      {"the file order: event 2, name change, event 1, immigration, address, census, list, "
       "ssn, source, misc",
       [](GedcomIndividualTest& t) {
         // The records are added in exactly the reverse of the expected order, so output that
         // followed the order of adding would fail.
         store::MiscRecord misc;
         misc.Occupation = "Smith";
         t.AddSupplementary(SupplementaryKind::Misc, 1, misc);
         store::SourceRecord source;
         source.SourceText = "Letters";
         t.AddSupplementary(SupplementaryKind::Source, 1, source);
         store::SsnRecord ssn;
         ssn.SsNumber = "1";
         t.AddSupplementary(SupplementaryKind::Ssn, 1, ssn);
         t.AddSupplementary(SupplementaryKind::PassengerList, 1, store::PassengerListRecord{});
         store::CensusRecord census;
         census.CensusYear[0] = "1910";
         t.AddSupplementary(SupplementaryKind::Census, 1, census);
         t.AddSupplementary(SupplementaryKind::Address, 1, store::AddressRecord{});
         store::ImmigrationRecord immi;
         immi.EmigratedFrom = "Oslo";
         t.AddSupplementary(SupplementaryKind::Immigration, 1, immi);
         t.AddSupplementary(SupplementaryKind::Event1, 1, store::EventRecord{});
         t.AddSupplementary(SupplementaryKind::NameChange, 1, store::NameChangeRecord{});
         t.AddSupplementary(SupplementaryKind::Event2, 1, store::EventRecord{});
       },
       {"1 CHR", "1 EVEN NAME LEGALLY CHANGED", "2 NAME   //", "1 BAPT", "1 EMIG", "2 PLAC Oslo",
        "1 ADDR ", "1 CENS", "2 YEAR 1910", "1 EVEN Passenger list information", "1 SSN 1",
        "1 SOUR Letters", "1 OCCU Smith"}},
      {"a block is left out when its option is off",
       [](GedcomIndividualTest& t) {
         store::SourceRecord source;
         source.SourceText = "Letters";
         t.AddSupplementary(SupplementaryKind::Source, 1, source);
         t.AddSupplementary(SupplementaryKind::Event1, 1, store::EventRecord{});
         // Flag and record both exist for the source; the option alone keeps it out, and the event
         // beside it shows that other blocks are not affected.
         t.Options().ExportSource = false;
       },
       {"1 BAPT"}},
      {"a record without its flag is not written",
       [](GedcomIndividualTest& t) {
         store::SourceRecord source;
         source.SourceText = "Letters";
         t.AddSupplementary(SupplementaryKind::Source, 1, source, false);
       },
       {}},
      {"flags without records write nothing",
       [](GedcomIndividualTest& t) {
         store::PersonRecord p = store::ReadPerson(1);
         // Counts from the first to the last supplementary flag, which relies on these flags being
         // consecutive bits. Each one now promises a record that was never added, and the export
         // must pass over it silently.
         for (int bit = store::kFlagEvent1; bit <= store::kFlagNotes; ++bit)
           store::SetFlag(p.PersonFlags, bit, true);
         t.Put(p);
       },
       {}},
      {"the first record of the person wins; other persons' records are skipped",
       [](GedcomIndividualTest& t) {
         t.Put(t.NewPerson(2));
         store::SourceRecord other;
         other.SourceText = "Someone else";
         // Added before the records of person 1, so a lookup that took the first record without
         // comparing the owner would return "Someone else".
         t.AddSupplementary(SupplementaryKind::Source, 2, other);
         store::SourceRecord first;
         first.SourceText = "First";
         t.AddSupplementary(SupplementaryKind::Source, 1, first);
         store::SourceRecord second;
         second.SourceText = "Second";
         t.AddSupplementary(SupplementaryKind::Source, 1, second);
       },
       {"1 SOUR First"}},
      {"CR and LF inside a supplementary text stay inside its line",
       [](GedcomIndividualTest& t) {
         store::EventRecord e;
         e.EventNote = "a\rb\nc";
         t.AddSupplementary(SupplementaryKind::Event1, 1, e);
       },
       {"1 BAPT", "2 NOTE a b c"}},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The store is reset before its files are deleted, so that no state of the former database
    // carries over into the new one.
    store::ResetStore();
    for (const char* name : {"DATA", "NOTES"}) {
      // Emptying the directories matters because the first record of a person wins: a source
      // record left from an earlier case would hide the one added by this case.
      fs::remove_all(Path(name));
      fs::create_directory(Path(name));
    }
    OpenScratchDatabase();
    ksged::ResetExportOptions();
    // Stored before the setup runs, because the setups add records to person 1 and one of them
    // reads the person back.
    Put(NewPerson(1));
    c.setup(*this);
    // These three lines hold only with unique data on. A case that switched it off would lose the
    // SEX line and need another beginning.
    Lines expected = {"0 @I1@ INDI", "1 NAME   //", "1 SEX "};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(ExportPerson(1), expected);
  }
}

struct NoteCase {
  std::string name;
  std::function<void(ksged::ExportOptions&)> options;
  std::array<std::string, 4> internal;  // NOTES.DAT lines (no record when all empty)
  std::string file;                     // P1.NOT (none when empty)
  Lines expected;                       // the lines after "1 SEX "
};

TEST_F(GedcomIndividualTest, NotesSeparateAndCombined) {
  const std::string internalOnly;
  // Separate notes carry KST_INTERNAL or KST_EXTERNAL behind the tag, combined ones do not. In the
  // last case "1 NOTE KST_EXTERNAL " takes 20 characters, leaving room for 235 of the 300 x and 65
  // for CONC; "2 CONT " takes 7, leaving room for 248 of the 250 y. A lone CR ends a line there,
  // and the literals with a zero byte need their explicit lengths 5 and 11.
  const std::vector<NoteCase> cases = {
      {"separate, blank lines stripped",
       [](ksged::ExportOptions& o) { o.StripBlankLines = true; },
       {"Line one", "", "  ", "Line four"},
       "",
       {"1 NOTE KST_INTERNAL Line one", "2 CONT Line four"}},
      {"separate, blank lines kept as bare continuation lines",
       [](ksged::ExportOptions&) {},
       {"Line one", "", "  ", "Line four"},
       "",
       {"1 NOTE KST_INTERNAL Line one", "2 CONT ", "2 CONT   ", "2 CONT Line four"}},
      {"separate: each kind opens its own NOTE record",
       [](ksged::ExportOptions&) {},
       {"inside", "", "", ""},
       "outside 1\r\noutside 2\r\n",
       {"1 NOTE KST_INTERNAL inside", "2 CONT ", "2 CONT ", "2 CONT ",
        "1 NOTE KST_EXTERNAL outside 1", "2 CONT outside 2"}},
      {"combined: one NOTE record, the file continues it",
       [](ksged::ExportOptions& o) {
         // The blanks at the end of "last inside  " are not written, and the last line of the file
         // counts although no line end follows it.
         o.CombineNotes = true;
         o.StripBlankLines = true;
       },
       {"inside", "", "", "last inside  "},
       "outside 1\r\n\r\noutside 2",
       {"1 NOTE inside", "2 CONT last inside", "2 CONT outside 1", "2 CONT outside 2"}},
      {"without unique data the notes are combined",
       [](ksged::ExportOptions& o) {
         // Combining follows from this alone, with CombineNotes left as it was: the KST marks are
         // absent and the file continues the internal note with CONT.
         o.ExportUniqueData = false;
         o.StripBlankLines = true;
       },
       {"inside", "", "", ""},
       "outside\n",
       {"1 NOTE inside", "2 CONT outside"}},
      {"combined with every internal line stripped: the file opens the record",
       [](ksged::ExportOptions& o) {
         // The first internal line is a single blank and is stripped too. Since no internal line
         // has opened a record, the first line of the file must get NOTE and not CONT.
         o.CombineNotes = true;
         o.StripBlankLines = true;
       },
       {" ", "", "", ""},
       "outside\n",
       {"1 NOTE outside"}},
      {"external notes only when asked",
       [](ksged::ExportOptions& o) { o.ExportExternalNotes = false; },
       {"inside", "", "", ""},
       "outside\n",
       {"1 NOTE KST_INTERNAL inside", "2 CONT ", "2 CONT ", "2 CONT "}},
      {"internal notes only when asked",
       [](ksged::ExportOptions& o) { o.ExportInternalNotes = false; },
       {"inside", "", "", ""},
       "outside\n",
       {"1 NOTE KST_EXTERNAL outside"}},
      {"long and binary note lines: continued in CONC lines, bytes kept, line ends kept",
       [](ksged::ExportOptions&) {},
       {"", "", "", ""},
       std::string(300, 'x') + std::string("\n\x01\x00\x1A\xFF", 5) + "end\r" +
           std::string(250, 'y') + "\n",
       {"1 NOTE KST_EXTERNAL " + std::string(255 - 20, 'x'), "2 CONC " + std::string(65, 'x'),
        std::string("2 CONT \x01\x00\x1A\xFF", 11) + "end", "2 CONT " + std::string(248, 'y'),
        "2 CONC yy"}},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.name);
    store::ResetStore();
    for (const char* name : {"DATA", "NOTES"}) {
      fs::remove_all(Path(name));
      fs::create_directory(Path(name));
    }
    OpenScratchDatabase();
    ksged::ResetExportOptions();
    // Must come after the reset, which would undo it, and before the expected lines are built,
    // which depend on ExportUniqueData.
    c.options(Options());
    store::PersonRecord p = NewPerson(1);
    if (!c.file.empty()) {
      // The flag is set before Put so that it reaches the stored record. The directory is the
      // number divided by 100: person 1 belongs in P0.
      store::SetFlag(p.PersonFlags, store::kFlagNoteFile, true);
      WriteHostFile("NOTES/P0/P1.NOT", c.file);
    }
    Put(p);
    // When the four lines are all empty no record is added, so the person has no internal notes at
    // all rather than four blank ones.
    if (c.internal != std::array<std::string, 4>{}) {
      store::NotesRecord n;
      n.NoteLine = c.internal;
      AddSupplementary(SupplementaryKind::Notes, 1, n);
    }
    Lines expected = {"0 @I1@ INDI", "1 NAME   //"};
    if (Options().ExportUniqueData) expected.push_back("1 SEX ");
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(ExportPerson(1), expected);
  }
}

// A note line of any length comes out whole: the CONC lines that carry it on
// hold at most 255 characters each, and none is cut beside a blank where the
// text has other characters.
TEST_F(GedcomIndividualTest, LongNoteLinesGoOnInConcLines) {
  // The number in each word comes from the length so far, so the words vary and lost or swapped
  // pieces show up in the comparison. The text ends in a blank, which must survive too.
  std::string words;
  while (words.size() < 1200) words += "word" + std::to_string(words.size() % 97) + " ";
  const std::vector<std::string> cases = {
      words,
      std::string(235, 'a'),        // fills the first line exactly
      std::string(236, 'a'),        // one character more
      std::string(600, ' ') + "x",  // blanks only where the cuts fall
      std::string(2'000'000, 'z') + " tail",
  };
  for (const std::string& noteLine : cases) {
    // The length names the case; printing the text would put up to two million characters into a
    // failure message.
    SCOPED_TRACE(noteLine.size());
    store::PersonRecord p = NewPerson(1);
    store::SetFlag(p.PersonFlags, store::kFlagNoteFile, true);
    Put(p);
    WriteHostFile("NOTES/P0/P1.NOT", "before\r\n" + noteLine + "\r\nafter\r\n");
    const Lines lines = ExportPerson(1);
    // Rebuilds the note lines from the output: NOTE and CONT start a new entry, CONC is appended
    // to the last one without a blank. Any character lost or added at a cut therefore shows in the
    // final comparison.
    Lines notes;
    bool cutBesideBlank = false;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), gedcom::kMaxGedcomLine);
      // The mark "1 NOTE KST_EXTERNAL " has 20 characters, the CONT and CONC tags with their
      // blanks have 7.
      if (line.starts_with("1 NOTE KST_EXTERNAL ")) notes.push_back(line.substr(20));
      if (line.starts_with("2 CONT ")) notes.push_back(line.substr(7));
      if (line.starts_with("2 CONC ")) {
        // Has to stop the test, not just report: the lines below use the last entry, which does
        // not exist in an empty list.
        ASSERT_FALSE(notes.empty());
        const std::string piece = line.substr(7);
        // Looks at both sides of the cut, and must do so before the piece is appended, or the last
        // character would already be that of the new piece. A blank at the end or start of a line
        // may be trimmed by a reader, which would join or change words.
        cutBesideBlank |= notes.back().back() == ' ' || piece.front() == ' ';
        notes.back() += piece;
      }
    }
    EXPECT_EQ(notes, (Lines{"before", noteLine, "after"}));
    // Only a run of blanks longer than a line forces a cut beside a blank.
    EXPECT_EQ(cutBesideBlank, noteLine.starts_with(std::string(600, ' ')));
  }
}

TEST_F(GedcomIndividualTest, NoteFilesInOneDirectory) {
  // Part of the store settings and not of the export options, so ResetExportOptions is not what
  // controls it. It must be set before the export looks for the file.
  store::Store().settings.NotesInOneDirectory = true;
  store::PersonRecord p = NewPerson(1);
  store::SetFlag(p.PersonFlags, store::kFlagNoteFile, true);
  Put(p);
  WriteHostFile("NOTES/P1.NOT", "flat\r\n");
  EXPECT_EQ(ExportPerson(1),
            (Lines{"0 @I1@ INDI", "1 NAME   //", "1 SEX ", "1 NOTE KST_EXTERNAL flat"}));
  // The flat layout must not leave a per-hundred directory behind.
  EXPECT_FALSE(fs::exists(Path("NOTES/P0")));
}

TEST_F(GedcomIndividualTest, MissingNoteFileClearsTheFlagInPersonFile) {
  // Three persons give record 2 a neighbour on either side, so a write at a wrong offset would
  // damage something the comparison sees. The adopted flag shares the flag word with the note flag
  // and must survive.
  for (uint16_t n = 1; n <= 3; ++n) {
    store::PersonRecord p = NewPerson(n);
    store::SetFlag(p.PersonFlags, store::kFlagNoteFile, true);
    store::SetFlag(p.PersonFlags, store::kFlagAdopted, true);
    Put(p);
  }
  WriteHostFile("NOTES/P0/P3.NOT", "kept\r\n");
  const std::string before = ReadHostFile("DATA/PERSON.DAT");

  EXPECT_EQ(ExportPerson(2), (Lines{"0 @I2@ INDI", "1 NAME   //", "1 SEX ", "1 ADOP Y"}));
  // The working record must agree with the file; otherwise a later store of it would bring the
  // flag back.
  EXPECT_FALSE(store::TestFlag(store::Store().CurrentPerson.PersonFlags, store::kFlagNoteFile));
  const std::string after = ReadHostFile("DATA/PERSON.DAT");
  ASSERT_EQ(after.size(), before.size());
  // Only person 2's flag word changed: bit 0 cleared, bit 12 kept.
  const size_t flags = 2 * store::kPersonRecordSize + 498;
  // Record 0 also takes up space in the file, so record 2 starts after two record lengths. The
  // flag word is stored low byte first: bit 0 was the only one set in the low byte, and bit 12 is
  // bit 4 of the high byte, 0x10.
  EXPECT_EQ(static_cast<uint8_t>(after[flags]), 0);
  EXPECT_EQ(static_cast<uint8_t>(after[flags + 1]), 0x10);
  std::string expected = before;
  // Takes over the one byte that may differ and then compares the whole file, so a change in any
  // other byte fails.
  expected[flags] = after[flags];
  EXPECT_EQ(after, expected);
  EXPECT_TRUE(fs::is_directory(Path("NOTES/P0")));

  // The person whose file exists keeps its flag.
  EXPECT_EQ(ExportPerson(3).back(), "1 NOTE KST_EXTERNAL kept");
  EXPECT_TRUE(store::TestFlag(store::ReadPerson(3).PersonFlags, store::kFlagNoteFile));
}

TEST_F(GedcomIndividualTest, AMissingPerHundredSubdirectoryIsCreated) {
  store::PersonRecord p = NewPerson(1);
  store::SetFlag(p.PersonFlags, store::kFlagNoteFile, true);
  Put(p);
  // Makes sure that the directory found at the end was made by the export and not by the test's
  // preparation.
  ASSERT_FALSE(fs::exists(Path("NOTES/P0")));
  EXPECT_EQ(ExportPerson(1), (Lines{"0 @I1@ INDI", "1 NAME   //", "1 SEX "}));
  EXPECT_TRUE(fs::is_directory(Path("NOTES/P0")));
  EXPECT_FALSE(store::TestFlag(store::ReadPerson(1).PersonFlags, store::kFlagNoteFile));
}

TEST_F(GedcomIndividualTest, MissingNoteFileOfADamagedRecordNumberWritesNoOtherRecord) {
  // Record 1 claims to be record 0: clearing its flag must not touch record 0.
  store::PersonRecord p = NewPerson(1);
  store::SetFlag(p.PersonFlags, store::kFlagNoteFile, true);
  Put(p);
  std::string bytes = ReadHostFile("DATA/PERSON.DAT");
  // The record number is at the start of the record, low byte first. Zeroing this byte turns
  // number 1 into 0 while the record stays in its place.
  bytes[store::kPersonRecordSize] = 0;
  WriteHostFile("DATA/PERSON.DAT", bytes);
  // The bytes were changed behind the store's back; a cached copy of person 1 would still carry
  // number 1.
  store::ClearPersonCache();
  const Lines lines = ExportPerson(1);
  EXPECT_EQ(lines.front(), "0 @I0@ INDI");
  // Compares the whole file, so the flag is cleared neither in record 0 nor in the damaged record
  // itself.
  EXPECT_EQ(ReadHostFile("DATA/PERSON.DAT"), bytes);
}

TEST_F(GedcomIndividualTest, LinesAreCountedAndShownOnTheProgressLine) {
  store::PersonRecord p = NewPerson(1);
  p.BirthDate = "01JAN1900";
  Put(p);
  const Lines lines = ExportPerson(1);
  EXPECT_EQ(ksged::GedcomExport().ExportLineCount, lines.size());
  const std::string count = std::to_string(lines.size());
  // The count starts at column 8, counted from 0. The blank after it is checked as well, so that a
  // digit left on the row cannot make 7 read as 70.
  EXPECT_EQ(Row(22).substr(8, count.size() + 1), count + " ");
}

}  // namespace
}  // namespace gedcom_test
