/*
 * Turns index entries into their fixed-size disk bytes and back, orders their keys and writes the
 * children index of one person. Each layout's offsets stand once, in a field template that Pack
 * runs with a writer and Unpack with a reader, so both directions agree. Only BuildKidsIndex works
 * on store files; the other functions work on what they are handed.
 */
#include "store/index_files.h"

#include <algorithm>

#include "store/date_format.h"
#include "store/field_codec.h"
#include "store/file_set.h"

namespace store {
namespace {

// R is deduced const for packing and mutable for unpacking, which lets one field list serve both.
template <class R, class Io>
void Head(R& e, Io& io) {
  io.Word(0, e.EntryKey);
  io.Word(2, e.EntryRecord);
}

template <class R, class Io>
void TextFields(R& e, Io& io) {
  Head(e, io);
  io.Text(4, 18, e.EntryText);
}

template <class R, class Io>
void DateFields(R& e, Io& io) {
  Head(e, io);
  io.Text(4, 9, e.EntryDate);
}

template <class R, class Io>
void IdFields(R& e, Io& io) {
  Head(e, io);
  io.Text(4, 10, e.EntryId);
}

template <class R, class Io>
void FamilyFields(R& e, Io& io) {
  Head(e, io);
  // The length byte and 37 characters fill bytes 4 to 41; each date takes 10, so the count lands
  // on byte 62, the last of 63.
  io.Text(4, 37, e.EntryFamilyName);
  io.Text(42, 9, e.EntryMarriageDate);
  io.Text(52, 9, e.EntryDivorceDate);
  io.Byte(62, e.EntryChildCount);
}

}  // namespace

// The generic lambdas are needed because a function template cannot itself be passed as an
// argument.
#define KS_INDEX_CODEC(Entry, Fields)                                            \
  std::array<uint8_t, Entry::kSize> Pack(const Entry& e) {                       \
    return PackWithDiskBytes(e, [](auto& rec, auto& io) { Fields(rec, io); });   \
  }                                                                              \
  void Unpack(std::span<const uint8_t> bytes, Entry& e) {                        \
    UnpackWithDiskBytes(bytes, e, [](auto& rec, auto& io) { Fields(rec, io); }); \
  }

KS_INDEX_CODEC(IndexTextEntry, TextFields)
KS_INDEX_CODEC(IndexDateEntry, DateFields)
KS_INDEX_CODEC(IndexIdEntry, IdFields)
KS_INDEX_CODEC(IndexFamilyEntry, FamilyFields)

#undef KS_INDEX_CODEC

std::array<uint8_t, IndexNumberEntry::kSize> Pack(const IndexNumberEntry& e) {
  std::array<uint8_t, IndexNumberEntry::kSize> bytes{};
  FieldWriter w{SpanWriter(bytes)};
  Head(e, w);
  return bytes;
}

void Unpack(std::span<const uint8_t> bytes, IndexNumberEntry& e) {
  e = IndexNumberEntry{};
  FieldReader r{SpanReader(bytes)};
  Head(e, r);
}

size_t EntrySizeOf(IndexLayout layout) {
  switch (layout) {
    case IndexLayout::Number:
      return IndexNumberEntry::kSize;
    case IndexLayout::Text:
      return IndexTextEntry::kSize;
    case IndexLayout::Date:
      return IndexDateEntry::kSize;
    case IndexLayout::Id:
      return IndexIdEntry::kSize;
    case IndexLayout::Family:
      return IndexFamilyEntry::kSize;
  }
  // Reached only by a value that is no enumerator.
  return 0;
}

// Works on an entry of any layout, since Head puts the same two words first in all.
uint16_t EntryKeyOf(std::span<const uint8_t> entryBytes) {
  return SpanReader(entryBytes).Word(0);
}
uint16_t EntryRecordOf(std::span<const uint8_t> entryBytes) {
  return SpanReader(entryBytes).Word(2);
}

int CompareIndexText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Where char is signed, bytes from 128 up would otherwise sort before the letters.
    const auto ca = static_cast<uint8_t>(a[i]);
    const auto cb = static_cast<uint8_t>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareIndexDate(std::string_view a, std::string_view b) {
  return CompareIndexText(DateSortKey(a), DateSortKey(b));
}

int BuildKidsIndex(const PersonRecord& person) {
  CreateStoreFile(StoreFile::Kids);
  int entries = 0;
  const int spouses = std::min<int>(person.SpouseCount, kMaxSpouses);
  for (int k = 0; k < spouses; ++k) {
    const uint16_t familyNumber = person.Spouses[k].SpouseFamily;
    // A link beyond FAMILY.DAT names no family; reading it would end the run.
    if (familyNumber == 0 || familyNumber > FamilyCount()) continue;
    FamilyRecord family;
    ReadRecord(StoreFile::Family, familyNumber, family);
    for (uint16_t child : family.Children) {
      if (child == 0) continue;
      // Counting before the write makes the first entry 1 and leaves entry 0 reserved. Children 7,
      // 0, 9 in one family and 12 in the next become entries 1, 2 and 3; a child found in two
      // families is listed twice.
      ++entries;
      IndexNumberEntry entry;
      entry.EntryKey = static_cast<uint16_t>(entries);
      entry.EntryRecord = child;
      WriteRecord(StoreFile::Kids, entry.EntryKey, entry);
    }
  }
  return entries;
}

}  // namespace store
