// The two directions of a record codec. Each record lists its fields once, in
// a function template taking the record and an Io; FieldReader fills the
// fields from bytes and FieldWriter puts them into bytes, so reading and
// writing can never disagree on an offset.
//
// Terms the store's codecs use:
// - numbers: the words and bytes of a record (record numbers, links, flags,
//   counts, the deleted mark); everything but its texts. Passes that follow
//   links read and write the numbers alone (NumberFieldReader,
//   NumberFieldWriter) and never make the texts.
// - stored form (of a record in memory): Unpack(Pack(record)) gives it back
//   as it is: no text longer than its field, no NUL inside a zero-filled
//   text (StoredFormCheck).
// - repacked (bytes): Pack(Unpack(bytes)), the bytes that a read and a write
//   of the record leave on disk; made without the texts by RepackingCopier,
//   and recognised without a copy by RepackedFormLayout (most records on
//   disk are repacked already).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/byte_span.h"
#include "store/byte_words.h"

namespace store {

struct FieldReader {
  SpanReader in;
  void Word(size_t offset, uint16_t& v) const { v = in.Word(offset); }
  void Byte(size_t offset, uint8_t& v) const { v = in.Byte(offset); }
  // Length byte + slot of maxLength characters.
  void Text(size_t offset, size_t maxLength, std::string& s) const {
    in.PrefixedTextInto(offset, maxLength, s);
  }
  // Zero-filled field of width bytes.
  void Fixed(size_t offset, size_t width, std::string& s) const {
    in.FixedTextInto(offset, width, s);
  }
};

// The fields of a whole record as its view form: every text a view of the
// bytes, as FieldReader would give it. The bytes must hold the whole record
// (FieldReader reads the characters of a short one as zeros). Over a span of
// the record's whole size (Extent) the bounds are known where the field
// list is made, and the tests of each field fold away.
template <size_t Extent = std::dynamic_extent>
struct FieldViewReader {
  std::span<const uint8_t, Extent> bytes;
  void Word(size_t offset, uint16_t& v) const { v = SpanReader(bytes).Word(offset); }
  void Byte(size_t offset, uint8_t& v) const { v = SpanReader(bytes).Byte(offset); }
  // Inlined into the field list, which calls them for every text.
  [[gnu::always_inline]] void Text(size_t offset, size_t maxLength, std::string_view& s) const {
    s = SpanReader(bytes).PrefixedTextView(offset, maxLength);
  }
  // The zero-filled text's end found a word at a time (ZeroFilledLength).
  [[gnu::always_inline]] void Fixed(size_t offset, size_t width, std::string_view& s) const {
    if (offset >= bytes.size()) {
      s = {};
      return;
    }
    const uint8_t* at = bytes.data() + offset;
    const size_t length = ZeroFilledLength(at, std::min(width, bytes.size() - offset));
    s = {reinterpret_cast<const char*>(at), length};
  }
};
// The reader's extent is its span's (written out: not every compiler deduces
// it for an aggregate).
template <size_t Extent>
FieldViewReader(std::span<const uint8_t, Extent>) -> FieldViewReader<Extent>;
template <size_t Extent>
FieldViewReader(std::span<uint8_t, Extent>) -> FieldViewReader<Extent>;

// The numbers of a record (words and bytes) only; its texts are left as they
// are. For passes that follow links and read no text.
struct NumberFieldReader {
  SpanReader in;
  void Word(size_t offset, uint16_t& v) const { v = in.Word(offset); }
  void Byte(size_t offset, uint8_t& v) const { v = in.Byte(offset); }
  void Text(size_t, size_t, std::string&) const {}
  void Fixed(size_t, size_t, std::string&) const {}
};

// Whether a record is in its stored form: every text as FieldReader would
// give it back from the bytes FieldWriter makes (no text longer than its
// field, and no NUL in a zero-filled field, which would end the text there).
struct StoredFormCheck {
  bool stored = true;
  void Word(size_t, const uint16_t&) {}
  void Byte(size_t, const uint8_t&) {}
  void Text(size_t, size_t maxLength, const std::string& s) { stored &= s.size() <= maxLength; }
  void Fixed(size_t, size_t width, const std::string& s) {
    stored &= s.size() <= width && s.find('\0') == std::string::npos;
  }
};

struct FieldWriter {
  SpanWriter out;
  void Word(size_t offset, const uint16_t& v) { out.Word(offset, v); }
  void Byte(size_t offset, const uint8_t& v) { out.Byte(offset, v); }
  void Text(size_t offset, size_t maxLength, const std::string& s) {
    out.PrefixedText(offset, maxLength, s);
  }
  void Fixed(size_t offset, size_t width, const std::string& s) { out.FixedText(offset, width, s); }
};

// The numbers of a record into its bytes; the bytes of its texts are left as
// they are. Notes whether a number differed from what the bytes held. Over a
// span of the record's whole size (Extent) every offset is known to lie
// inside it, and the field list becomes plain loads and stores.
template <size_t Extent = std::dynamic_extent>
struct NumberFieldWriter {
  std::span<uint8_t, Extent> bytes;
  bool changed = false;
  // Inlined into the field list, which calls them for every number.
  [[gnu::always_inline]] void Word(size_t offset, const uint16_t& v) {
    if (std::endian::native == std::endian::little && offset + 2 <= bytes.size()) {
      uint16_t held;  // both bytes present: one load and one store
      std::memcpy(&held, bytes.data() + offset, sizeof held);
      changed |= held != v;
      std::memcpy(bytes.data() + offset, &v, sizeof v);
      return;
    }
    changed |= SpanReader(bytes).Word(offset) != v;
    SpanWriter(bytes).Word(offset, v);
  }
  [[gnu::always_inline]] void Byte(size_t offset, const uint8_t& v) {
    changed |= SpanReader(bytes).Byte(offset) != v;
    SpanWriter(bytes).Byte(offset, v);
  }
  void Text(size_t, size_t, const std::string&) {}
  void Fixed(size_t, size_t, const std::string&) {}
};

// The repacked bytes of a record, made without the texts: every field is
// copied from `in` to `out` as a read with FieldReader and a write with
// FieldWriter would carry it (a text as far as FieldReader reads it).
// `out` starts as the buffer the record's Pack starts from. The field
// arguments are not looked at.
struct RepackingCopier {
  SpanReader in;
  SpanWriter out;
  void Word(size_t offset, const uint16_t&) { out.Word(offset, in.Word(offset)); }
  void Byte(size_t offset, const uint8_t&) { out.Byte(offset, in.Byte(offset)); }
  void Text(size_t offset, size_t maxLength, const std::string&) {
    out.Byte(offset, static_cast<uint8_t>(in.PrefixedLength(offset, maxLength)));
    out.FixedText(offset + 1, maxLength, in.PrefixedTextView(offset, maxLength));
  }
  void Fixed(size_t offset, size_t width, const std::string&) {
    out.FixedText(offset, width, in.FixedTextView(offset, width));
  }
};

// Byte classes of a record layout: where a record may hold which bytes.
enum ByteClass : uint8_t {
  kFreeByte = 0x00,      // any value
  kInteriorByte = 0x01,  // nonzero only after a nonzero byte
  kUnusedByte = 0xFF,    // zero
};
// Whether each of the n bytes keeps to its class (n >= 1).
bool BytesKeepTheirClasses(const uint8_t* bytes, const uint8_t* classes, size_t n);

// Where a record of N bytes may hold which bytes, for the test whether its
// bytes are repacked already: a
// byte of no field must be zero when Pack starts from a cleared buffer; a
// byte inside a zero-filled text after its first may be nonzero only when
// the byte before it is (Pack writes the text up to its first zero and zeros
// after it); a length byte must not exceed its slot.
template <size_t N>
struct RepackedFormLayout {
  std::array<uint8_t, N> classes{};                // ByteClass of each byte
  std::vector<std::pair<size_t, size_t>> lengths;  // offset, largest length

