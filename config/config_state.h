// The program-wide configuration: CONFIG.DAT and the current database's
// settings in memory, with the files that go with them, and the routines
// that read and write them. Lives from the configuration load to the end of
// the program.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_record.h"
#include "config/database_settings.h"

namespace config {

constexpr size_t kPrinterRecordSize = 982;
constexpr size_t kMacroRecordSize = 280;
constexpr size_t kMarginsRecordSize = 100;
constexpr size_t kHotkeyRecordSize = 765;

struct ConfigState {
  ConfigRecord Config;        // CONFIG.DAT
  DatabaseSettings Settings;  // the current database's settings file
  // Record PrinterDriver of PRINTER.DAT, kept as read (zeros when none).
  std::array<uint8_t, kPrinterRecordSize> PrinterDriverRecord{};
  // DOS names of the auxiliary files, assigned by the load.
  std::string MacroFile;          // data path + MACRO.DAT
  std::string UpdateHistoryFile;  // data path + UPDATE.HST
  std::string HotkeyFile = "HOTKEY.DAT";
  std::string MarginsFile = "MARGINS.DAT";
  std::string KidsIndexFile;  // data path + KIDS.NDX
};

// Defined inline so that any subsystem can read it without linking config.
inline ConfigState& Configuration() {
  static ConfigState state;
  return state;
}
// The configuration layer's reset: an empty configuration and the colour set
// in the palette (program start, tests).
void ResetConfiguration();

// CONFIG.DAT, record 0 of 540 bytes, program directory. A failing open or
// read (a file shorter than one record included) throws DosError.
void ReadConfig();
// Sets ConfigVersion to 115 and writes record 0, keeping any bytes after it
// (the file is created when missing). The file is replaced whole, so that a
// failure leaves the old one as it was; failures throw DosError.
void WriteConfig();

// The file name of a database's settings: name + ".SET".
std::string SettingsFileName(std::string_view databaseName);
// Reads record 0 of name + ".SET"; failures throw DosError.
DatabaseSettings ReadSettings(std::string_view databaseName);
// As ReadSettings, but an open failure returns nullopt with its DOS number
// in `error` (a failing read still throws).
std::optional<DatabaseSettings> TryReadSettings(std::string_view databaseName, int& error);
// Replaces record 0 of the file (created when missing), keeping anything
// after it, as WriteConfig does: the import runs save the counters this way.
void WriteSettings(std::string_view databaseName, const DatabaseSettings& settings);
// Takes the reindex flag and the deleted counters that the store keeps while
// the database is open (the import runs change them there) into Settings and
// writes the current database's settings file with WriteSettings.
void WriteCurrentSettings();
// Creates or replaces the file with the one record (the database screens).
void CreateSettingsFile(std::string_view databaseName, const DatabaseSettings& settings);

}  // namespace config
