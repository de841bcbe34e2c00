// The preview's reading of GEDCOM files: what each person lists as, what is
// counted, the character sets, bad input and the files it leaves.
#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_faults.h"
#include "tests/ksged/preview_test_fixture.h"

namespace preview_test {
namespace {

namespace fs = std::filesystem;

// Fixes the byte layout of the list file's records. Each text field is a length byte followed by a
// fixed number of characters, so a field keeps its offset however short its text is: Name has its
// length at 2 and room for 39 characters up to offset 41, Sex starts at 42, Born at 44 and Died at
// 60. A changed width moves the fields behind it and the record's size.
TEST(PreviewRecordTest, PacksEveryFieldAtItsOffset) {
  // 513 is 2 * 256 + 1, so its two bytes differ and a swapped byte order would show: the low byte
  // 1 comes first, then 2.
  ksged::PreviewRecord record{513, "Berg, Anna", "F", "    12 MAR 1850", "           1900"};
  const auto bytes = ksged::PackPreviewRecord(record);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 2);
  EXPECT_EQ(bytes[2], 10);
  EXPECT_EQ(std::string(bytes.begin() + 3, bytes.begin() + 13), "Berg, Anna");
  EXPECT_EQ(bytes[42], 1);
  EXPECT_EQ(bytes[43], 'F');
  EXPECT_EQ(bytes[44], 15);
  EXPECT_EQ(bytes[60], 15);
  // The range runs to the end of the record, so this also holds the size at 61 + 15 = 76 bytes.
  EXPECT_EQ(std::string(bytes.begin() + 61, bytes.end()), "           1900");
  const ksged::PreviewRecord back = ksged::UnpackPreviewRecord(bytes);
  EXPECT_EQ(back.Position, 513);
  EXPECT_EQ(back.Name, record.Name);
  EXPECT_EQ(back.Born, record.Born);
}

// One person's lines and what the list shows of them.
TEST_F(PreviewTest, EachPersonListsAsTheNameRuleSays) {
  struct Case {
    std::vector<std::string_view> lines;  // after "0 @I1@ INDI"
    std::string name, sex, born, died;
  };
  // A name is put together as surname, comma, given name and cut to 39 characters:
  // "Oberhausenmeyer-Schwarz, " takes 25, which leaves 14 for "Maximiliana Th". A title is
  // appended only when it follows the NAME line. Dates have their runs of spaces reduced to one
  // and are right-aligned in 15 columns, so "ABT 1850" gets 7 leading spaces; a longer date keeps
  // its first 15 characters.
  const std::vector<Case> cases = {
      {{"1 NAME Anna /Berg/"}, "Berg, Anna", "", "", ""},
      {{"1 NAME Anna"}, "???, Anna", "", "", ""},
      {{"1 NAME John /Smith/ Jr"}, "Smith Jr, John", "", "", ""},
      {{"1 NAME /Smith/"}, "Smith, ", "", "", ""},
      {{"1 TITL Dr.", "1 NAME Ann /Ash/"}, "Ash, Ann", "", "", ""},
      {{"1 NAME Ann /Ash/", "1 TITL Dr.  "}, "Ash, Ann (Dr.)", "", "", ""},
      {{"1 NAME Maximiliana Theodora Wilhelmina /Oberhausenmeyer-Schwarz/"},
       "Oberhausenmeyer-Schwarz, Maximiliana Th",
       "",
       "",
       ""},
      {{"1 SEX F", "1 NAME Eve /Oak/"}, "Oak, Eve", "F", "", ""},
      {{"1 SEX MALE"}, "", "M", "", ""},
      {{"1 BIRT", "2 DATE 12  MAR   1850", "2 PLAC Leeds"}, "", "", "    12 MAR 1850", ""},
      {{"1 BIRT", "2 PLAC Leeds", "2 DATE   ABT 1850  ", "1 DEAT", "2 DATE 1 JAN 1900"},
       "",
       "",
       "       ABT 1850",
       "     1 JAN 1900"},
      {{"1 DEAT", "2 DATE BET 12 MAR 1850 AND 14 APR 1851"}, "", "", "", "BET 12 MAR 1850"},
      // The date of a citation inside the block is not the event's.
      {{"1 BIRT", "2 DATE 1850", "2 SOUR @S1@", "3 DATE 1 JAN 1990"},
       "",
       "",
       "           1850",
       ""},
      // Lines of other tags between them are passed over.
      {{"1 OCCU Miller", "2 DATE 1880", "1 RESI", "1 BIRT", "2 DATE 1850", "1 NAME A /B/"},
       "B, A",
       "",
       "           1850",
       ""},
  };
  for (const Case& c : cases) {
    // The cases hold only the lines below the person, so the record line and the trailer are added
    // here. There is no HEAD, which the reading must accept.
    std::string text = "0 @I1@ INDI\r\n";
    for (std::string_view line : c.lines) text += std::string(line) + "\r\n";
    const Listing listing = ReadText(text + "0 TRLR\r\n");
    ASSERT_EQ(listing.records.size(), 1u) << c.lines.front();
    const ksged::PreviewRecord& r = listing.records.front();
    EXPECT_EQ(r.Name, c.name) << c.lines.front();
    EXPECT_EQ(r.Sex, c.sex) << c.lines.front();
    EXPECT_EQ(r.Born, c.born) << c.lines.front();
    EXPECT_EQ(r.Died, c.died) << c.lines.front();
    EXPECT_EQ(r.Position, 1);
  }
}

// Nothing that one person lists carries over to the next: a name without a
// surname after a full one is "???, ...", and a person without lines lists
// nothing.
TEST_F(PreviewTest, NothingOfOnePersonCarriesOverToTheNext) {
  const Listing listing = ReadText(Ged({"0 HEAD", "0 @I1@ INDI", "1 NAME Anna /Berg/", "1 TITL Dr.",
                                        "1 SEX F", "1 BIRT", "2 DATE 1850", "1 DEAT", "2 DATE 1900",
                                        "0 @I2@ INDI", "1 NAME Bo", "0 @I3@ INDI", "0 TRLR"}));
  struct Listed {
    std::string name, sex, born, died;
  };
  // In name order, not file order: the empty name sorts first, and "?" (63 in ASCII) comes before
  // "B" (66).
  const std::vector<Listed> expected = {
      {"", "", "", ""},
      {"???, Bo", "", "", ""},
      {"Berg, Anna (Dr.)", "F", "           1850", "           1900"},
  };
  ASSERT_EQ(listing.records.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(listing.records[k].Name, expected[k].name) << k;
    EXPECT_EQ(listing.records[k].Sex, expected[k].sex) << k;
    EXPECT_EQ(listing.records[k].Born, expected[k].born) << k;
    EXPECT_EQ(listing.records[k].Died, expected[k].died) << k;
  }
}

// Only level 0 lines with the tag INDI or FAM count. The submitter's NAME must not become a
// person, the words INDI and FAM inside the NOTE text must not be counted, and neither must the
// HUSB and CHIL links within the families.
TEST_F(PreviewTest, CountsPersonsAndFamiliesAndListsThePersonsInNameOrder) {
  const Listing listing =
      ReadText(Ged({"0 HEAD", "1 SOUR X", "0 @U1@ SUBM", "1 NAME Sub Mitter", "0 @I1@ INDI",
                    "1 NAME Carl /Zorn/", "0 @F1@ FAM", "1 HUSB @I1@", "0 @I2@ INDI",
                    "1 NAME Anna /Berg/", "0 @N1@ NOTE about INDI and FAM records", "0 @I3@ INDI",
                    "1 NAME Bo /Berg/", "0 @F2@ FAM", "1 CHIL @I3@", "0 TRLR"}));
  EXPECT_EQ(listing.counts.persons, 3u);
  EXPECT_EQ(listing.counts.families, 2u);
  EXPECT_EQ(listing.counts.sortError, 0);
  ASSERT_EQ(listing.records.size(), 3u);
  EXPECT_EQ(listing.records[0].Name, "Berg, Anna");
  EXPECT_EQ(listing.records[1].Name, "Berg, Bo");
  EXPECT_EQ(listing.records[2].Name, "Zorn, Carl");
  // Positions are given after sorting: Zorn comes first in the file and is number 3 here.
  for (uint16_t k = 0; k < 3; ++k) EXPECT_EQ(listing.records[k].Position, k + 1);
  // 696 bytes for a person and 209 for a family: 2088 + 418 = 2506.
  EXPECT_EQ(ksged::BytesNeeded(listing.counts), 3 * 696 + 2 * 209);
  // Record 0 of the list file is all zero; record n is the n-th person.
  ksged::PreviewListFile list("KS.TMP");
  // Reads TEST.GED a second time into a list held by this test, so that KS.TMP still exists when
  // its bytes are looked at below. The test relies on ReadText having left the GEDCOM text under
  // that name.
  ksged::ReadGedcomIntoList("TEST.GED", list, Quiet());
  EXPECT_EQ(list.Records(), 3u);
  EXPECT_EQ(list.Read(3).Name, "Zorn, Carl");
  const std::vector<uint8_t> file = ReadBytes("KS.TMP");
  // Three persons and the zero record make 4 records, 304 bytes, while Records() counts the
  // persons only. The file is read while the list is still open, so the records must have reached
  // it by the time the reading returns.
  ASSERT_EQ(file.size(), 4u * 76);
  EXPECT_TRUE(std::all_of(file.begin(), file.begin() + 76, [](uint8_t b) { return b == 0; }));
}

// The same two persons in every character set the import reads: the list
// shows them in code page 437.
TEST_F(PreviewTest, EveryCharacterSetListsInCodePage437) {
  // Widens Latin-1 to UTF-16. The first 256 Unicode code points equal Latin-1, so a zero high byte
  // is enough: E9 becomes E9 00 little-endian and 00 E9 big-endian, after the matching byte order
  // mark.
  const auto utf16 = [](std::string_view ascii_and_latin1, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (unsigned char c : ascii_and_latin1) {
      const char hi = 0, lo = static_cast<char>(c);
      // The braces build a string of exactly two characters, so the zero byte is kept.
      out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  // Latin-1 bytes of the names, for the UTF-16 forms.
  const std::string latin1 =
      "0 HEAD\r\n1 CHAR UNICODE\r\n0 @I1@ INDI\r\n1 NAME Ren\xE9 /M\xFCller/\r\n0 @I2@ INDI\r\n"
      "1 NAME Zo\xEB /Ba\xF1os/\r\n0 TRLR\r\n";
  struct Case {
    std::string name;
    std::string bytes;
  };
  // In ANSEL the accent stands before its letter, so E8 and "u" together must become the one
  // character 81 of code page 437. Some literals are split because a hex escape takes in every hex
  // digit that follows: without the break, the "e" after \xE2 would become part of the escape.
  const std::vector<Case> cases = {
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF"
       "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME Ren\xC3\xA9 /M\xC3\xBCller/\r\n"
       "0 @I2@ INDI\r\n1 NAME Zo\xC3\xAB /Ba\xC3\xB1os/\r\n0 TRLR\r\n"},
      {"UTF-8 without a mark",
       "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ren\xC3\xA9 /M\xC3\xBCller/\n"
       "0 @I2@ INDI\n1 NAME Zo\xC3\xAB /Ba\xC3\xB1os/\n0 TRLR\n"},
      {"UTF-16 little-endian", utf16(latin1, false)},
      {"UTF-16 big-endian", utf16(latin1, true)},
      {"ANSEL",
       "0 HEAD\r\n1 CHAR ANSEL\r\n0 @I1@ INDI\r\n1 NAME Ren\xE2"
       "e /M\xE8uller/\r\n0 @I2@ INDI\r\n1 NAME Zo\xE8"
       "e /Ba\xE4nos/\r\n0 TRLR\r\n"},
      {"ANSI",
       "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME Ren\xE9 /M\xFCller/\r\n0 @I2@ INDI\r\n"
       "1 NAME Zo\xEB /Ba\xF1os/\r\n0 TRLR\r\n"},
  };
  for (const Case& c : cases) {
    const Listing listing = ReadText(c.bytes);
    ASSERT_EQ(listing.records.size(), 2u) << c.name;
    // Sorting puts the file's second person first.
    EXPECT_EQ(listing.records[0].Name, "Ba\xA4os, Zo\x89") << c.name;
    EXPECT_EQ(listing.records[1].Name, "M\x81ller, Ren\x82") << c.name;
  }
}

// Runs damaged or extreme texts through the whole reading. Whatever the text, the number of
// records listed must equal the persons counted, the sort must report no error, and no temporary
// file may remain.
TEST_F(PreviewTest, BadInputIsReadWithoutHarm) {
  // The seed is fixed and the standard defines this generator's output, so the binary case has the
  // same bytes on every run.
  std::mt19937 random(11);
  std::string binary;
  for (int k = 0; k < 30000; ++k) binary += static_cast<char>(random() % 256);
  const std::string million(1000000, 'x');
  const std::string longName(300, 'n');
  struct Case {
    std::string name;
    std::string text;
    int persons;  // -1: any count
    int families;
    std::string firstName;  // of the first record listed, when given
  };
  const std::vector<Case> cases = {
      {"empty", "", 0, 0, ""},
      {"binary", binary, -1, -1, ""},
      {"NULs", std::string(5000, '\0') + "\n0 @I1@ INDI\n1 NAME A\0B /C/\n", 1, 0, ""},
      {"million-character lines",
       "0 HEAD\n1 NOTE " + million + "\n0 @I1@ INDI\n1 NAME Al /" + million + "/\n0 @F1@ FAM\n", 1,
       1, std::string(39, 'x')},
      {"no HEAD, no TRLR", "0 @I1@ INDI\n1 NAME A /B/\n0 @F1@ FAM\n1 HUSB @I1@", 1, 1, "B, A"},
      {"record cut off in a date", "0 HEAD\n0 @I1@ INDI\n1 NAME A /B/\n1 BIRT\n2 DATE 1 JAN 19", 1,
       0, "B, A"},
      {"record cut off after its name", "0 @I1@ INDI\n1 NAME A /B/", 1, 0, "B, A"},
      // The line is cut to 255 characters before the "/".
      {"a name of 300 characters", "0 @I1@ INDI\n1 NAME " + longName + " /" + longName + "/\n", 1,
       0, "???, " + std::string(34, 'n')},
      {"a surname of 300 characters", "0 @I1@ INDI\n1 NAME Al /" + longName + "/\n", 1, 0,
       std::string(39, 'n')},
      {"INDI records without NAME", "0 @I1@ INDI\n1 SEX F\n0 @I2@ INDI\n0 @I3@ INDI\n", 3, 0, ""},
      {"only record lines", "0 @\n0 @@\n0 @ INDI\n0 @@ FAM\n0 @ SOUR\n0 @ SUBM\n0 HEAD\n", 1, 1,
       ""},
      {"header cut off", "0 HEAD\n1 SOUR X\n2 VERS", 0, 0, ""},
  };
  for (const Case& c : cases) {
    const Listing listing = ReadText(c.text);
    // The test for -1 has to come before the cast, which would turn it into 4294967295.
    if (c.persons >= 0) {
      EXPECT_EQ(listing.counts.persons, static_cast<uint32_t>(c.persons)) << c.name;
    }
    if (c.families >= 0) {
      EXPECT_EQ(listing.counts.families, static_cast<uint32_t>(c.families)) << c.name;
    }
    EXPECT_EQ(listing.records.size(), listing.counts.persons) << c.name;
    // A failed EXPECT does not end the test, so the list may be empty here and front() needs the
    // guard.
    if (!c.firstName.empty() && !listing.records.empty()) {
      EXPECT_EQ(listing.records.front().Name, c.firstName) << c.name;
    }
    EXPECT_EQ(listing.counts.sortError, 0) << c.name;
  }
  EXPECT_FALSE(fs::exists(Path("KS.TMP")));
  EXPECT_FALSE(fs::exists(Path("KSINDEX.TMP")));
}

// More persons than a word can number: every one is listed in order, the
// items spill to KSINDEX.TMP under a small memory budget, and the spill file
// is gone afterwards.
TEST_F(PreviewTest, MoreThan65535PersonsAreAllListedInOrder) {
  constexpr int kPersons = 70000;
  ksged::PreviewReadOptions options = Quiet();
  // 524288 bytes for 70000 persons is about 7 bytes each, too little to sort them in memory.
  options.sort.memoryBytes = 512 * 1024;
  const Listing listing = ReadText(NumberedPersons(kPersons, 3), options);
  EXPECT_EQ(listing.counts.persons, static_cast<uint32_t>(kPersons));
  EXPECT_EQ(listing.counts.families, 3u);
  ASSERT_EQ(listing.records.size(), static_cast<size_t>(kPersons));
  // The first and last persons and the two on either side of the 16-bit limit, where a number kept
  // in a word would wrap to 0.
  for (int k : {1, 65535, 65536, 70000}) {
    char name[32];
    // The zero-padded number makes name order the same as number order; unpadded, Name10 would
    // sort before Name2.
    std::snprintf(name, sizeof name, "Name%05d, Given%d", k, k);
    EXPECT_EQ(listing.records[static_cast<size_t>(k - 1)].Name, name) << k;
  }
  EXPECT_EQ(listing.records[65534].Position, 65535);
  // The stored position stops at 65535 and does not wrap to 70000 - 65536 = 4464. The person is
  // still found by the record's place in the list.
  EXPECT_EQ(listing.records[69999].Position, 65535) << "the word's largest number";
  EXPECT_EQ(ksged::BytesNeeded(listing.counts), int64_t{kPersons} * 696 + 3 * 209);
  EXPECT_FALSE(fs::exists(Path("KSINDEX.TMP")));
}

// The GEDCOM file fails to open or in the middle of the reading: the
// reading ends with the file's error, and neither temporary file stays.
TEST_F(PreviewTest, AGedcomFileThatFailsEndsTheReadingWithItsError) {
  // The file has to be longer than 60000 bytes, or the read fault below would never be reached.
  WriteFile("TEST.GED", NumberedPersons(3000));
  struct Case {
    std::string name;
    platform::FileCallKind kind;
    uint64_t afterOffset;
    int expected;
  };
  // The expected numbers are DOS errors: EACCES on opening comes out as 5, EIO on reading as 100.
  // The offset matters only for the read case.
  for (const Case& c : {Case{"open refused", platform::FileCallKind::Open, 0, 5},
                        Case{"read fails midway", platform::FileCallKind::Read, 60000, 100}}) {
    // Stays 0 if nothing is thrown, which matches neither expected number.
    int number = 0;
    {
      ksged::PreviewReadOptions options = Quiet();
      options.sort.memoryBytes = 64 * 1024;  // so that the spill file is made
      ksged::PreviewListFile list("KS.TMP");
      // Declared after the list and so destroyed before it: the fault is lifted when the list is
      // closed. Both are gone at the end of the block, before the checks for leftover files.
      platform::FileFaultScope fault([&c](const platform::FileCall& call) {
        if (call.kind != c.kind || !call.hostPath.ends_with("TEST.GED")) return 0;
        // Lets the reads below the offset succeed, so the failure comes when persons have already
        // been taken in and there is work to clean up.
        if (call.kind == platform::FileCallKind::Read && call.offset < c.afterOffset) return 0;
        return c.kind == platform::FileCallKind::Open ? EACCES : EIO;
      });
      try {
        ksged::ReadGedcomIntoList("TEST.GED", list, options);
      } catch (const ksged::GedcomUnreadable& failure) {
        number = failure.number;
      }
    }
    EXPECT_EQ(number, c.expected) << c.name;
    EXPECT_FALSE(fs::exists(Path("KS.TMP"))) << c.name;
    EXPECT_FALSE(fs::exists(Path("KSINDEX.TMP"))) << c.name;
  }
}

}  // namespace
}  // namespace preview_test
