#include "store/index_build.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "store/date_format.h"
#include "store/family_record.h"
#include "store/index_files.h"
#include "store/person_record.h"
#include "store/record_scan.h"
#include "text/text_utils.h"

namespace store {
namespace {

constexpr size_t kTextKeyLength = 18;
constexpr size_t kIdKeyLength = 10;
constexpr size_t kFamilyNameLength = 37;
constexpr size_t kLongestKey = kFamilyNameLength;
constexpr size_t kPersonSlots = 65536;

// One entry to be sorted: its key, the record it names (equal keys go by it)
// and where its bytes lie in the list's buffer.
struct SortItem {
  std::array<char, kLongestKey> key;
  uint8_t length;
  uint16_t record;
  uint32_t entry;
};

bool ItemBefore(const SortItem& a, const SortItem& b) {
  const size_t n = std::min(a.length, b.length);
  if (const int c = std::memcmp(a.key.data(), b.key.data(), n); c != 0) return c < 0;
  if (a.length != b.length) return a.length < b.length;
  return a.record < b.record;
}

// The entries of one index in the order they were added, and their keys.
struct EntryList {
  size_t entrySize = 0;
  std::vector<uint8_t> bytes;
  std::vector<SortItem> items;

  template <size_t N>
  void Add(std::string_view key, uint16_t record, const std::array<uint8_t, N>& entry) {
    SortItem item;
    item.length = static_cast<uint8_t>(std::min(key.size(), kLongestKey));
    std::memcpy(item.key.data(), key.data(), item.length);
    item.record = record;
    item.entry = static_cast<uint32_t>(items.size());
    items.push_back(item);
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }

  std::vector<uint8_t> SortedBytes() {
    std::sort(items.begin(), items.end(), ItemBefore);
    std::vector<uint8_t> file(entrySize * (items.size() + 1), 0);
    uint8_t* out = file.data() + entrySize;
    for (const SortItem& item : items) {
      std::memcpy(out, bytes.data() + entrySize * item.entry, entrySize);
      out += entrySize;
    }
    return file;
  }
};

size_t Position(StoreFile index) {
  return static_cast<size_t>(std::find(kRebuiltIndexes.begin(), kRebuiltIndexes.end(), index) -
                             kRebuiltIndexes.begin());
}

// The record number as a key that sorts as the unsigned number does.
std::string NumberKey(uint16_t n) {
  return {static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)};
}

}  // namespace

struct IndexBuilder::Lists {
  std::array<EntryList, kRebuiltIndexCount> lists;
  // Surnames of the live persons, for the family names.
  std::vector<std::string> surnames = std::vector<std::string>(kPersonSlots);
  PersonRecord person;
  FamilyRecord family;

  EntryList& Of(StoreFile index) { return lists[Position(index)]; }

  void AddNumber(StoreFile index, uint16_t n) {
    IndexNumberEntry e;
    e.EntryKey = n;
    e.EntryRecord = n;
    Of(index).Add(NumberKey(n), n, Pack(e));
  }
  void AddText(StoreFile index, uint16_t n, const std::string& key) {
    IndexTextEntry e;
    e.EntryKey = n;
    e.EntryRecord = n;
    e.EntryText = key.substr(0, kTextKeyLength);
    Of(index).Add(e.EntryText, n, Pack(e));
  }
  // Only a person with the date is listed.
  void AddDate(StoreFile index, uint16_t n, std::string_view date) {
    IndexDateEntry e;
    e.EntryDate = CompactDate(date);
    if (e.EntryDate.empty()) return;
    e.EntryKey = n;
    e.EntryRecord = n;
    Of(index).Add(DateSortKey(e.EntryDate), n, Pack(e));
  }
  void AddId(uint16_t n, std::string_view id) {
    if (id.empty()) return;
    IndexIdEntry e;
    e.EntryKey = n;
    e.EntryRecord = n;
    e.EntryId = std::string(id.substr(0, kIdKeyLength));
    Of(StoreFile::Id).Add(e.EntryId, n, Pack(e));
  }
};

IndexBuilder::IndexBuilder() : lists_(std::make_unique<Lists>()) {
  for (StoreFile index : kRebuiltIndexes)
    lists_->Of(index).entrySize = EntrySizeOf(InfoOf(index).layout);
}

IndexBuilder::~IndexBuilder() = default;

