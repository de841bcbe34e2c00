/*
 * Checks the conversion between settings held as named fields and their fixed byte layouts, 540
 * bytes for the program configuration and 280 for one database. A text sits in a slot of fixed
 * size, as a length byte followed by its characters. Some tests pack known fields and look at the
 * bytes; others start from raw bytes, unpack them and pack them again. The second kind shows that
 * bytes belonging to no field travel with the unpacked record and that a length byte cannot reach
 * past its slot.
 */
#include "config/config_record.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "config/database_settings.h"

namespace {

using config::ConfigRecord;

// The byte at `offset` and the text that follows a length byte there.
std::string SlotText(const std::array<uint8_t, 540>& bytes, size_t offset) {
  // The caller must pass the offset of a length byte whose text ends inside the array, as nothing
  // is checked here. With 2 at offset 3, the result is bytes 4 and 5.
  return std::string(bytes.begin() + offset + 1, bytes.begin() + offset + 1 + bytes[offset]);
}

TEST(ConfigRecord, FieldsSitAtTheirOffsets) {
  ConfigRecord r;
  r.PrinterPort = 2;
  r.PrinterDriver = 3;
  r.LinesPerPage = 58;
  r.MarginUnit = "cm";
  r.PrintFileName = "OUT.TXT";
  r.UserName = "Ann Smith";
  r.UserAddress = {"1 Main St", "Springfield", "USA"};
  r.UserPhone = "555-1234";
  r.WorkPath = "D:\\TEMP\\";
  r.DefaultBirthPlaceCode = {"a", "b", "c", "d"};
  r.DefaultDeathPlaceCode = {"e", "f", "g", "h"};
  r.DefaultBurialPlaceCode = {"i", "j", "k", "l"};
  r.DefaultMarriagePlaceCode = {"m", "n", "o", "p"};
  r.SearchZoomed = 1;
  r.ConfigVersion = 115;
  r.CurrentDatabase = "KSDATA";
  r.NotesInOneDirectory = 1;
  auto b = config::PackConfig(r);

  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 3);
  EXPECT_EQ(b[2], 58);
  struct Slot {
    size_t offset;
    std::string text;
  };
  // Place codes take two bytes, a length and one letter, so the fourth birth code is at 295 + 3 *
  // 2 = 301 and the death codes start at 303.
  for (const Slot& s : std::vector<Slot>{{3, "cm"},
                                         {52, "OUT.TXT"},
                                         {98, "Ann Smith"},
                                         {131, "1 Main St"},
                                         {164, "Springfield"},
                                         {197, "USA"},
                                         {230, "555-1234"},
                                         {249, "D:\\TEMP\\"},
                                         {295, "a"},
                                         {301, "d"},
                                         {303, "e"},
                                         {311, "i"},
                                         {319, "m"},
                                         {325, "p"},
                                         {331, "KSDATA"}})
    EXPECT_EQ(SlotText(b, s.offset), s.text) << "offset " << s.offset;
  EXPECT_EQ(b[328], 1);
  EXPECT_EQ(b[329], 115);
  EXPECT_EQ(b[330], 0);
  EXPECT_EQ(b[340], 1);
  EXPECT_EQ(config::UnpackConfig(b).UserAddress[1], "Springfield");
}

