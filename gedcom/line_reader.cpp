#include "gedcom/line_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_error.h"

namespace gedcom {
namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
// Bytes kept of one line before conversion: enough for 255 characters in
// any of the converted sets (at most 4 bytes a character).
constexpr size_t kRawLineLimit = 4 * kGedcomLineLength + 4;
// Lines of the header looked at for its CHAR line.
constexpr int kHeaderScanLines = 500;
constexpr std::array<uint8_t, 3> kUtf8ByteOrderMark = {0xEF, 0xBB, 0xBF};

}  // namespace

GedcomLineReader GedcomLineReader::OpenFile(std::string_view dosPath) {
  GedcomLineReader reader;
  reader.file_ = platform::DosFile::Open(dosPath, platform::OpenMode::Read);
  return reader;
}

GedcomLineReader GedcomLineReader::FromBytes(std::string bytes) {
  GedcomLineReader reader;
  reader.memory_ = std::move(bytes);
  return reader;
}

uint64_t GedcomLineReader::Size() const {
  if (memory_) return memory_->size();
  return file_.IsOpen() ? file_.Size() : 0;
}

void GedcomLineReader::Rewind() {
  fill_ = 0;
  position_ = 0;
  offset_ = 0;
  atEnd_ = false;
}

size_t GedcomLineReader::ReadRaw(std::span<uint8_t> into) {
  if (memory_) {
    if (offset_ >= memory_->size()) return 0;
    const size_t got = std::min(into.size(), static_cast<size_t>(memory_->size() - offset_));
    std::copy_n(memory_->data() + offset_, got, into.data());
    return got;
  }
  return file_.IsOpen() ? file_.ReadAt(offset_, into) : 0;
}

size_t GedcomLineReader::FillBlock() {
  const bool firstBlock = offset_ == 0;
  size_t got = 0;
  if (utf16_ == Utf16::No) {
    got = ReadRaw(buffer_);
    offset_ += got;
  } else {
    // At most 3 bytes of UTF-8 for each unit of 2 bytes: the block holds them.
    std::array<uint8_t, kGedcomBlockSize / 3 * 2> raw;
    const size_t rawGot = ReadRaw(raw);
    size_t used = 0;
    const std::string utf8 = Utf16ToUtf8(std::span(raw).first(rawGot), utf16_ == Utf16::BigEndian,
                                         rawGot < raw.size(), used);
    // The byte-order mark is the file's first unit, not a character.
    const size_t mark = firstBlock && StartsWith(utf8, "\xEF\xBB\xBF") ? 3 : 0;
    got = utf8.size() - mark;
    std::copy_n(utf8.data() + mark, got, buffer_.data());
    offset_ += used;
  }
  if (firstBlock && skipByteOrderMark_ && got >= kUtf8ByteOrderMark.size() &&
      std::equal(kUtf8ByteOrderMark.begin(), kUtf8ByteOrderMark.end(), buffer_.begin())) {
    position_ = kUtf8ByteOrderMark.size();
  } else {
    position_ = 0;
  }
  fill_ = got;
  nextCarriageReturn_ = nextLineFeed_ = kNotSearched;
  return got;
}

size_t GedcomLineReader::NextInBlock(uint8_t byte) const {
  const void* found = std::memchr(buffer_.data() + position_, byte, fill_ - position_);
  return found == nullptr
             ? fill_
             : static_cast<size_t>(static_cast<const uint8_t*>(found) - buffer_.data());
}

size_t GedcomLineReader::NextLineEnd() {
  if (nextCarriageReturn_ == kNotSearched || nextCarriageReturn_ < position_)
    nextCarriageReturn_ = NextInBlock(kCarriageReturn);
  if (nextLineFeed_ == kNotSearched || nextLineFeed_ < position_)
    nextLineFeed_ = NextInBlock(kLineFeed);
  return std::min(nextCarriageReturn_, nextLineFeed_);
}

// A line of a converted set is collected as it stands and converted only
// when the conversion changes it, so that plain ASCII costs what it costs in
// a file kept as it is.
void GedcomLineReader::ConvertLine(std::string& line) const {
  if (ConversionChangesLine(line, charset_)) line = ConvertToCp437(line, charset_);
  if (line.size() > kGedcomLineLength) line.resize(kGedcomLineLength);
}

bool GedcomLineReader::ReadLine(std::string& line) {
  line.clear();
  const bool convert = charset_ != GedcomCharset::AsIs;
  const size_t limit = convert ? kRawLineLimit : kGedcomLineLength;
  for (;;) {
    while (position_ < fill_) {
      // The bytes up to the next line end (or the end of the block) at once.
      const uint8_t* start = buffer_.data() + position_;
      const uint8_t* end = buffer_.data() + fill_;
      const uint8_t* stop = buffer_.data() + NextLineEnd();
      const size_t room = limit - std::min(limit, line.size());
      line.append(reinterpret_cast<const char*>(start),
                  std::min(room, static_cast<size_t>(stop - start)));
      position_ += static_cast<size_t>(stop - start);
      if (stop == end) break;
      ++position_;  // the line end
      if (line.empty()) continue;
      if (convert) ConvertLine(line);
      return true;
    }
    if (atEnd_ || FillBlock() == 0) {
      atEnd_ = true;
      if (convert) ConvertLine(line);
      return false;
    }
  }
}

uint32_t GedcomLineReader::SkipLinesNotBeginningWith(char first) {
  const std::string_view start(&first, 1);
  return SkipLinesNotBeginningWithAnyOf(std::span(&start, 1));
}

