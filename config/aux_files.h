// The auxiliary files that the configuration load makes sure exist. Their
// contents belong to the product's main program and are not interpreted:
//
// FILE        DIRECTORY          RECORD  WHEN MISSING OR UNREADABLE
// PRINTER.DAT program directory  982     no printer: port 0, driver 0
// MACRO.DAT   data path          280     created with one record 0 of zeros
// MARGINS.DAT program directory  100     created with one record 0 of zeros;
//                                        record 0 stays in memory (the store
//                                        writes it back at CloseDatabase)
// HOTKEY.DAT  program directory  765     created with records 0 and 1 of zeros
// UPDATE.HST  data path          text    created empty; emptied at every load
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace config {

// Reads record PrinterDriver of PRINTER.DAT into the configuration state.
// A record that cannot be read clears the driver, sets PrinterDriver to 0
// and rewrites CONFIG.DAT; without PRINTER.DAT port and driver become 0 in
// memory only.
void LoadPrinterDriver();

// Reads record 0 (recordSize bytes) of a file into `record`; when the file
// is missing or that read fails, creates the file with one record of zeros
// and clears `record`.
void ReadOrCreateRecordFile(std::string_view dosPath, std::span<uint8_t> record);

// Steps of the load: MACRO.DAT, MARGINS.DAT (kept in memory), UPDATE.HST,
// HOTKEY.DAT, with the names assigned in the configuration state.
void EnsureMacroFile();
void LoadMargins();
void ResetUpdateHistory();
void EnsureHotkeyFile();

}  // namespace config
