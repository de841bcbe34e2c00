// The files of one database and the single routines through which their
// records are read and written.
//
// Every file lies in the data path and is a file of fixed-size records; record
// 0 is reserved. A file's count is the highest record number in use: its size
// in whole records minus 1 (a partial record at the end is not counted).
// Persons pass through ReadPerson/WritePerson and the 16-slot cache; all other
// records through ReadRecord/WriteRecord as they lie on disk. A pass over
// many records of a file goes through ScanRecords (record_scan.h), which
// keeps to the cache and to the writes made meanwhile.
//
// Lifecycle: the configuration load fills Store().settings and calls
// OpenDatabase (PERSON.DAT, FAMILY.DAT, PNUM.NDX, NAME.NDX, FNUM.NDX,
// 1STNAME.NDX, in this order); on-demand files are opened with OpenStoreFile
// (or a StoreFileGuard) just before a scan and closed after it; CloseDatabase
// ends the load. Any file failure throws platform::DosError.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_file.h"
#include "platform/mapped_file.h"
#include "store/family_record.h"
#include "store/index_files.h"
#include "store/person_record.h"
#include "store/supplementary.h"

namespace store {

enum class StoreFile : uint8_t {
  Person,
  Family,
  // supplementary files, in the order of SupplementaryKind
  Event1,
  Event2,
  Census,
  Address,
  NameChange,
  Immigration,
  PassengerList,
  Ssn,
  Source,
  Misc,
  Notes,
  // index files
  Pnum,
  Name,
  Fnum,
  FirstName,
  Bday,
  Deceased,
  BurCre,
  Id,
  Males,
  Females,
  Fname,
  Marriage,
  Divorced,
  Kids,
};
constexpr int kStoreFileCount = 27;

struct StoreFileInfo {
  std::string_view name;  // "PERSON.DAT", "1STNAME.NDX", ...
  uint16_t recordSize;
  bool openAtLoad;  // kept open from the load to CloseDatabase
  bool isIndex;
  IndexLayout layout;  // index files only
};
const StoreFileInfo& InfoOf(StoreFile file);
constexpr StoreFile FileOf(SupplementaryKind kind) {
  return static_cast<StoreFile>(static_cast<int>(kind) + 2);
}

// How a database's files are opened.
enum class DatabaseAccess : uint8_t {
  // Every file for reading and writing; a missing one is created. The
  // full-screen programs and the jobs that add to the database.
  ReadWrite,
  // For jobs that only read: a file that cannot be written (write-protected
  // media, no write permission) is opened for reading, and a missing file
  // that cannot be created stays closed, as a file without records.
  ReadWhenProtected,
};

// What the store takes from the database's settings record (copied in by the
// configuration load; callers that change the deleted counters or the
// reindex flag save them back to the settings file themselves).
struct StoreSettings {
  std::string DataPath;  // ends in "\" (or empty: the current directory)
  std::string PersonNotesPath;
  std::string FamilyNotesPath;
  bool NotesInOneDirectory = false;
  bool NeedsReindex = false;  // the screen frame shows "R"
  uint16_t DeletedPersons = 0;
  uint16_t DeletedFamilies = 0;
};

constexpr int kCacheSlots = 16;

struct CacheSlot {
  uint16_t key = 0;  // the record number the slot was read or written as
  // The record, once it was asked for (a slot read from disk unpacks it on
  // first use) or written through the slot. At least one of person and
  // bytes is known.
  PersonRecord person;
  bool personKnown = true;
  // The bytes the disk holds for the record, once it was read or written
  // through the slot.
  PersonBytes bytes{};
  bool bytesKnown = false;
};

// The records a scan (record_scan.h) holds in memory and has yet to hand
// over: records first.. in `bytes`, `count` of them. Writes and cuts through
// the store reach them, so that the scan hands over what the file holds.
struct ScanHeldRecords {
  uint32_t first = 0;
  size_t count = 0;
  std::span<uint8_t> bytes;
  ScanHeldRecords* outer = nullptr;  // an enclosing scan of the same file
};

// A file mapped for reading: its records are read through the file (the
// block cache reads ahead) while the reads go forward, as in a file whose
// records lie in their owners' order; from the first read behind the one
// before, they are copied out of the mapping, where a record costs no host
// read wherever it lies.
struct MappedRecords {
  platform::MappedFile file;
  uint64_t lastOffset = 0;
  bool scattered = false;
};

struct FileSetState {
  StoreSettings settings;
  DatabaseAccess access = DatabaseAccess::ReadWrite;
  std::array<platform::DosFile, kStoreFileCount> files;
  // For a file opened for reading only: the DOS error its open for writing
  // gave (150, 5), which a write then fails with; 0 for the others.
  std::array<int, kStoreFileCount> readOnlyBecause{};
  std::array<int32_t, kStoreFileCount> counts{};
  // Working records shared by all screens and runs.
  PersonRecord CurrentPerson;
  PersonRecord OtherPerson;
  FamilyRecord CurrentFamily;
  // Person cache: slots 1-16 are cache[0..15]; the cursor is 1-16.
  std::array<CacheSlot, kCacheSlots> cache;
  int cacheCursor = 1;
  // MARGINS.DAT record 0, kept by the configuration load and written back by
  // CloseDatabase when marginsLoaded is set.
  std::array<uint8_t, 100> marginsRecord{};
  bool marginsLoaded = false;
  // Owner indexes of the supplementary files, built on first use; dropped
  // when a record of the file is written or its count changes.
  std::array<std::optional<OwnerIndex>, kSupplementaryKindCount> ownerIndexes;
  // Called by ClearPersonCache to empty the selection screens' history stacks.
  std::function<void()> clearHistories;
  // How an open file keeps blocks of its records in memory (given to each
  // handle at its first record access); nullopt: every record access is one
  // host call.
  std::optional<platform::BlockCacheOptions> recordCache = platform::BlockCacheOptions{};
  // The innermost scan of each file, if one is running.
  std::array<ScanHeldRecords*, kStoreFileCount> scans{};
  // Read-only mappings of files whose records a run reads without writing
  // them (MapStoreFile).
  std::array<std::optional<MappedRecords>, kStoreFileCount> mappings;
  int supplementaryReadings = 0;  // SupplementaryReading objects alive
};
FileSetState& Store();
// Closes every file (ignoring close errors) and returns the state to its start.
void ResetStore();

// ---- Counts ----
int32_t& Count(StoreFile file);
inline int32_t& PersonCount() {
  return Count(StoreFile::Person);
}
inline int32_t& FamilyCount() {
  return Count(StoreFile::Family);
}
inline int32_t& Event1Count() {
  return Count(StoreFile::Event1);
}
inline int32_t& Event2Count() {
  return Count(StoreFile::Event2);
}
inline int32_t& CensusCount() {
  return Count(StoreFile::Census);
}
inline int32_t& AddressCount() {
  return Count(StoreFile::Address);
}
inline int32_t& NameChangeCount() {
  return Count(StoreFile::NameChange);
}
inline int32_t& ImmigrationCount() {
  return Count(StoreFile::Immigration);
}
inline int32_t& PassengerListCount() {
  return Count(StoreFile::PassengerList);
}
inline int32_t& SsnCount() {
  return Count(StoreFile::Ssn);
}
inline int32_t& SourceCount() {
  return Count(StoreFile::Source);
}
inline int32_t& MiscCount() {
  return Count(StoreFile::Misc);
}
inline int32_t& NotesCount() {
  return Count(StoreFile::Notes);
}

// ---- Opening and closing ----
// DataPath + the file's name.
std::string StoreFilePath(StoreFile file);

// PERSON.DAT and FAMILY.DAT belong together. A database neither of whose
// files holds a record (each missing, or holding only record 0) is new, and
// its missing files are created when it is opened; one whose file is missing
// while the other holds records is damaged: creating the missing file would
// leave every link of the other naming records that are not there, so
// nothing may open it.
struct DatabaseDamage {
  std::string_view missing;  // "PERSON.DAT" or "FAMILY.DAT"
  std::string_view present;  // the other, which holds records
};
// The damage of the database in `dataPath`, if any. A file that exists but
// cannot be read is not missing: opening it reports why it cannot be read.
std::optional<DatabaseDamage> FindDatabaseDamage(const std::string& dataPath);
// "FAMILY.DAT is missing while PERSON.DAT holds records"
std::string DescribeDamage(const DatabaseDamage& damage);
// PERSON.DAT: opened when it exists, else created with a blank record 0
// (NameOrder "1234"); sets PersonCount; CurrentPerson ends as BlankPerson(0).
// Opened as the database's access says (see OpenStoreFile).
void OpenPersonFile();
// FAMILY.DAT: the same with a zero record 0; CurrentFamily ends blank.
void OpenFamilyFile();
// Any other file: opened, or created empty when it does not exist. The count
// is 0 when the file holds no record beyond record 0 or when PersonCount is 0.
// With DatabaseAccess::ReadWhenProtected a file that cannot be written is
// opened for reading, and a missing one that cannot be created stays closed
// with count 0.
void OpenStoreFile(StoreFile file);
// Opens an existing file for reading and writing and sets its count from
// its size; never creates it. False with the DOS error of the open (2 when
// the file is missing) when it cannot be opened so (Datamend's passes).
bool OpenExistingStoreFile(StoreFile file, int& error);
// Creates (or empties) the file and opens it with count 0 (KIDS.NDX).
void CreateStoreFile(StoreFile file);
// Closes; a close error is ignored.
void CloseStoreFile(StoreFile file);
bool IsStoreFileOpen(StoreFile file);
// Opens the load-time files in order, after copying the settings in. A
// damaged database (see FindDatabaseDamage) throws DosError 2 with the
// damage described, before any file is opened or created.
void OpenDatabase(const StoreSettings& settings, DatabaseAccess access = DatabaseAccess::ReadWrite);
// Whether the open file could be opened for reading only (ReadWhenProtected).
bool IsStoreFileReadOnly(StoreFile file);
// Closes PERSON.DAT, FAMILY.DAT, the load-time indexes and any file still
// open, writes MARGINS.DAT record 0 back (program directory, errors ignored)
// and clears the person cache.
void CloseDatabase();
// Cuts the file after record `count` (record 0 always stays) and sets its count.
void TruncateStoreFile(StoreFile file, int32_t count);
// For a pass that rewrites a file record after record: the writes to the open
// file are gathered in memory and written in long runs (see
// platform::DosFile::DeferWrites). A failed run throws its DOS error at the
// next write elsewhere in the file, at FlushStoreFile or TruncateStoreFile;
// CloseStoreFile writes what is left and ignores a failure, so callers that
// must know flush before closing. Without a block cache (recordCache nullopt)
// every write goes to the file at once.
void DeferStoreWrites(StoreFile file);
// Writes the gathered records of an open file; throws DosError (101, ...).
void FlushStoreFile(StoreFile file);
// Writes the gathered records of an open file (throwing as FlushStoreFile)
// and ends the gathering: later writes go to the file at once again.
void EndDeferredStoreWrites(StoreFile file);

// Opens a file that is not open yet and closes it again when leaving scope.
class StoreFileGuard {
 public:
  explicit StoreFileGuard(StoreFile file);
  ~StoreFileGuard();
  StoreFileGuard(const StoreFileGuard&) = delete;
  StoreFileGuard& operator=(const StoreFileGuard&) = delete;

