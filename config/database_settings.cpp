#include "config/database_settings.h"

#include <algorithm>

#include "config/byte_fields.h"
#include "config/config_record.h"

namespace config {
namespace {

constexpr size_t kSettingsVersion = 0;
constexpr size_t kDataPath = 2, kPersonNotesPath = 53, kFamilyNotesPath = 104;
constexpr size_t kDescription = 155, kDescriptionMax = 50;
constexpr size_t kNeedsReindex = 206, kDeletedFamilies = 207, kDeletedPersons = 209;
constexpr size_t kEvent1Name = 211, kEvent1Tag = 229, kEvent2Name = 234, kEvent2Tag = 252;
constexpr size_t kEventNameMax = 17, kEventTagMax = 4;

}  // namespace

DatabaseSettings UnpackSettings(std::span<const uint8_t> bytes) {
  DatabaseSettings s;
  std::copy_n(bytes.begin(), std::min(bytes.size(), s.raw.size()), s.raw.begin());
  std::span<const uint8_t> raw(s.raw);
  s.SettingsVersion = GetWord(raw, kSettingsVersion);
  s.DataPath = GetString(raw, kDataPath, kPathLength);
  s.PersonNotesPath = GetString(raw, kPersonNotesPath, kPathLength);
  s.FamilyNotesPath = GetString(raw, kFamilyNotesPath, kPathLength);
  s.Description = GetString(raw, kDescription, kDescriptionMax);
  s.NeedsReindex = GetByte(raw, kNeedsReindex);
  s.DeletedFamilies = GetWord(raw, kDeletedFamilies);
  s.DeletedPersons = GetWord(raw, kDeletedPersons);
  s.Event1Name = GetString(raw, kEvent1Name, kEventNameMax);
  s.Event1Tag = GetString(raw, kEvent1Tag, kEventTagMax);
  s.Event2Name = GetString(raw, kEvent2Name, kEventNameMax);
  s.Event2Tag = GetString(raw, kEvent2Tag, kEventTagMax);
  return s;
}

std::array<uint8_t, kSettingsRecordSize> PackSettings(const DatabaseSettings& s) {
  std::array<uint8_t, kSettingsRecordSize> out = s.raw;
  std::span<uint8_t> raw(out);
  PutWord(raw, kSettingsVersion, s.SettingsVersion);
  PutString(raw, kDataPath, kPathLength, s.DataPath);
  PutString(raw, kPersonNotesPath, kPathLength, s.PersonNotesPath);
  PutString(raw, kFamilyNotesPath, kPathLength, s.FamilyNotesPath);
  PutString(raw, kDescription, kDescriptionMax, s.Description);
  PutByte(raw, kNeedsReindex, s.NeedsReindex);
  PutWord(raw, kDeletedFamilies, s.DeletedFamilies);
  PutWord(raw, kDeletedPersons, s.DeletedPersons);
  PutString(raw, kEvent1Name, kEventNameMax, s.Event1Name);
  PutString(raw, kEvent1Tag, kEventTagMax, s.Event1Tag);
  PutString(raw, kEvent2Name, kEventNameMax, s.Event2Name);
  PutString(raw, kEvent2Tag, kEventTagMax, s.Event2Tag);
  return out;
}

DatabaseSettings NewDatabaseSettings() {
  DatabaseSettings s;
  s.SettingsVersion = kConfigVersion;
  s.Event1Name = "Baptism";
  s.Event1Tag = "BAPT";
  s.Event2Name = "Christening";
  s.Event2Tag = "CHR";
  return s;
}

}  // namespace config
