/*
 * Brings the auxiliary files into a usable state after the configuration has been read: the
 * printer record goes into the configuration state, the margins record into the store, and the
 * macro and hotkey files only have to exist. The steps take the driver number and most file names
 * from Configuration(), so the load must assign those first.
 */
#include "config/aux_files.h"

#include <algorithm>
#include <vector>

#include "config/config_state.h"
#include "platform/dos_file.h"
#include "platform/dos_fs.h"
#include "store/file_set.h"

namespace config {
namespace {

constexpr const char* kPrinterFile = "PRINTER.DAT";

void CreateZeroRecords(std::string_view dosPath, size_t bytes) {
  platform::ReplaceWholeFile(dosPath, std::vector<uint8_t>(bytes, 0));
}

}  // namespace

void LoadPrinterDriver() {
  ConfigState& state = Configuration();
  state.PrinterDriverRecord.fill(0);
  if (!platform::FileExists(kPrinterFile)) {
    state.Config.PrinterPort = 0;
    state.Config.PrinterDriver = 0;
    return;
  }
  auto file = platform::DosFile::Open(kPrinterFile, platform::OpenMode::Read);
  // Records count from 0: driver 1 starts at byte 982, and driver 0 reads the record at the start
  // of the file.
  uint64_t offset = uint64_t{state.Config.PrinterDriver} * kPrinterRecordSize;
  if (file.ReadAt(offset, state.PrinterDriverRecord) != kPrinterRecordSize) {
    // A short read could leave part of a record in the array, so it is cleared again.
    state.PrinterDriverRecord.fill(0);
    state.Config.PrinterDriver = 0;
    WriteConfig();
  }
  file.Close();
}

void ReadOrCreateRecordFile(std::string_view dosPath, std::span<uint8_t> record) {
  std::fill(record.begin(), record.end(), 0);
  if (platform::FileExists(dosPath)) {
    auto file = platform::DosFile::Open(dosPath, platform::OpenMode::Read);
    bool complete = file.ReadAt(0, record) == record.size();
    // Closed before a short file is replaced under the same name below.
    file.Close();
    if (complete) return;
    std::fill(record.begin(), record.end(), 0);
  }
  CreateZeroRecords(dosPath, record.size());
}

void EnsureMacroFile() {
  std::array<uint8_t, kMacroRecordSize> macro{};
  ReadOrCreateRecordFile(Configuration().MacroFile, macro);
}

void LoadMargins() {
  store::FileSetState& store = store::Store();
  ReadOrCreateRecordFile(Configuration().MarginsFile, store.marginsRecord);
  store.marginsLoaded = true;
}

void ResetUpdateHistory() {
  platform::ReplaceWholeFile(Configuration().UpdateHistoryFile, std::string_view());
}

void EnsureHotkeyFile() {
  const std::string& name = Configuration().HotkeyFile;
  // An existing file is kept whatever its length; a new one gets 2 x 765 = 1530 zero bytes.
  if (!platform::FileExists(name)) CreateZeroRecords(name, 2 * kHotkeyRecordSize);
}

}  // namespace config
