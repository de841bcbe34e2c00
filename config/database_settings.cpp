/*
 * Converts a database's settings record between disk bytes and named fields, with SettingsFields
 * as the one list of offsets for both directions. It also supplies the starting values for a new
 * database.
 */
#include "config/database_settings.h"

#include "config/config_record.h"
#include "store/field_codec.h"

namespace config {
namespace {

template <class Record, class Io>
void SettingsFields(Record& s, Io& io) {
  io.Word(0, s.SettingsVersion);
  // Each path slot takes 51 bytes, the length byte plus 50 characters, so the three start at 2, 53
  // and 104 and end at 155. Changing kPathLength would make them overlap or leave gaps.
  io.Text(2, kPathLength, s.DataPath);
  io.Text(53, kPathLength, s.PersonNotesPath);
  io.Text(104, kPathLength, s.FamilyNotesPath);
  io.Text(155, 50, s.Description);
  io.Byte(206, s.NeedsReindex);
  io.Word(207, s.DeletedFamilies);
  io.Word(209, s.DeletedPersons);
  io.Text(211, 17, s.Event1Name);
  io.Text(229, 4, s.Event1Tag);
  io.Text(234, 17, s.Event2Name);
  io.Text(252, 4, s.Event2Tag);
}

}  // namespace

DatabaseSettings UnpackSettings(std::span<const uint8_t> bytes) {
  DatabaseSettings s;
  store::UnpackWithDiskBytes(bytes, s, [](auto& rec, auto& io) { SettingsFields(rec, io); });
  return s;
}

std::array<uint8_t, kSettingsRecordSize> PackSettings(const DatabaseSettings& settings) {
  return store::PackWithDiskBytes(settings,
                                  [](const auto& rec, auto& io) { SettingsFields(rec, io); });
}

DatabaseSettings NewDatabaseSettings() {
  DatabaseSettings s;
  // The same constant that WriteConfig stamps into CONFIG.DAT.
  s.SettingsVersion = kConfigVersion;
  s.Event1Name = "Baptism";
  s.Event1Tag = "BAPT";
  s.Event2Name = "Christening";
  s.Event2Tag = "CHR";
  return s;
}

}  // namespace config