  bool Holds(std::span<const uint8_t> bytes) const {
    if (bytes.size() != N) return false;  // a short record is read as zero-filled
    if (!BytesKeepTheirClasses(bytes.data(), classes.data(), N)) return false;
    for (const auto& [offset, largest] : lengths)
      if (bytes[offset] > largest) return false;
    return true;
  }
};

// Records a field list into a RepackedFormLayout.
template <size_t N>
struct LayoutRecorder {
  RepackedFormLayout<N>& layout;
  bool packStartsCleared;
  void Mark(size_t offset, size_t count) {
    for (size_t j = offset; j < offset + count && j < N; ++j) layout.classes[j] = kFreeByte;
  }
  void Word(size_t offset, const uint16_t&) { Mark(offset, 2); }
  void Byte(size_t offset, const uint8_t&) { Mark(offset, 1); }
  void Text(size_t offset, size_t maxLength, const std::string&) {
    Mark(offset, maxLength + 1);
    layout.lengths.emplace_back(offset, maxLength);
  }
  void Fixed(size_t offset, size_t width, const std::string&) {
    Mark(offset, width);
    if (!packStartsCleared) return;  // the text is written back over its own bytes
    for (size_t j = offset + 1; j < offset + width && j < N; ++j) layout.classes[j] = kInteriorByte;
  }
};

template <class Record, size_t N, class FieldsFn>
RepackedFormLayout<N> MakeRepackedFormLayout(bool packStartsCleared, FieldsFn fields) {
  static const Record kFieldsOnly;
  RepackedFormLayout<N> layout;
  layout.classes.fill(packStartsCleared ? kUnusedByte : kFreeByte);
  LayoutRecorder<N> recorder{layout, packStartsCleared};
  fields(kFieldsOnly, recorder);
  return layout;
}

// The two passes over a record's fields that change numbers on its bytes:
// the bytes a read and a write leave (into `out`, the buffer the record's
// Pack starts from), and the numbers put into them.
template <class Record, class FieldsFn>
void RepackInto(std::span<const uint8_t> bytes, std::span<uint8_t> out, FieldsFn fields) {
  static const Record kFieldsOnly;
  RepackingCopier copier{SpanReader(bytes), SpanWriter(out)};
  fields(kFieldsOnly, copier);
}

// Over a span of the record's whole size (a fixed extent) the writer needs no
// bounds checks.
template <class Record, size_t Extent, class FieldsFn>
bool PackNumbersWith(const Record& r, std::span<uint8_t, Extent> bytes, FieldsFn fields) {
  NumberFieldWriter<Extent> w{bytes};
  fields(r, w);
  return w.changed;
}

// Pack/Unpack of a record with a diskBytes member and a Fields template.
template <class Record, class FieldsFn>
auto PackWithDiskBytes(const Record& r, FieldsFn fields) {
  auto bytes = r.diskBytes;
  FieldWriter w{SpanWriter(bytes)};
  fields(r, w);
  return bytes;
}

template <class Record, class FieldsFn>
void UnpackWithDiskBytes(std::span<const uint8_t> bytes, Record& r, FieldsFn fields) {
  decltype(r.diskBytes) copy{};
  SpanReader(bytes).Copy(0, copy);
  r = Record{};
  r.diskBytes = copy;
  FieldReader rd{SpanReader(r.diskBytes)};
  fields(r, rd);
}

}  // namespace store
