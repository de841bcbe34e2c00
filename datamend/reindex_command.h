// `datamend --reindex NAME`: rebuilds the thirteen index files of database
// NAME (all but KIDS.NDX, which the children picker builds for itself) from
// its PERSON.DAT and FAMILY.DAT, as store::RebuildIndexes builds them. The
// database's reindex flag (NeedsReindex) is left as it is: the main
// program's own reindex may still be wanted where it runs.
#pragma once

#include <cstdio>
#include <string>

namespace datamend {

// Exit codes besides 0 (the indexes rebuilt): 2 (kExitSettingsNotFound)
// when NAME.SET is missing or unreadable, 3 (kExitUnableToOpen) when
// PERSON.DAT or FAMILY.DAT cannot be opened, and the DOS error number when
// an index file cannot be written (the old index files are then kept).
// Messages go to `out` (what was done) and `err` (what failed).
int RunReindex(const std::string& databaseArgument, std::FILE* out, std::FILE* err);

}  // namespace datamend
