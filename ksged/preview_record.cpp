// The preview's record, the texts it lists and the list file KS.TMP.
#include <algorithm>

#include "ksged/preview.h"
#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "store/byte_span.h"
#include "text/text_utils.h"

namespace ksged {
namespace {

constexpr size_t kSexLength = 1;
// Each field is a length byte followed by its text room, so the offsets chain: the name takes 1 +
// 39 bytes from 2 up to 42, sex 1 + 1 up to 44, and each date 1 + 15, which ends the record at 76.
constexpr size_t kNameOffset = 2;
constexpr size_t kSexOffset = 42;
constexpr size_t kBornOffset = 44;
constexpr size_t kDiedOffset = 60;
// The position is stored as a 16-bit word, so Append stops counting there.
constexpr uint16_t kLastWordPosition = 65535;
// Appended records go to the file in writes of this many records.
constexpr size_t kAppendRecords = 862;  // 65,512 bytes

void CutInPlace(std::string& text, size_t width) {
  // The test matters: resize on a shorter text would pad it with zero bytes.
  if (text.size() > width) text.resize(width);
}

}  // namespace

std::array<uint8_t, kPreviewRecordSize> PackPreviewRecord(const PreviewRecord& record) {
  // Starts all zero because the sort's NameLess compares the first 16 name bytes whatever the
  // length, and so relies on zeros behind a short name.
  std::array<uint8_t, kPreviewRecordSize> bytes{};
  store::SpanWriter out(bytes);
  out.Word(0, record.Position);
  out.PrefixedText(kNameOffset, kPreviewNameLength, record.Name);
  out.PrefixedText(kSexOffset, kSexLength, record.Sex);
  out.PrefixedText(kBornOffset, kPreviewDateLength, record.Born);
  out.PrefixedText(kDiedOffset, kPreviewDateLength, record.Died);
  return bytes;
}

PreviewRecord UnpackPreviewRecord(std::span<const uint8_t> bytes) {
  store::SpanReader in(bytes);
  PreviewRecord record;
  record.Position = in.Word(0);
  record.Name = in.PrefixedText(kNameOffset, kPreviewNameLength);
  record.Sex = in.PrefixedText(kSexOffset, kSexLength);
  record.Born = in.PrefixedText(kBornOffset, kPreviewDateLength);
  record.Died = in.PrefixedText(kDiedOffset, kPreviewDateLength);
  return record;
}

// The view points into `bytes` and is valid only as long as they are.
std::string_view PackedPreviewName(std::span<const uint8_t> bytes) {
  return store::SpanReader(bytes).PrefixedTextView(kNameOffset, kPreviewNameLength);
}

// ---- Texts ----

// The texts are put together in `name` itself, which keeps its room from
// one person to the next.
void TakePreviewName(std::string& name, std::string_view value) {
  // "John /Smith/" becomes "Smith, John". Without a slash the whole value counts as given name and
  // whatever `name` already holds stays in front.
  std::string_view given = value;
  const size_t slash = value.find('/');
  if (slash != std::string_view::npos) {
    name.assign(value.substr(slash + 1, kPreviewNameLength));
    std::erase(name, '/');
    given = text::TrimmedView(value.substr(0, slash), 'R');
  }
  if (name.empty()) name = "???";
  name.append(", ").append(given);
  CutInPlace(name, kPreviewNameLength);
}

void TakePreviewTitle(std::string& name, std::string_view title) {
  // A title that comes before any name is dropped.
  if (name.empty()) return;
  name.append(" (").append(text::TrimmedView(title, 'R')).append(")");
  CutInPlace(name, kPreviewNameLength);
}

// Runs of blanks shrink to one and the result is right-aligned: "1  JAN 1900" becomes "1 JAN 1900"
// with five blanks before it. An empty value gives 15 blanks.
std::string NormalisedPreviewDate(std::string_view value) {
  // The first 15 characters of the normalised text, then blanks before them.
  std::array<char, kPreviewDateLength> kept{};
  size_t length = 0;
  for (char c : text::TrimmedView(value, 'B')) {
    if (length == kept.size()) break;
    if (c != ' ' || length == 0 || kept[length - 1] != ' ') kept[length++] = c;
  }
  std::string date(kPreviewDateLength - length, ' ');
  date.append(kept.data(), length);
  return date;
}

// ---- The list file ----

PreviewListFile::PreviewListFile(std::string dosPath)
    : dosPath_(std::move(dosPath)),
      file_(platform::DosFile::Open(dosPath_, platform::OpenMode::Create)) {
  // Slot 0 is a zero record, so person k lies at k times the record size, counting from 1.
  const std::array<uint8_t, kPreviewRecordSize> zero{};
  file_.WriteAt(0, zero);
  pending_.reserve(kAppendRecords * kPreviewRecordSize);
}

PreviewListFile::~PreviewListFile() {
  Remove();
}

// `packed` must be exactly one record long, since Flush derives the record count from the byte
// count. The last records stay in memory until Flush is called, which must happen before reading.
void PreviewListFile::Append(std::span<const uint8_t> packed) {
  ++records_;
  const size_t at = pending_.size();
  pending_.insert(pending_.end(), packed.begin(), packed.end());
  store::SpanWriter(std::span(pending_).subspan(at))
      .Word(0, static_cast<uint16_t>(std::min<uint32_t>(records_, kLastWordPosition)));
  if (pending_.size() >= kAppendRecords * kPreviewRecordSize) Flush();
}

void PreviewListFile::Flush() {
  if (pending_.empty()) return;
  // `records_` already includes the pending ones: with 900 appended and 38 pending, writing starts
  // at slot 863.
  const uint64_t first = uint64_t{records_} + 1 - pending_.size() / kPreviewRecordSize;
  file_.WriteAt(first * kPreviewRecordSize, pending_);
  pending_.clear();
}

PreviewRecord PreviewListFile::Read(uint32_t k) {
  std::array<uint8_t, kPreviewRecordSize> bytes{};
  const size_t got = file_.ReadAt(uint64_t{k} * kPreviewRecordSize, bytes);
  // Also reached when `k` lies past the last record written to the file.
  if (got != bytes.size()) platform::FailDos(100, dosPath_);
  return UnpackPreviewRecord(bytes);
}

void PreviewListFile::ReadInOrder(const std::function<void(const PreviewRecord&)>& each) {
  std::vector<uint8_t> run(kAppendRecords * kPreviewRecordSize);
  for (uint32_t k = 1; k <= records_;) {
    // The last run may be shorter: 900 records are read as 862 and then 38.
    const uint32_t count = std::min<uint32_t>(kAppendRecords, records_ - k + 1);
    const std::span<uint8_t> bytes(run.data(), size_t{count} * kPreviewRecordSize);
    if (file_.ReadAt(uint64_t{k} * kPreviewRecordSize, bytes) != bytes.size())
      platform::FailDos(100, dosPath_);
    // Each record is a temporary, so `each` must copy what it wants to keep.
    for (uint32_t i = 0; i < count; ++i)
      each(UnpackPreviewRecord(bytes.subspan(size_t{i} * kPreviewRecordSize, kPreviewRecordSize)));
    k += count;
  }
}

void PreviewListFile::Remove() noexcept {
  pending_.clear();
  // Makes a second call harmless, such as the destructor's after an explicit Remove.
  if (!file_.IsOpen()) return;
  try {
    file_.Close();
  } catch (const platform::DosError&) {
    // The file is erased next; what it held is of no further use.
  }
  platform::RemoveFile(dosPath_);
}

}  // namespace ksged
