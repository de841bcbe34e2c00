// The settings file of one database (database name + ".SET", program
// directory): one record of 280 bytes.
//
// OFFSET SIZE DESCRIPTION
//      0    2 SettingsVersion, word: ConfigVersion when the database was made
//      2   51 DataPath, string[50]: data and index files, ends in "\"
//     53   51 PersonNotesPath, string[50]: person note files P*.NOT
//    104   51 FamilyNotesPath, string[50]: family note files F*.NOT
//    155   51 Description, string[50]
//    206    1 NeedsReindex: nonzero = records added without index updates
//    207    2 DeletedFamilies, word
//    209    2 DeletedPersons, word
//    211   18 Event1Name, string[17]: event kind stored in EVENT1.DAT
//    229    5 Event1Tag, string[4]: its GEDCOM tag
//    234   18 Event2Name, string[17]: event kind stored in EVENT2.DAT
//    252    5 Event2Tag, string[4]
//    257   23 reserved
//
// As with CONFIG.DAT, the bytes as read are kept in `diskBytes` and the named
// fields are written over them when packing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace config {

constexpr size_t kSettingsRecordSize = 280;
constexpr size_t kPathLength = 50;

struct DatabaseSettings {
  uint16_t SettingsVersion = 0;
  std::string DataPath;
  std::string PersonNotesPath;
  std::string FamilyNotesPath;
  std::string Description;
  uint8_t NeedsReindex = 0;
  uint16_t DeletedFamilies = 0;
  uint16_t DeletedPersons = 0;
  std::string Event1Name;
  std::string Event1Tag;
  std::string Event2Name;
  std::string Event2Tag;
  std::array<uint8_t, kSettingsRecordSize> diskBytes{};
};

DatabaseSettings UnpackSettings(std::span<const uint8_t> bytes);
std::array<uint8_t, kSettingsRecordSize> PackSettings(const DatabaseSettings& settings);

// The settings of a database created by the Edit Database Info screen:
// version 115, events "Baptism"/"BAPT" and "Christening"/"CHR", the rest zero.
DatabaseSettings NewDatabaseSettings();

}  // namespace config
