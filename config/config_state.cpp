/*
 * Moves the configuration and the per-database settings between memory and their files. Reads
 * demand one full record before anything is unpacked, and writes pack the fields over the bytes
 * last read. While a database is open the store holds the live reindex flag and deleted counters,
 * so WriteCurrentSettings copies them back before saving.
 */
#include "config/config_state.h"

#include "config/palette.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "store/file_set.h"

namespace config {
namespace {

constexpr const char* kConfigFile = "CONFIG.DAT";

// Reads record 0 of `size` bytes; a short file is a read past its end (100).
template <size_t N>
std::array<uint8_t, N> ReadRecordZero(platform::DosFile& file, std::string_view name) {
  std::array<uint8_t, N> bytes{};
  if (file.ReadAt(0, bytes) != N) platform::FailDos(100, std::string(name));
  return bytes;
}

}  // namespace

void ResetConfiguration() {
  // This also empties the data-path file names and restores the default hotkey and margins names.
  Configuration() = ConfigState{};
  ApplyColourSet(true);
}

void ReadConfig() {
  auto file = platform::DosFile::Open(kConfigFile, platform::OpenMode::Read);
  // The assignment comes last, so a failed read leaves the configuration in memory as it was.
  Configuration().Config = UnpackConfig(ReadRecordZero<kConfigRecordSize>(file, kConfigFile));
  file.Close();
}

void WriteConfig() {
  ConfigRecord& config = Configuration().Config;
  // Set before packing, so that the bytes written carry the version.
  config.ConfigVersion = kConfigVersion;
  auto bytes = PackConfig(config);
  platform::ReplaceFileStart(kConfigFile, bytes);
  // Reached only when the write succeeded; the next packing then starts from what the file now
  // holds.
  config.diskBytes = bytes;
}

std::string SettingsFileName(std::string_view databaseName) {
  return std::string(databaseName) + ".SET";
}

DatabaseSettings ReadSettings(std::string_view databaseName) {
  std::string name = SettingsFileName(databaseName);
  auto file = platform::DosFile::Open(name, platform::OpenMode::Read);
  DatabaseSettings settings = UnpackSettings(ReadRecordZero<kSettingsRecordSize>(file, name));
  file.Close();
  return settings;
}

std::optional<DatabaseSettings> TryReadSettings(std::string_view databaseName, int& error) {
  std::string name = SettingsFileName(databaseName);
  auto file = platform::DosFile::TryOpen(name, platform::OpenMode::Read, error);
  if (!file) return std::nullopt;
  DatabaseSettings settings = UnpackSettings(ReadRecordZero<kSettingsRecordSize>(*file, name));
  file->Close();
  return settings;
}

void WriteSettings(std::string_view databaseName, const DatabaseSettings& settings) {
  platform::ReplaceFileStart(SettingsFileName(databaseName), PackSettings(settings));
}

void WriteCurrentSettings() {
  ConfigState& state = Configuration();
  const store::StoreSettings& open = store::Store().settings;
  state.Settings.NeedsReindex = open.NeedsReindex ? 1 : 0;
  state.Settings.DeletedPersons = open.DeletedPersons;
  state.Settings.DeletedFamilies = open.DeletedFamilies;
  // The file is chosen by CurrentDatabase, which must still name the open database here.
  WriteSettings(state.Config.CurrentDatabase, state.Settings);
}

void CreateSettingsFile(std::string_view databaseName, const DatabaseSettings& settings) {
  // Unlike WriteSettings, nothing after the record survives: the file ends up exactly 280 bytes
  // long.
  platform::ReplaceWholeFile(SettingsFileName(databaseName), PackSettings(settings));
}

}  // namespace config