void IndexBuilder::AddPerson(uint16_t n, std::span<const uint8_t> bytes) {
  Lists& l = *lists_;
  PersonRecord& p = l.person;
  Unpack(bytes, p);
  if (p.Deleted != 0 || n == 0) return;
  const std::string surname = text::UpperText(p.Surname);
  l.surnames[n] = surname;
  l.AddNumber(StoreFile::Pnum, n);
  l.AddText(StoreFile::Name, n, surname);
  if (p.Sex == "M") l.AddText(StoreFile::Males, n, surname);
  if (p.Sex == "F") l.AddText(StoreFile::Females, n, surname);
  l.AddText(StoreFile::FirstName, n, text::UpperText(p.FirstName));
  l.AddDate(StoreFile::Bday, n, p.BirthDate);
  l.AddDate(StoreFile::Deceased, n, p.DeathDate);
  l.AddDate(StoreFile::BurCre, n, p.BurialDate);
  l.AddId(n, p.IdNumber);
}

void IndexBuilder::AddFamily(uint16_t n, std::span<const uint8_t> bytes) {
  Lists& l = *lists_;
  FamilyRecord& f = l.family;
  Unpack(bytes, f);
  if (f.Deleted != 0 || n == 0) return;
  IndexFamilyEntry e;
  e.EntryKey = n;
  e.EntryRecord = n;
  e.EntryFamilyName =
      (l.surnames[f.HusbandRecord] + " - " + l.surnames[f.WifeRecord]).substr(0, kFamilyNameLength);
  e.EntryMarriageDate = CompactDate(f.MarriageDate);
  e.EntryDivorceDate = CompactDate(f.DivorceDate);
  e.EntryChildCount = f.ChildCount;
  const auto entry = Pack(e);
  l.Of(StoreFile::Fnum).Add(NumberKey(n), n, entry);
  l.Of(StoreFile::Fname).Add(e.EntryFamilyName, n, entry);
  if (!e.EntryMarriageDate.empty())
    l.Of(StoreFile::Marriage).Add(DateSortKey(e.EntryMarriageDate), n, entry);
  if (!e.EntryDivorceDate.empty())
    l.Of(StoreFile::Divorced).Add(DateSortKey(e.EntryDivorceDate), n, entry);
}

size_t IndexBuilder::EntryCount(StoreFile index) const {
  return lists_->Of(index).items.size();
}

std::vector<uint8_t> IndexBuilder::FileBytes(StoreFile index) {
  return lists_->Of(index).SortedBytes();
}

namespace {

// Hands every record of the open file to `add`, in one chunked pass.
template <class Add>
int32_t ScanFile(StoreFile file, Add add) {
  int32_t records = 0;
  if (Count(file) < 1) return 0;
  RecordScan scan(file, 1, static_cast<uint32_t>(Count(file)), ScanReadFailure::Throws);
  uint16_t n = 0;
  std::span<uint8_t> bytes;
  while (scan.Next(n, bytes)) {
    add(n, bytes);
    ++records;
  }
  return records;
}

}  // namespace

namespace {

// The index files the store held open are closed for the rebuild and opened
// again at its end (the new ones, or the old ones after a failure).
class ClosedIndexes {
 public:
  ClosedIndexes() {
    for (StoreFile index : kRebuiltIndexes)
      if (IsStoreFileOpen(index)) {
        CloseStoreFile(index);
        reopen_.push_back(index);
      }
  }
  ~ClosedIndexes() {
    for (StoreFile index : reopen_) {
      try {
        OpenStoreFile(index);
      } catch (const platform::DosError&) {
        // Left closed: the next use opens it and reports what fails.
      }
    }
  }
  ClosedIndexes(const ClosedIndexes&) = delete;
  ClosedIndexes& operator=(const ClosedIndexes&) = delete;

 private:
  std::vector<StoreFile> reopen_;
};

}  // namespace

IndexRebuild RebuildIndexes() {
  const ClosedIndexes closed;
  IndexBuilder builder;
  IndexRebuild result;
  result.persons = ScanFile(StoreFile::Person, [&](uint16_t n, std::span<const uint8_t> bytes) {
    builder.AddPerson(n, bytes);
  });
  result.families = ScanFile(StoreFile::Family, [&](uint16_t n, std::span<const uint8_t> bytes) {
    builder.AddFamily(n, bytes);
  });
  // All thirteen new files are written and closed before the first one
  // replaces its old file: a failure until then leaves every old file.
  std::vector<platform::FileReplacement> written;
  for (size_t k = 0; k < kRebuiltIndexes.size(); ++k) {
    const StoreFile index = kRebuiltIndexes[k];
    result.entries[k] = builder.EntryCount(index);
    platform::FileReplacement replacement = platform::FileReplacement::Begin(StoreFilePath(index));
    replacement.File().WriteAt(0, builder.FileBytes(index));
    replacement.File().Close();
    written.push_back(std::move(replacement));
  }
  for (platform::FileReplacement& replacement : written) replacement.Commit();
  return result;
}

}  // namespace store
