/*
 * Converts a person between its 696 disk bytes and its memory and view forms through one field
 * list, PersonFields. The io object passed to that list decides what each offset means: a store, a
 * read, a numbers-only read or a check. A layout change made there therefore reaches every
 * conversion that uses the list. Repacking first tests the bytes against a layout derived from the
 * same list and rebuilds only those that do not fit it. KeepSpouseEntries bypasses the list and
 * moves raw bytes, so it shares the spouse offset constants with it.
 */
#include "store/person_record.h"

#include <algorithm>

#include "store/field_codec.h"

namespace store {
namespace {

using namespace person_width;

constexpr size_t kSpousesOffset = 505;
// Two words and two compact dates: 2 + 2 + 9 + 9.
constexpr size_t kSpouseEntrySize = 22;
constexpr size_t kDeletedOffset = 695;

// One event's date, code, four places and four place codes.
template <class P, class Io>
void EventFields(Io& io, size_t dateAt, P& date, P& code, auto& places, auto& codes) {
  io.Fixed(dateAt, kDate, date);
  io.Fixed(dateAt + kDate, kCode, code);
  // For the birth event at 113 the places start at 113 + 13 + 1 = 127, the place codes at 127 + 4
  // * 27 = 235, and the group ends at 239.
  const size_t placesAt = dateAt + kDate + kCode;
  for (size_t i = 0; i < kPlaceLines; ++i) io.Fixed(placesAt + kPlace * i, kPlace, places[i]);
  const size_t codesAt = placesAt + kPlace * kPlaceLines;
  for (size_t i = 0; i < kPlaceLines; ++i) io.Fixed(codesAt + i, kCode, codes[i]);
}

// R is deduced as const when packing or checking and as mutable when reading, so one list serves
// both directions. A member left out here would keep the previous person's value when Unpack
// reuses a record.
template <class R, class Io>
void PersonFields(R& p, Io& io) {
  io.Word(0, p.RecordNumber);
  io.Fixed(2, kSex, p.Sex);
  io.Fixed(3, kIdNumber, p.IdNumber);
  io.Fixed(18, kName, p.Surname);
  io.Fixed(36, kName, p.FirstName);
  io.Fixed(54, kName, p.Middle1);
  io.Fixed(72, kName, p.Middle2);
  io.Fixed(90, kName, p.TitleOrNickname);
  io.Fixed(108, kSuffix, p.Suffix);
  EventFields(io, 113, p.BirthDate, p.BirthDateCode, p.BirthPlace, p.BirthPlaceCode);
  EventFields(io, 239, p.DeathDate, p.DeathDateCode, p.DeathPlace, p.DeathPlaceCode);
  io.Fixed(365, kCode, p.BurialKind);
  EventFields(io, 366, p.BurialDate, p.BurialDateCode, p.BurialPlace, p.BurialPlaceCode);
  io.Word(492, p.FatherRecord);
  io.Word(494, p.MotherRecord);
  io.Word(496, p.ParentFamily);
  io.Word(498, p.PersonFlags);
  io.Fixed(500, kNameOrder, p.NameOrder);
  io.Byte(504, p.SpouseCount);
  // All seven entries are handled whatever SpouseCount says, so entries beyond the count survive a
  // round trip.
  for (size_t k = 0; k < kMaxSpouses; ++k) {
    auto& s = p.Spouses[k];
    const size_t at = kSpousesOffset + kSpouseEntrySize * k;
    io.Word(at, s.SpouseRecord);
    io.Word(at + 2, s.SpouseFamily);
    io.Fixed(at + 4, kCompactDate, s.SpouseMarriageDate);
    io.Fixed(at + 13, kCompactDate, s.SpouseDivorceDate);
  }
  io.Byte(kDeletedOffset, p.Deleted);
}

// A function template cannot be passed as an argument by itself; this generic lambda lets the
// helpers call the list with io types of their own.
const auto kFields = [](auto& p, auto& io) { PersonFields(p, io); };

}  // namespace

PersonBytes Pack(const PersonRecord& person) {
  PersonBytes bytes{};  // cleared: text tails and the reserved bytes stay zero
  FieldWriter w{SpanWriter(bytes)};
  PersonFields(person, w);
  return bytes;
}

void Unpack(std::span<const uint8_t> bytes, PersonRecord& person) {
  // PersonFields sets every member, so the record is not cleared first and
  // its texts keep their buffers (the person cache unpacks into its slots).
  FieldReader r{SpanReader(bytes)};
  PersonFields(person, r);
}

void View(std::span<const uint8_t, kPersonRecordSize> bytes, PersonView& person) {
  FieldViewReader r{bytes};
  PersonFields(person, r);
}

bool InStoredForm(const PersonRecord& person) {
  StoredFormCheck check;
  PersonFields(person, check);
  return check.stored;
}

void UnpackNumbers(std::span<const uint8_t> bytes, PersonRecord& person) {
  NumberFieldReader r{SpanReader(bytes)};
  PersonFields(person, r);
}

namespace {
const RepackedFormLayout<kPersonRecordSize>& RepackedLayout() {
  // Built on the first call and shared by all later ones.
  static const auto layout = MakeRepackedFormLayout<PersonRecord, kPersonRecordSize>(true, kFields);
  return layout;
}
}  // namespace

PersonBytes RepackedPerson(std::span<const uint8_t> bytes) {
  PersonBytes out;  // filled below
  if (RepackedLayout().Holds(bytes)) {
    std::copy(bytes.begin(), bytes.end(), out.begin());
  } else {
    out.fill(0);  // as Pack starts
    RepackInto<PersonRecord>(bytes, out, kFields);
  }
  return out;
}

bool RepackPerson(PersonBytesView bytes) {
  if (RepackedLayout().Holds(bytes)) return false;
  // Built in a separate array, so the source is not overwritten while it is still being read.
  const PersonBytes repacked = RepackedPerson(bytes);
  std::copy(repacked.begin(), repacked.end(), bytes.begin());
  return true;
}

// Called for every person a pass reads: the field list is inlined, so that
// the writer stays in registers instead of going to memory after each store.
[[gnu::flatten]] bool PackNumbers(const PersonRecord& person, std::span<uint8_t> bytes) {
  if (bytes.size() == kPersonRecordSize)
    return PackNumbersWith(person, PersonBytesView(bytes.data(), kPersonRecordSize), kFields);
  return PackNumbersWith(person, bytes, kFields);
}

bool KeepSpouseEntries(PersonBytesView bytes, SpouseEntrySet kept) {
  // Covers bytes 505 to 658 only. SpouseCount at 504 is not adjusted, so the caller has to keep it
  // in step.
  const auto slots = bytes.subspan<kSpousesOffset, kSpouseEntrySize * kMaxSpouses>();
  const auto entry = [&slots](size_t k) {
    return slots.subspan(kSpouseEntrySize * k, kSpouseEntrySize);
  };
  // Each kept entry moves towards the front, over entries already moved.
  bool changed = false;
  // With entries 0, 2 and 5 kept, 0 stays, 2 moves to 1 and 5 to 2; to ends at 3 and the last 88
  // bytes are cleared.
  size_t to = 0;
  for (size_t from = 0; from < kMaxSpouses; ++from) {
    if (!kept.test(from)) continue;
    if (from != to) {
      std::copy(entry(from).begin(), entry(from).end(), entry(to).begin());
      changed = true;
    }
    ++to;
  }
  // Clearing also removes the old copies of moved entries. A tail that is already zero is left
  // alone, so that it does not count as a change.
  const auto rest = slots.subspan(kSpouseEntrySize * to);
  if (!AllZero(rest)) {
    std::fill(rest.begin(), rest.end(), 0);
    changed = true;
  }
  return changed;
}

PersonRecord UnpackPerson(std::span<const uint8_t> bytes) {
  PersonRecord person;
  Unpack(bytes, person);
  return person;
}

std::string UnpackText(std::span<const uint8_t> bytes, size_t width) {
  return SpanReader(bytes).FixedText(0, width);
}

// Writing AB over WXYZ leaves ABYZ, so a caller replacing a longer text must clear the field
// first.
void PackText(std::string_view text, std::span<uint8_t> bytes) {
  SpanWriter(bytes).FixedText(0, bytes.size(), text);
}

// The default is applied to the result only; the record keeps its empty NameOrder and packs as
// before.
std::string EffectiveNameOrder(const PersonRecord& person) {
  return person.NameOrder.empty() ? std::string("1234") : person.NameOrder;
}

}  // namespace store
