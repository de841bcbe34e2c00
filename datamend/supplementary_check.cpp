#include "datamend/supplementary_check.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "config/config_state.h"
#include "datamend/repair_log.h"
#include "platform/dos_error.h"
#include "store/byte_span.h"
#include "store/file_set.h"
#include "store/flag_set.h"
#include "store/record_scan.h"
#include "tui/error_report.h"

namespace datamend {
namespace {

using store::SupplementaryKind;

constexpr int kErrorNotFound = 2;
constexpr size_t kRecordNumberOffset = 0;
constexpr size_t kOwnerOffset = 2;
// Record numbers are words: a scan ends with record 65535 at the latest, so
// that every record it touches can be addressed (and a 16-bit position never
// wraps round to record 0 again).
constexpr uint32_t kLastAddressableRecord = 65535;

SupplementaryKind KindAt(size_t index) {
  return static_cast<SupplementaryKind>(index);
}

SupplementaryFileScan& ScanOf(SupplementaryKind kind) {
  return SupplementaryCheck().files[static_cast<size_t>(kind)];
}

std::string LinkLogLine(SupplementaryKind kind) {
  const config::DatabaseSettings& s = config::Configuration().Settings;
  switch (kind) {
    case SupplementaryKind::Event1:
      return " - Verifying link to " + s.Event1Name + " info";
    case SupplementaryKind::Event2:
      return " - Verifying link to " + s.Event2Name + " file";
    case SupplementaryKind::Census:
      return " - Verifying link to Census file";
    case SupplementaryKind::Address:
      return " - Verifying link to Last Known Address file";
    case SupplementaryKind::NameChange:
      return " - Verifying link to Name Change file";
    case SupplementaryKind::Immigration:
      return " - Verifying link to Immigration file";
    case SupplementaryKind::PassengerList:
      return " - Verifying link to Passenger List file";
    case SupplementaryKind::Ssn:
      return " - Verifying link to Social Security Number file";
    case SupplementaryKind::Source:
      return " - Verifying link to Source file";
    case SupplementaryKind::Misc:
      return " - Verifying link to Miscelaneous Info file";
    case SupplementaryKind::Notes:
      return " - Verifying link to Interal Notes file";
  }
  return {};
}

// The log line of every set bit 1-11, in the order of the bits.
const PreparedLogLines& LinkLogLinesFor(uint16_t flags) {
  auto& memo = SupplementaryCheck().logLines;
  if (memo.empty()) memo.resize(size_t{1} << store::kSupplementaryKindCount);
  std::optional<PreparedLogLines>& lines =
      memo[(flags >> 1) & ((1u << store::kSupplementaryKindCount) - 1)];
  if (!lines) {
    lines.emplace();
    for (size_t index = 0; index < store::kSupplementaryKindCount; ++index)
      if (store::TestFlag(flags, store::FlagBitOf(KindAt(index))))
        lines->Add(LinkLogLine(KindAt(index)));
  }
  return *lines;
}

// Opens the file for reading and writing, never creating it: Present (the
// file left open), Missing, or Unreadable when it exists but cannot be
// opened so, which the log says with the reason.
SupplementaryFileState OpenForCheck(SupplementaryKind kind) {
  int error = 0;
  if (store::OpenExistingStoreFile(store::FileOf(kind), error))
    return SupplementaryFileState::Present;
  if (error == kErrorNotFound) return SupplementaryFileState::Missing;
  LogError(std::string(store::FileNameOf(kind)) + " cannot be opened: " + tui::ErrorText(error));
  LogLine("   The links to it are kept as they are.");
  ++SupplementaryCheck().unreadableFiles;
  return SupplementaryFileState::Unreadable;
}

// The file's state as found the first time a person needs it; a file found
// present is open when this returns Present (opened again when a scan of
// the reference form closed it; one that fails then keeps the person's bit).
SupplementaryFileState LookUp(SupplementaryKind kind) {
  SupplementaryFileScan& scan = ScanOf(kind);
  if (scan.state == SupplementaryFileState::Unknown) return scan.state = OpenForCheck(kind);
  const store::StoreFile file = store::FileOf(kind);
  if (scan.state != SupplementaryFileState::Present || store::IsStoreFileOpen(file))
    return scan.state;
  int error = 0;
  return store::OpenExistingStoreFile(file, error) ? scan.state
                                                   : SupplementaryFileState::Unreadable;
}

// Reads whole records first.. into out; a failing read ends the file there.
size_t ReadRecordsOrEnd(SupplementaryKind kind, uint32_t first, std::span<uint8_t> out) {
  try {
    return store::ReadRecords(store::FileOf(kind), first, out);
  } catch (const platform::DosError&) {
    return 0;  // a failed read is the end of the file
  }
}

uint16_t WordAt(std::span<const uint8_t> record, size_t offset) {
  return store::SpanReader(record).Word(offset);
}

void SetWordAt(std::span<uint8_t> record, size_t offset, uint16_t value) {
  store::SpanWriter(record).Word(offset, value);
}

// ---- The reference form: one whole scan per person and set bit ----

// Returns whether a record of the person was met.
bool ScanForPerson(SupplementaryKind kind, uint16_t person) {
  std::vector<uint8_t> record(store::RecordSizeOf(kind));
  const store::StoreFile file = store::FileOf(kind);
  bool met = false;
  for (uint32_t position = 0; position <= kLastAddressableRecord; ++position) {
    if (ReadRecordsOrEnd(kind, position, record) != 1) break;
    const auto number = static_cast<uint16_t>(position);
    if (WordAt(record, kRecordNumberOffset) != number) {
      SetWordAt(record, kRecordNumberOffset, number);
      store::WriteRecord(file, number, record);
    }
    if (position >= 1 && WordAt(record, kOwnerOffset) == person) {
      if (met) {
        SetWordAt(record, kOwnerOffset, 0);
        store::WriteRecord(file, number, record);
      }
      met = true;
    }
  }
  return met;
}

// Whether a record of the person is in the open file, which is closed after.
bool CheckPerPerson(SupplementaryKind kind, uint16_t person) {
  const bool met = ScanForPerson(kind, person);
  store::CloseStoreFile(store::FileOf(kind));
  return met;
}

// ---- The one-scan form ----

uint16_t FlagMaskOf(SupplementaryKind kind) {
  return static_cast<uint16_t>(1u << store::FlagBitOf(kind));
}

// The flag bits of all eleven files.
uint16_t LinkFlagMask() {
  uint16_t mask = 0;
  for (size_t index = 0; index < store::kSupplementaryKindCount; ++index)
    mask |= FlagMaskOf(KindAt(index));
  return mask;
}

// A record of an owner met in the file before it.
[[gnu::noinline]] void NoteDuplicate(SupplementaryCheckState& check, SupplementaryKind kind,
                                     uint16_t owner, uint16_t position) {
  check.files[static_cast<size_t>(kind)].duplicates.emplace_back(owner, position);
  check.duplicatesIn[owner] |= FlagMaskOf(kind);
}

// Called for every record of every file: the first record of each owner is
// only a bit set, inlined into the scan.
void NoteOwner(SupplementaryCheckState& check, SupplementaryKind kind, uint16_t mask,
               uint16_t owner, uint16_t position) {
  if (owner == 0) return;  // no person is number 0
  uint16_t& met = check.metIn[owner];
  if (met & mask) [[unlikely]]
    NoteDuplicate(check, kind, owner, position);
  else
    met |= mask;
}

// Reads the whole open file once: RecordNumber repairs at once, owners noted.
void ReadWholeFile(SupplementaryKind kind) {
  SupplementaryCheckState& check = SupplementaryCheck();
  if (check.metIn.empty()) {
    check.metIn.assign(kLastAddressableRecord + 1, 0);
    check.duplicatesIn.assign(kLastAddressableRecord + 1, 0);
  }
  store::ScanRecords(
      store::FileOf(kind), 0, kLastAddressableRecord,
      [&check, kind, mask = FlagMaskOf(kind)](uint16_t number, std::span<uint8_t> record) {
        if (number >= 1) NoteOwner(check, kind, mask, WordAt(record, kOwnerOffset), number);
        if (WordAt(record, kRecordNumberOffset) == number) return false;
        SetWordAt(record, kRecordNumberOffset, number);
        return true;
      },
      store::ScanReadFailure::EndsTheScan);
  auto& duplicates = ScanOf(kind).duplicates;
  std::stable_sort(duplicates.begin(), duplicates.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

// A file the pass meets for the first time: found missing, or read.
void LookAt(SupplementaryKind kind) {
  SupplementaryCheckState& check = SupplementaryCheck();
  const uint16_t mask = FlagMaskOf(kind);
  check.lookedAt |= mask;
  switch (LookUp(kind)) {
    case SupplementaryFileState::Present:
      ReadWholeFile(kind);
      break;
    case SupplementaryFileState::Missing:
      check.missing |= mask;
      break;
    case SupplementaryFileState::Unreadable:
    case SupplementaryFileState::Unknown:
      check.unusable |= mask;
      break;
  }
}

// The OwnerRecord repairs of the person's own scan: every record after the
// first that names the person loses its owner.
void ClearDuplicateOwners(SupplementaryKind kind, uint16_t person) {
  const SupplementaryFileScan& scan = ScanOf(kind);
  auto it = std::lower_bound(scan.duplicates.begin(), scan.duplicates.end(),
                             std::pair<uint16_t, uint16_t>(person, 0));
  std::vector<uint8_t> record(store::RecordSizeOf(kind));
  const store::StoreFile file = store::FileOf(kind);
  for (; it != scan.duplicates.end() && it->first == person; ++it) {
    if (ReadRecordsOrEnd(kind, it->second, record) != 1) continue;
    SetWordAt(record, kOwnerOffset, 0);
    store::WriteRecord(file, it->second, record);
  }
}

uint16_t FilesWithDuplicatesOf(const SupplementaryCheckState& check, uint16_t person) {
  return check.duplicatesIn.empty() ? 0 : check.duplicatesIn[person];
}
uint16_t FilesHolding(const SupplementaryCheckState& check, uint16_t person) {
  return check.metIn.empty() ? 0 : check.metIn[person];
}

// Every set bit at once from what the scans found; a file is looked at, and
// a person's later records lose their owner, in the order of the bits, as
// the person's own scans would do it.
void CheckFromOneScanPerFile(uint16_t person, uint16_t& flags) {
  SupplementaryCheckState& check = SupplementaryCheck();
  const uint16_t wanted = flags & LinkFlagMask();
  const uint16_t work =
      wanted & (static_cast<uint16_t>(~check.lookedAt) | FilesWithDuplicatesOf(check, person));
  for (size_t index = 0; work != 0 && index < store::kSupplementaryKindCount; ++index) {
    const SupplementaryKind kind = KindAt(index);
    const uint16_t mask = FlagMaskOf(kind);
    if (!(work & mask)) continue;
    if (!(check.lookedAt & mask)) LookAt(kind);
    if (FilesWithDuplicatesOf(check, person) & mask) ClearDuplicateOwners(kind, person);
  }
  // A missing file clears the bit; a file that could not be opened says
  // nothing; any other clears it when no record of the person was met.
  const uint16_t verified = wanted & static_cast<uint16_t>(~check.missing & ~check.unusable);
  flags &= static_cast<uint16_t>(~(wanted & check.missing));
  flags &= static_cast<uint16_t>(~(verified & ~FilesHolding(check, person)));
}

// Each set bit in turn, each file scanned for the person.
void CheckEveryFileForPerson(uint16_t person, uint16_t& flags) {
  for (size_t index = 0; index < store::kSupplementaryKindCount; ++index) {
    const SupplementaryKind kind = KindAt(index);
    const int bit = store::FlagBitOf(kind);
    if (!store::TestFlag(flags, bit)) continue;
    switch (LookUp(kind)) {
      case SupplementaryFileState::Present:
        if (!CheckPerPerson(kind, person)) store::SetFlag(flags, bit, false);
        break;
      case SupplementaryFileState::Missing:
        store::SetFlag(flags, bit, false);
        break;
      case SupplementaryFileState::Unreadable:
      case SupplementaryFileState::Unknown:
        break;  // nothing can be said about the link
    }
  }
}

// Made before the program starts (constant initialisation), so that reaching
// it, as the passes do for every record, needs no first-use check.
constinit SupplementaryCheckState state;

}  // namespace

SupplementaryCheckState& SupplementaryCheck() {
  return state;
}

void ResetSupplementaryCheck(SupplementaryScan scan) {
  FinishSupplementaryCheck();
  SupplementaryCheckState& check = SupplementaryCheck();
  check = SupplementaryCheckState{};
  check.scan = scan;
}

void CheckSupplementaryLinks(uint16_t person, uint16_t& flags) {
  LogLines(LinkLogLinesFor(flags));
  if (SupplementaryCheck().scan == SupplementaryScan::PerPerson)
    CheckEveryFileForPerson(person, flags);
  else
    CheckFromOneScanPerFile(person, flags);
}

void FinishSupplementaryCheck() {
  for (size_t index = 0; index < store::kSupplementaryKindCount; ++index)
    store::CloseStoreFile(store::FileOf(KindAt(index)));
}

}  // namespace datamend
