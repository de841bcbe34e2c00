// The database generator: writes a complete program directory with one
// database of N persons in families over several generations, for tests,
// demos and benchmarks. Everything is deterministic for a seed, and every
// record goes through the codecs of the store and the configuration.
//
// The directory receives:
//   CONFIG.DAT, <name>.SET, EVENTS.DAT, HOTKEY.DAT, MARGINS.DAT
//   DATA\   PERSON.DAT, FAMILY.DAT, the eleven supplementary files, the
//           thirteen index files (record 0 only: the database is marked for
//           reindexing; with needsReindex off, built from the records as
//           store::IndexBuilder builds them), MACRO.DAT, UPDATE.HST
//   NOTES\  P<n>.NOT and F<n>.NOT, in subdirectories P<n div 100> and
//           F<n div 100> unless the notes lie in one directory
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

constexpr uint32_t kMaxGeneratedPersons = 65535;

struct GeneratorOptions {
  uint32_t persons = 200;  // 0 to 65535
  uint64_t seed = 1;
  double supplementaryShare = 0.3;  // share of persons with supplementary records
  double noteShare = 0.1;           // share of persons, and of families, with a note file
  // Every person gets all eleven supplementary records with their flags set.
  bool allFlags = false;
  // The supplementary records of each file in an order unrelated to their
  // owners, as records entered over years lie (default: in owner order).
  bool scatteredRecords = false;
  // The number of families to make (at most persons / 2). Unset: about 0.44
  // per person, as the tree grows. Set: the children marry as the tree needs
  // to keep that share, and couples of unmarried persons (no children) make
  // up what is missing at the end; a target too low for the persons throws
  // std::invalid_argument.
  std::optional<uint32_t> families;
  // Share of the marriages of persons born in the tree (without a families
  // target) that take an unmarried person of a recent generation born in
  // another family of the tree (a cousin) instead of a person from outside,
  // so that ancestors are reached along several paths. 0 leaves the tree as
  // it always was.
  double cousinMarriageShare = 0;
  // A few links broken on purpose (listed in GeneratedDatabase::damages).
  bool damage = false;
  bool notesInOneDirectory = false;
  bool needsReindex = true;           // off: the index files are built, the flag clear
  std::string databaseName = "DEMO";  // at most 8 characters
  std::string description;            // empty: "Generated database of <n> persons"
  // Values for the settings file's deleted counters (0 when not given).
  std::optional<uint16_t> deletedPersons;
  std::optional<uint16_t> deletedFamilies;
};

enum class DamageKind {
  FlagWithoutRecord,         // a supplementary flag set with no record behind it
  RecordWithoutFlag,         // a supplementary record whose owner's flag is clear
  NoteFlagWithoutFile,       // PersonFlags bit 0 set, no P<n>.NOT
  ChildWithoutParentFamily,  // listed in a family, ParentFamily 0
  SpouseEntryMissing,        // a family's husband has no Spouses entry for it
  ChildBeyondCount,          // a family child slot names a person past the count
  DeletedSpouse,             // a married person marked deleted, his links left as they were
  DeletedChild,              // an unmarried child marked deleted, its links left
};

struct Damage {
  DamageKind kind;
  uint32_t record;  // the person (or family, for ChildBeyondCount) damaged
  int detail = 0;   // the flag bit, the child slot (0-based), or the family
};

struct GeneratedDatabase {
  uint32_t persons = 0;
  uint32_t families = 0;
  std::array<uint32_t, 11> supplementaryRecords{};  // per kind, in flag-bit order
  uint32_t personNoteFiles = 0;
  uint32_t familyNoteFiles = 0;
  std::vector<Damage> damages;
};

// Writes the program directory (a host path, created when missing; files it
// names are replaced). File failures throw platform::DosError; invalid
// options throw std::invalid_argument.
GeneratedDatabase GenerateDatabase(const GeneratorOptions& options, const std::string& directory);

// The DOS paths the settings file names.
inline constexpr const char* kGeneratedDataPath = "DATA\\";
inline constexpr const char* kGeneratedNotesPath = "NOTES\\";

}  // namespace tools