TEST(ConfigRecord, RecordWrittenByAnotherProgramKeepsEveryByte) {
  std::array<uint8_t, 540> original{};
  // Byte i becomes (7 + i) modulo 256. Left so, the length at 331 would be 82, which an
  // 8-character slot cannot hold, and packing would not give the same bytes back. That is why the
  // length bytes are replaced next.
  std::iota(original.begin(), original.end(), uint8_t{7});  // reserved bytes non-zero
  // Well-formed length bytes for the named texts.
  for (size_t offset : {3, 52, 98, 131, 164, 197, 230, 249, 331}) original[offset] = 2;
  // The sixteen place codes, one character long, at 295 to 325.
  for (size_t offset = 295; offset < 327; offset += 2) original[offset] = 1;
  ConfigRecord r = config::UnpackConfig(original);
  // Equality covers the unused ends of slots as well: the print file name has length 2 in a slot
  // of 45, and the 43 bytes behind it must survive.
  EXPECT_EQ(config::PackConfig(r), original);

  // Changing one field changes only its bytes.
  r.CurrentDatabase = "NEW";
  auto changed = config::PackConfig(r);
  for (size_t i = 0; i < 540; ++i) {
    // Bytes 331 to 334 are the new length and the three letters. The rest of the slot, 335 to 339,
    // must keep its old content.
    if (i < 331 || i > 334) {
      EXPECT_EQ(changed[i], original[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(SlotText(changed, 331), "NEW");
}

TEST(ConfigRecord, DamagedLengthBytesStayInsideTheirSlots) {
  std::array<uint8_t, 540> bytes{};
  bytes.fill(0xFF);  // every length byte says 255
  ConfigRecord r = config::UnpackConfig(bytes);
  // An impossible length is cut to the slot's capacity rather than treated as an empty text.
  EXPECT_EQ(r.MarginUnit.size(), 2u);
  EXPECT_EQ(r.PrintFileName.size(), 45u);
  EXPECT_EQ(r.UserPhone.size(), 17u);
  EXPECT_EQ(r.CurrentDatabase.size(), 8u);
  EXPECT_EQ(r.DefaultMarriagePlaceCode[3].size(), 1u);
  // Written back, each length byte fits its slot and nothing else changes.
  auto back = config::PackConfig(r);
  EXPECT_EQ(back[331], 8);
  EXPECT_EQ(back[52], 45);
  EXPECT_EQ(back[230], 17);
  EXPECT_EQ(back[325], 1);
  // These are bytes beside the repaired lengths: 6 follows the margin unit, 51 precedes the print
  // file name, 327 follows the last place code, and 100 lies within the user name's text.
  for (size_t i : {0, 6, 51, 100, 327, 329, 341, 539}) EXPECT_EQ(back[i], 0xFF) << i;
}

TEST(ConfigRecord, ShortInputReadsAsZeros) {
  // The input ends after three bytes, so the length byte at 331 reads as 0 and the database name
  // comes out empty.
  std::vector<uint8_t> bytes = {1, 2, 58};
  ConfigRecord r = config::UnpackConfig(bytes);
  EXPECT_EQ(r.PrinterPort, 1);
  EXPECT_EQ(r.LinesPerPage, 58);
  EXPECT_EQ(r.CurrentDatabase, "");
  EXPECT_EQ(r.diskBytes[539], 0);
}

TEST(ConfigRecord, TextsLongerThanTheirSlotAreCut) {
  ConfigRecord r;
  r.CurrentDatabase = "TOOLONGNAME";
  r.UserPhone = std::string(30, '9');
  auto b = config::PackConfig(r);
  EXPECT_EQ(b[331], 8);
  EXPECT_EQ(b[340], 0);  // the next field is untouched
  EXPECT_EQ(b[230], 17);
  // The phone's 17 characters end at 247; the work path's length byte at 249 must stay 0.
  EXPECT_EQ(b[249], 0);
}

TEST(DatabaseSettings, FieldsSitAtTheirOffsets) {
  config::DatabaseSettings s;
  s.SettingsVersion = 115;
  s.DataPath = "C:\\KS\\DATA\\";
  s.PersonNotesPath = "C:\\KS\\PN\\";
  s.FamilyNotesPath = "C:\\KS\\FN\\";
  s.Description = "My family";
  s.NeedsReindex = 1;
  // The two halves differ so that the byte order shows: 0x0102 is stored low byte first, 0x02 at
  // 207 and 0x01 at 208.
  s.DeletedFamilies = 0x0102;
  s.DeletedPersons = 0x0304;
  s.Event1Name = "Baptism";
  s.Event1Tag = "BAPT";
  s.Event2Name = "Christening";
  s.Event2Tag = "CHR";
  auto b = config::PackSettings(s);
  // SlotText takes the 540-byte array, so the settings bytes need a reader of their own.
  auto text = [&b](size_t offset) {
    return std::string(b.begin() + offset + 1, b.begin() + offset + 1 + b[offset]);
  };
  EXPECT_EQ(b[0], 115);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(text(2), "C:\\KS\\DATA\\");
  EXPECT_EQ(text(53), "C:\\KS\\PN\\");
  EXPECT_EQ(text(104), "C:\\KS\\FN\\");
  EXPECT_EQ(text(155), "My family");
  EXPECT_EQ(b[206], 1);
  EXPECT_EQ(b[207], 0x02);
  EXPECT_EQ(b[208], 0x01);
  EXPECT_EQ(b[209], 0x04);
  EXPECT_EQ(b[210], 0x03);
  EXPECT_EQ(text(211), "Baptism");
  EXPECT_EQ(text(229), "BAPT");
  EXPECT_EQ(text(234), "Christening");
  EXPECT_EQ(text(252), "CHR");
}

TEST(DatabaseSettings, RoundTripKeepsReservedBytesAndFullLengthPaths) {
  config::DatabaseSettings s = config::NewDatabaseSettings();
  s.DataPath = std::string(49, 'D') + "\\";  // 50 characters: the whole slot
  auto b = config::PackSettings(s);
  // The last named slot, at 252 with four characters, ends at 256. The bytes from 257 on belong to
  // no field and get the values 1 to 23.
  for (size_t i = 257; i < 280; ++i) b[i] = static_cast<uint8_t>(i);
  config::DatabaseSettings back = config::UnpackSettings(b);
  EXPECT_EQ(back.DataPath, s.DataPath);
  EXPECT_EQ(back.PersonNotesPath, "");
  back.DeletedPersons = 9;
  auto again = config::PackSettings(back);
  for (size_t i = 257; i < 280; ++i) EXPECT_EQ(again[i], static_cast<uint8_t>(i));
  EXPECT_EQ(again[209], 9);
}

TEST(DatabaseSettings, GarbageBytesGiveBoundedTexts) {
  std::array<uint8_t, 280> bytes{};
  // Values start at 200 and wrap at 256, which gives lengths beyond their slots: 202 at offset 2
  // for a 50-character path, 155 at 211 for a 17-character name.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xC8 + i);
  config::DatabaseSettings s = config::UnpackSettings(bytes);
  EXPECT_LE(s.DataPath.size(), 50u);
  EXPECT_LE(s.Description.size(), 50u);
  EXPECT_LE(s.Event1Name.size(), 17u);
  EXPECT_LE(s.Event2Tag.size(), 4u);
  auto back = config::PackSettings(s);
  EXPECT_LE(back[2], 50);
  EXPECT_LE(back[211], 17);
  for (size_t i = 257; i < 280; ++i) EXPECT_EQ(back[i], bytes[i]) << i;
}

}  // namespace
