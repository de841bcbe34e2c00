// The files that no file a user names may write over: the open database's
// data, index, settings and note files, and the program files (CONFIG.DAT,
// the settings files, EVENTS.DAT, PRINTER.DAT, MACRO.DAT, MARGINS.DAT,
// HOTKEY.DAT, UPDATE.HST, KSGED.DAT, ALPHABET.DAT). Files are compared by
// where they lie on the host (device and inode), not by name, so that letter
// case, "..", other drives and links cannot lead past the test.
#pragma once

#include <string_view>

namespace config {

// Whether writing a file of this DOS path would write over (or create) one of
// those files. Uses the paths of the open database (store::Store().settings).
bool IsDatabaseOrProgramFile(std::string_view dosPath);

}  // namespace config
