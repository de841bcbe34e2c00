// The configuration load that KSGED and KSASCII run at start: CONFIG.DAT,
// the current database's settings file (with the database screens when it is
// missing or names paths the user will not create), the database files, the
// auxiliary files and the low-disk-space warning.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "store/file_set.h"

namespace screens {

// The whole load, in order: clear the person cache and the settings; read
// CONFIG.DAT; find a readable settings file; check (and offer to create) the
// three paths; name the auxiliary files; open PERSON.DAT, FAMILY.DAT and the
// four load-time indexes; printer driver; MACRO.DAT, MARGINS.DAT, UPDATE.HST,
// HOTKEY.DAT; disk space. Leaves the configuration state filled and the
// database open. File failures throw DosError. A damaged database (one of
// PERSON.DAT and FAMILY.DAT missing while the other holds records) is shown
// in an error box and ends the program (platform::ProgramExit with
// kExitDamagedDatabase) before anything is written.
void LoadConfiguration();

// The exit code of a program that found its database damaged: the DOS
// number of "file not found".
constexpr int kExitDamagedDatabase = 2;
// The one-line message of a command that found the current database (its
// settings read) damaged.
std::string DamagedDatabaseMessage(const store::DatabaseDamage& damage);

// What the store takes from the configuration and the current database's
// settings (paths, notes layout, reindex flag, deleted counters).
store::StoreSettings StoreSettingsFromConfig();

// Creates a directory and any missing parent directories; errors ignored.
void CreateDirectoryPath(std::string_view path);
// Appends "\" to a non-empty path that lacks it (kept to 50 characters);
// unless the path is a drive root, creates it when it does not exist.
void EnsureDirectory(std::string& path);
// Whether a settings path names an existing entry: the path without its
// trailing "\" (a directory or a file of that name counts). Empty paths and
// drive roots ("C:\") count as existing.
bool PathExists(std::string_view path);

constexpr int32_t kLowDiskSpace = 400000;
// The drive whose free space is tested: the first letter of WorkPath when its
// second character is ":", else the current drive.
char WorkDrive();
// The warning box when the work drive has fewer than 400000 bytes free.
void CheckDiskSpace();
// Replaces the free-space query (tests); an empty function restores it.
void SetFreeSpaceProbeForTesting(std::function<int64_t(std::string_view dosPath)> probe);

}  // namespace screens