bool GedcomLineReader::BlockLineBeginsWithAnyOf(std::span<const std::string_view> starts) const {
  const std::string_view rest(reinterpret_cast<const char*>(buffer_.data()) + position_,
                              fill_ - position_);
  for (std::string_view start : starts) {
    // A start that the block may cut off counts as found.
    if (rest.size() < start.size()) {
      if (!atEnd_) return true;
      continue;
    }
    // Byte by byte: the texts are a few characters, most differ at once.
    size_t i = 0;
    while (i < start.size() && rest[i] == start[i]) ++i;
    if (i == start.size()) return true;
  }
  return false;
}

uint32_t GedcomLineReader::SkipLinesNotBeginningWithAnyOf(
    std::span<const std::string_view> starts) {
  // The first characters of the texts, so that most lines are passed over
  // after a look at their first byte.
  std::array<uint64_t, 4> firsts{};
  for (std::string_view start : starts) {
    if (start.empty()) return 0;  // every line begins with it
    const auto c = static_cast<uint8_t>(start.front());
    firsts[c >> 6] |= uint64_t{1} << (c & 63);
  }
  uint32_t skipped = 0;
  for (;;) {
    if (position_ >= fill_ && (atEnd_ || FillBlock() == 0)) return skipped;
    const uint8_t b = buffer_[position_];
    if (b == kCarriageReturn || b == kLineFeed) {
      ++position_;  // an empty line, which ReadLine passes over too
      continue;
    }
    // In a converted set a line may begin with bytes that become one of them.
    const bool mayConvert = charset_ != GedcomCharset::AsIs && b >= 0x80;
    const bool mayBegin = ((firsts[b >> 6] >> (b & 63)) & 1) != 0;
    if (mayConvert || (mayBegin && BlockLineBeginsWithAnyOf(starts))) return skipped;
    // To the end of this line, across blocks if need be.
    for (;;) {
      const size_t end = NextLineEnd();
      if (end < fill_) {
        position_ = end + 1;
        ++skipped;
        break;
      }
      position_ = fill_;
      if (atEnd_ || FillBlock() == 0) return skipped;  // a last line without a line end
    }
  }
}

void GedcomLineReader::DetectCharset() {
  charset_ = GedcomCharset::AsIs;
  skipByteOrderMark_ = false;
  utf16_ = Utf16::No;
  Rewind();
  FillBlock();
  const bool littleEndian = fill_ >= 2 && buffer_[0] == 0xFF && buffer_[1] == 0xFE;
  const bool bigEndian = fill_ >= 2 && buffer_[0] == 0xFE && buffer_[1] == 0xFF;
  if (littleEndian || bigEndian) {
    utf16_ = littleEndian ? Utf16::LittleEndian : Utf16::BigEndian;
    charset_ = GedcomCharset::Utf8;
    Rewind();
    return;
  }
  const bool byteOrderMark =
      fill_ >= kUtf8ByteOrderMark.size() &&
      std::equal(kUtf8ByteOrderMark.begin(), kUtf8ByteOrderMark.end(), buffer_.begin());
  if (byteOrderMark) {
    position_ = kUtf8ByteOrderMark.size();
    skipByteOrderMark_ = true;
  }
  GedcomCharset declared = GedcomCharset::AsIs;
  std::string line;
  bool inHeader = false;
  for (int n = 0; n < kHeaderScanLines && !atEnd_; ++n) {
    ReadLine(line);
    if (LevelOf(line) == 0 && !line.empty()) {
      if (inHeader) break;
      inHeader = StartsWith(line, "0 HEAD");
      continue;
    }
    if (inHeader && TagAt3(line, "CHAR")) {
      declared = CharsetFromHeaderValue(ValueOf(line));
      break;
    }
  }
  charset_ = byteOrderMark ? GedcomCharset::Utf8 : declared;
  Rewind();
}

// ---- Line tests ----

bool StartsWith(std::string_view line, std::string_view x) {
  return line.substr(0, x.size()) == x;
}

bool TagAt3(std::string_view line, std::string_view x) {
  // The first occurrence begins at column 3: x stands there and not at
  // column 1 or 2.
  if (x.empty() || line.size() < 2 + x.size() || line[2] != x[0]) return false;
  if (line.substr(2, x.size()) != x) return false;
  return line.substr(0, x.size()) != x && line.substr(1, x.size()) != x;
}

bool Contains(std::string_view line, std::string_view x) {
  return line.find(x) != std::string_view::npos;
}

int LevelOf(std::string_view line) {
  if (line.empty() || line[0] < '0' || line[0] > '9') return 0;
  return line[0] - '0';
}

std::string_view WithoutView(std::string_view line, size_t n) {
  return n >= line.size() ? std::string_view() : line.substr(n);
}

std::string Without(std::string_view line, size_t n) {
  return std::string(WithoutView(line, n));
}

std::string Cut(std::string_view text, size_t width) {
  return std::string(text.substr(0, std::min(width, text.size())));
}

std::string ValueOf(std::string_view line) {
  return Without(line, 7);
}

std::string PointerXref(std::string_view line, size_t column) {
  const size_t start = column - 1;
  const size_t last = line.rfind('@');
  if (last == std::string_view::npos || last < start) return {};
  return std::string(line.substr(start, std::min<size_t>(last - start, 10)));
}

std::string RecordXref(std::string_view line) {
  return PointerXref(line, 4);
}

}  // namespace gedcom
