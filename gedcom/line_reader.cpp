#include "gedcom/line_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Bit i of the answer is set when byte i of the 64 at `bytes` is a CR or LF.
uint64_t LineEndBits(const uint8_t* bytes) {
  uint64_t bits = 0;
#if defined(__SSE2__)
  const __m128i carriageReturn = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
  const __m128i lineFeed = _mm_set1_epi8(static_cast<char>(kLineFeed));
  for (int k = 0; k < 4; ++k) {
    __m128i v;
    std::memcpy(&v, bytes + 16 * k, sizeof v);
    const __m128i hit =
        _mm_or_si128(_mm_cmpeq_epi8(v, carriageReturn), _mm_cmpeq_epi8(v, lineFeed));
    bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(hit))} << (16 * k);
  }
#else
  for (int i = 0; i < 64; ++i)
    bits |= uint64_t{bytes[i] == kCarriageReturn || bytes[i] == kLineFeed} << i;
#endif
  return bits;
}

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
    got = ReadRaw(std::span(buffer_).first(kGedcomBlockSize));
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
  // The bytes after the block's end are whatever an earlier block left
  // there: their bits are cleared.
  const size_t words = (fill_ + 63) / 64;
  for (size_t w = 0; w < words; ++w) lineEnds_[w] = LineEndBits(buffer_.data() + 64 * w);
  if (fill_ % 64 != 0) lineEnds_[words - 1] &= (uint64_t{1} << (fill_ % 64)) - 1;
  return got;
}

size_t GedcomLineReader::NextLineEnd() const {
  size_t word = position_ / 64;
  uint64_t bits = lineEnds_[word] & (~uint64_t{0} << (position_ % 64));
  while (bits == 0) {
    if (++word >= (fill_ + 63) / 64) return fill_;
    bits = lineEnds_[word];
  }
  return word * 64 + static_cast<size_t>(std::countr_zero(bits));
}

// A line of a converted set is collected as it stands and converted only
// when the conversion changes it, so that plain ASCII costs what it costs in
// a file kept as it is.
std::string_view GedcomLineReader::Finished(bool convert) {
  if (!convert) return raw_;
  if (!ConversionChangesLine(raw_, charset_)) {
    if (raw_.size() > kGedcomLineLength) raw_.resize(kGedcomLineLength);
    return raw_;
  }
  converted_ = ConvertToCp437(raw_, charset_);
  if (converted_.size() > kGedcomLineLength) converted_.resize(kGedcomLineLength);
  return converted_;
}

bool GedcomLineReader::ReadLine(std::string& line) {
  std::string_view view;
  const bool ended = ReadLine(view);
  line.assign(view);
  return ended;
}

bool GedcomLineReader::ReadLine(std::string_view& line) {
  const bool convert = charset_ != GedcomCharset::AsIs;
  const size_t limit = convert ? kRawLineLimit : kGedcomLineLength;
  raw_.clear();
  for (;;) {
    while (position_ < fill_) {
      // The bytes up to the next line end (or the end of the block) at once.
      const char* start = reinterpret_cast<const char*>(buffer_.data()) + position_;
      const size_t stop = NextLineEnd();
      const size_t length = stop - position_;
      const size_t room = limit - std::min(limit, raw_.size());
      if (stop == fill_) {
        raw_.append(start, std::min(room, length));
        position_ = fill_;
        break;
      }
      position_ = stop + 1;  // past the line end
      if (raw_.empty()) {
        if (length == 0) continue;  // a blank line
        if (!convert) {
          // The line lies whole in the block.
          line = std::string_view(start, std::min(limit, length));
          return true;
        }
      }
      raw_.append(start, std::min(room, length));
      line = Finished(convert);
      return true;
    }
    if (atEnd_ || FillBlock() == 0) {
      atEnd_ = true;
      line = Finished(convert);
      return false;
    }
  }
}

LineStarts::LineStarts(std::span<const std::string_view> texts) {
  if (texts.size() > kMostTexts) throw std::invalid_argument("more line starts than kept");
  for (std::string_view text : texts) {
    if (text.size() > kLongestText) throw std::invalid_argument("line start too long");
    if (text.empty()) {
      hasEmpty_ = true;
      continue;
    }
    const auto first = static_cast<uint8_t>(text.front());
    firsts_[first >> 6] |= uint64_t{1} << (first & 63);
    Start& start = starts_[count_++];
    start.length = text.size();
    std::array<uint8_t, 8> bytes{}, mask{};
    std::copy(text.begin(), text.end(), bytes.begin());
    std::fill_n(mask.begin(), text.size(), uint8_t{0xFF});
    std::memcpy(&start.bytes, bytes.data(), sizeof start.bytes);
    std::memcpy(&start.mask, mask.data(), sizeof start.mask);
  }
}

bool LineStarts::AnyBegins(std::string_view rest, bool moreFollows) const {
  if (rest.size() >= kLongestText) {
    // A word of the line's first bytes against each text at once.
    uint64_t word = 0;
    std::memcpy(&word, rest.data(), sizeof word);
    bool any = false;
    for (size_t k = 0; k < count_; ++k) any |= (word & starts_[k].mask) == starts_[k].bytes;
    return any;
  }
  for (size_t k = 0; k < count_; ++k) {
    // A text that the block may cut off counts as found.
    if (rest.size() < starts_[k].length) {
      if (moreFollows) return true;
      continue;
    }
    uint64_t word = 0;
    std::memcpy(&word, rest.data(), starts_[k].length);
    if (word == starts_[k].bytes) return true;
  }
  return false;
}

uint32_t GedcomLineReader::SkipLinesNotBeginningWith(char first) {
  return SkipLinesNotBeginningWithAnyOf(LineStarts{std::string_view(&first, 1)});
}

uint32_t GedcomLineReader::SkipLinesNotBeginningWithAnyOf(const LineStarts& starts) {
  if (starts.HasEmpty()) return 0;  // every line begins with it
  uint32_t skipped = 0;
  for (;;) {
    if (position_ >= fill_ && (atEnd_ || FillBlock() == 0)) return skipped;
    const uint8_t b = buffer_[position_];
    if (b == kCarriageReturn || b == kLineFeed) {
      ++position_;  // an empty line, which ReadLine passes over too
      continue;
    }
    // In a converted set a line may begin with bytes that become one of them.
    if (charset_ != GedcomCharset::AsIs && b >= 0x80) return skipped;
    // Most lines are passed over after a look at their first byte.
    if (starts.MayBeginWith(b)) {
      const std::string_view rest(reinterpret_cast<const char*>(buffer_.data()) + position_,
                                  fill_ - position_);
      if (starts.AnyBegins(rest, !atEnd_)) return skipped;
    }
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