 private:
  StoreFile file_;
  bool opened_;
};

// For a run that reads the supplementary records of persons and writes none
// (the exports): every supplementary file that exists stays open for the run
// and is read through a read-only mapping (MapStoreFile), so that a lookup
// costs no host call wherever its record lies in the file. Files that do not
// exist are left to the lookups. The owner indexes begin with the run and end
// with it, so that no run reads what an index kept of the files from an
// earlier one. A reading made while another is in force changes nothing.
class SupplementaryReading {
 public:
  SupplementaryReading();
  ~SupplementaryReading();
  SupplementaryReading(const SupplementaryReading&) = delete;
  SupplementaryReading& operator=(const SupplementaryReading&) = delete;

 private:
  std::deque<StoreFileGuard> guards_;
};

// Maps an open file for reading, for a run that reads its records and
// writes none (MappedRecords: reads out of file order become copies, not
// host calls). A write, a cut or the close of the file ends the mapping;
// records added after it are read from the file. Nothing happens when the
// file cannot be mapped.
void MapStoreFile(StoreFile file);
void UnmapStoreFile(StoreFile file);
// A hint that record n of a mapped file is read soon: when the file's reads
// have gone out of file order (so they are served from the mapping), its
// bytes are fetched into the processor's caches meanwhile. Nothing else.
void PrefetchRecord(StoreFile file, uint16_t n);

// ---- Records ----
// Reads record n into out (whose size must be the file's record size). A file
// that is not open fails with 103; a record beyond the end of the file (or a
// partial record) with 100; a host error with its DOS number.
void ReadRecord(StoreFile file, uint16_t n, std::span<uint8_t> out);
// ReadRecord's failure for record n, which the file no longer holds (100).
[[noreturn]] void FailRecordPastEnd(StoreFile file, uint32_t n);
// The same, but returns false where ReadRecord fails with 100 (the end of the
// file), for the passes that take a failed read as the end of a file.
bool TryReadRecord(StoreFile file, uint16_t n, std::span<uint8_t> out);
// Writes record n. The file's count is raised to n when n is beyond it, so
// callers that append never raise the count themselves.
void WriteRecord(StoreFile file, uint16_t n, std::span<const uint8_t> bytes);
// Reads whole records first, first+1, ... into out (a multiple of the record
// size); returns how many whole records were read (fewer at the end of the
// file). Fails as ReadRecord for a file that is not open or a host error.
size_t ReadRecords(StoreFile file, uint32_t first, std::span<uint8_t> out);

// Typed forms for the record structs (family, supplementary, index entries).
template <class Record>
concept DiskRecord = requires {
  Record::kSize;
};

template <DiskRecord Record>
void ReadRecord(StoreFile file, uint16_t n, Record& record) {
  std::array<uint8_t, Record::kSize> bytes{};
  ReadRecord(file, n, bytes);
  Unpack(bytes, record);
}
template <DiskRecord Record>
void WriteRecord(StoreFile file, uint16_t n, const Record& record) {
  const auto bytes = Pack(record);
  WriteRecord(file, n, bytes);
}

// ---- Persons through the cache ----
// Person n: from the first slot that holds record n, else from disk into the
// slot after the cursor (the cursor then points at it). A hit moves nothing.
void ReadPerson(uint16_t n, PersonRecord& person);
PersonRecord ReadPerson(uint16_t n);
// The same read without a copy: the cache slot itself, valid until the next
// ReadPerson, WritePerson or ClearPersonCache.
const PersonRecord& ReadCachedPerson(uint16_t n);
// The bytes of the record ReadCachedPerson gives (Pack of it), read through
// the cache as it reads; the record itself is not unpacked.
PersonBytes ReadCachedPersonBytes(uint16_t n);
// The numbers of person n (see UnpackNumbers) as ReadCachedPerson gives them,
// into `person`, whose texts stay as they are. The cache is left as it is.
void ReadPersonNumbers(uint16_t n, PersonRecord& person);
// Writes the person at its own RecordNumber; the slot holding that record, if
// any, is updated (a record that is not cached is not added).
void WritePerson(const PersonRecord& person);
// Reads person n as ReadCachedPerson does, lets `change` change the cached
// record in place and writes it as record n, unless its bytes are those the
// disk holds already. `change` must read no person. A failure drops the slot.
void UpdatePerson(uint16_t n, const std::function<void(PersonRecord&)>& change);
// The same on the record's bytes, for passes that change numbers only and
// need not make the texts: `change` gets the bytes Pack makes of the record
// ReadCachedPerson gives (repacked bytes, field_codec.h), and may change
// them as Pack would lay out a changed record (PackNumbers,
// KeepSpouseEntries). It returns false only when it left the bytes as they
// were.
using PersonBytesChange = std::function<bool(PersonBytesView)>;
void UpdatePersonBytes(uint16_t n, const PersonBytesChange& change);
// Whether a cache slot holds person n.
bool IsPersonCached(uint16_t n);
// CurrentPerson := zeros, RecordNumber n, NameOrder "1234".
void BlankPerson(uint16_t n);
// CurrentFamily := zeros, RecordNumber n.
void BlankFamily(uint16_t n);
// All slots cleared (each then holds record 0 as zeros), cursor 1, and the
// selection screens' histories emptied.
void ClearPersonCache();

}  // namespace store
