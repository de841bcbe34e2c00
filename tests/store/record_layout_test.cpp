// Every field of every record layout at its byte offset: one table of
// (record kind, field, offset, width), checked field by field and with all
// fields of a kind filled together, plus the coverage of each record's bytes.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "store/family_record.h"
#include "store/index_files.h"
#include "store/person_record.h"
#include "store/supplementary.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace store;

// How a field's value sits in the record: Fixed is bare characters, Prefixed puts one length byte
// before them, Word is two bytes with the low byte first, and Byte is a single byte. Encoded and
// SlotSize both depend on this choice.
enum class Enc { Fixed, Prefixed, Word, Byte };

// Carries either kind of field value through one signature. A text row leaves number at 0 and a
// numeric row leaves text empty, so the tests can compare both members without checking enc first.
struct Value {
  std::string text;
  uint16_t number = 0;
};

struct FieldRow {
  const char* kind;
  const char* field;
  // For a Prefixed field this is the position of the length byte, so the characters start one byte
  // later.
  size_t offset;
  size_t width;  // characters (texts), 2 (word), 1 (byte)
  Enc enc;
  // Size of the zero-filled buffer the tests start from, and the length the packed result must
  // still have.
  size_t recordSize;
  // Unpacks bytes, sets the field, packs again.
  std::function<void(Bytes&, const Value&)> set;
  // Unpacks the whole record and reads one field, so it exercises Unpack independently of the byte
  // comparison in the tests.
  std::function<Value(const Bytes&)> get;
};

// Copies whatever container Pack returns into a vector, giving every record kind the same byte
// type in the table.
template <class Rec>
Bytes ToBytes(const Rec& r) {
  const auto packed = Pack(r);
  return Bytes(packed.begin(), packed.end());
}

template <class Rec>
Rec FromBytes(const Bytes& b) {
  Rec r;
  Unpack(b, r);
  return r;
}

// Builds one row for a text field. The lambdas capture nothing: the record type and member
// expression are pasted into their bodies, which is how rows for different types fit in one
// vector. The setter repacks the whole record, so fields set earlier survive only if Unpack and
// Pack both carry them. The stringized name keeps its index, as in Spouses[0].SpouseRecord, and
// identifies the row in failure traces.
#define KS_TEXT(Rec, size, name, off, width, enc)                                            \
  FieldRow {                                                                                 \
#Rec, #name, off, width, enc, size,                                                        \
        [](Bytes& b, const Value& v) {                                                         \
          auto r = FromBytes<Rec>(b);                                                          \
          r.name = v.text;                                                                     \
          b = ToBytes(r);                                                                      \
        },                                                                                     \
        [](const Bytes& b) { return Value{FromBytes<Rec>(b).name, 0}; } \
  }
// Numeric counterpart of KS_TEXT. The width follows from enc, and the value is cast to the
// member's own type on the way in and back to 16 bits on the way out, so one macro serves both
// byte and word members.
#define KS_NUM(Rec, size, name, off, enc)                                                    \
  FieldRow {                                                                                 \
#Rec, #name, off, (enc == Enc::Word ? 2u : 1u), enc, size,                                 \
        [](Bytes& b, const Value& v) {                                                         \
          auto r = FromBytes<Rec>(b);                                                          \
          r.name = static_cast<std::remove_reference_t<decltype(r.name)>>(v.number);                                  \
          b = ToBytes(r);                                                                      \
        },                                                                                     \
        [](const Bytes& b) { return Value{{}, static_cast<uint16_t>(FromBytes<Rec>(b).name)}; } \
  }

// Person texts have no length byte, so the next field starts at off + width: Surname at 18 with
// width 18 is followed by FirstName at 36.
#define P_TEXT(name, off, width) KS_TEXT(PersonRecord, 696, name, off, width, Enc::Fixed)
#define P_WORD(name, off) KS_NUM(PersonRecord, 696, name, off, Enc::Word)
#define P_BYTE(name, off) KS_NUM(PersonRecord, 696, name, off, Enc::Byte)
// Family texts carry a length byte, so the next field starts at off + width + 1: MarriageDate at 6
// with width 13 is followed by MarriageDateCode at 20.
#define F_TEXT(name, off, width) KS_TEXT(FamilyRecord, 209, name, off, width, Enc::Prefixed)
#define F_WORD(name, off) KS_NUM(FamilyRecord, 209, name, off, Enc::Word)
#define F_BYTE(name, off) KS_NUM(FamilyRecord, 209, name, off, Enc::Byte)
// The buffer size comes from the record's own kSize here; the coverage test compares it with a
// literal, so a changed constant does not pass unnoticed.
#define S_TEXT(Rec, name, off, width) KS_TEXT(Rec, Rec::kSize, name, off, width, Enc::Prefixed)
#define S_WORD(Rec, name, off) KS_NUM(Rec, Rec::kSize, name, off, Enc::Word)
#define S_BYTE(Rec, name, off) KS_NUM(Rec, Rec::kSize, name, off, Enc::Byte)
// These two words fill bytes 0 to 3, which is why the first field after a head is at offset 4.
#define S_HEAD(Rec) S_WORD(Rec, RecordNumber, 0), S_WORD(Rec, OwnerRecord, 2)
#define E_HEAD(Rec) S_WORD(Rec, EntryKey, 0), S_WORD(Rec, EntryRecord, 2)

// One event block takes 126 bytes: 13 for the date, 1 for its code, 4 * 27 for the places and 4
// for the place codes, which follow the last place as a group. Birth at 113 therefore ends at 238
// and Death starts at 239.
#define P_EVENT(Prefix, at)                                                                 \
  P_TEXT(Prefix##Date, at, 13), P_TEXT(Prefix##DateCode, at + 13, 1),                       \
      P_TEXT(Prefix##Place[0], at + 14, 27), P_TEXT(Prefix##Place[1], at + 41, 27),         \
      P_TEXT(Prefix##Place[2], at + 68, 27), P_TEXT(Prefix##Place[3], at + 95, 27),         \
      P_TEXT(Prefix##PlaceCode[0], at + 122, 1), P_TEXT(Prefix##PlaceCode[1], at + 123, 1), \
      P_TEXT(Prefix##PlaceCode[2], at + 124, 1), P_TEXT(Prefix##PlaceCode[3], at + 125, 1)
// Each spouse slot is 2 + 2 + 9 + 9 = 22 bytes. Slot 6 starts at 505 + 132 = 637 and ends at 658.
// Pass k as a plain number, because it is substituted into the offset arithmetic as written.
#define P_SPOUSE(k)                                                                             \
  P_WORD(Spouses[k].SpouseRecord, 505 + 22 * k), P_WORD(Spouses[k].SpouseFamily, 507 + 22 * k), \
      P_TEXT(Spouses[k].SpouseMarriageDate, 509 + 22 * k, 9),                                   \
      P_TEXT(Spouses[k].SpouseDivorceDate, 518 + 22 * k, 9)
// Child slots are consecutive words from 158. Slot 23 lies at 204 and 205, directly before
// ChildCount at 206.
#define F_CHILDREN(a, b, c, d, e, f)                                      \
  F_WORD(Children[a], 158 + 2 * a), F_WORD(Children[b], 158 + 2 * b),     \
      F_WORD(Children[c], 158 + 2 * c), F_WORD(Children[d], 158 + 2 * d), \
      F_WORD(Children[e], 158 + 2 * e), F_WORD(Children[f], 158 + 2 * f)
// A year slot takes 5 bytes and a place slot 51, both including the length byte, hence the stride
// of 56. Entry 8 starts at 452 and ends the record at 508 bytes.
#define CENSUS(k)                                     \
  S_TEXT(CensusRecord, CensusYear[k], 4 + 56 * k, 4), \
      S_TEXT(CensusRecord, CensusPlace[k], 9 + 56 * k, 50)
// The slots take 14 + 2 + 33 = 49 bytes with their length bytes. Entry 3 starts at 513 and
// finishes at the record size of 562.
#define ACHIEVE(k)                                                             \
  S_TEXT(MiscRecord, Achievement[k].AchievementDate, 366 + 49 * k, 13),        \
      S_TEXT(MiscRecord, Achievement[k].AchievementDateCode, 380 + 49 * k, 1), \
      S_TEXT(MiscRecord, Achievement[k].AchievementText, 382 + 49 * k, 32)

// Built once on first use and shared by reference. A row's position is also the seed for its test
// value, so inserting a row changes the values of later rows; the tests stay consistent because
// they derive both input and expectation from the same index.
const std::vector<FieldRow>& Layout() {
  static const std::vector<FieldRow> rows = {
      // PERSON.DAT
      P_WORD(RecordNumber, 0),
      P_TEXT(Sex, 2, 1),
      P_TEXT(IdNumber, 3, 15),
      P_TEXT(Surname, 18, 18),
      P_TEXT(FirstName, 36, 18),
      P_TEXT(Middle1, 54, 18),
      P_TEXT(Middle2, 72, 18),
      P_TEXT(TitleOrNickname, 90, 18),
      P_TEXT(Suffix, 108, 5),
      P_EVENT(Birth, 113),
      P_EVENT(Death, 239),
      P_TEXT(BurialKind, 365, 1),
      P_EVENT(Burial, 366),
      P_WORD(FatherRecord, 492),
      P_WORD(MotherRecord, 494),
      P_WORD(ParentFamily, 496),
      P_WORD(PersonFlags, 498),
      P_TEXT(NameOrder, 500, 4),
      P_BYTE(SpouseCount, 504),
      P_SPOUSE(0),
      P_SPOUSE(1),
      P_SPOUSE(2),
      P_SPOUSE(3),
      P_SPOUSE(4),
      P_SPOUSE(5),
      P_SPOUSE(6),
      P_BYTE(Deleted, 695),
      // FAMILY.DAT
      F_WORD(RecordNumber, 0),
      F_WORD(HusbandRecord, 2),
      F_WORD(WifeRecord, 4),
      F_TEXT(MarriageDate, 6, 13),
      F_TEXT(MarriageDateCode, 20, 1),
      F_TEXT(MarriagePlace[0], 22, 27),
      F_TEXT(MarriagePlace[1], 50, 27),
      F_TEXT(MarriagePlace[2], 78, 27),
      F_TEXT(MarriagePlace[3], 106, 27),
      F_TEXT(MarriagePlaceCode[0], 134, 1),
      F_TEXT(MarriagePlaceCode[1], 136, 1),
      F_TEXT(MarriagePlaceCode[2], 138, 1),
      F_TEXT(MarriagePlaceCode[3], 140, 1),
      F_TEXT(DivorceDate, 142, 13),
      F_TEXT(DivorceDateCode, 156, 1),
      F_CHILDREN(0, 1, 2, 3, 4, 5),
      F_CHILDREN(6, 7, 8, 9, 10, 11),
      F_CHILDREN(12, 13, 14, 15, 16, 17),
      F_CHILDREN(18, 19, 20, 21, 22, 23),
      F_BYTE(ChildCount, 206),
      F_BYTE(FamilyHasNotes, 207),
      F_BYTE(Deleted, 208),
      // EVENT1.DAT / EVENT2.DAT
      S_HEAD(EventRecord),
      S_TEXT(EventRecord, EventDate, 4, 13),
      S_TEXT(EventRecord, EventDateCode, 18, 1),
      S_TEXT(EventRecord, EventPlace[0], 20, 32),
      S_TEXT(EventRecord, EventPlace[1], 53, 32),
      S_TEXT(EventRecord, EventPlace[2], 86, 32),
      S_TEXT(EventRecord, EventPlace[3], 119, 32),
      S_TEXT(EventRecord, EventNote, 152, 32),
      // CENS.DAT
      S_HEAD(CensusRecord),
      CENSUS(0),
      CENSUS(1),
      CENSUS(2),
      CENSUS(3),
      CENSUS(4),
      CENSUS(5),
      CENSUS(6),
      CENSUS(7),
      CENSUS(8),
      // ADDR.DAT
      S_HEAD(AddressRecord),
      S_TEXT(AddressRecord, AddressLine[0], 4, 32),
      S_TEXT(AddressRecord, AddressLine[1], 37, 32),
      S_TEXT(AddressRecord, AddressLine[2], 70, 32),
      S_TEXT(AddressRecord, Phone, 103, 17),
      S_BYTE(AddressRecord, InAddressList, 121),
      S_BYTE(AddressRecord, FamilyAddress, 122),
      S_TEXT(AddressRecord, MailTo, 123, 32),
      // NAMECH.DAT
      S_HEAD(NameChangeRecord),
      S_TEXT(NameChangeRecord, ChangeDate, 4, 13),
      S_TEXT(NameChangeRecord, ChangeDateCode, 18, 1),
      S_TEXT(NameChangeRecord, NewSurname, 20, 18),
      S_TEXT(NameChangeRecord, NewFirstName, 39, 18),
      S_TEXT(NameChangeRecord, NewMiddle1, 58, 18),
      S_TEXT(NameChangeRecord, NewMiddle2, 77, 18),
      S_TEXT(NameChangeRecord, NewSuffix, 96, 5),
      S_TEXT(NameChangeRecord, NewNameOrder, 102, 4),
      S_TEXT(NameChangeRecord, ChangeNote, 107, 32),
      // IMMI.DAT
      S_HEAD(ImmigrationRecord),
      S_TEXT(ImmigrationRecord, ImmigrationDate, 4, 13),
      S_TEXT(ImmigrationRecord, ImmigrationDateCode, 18, 1),
      S_TEXT(ImmigrationRecord, EmigratedFrom, 20, 26),
      S_TEXT(ImmigrationRecord, NaturalizationDate, 47, 13),
      S_TEXT(ImmigrationRecord, NaturalizationDateCode, 61, 1),
      S_TEXT(ImmigrationRecord, ImmigratedTo, 63, 26),
      S_TEXT(ImmigrationRecord, ImmigrationNote, 90, 26),
      // LIST.DAT
      S_HEAD(PassengerListRecord),
      S_TEXT(PassengerListRecord, ShipName, 4, 32),
      S_TEXT(PassengerListRecord, EmbarkPort, 37, 32),
      S_TEXT(PassengerListRecord, EmbarkDate, 70, 13),
      S_TEXT(PassengerListRecord, EmbarkDateCode, 84, 1),
      S_TEXT(PassengerListRecord, ArrivalPort, 86, 32),
      S_TEXT(PassengerListRecord, ArrivalDate, 119, 13),
      S_TEXT(PassengerListRecord, ArrivalDateCode, 133, 1),
      S_TEXT(PassengerListRecord, ListNote, 135, 32),
      // SSN.DAT
      S_HEAD(SsnRecord),
      S_TEXT(SsnRecord, SsNumber, 4, 9),
      S_TEXT(SsnRecord, SsIssued, 14, 32),
      S_TEXT(SsnRecord, SsResided, 47, 32),
      S_TEXT(SsnRecord, SsNote, 80, 32),
      // SOURCE.DAT
      S_HEAD(SourceRecord),
      S_TEXT(SourceRecord, SourceText, 4, 76),
      // MISC.DAT
      S_HEAD(MiscRecord),
      S_TEXT(MiscRecord, Occupation, 4, 32),
      S_TEXT(MiscRecord, Education, 37, 32),
      S_TEXT(MiscRecord, Religion, 70, 32),
      S_TEXT(MiscRecord, PoliticalParty, 103, 32),
      S_TEXT(MiscRecord, Hobbies, 136, 32),
      S_TEXT(MiscRecord, Military, 169, 32),
      S_TEXT(MiscRecord, MilitaryDate1, 202, 13),
      S_TEXT(MiscRecord, MilitaryDate1Code, 216, 1),
      S_TEXT(MiscRecord, MilitaryDate2, 218, 13),
      S_TEXT(MiscRecord, MilitaryDate2Code, 232, 1),
      S_TEXT(MiscRecord, Membership[0], 234, 32),
      S_TEXT(MiscRecord, Membership[1], 267, 32),
      S_TEXT(MiscRecord, Membership[2], 300, 32),
      S_TEXT(MiscRecord, Membership[3], 333, 32),
      ACHIEVE(0),
      ACHIEVE(1),
      ACHIEVE(2),
      ACHIEVE(3),
      // NOTES.DAT
      S_HEAD(NotesRecord),
      S_TEXT(NotesRecord, NoteLine[0], 4, 76),
      S_TEXT(NotesRecord, NoteLine[1], 81, 76),
      S_TEXT(NotesRecord, NoteLine[2], 158, 76),
      S_TEXT(NotesRecord, NoteLine[3], 235, 76),
      // Index entries: PNUM.NDX and KIDS.NDX; NAME, MALES, FEMALES, 1STNAME; BDAY, DECEASED,
      // BUR_CRE; ID; FNUM, FNAME, MARRIAGE, DIVORCED.
      E_HEAD(IndexNumberEntry),
      E_HEAD(IndexTextEntry),
      S_TEXT(IndexTextEntry, EntryText, 4, 18),
      E_HEAD(IndexDateEntry),
      S_TEXT(IndexDateEntry, EntryDate, 4, 9),
      E_HEAD(IndexIdEntry),
      S_TEXT(IndexIdEntry, EntryId, 4, 10),
      E_HEAD(IndexFamilyEntry),
      S_TEXT(IndexFamilyEntry, EntryFamilyName, 4, 37),
      S_TEXT(IndexFamilyEntry, EntryMarriageDate, 42, 9),
      S_TEXT(IndexFamilyEntry, EntryDivorceDate, 52, 9),
      S_BYTE(IndexFamilyEntry, EntryChildCount, 62),
  };
  return rows;
}

// A value distinct for each row that fills the field's whole width.
Value ValueFor(size_t row, const FieldRow& f) {
  Value v;
  // Row 0 gives 0x1101, whose two bytes differ, so swapped byte order shows up. The cast wraps for
  // late rows, but the odd step keeps word values from repeating across the table.
  if (f.enc == Enc::Word) v.number = static_cast<uint16_t>(0x1101 + 0x0103 * row);
  // Stays within 1 to 250, since a zero would look the same as an unwritten byte. Counts get
  // arbitrary values too: SpouseCount is row 45 and receives 46 despite seven slots, so packing
  // has to store it unchanged.
  if (f.enc == Enc::Byte) v.number = static_cast<uint16_t>(1 + row % 250);
  // Multiplying by 7, which shares no factor with 26, gives any 26 consecutive rows different
  // first letters. Row 2, IdNumber, becomes OPQRSTUVWXYZABC. Filling the full width leaves no
  // padding to account for in Encoded.
  if (f.enc == Enc::Fixed || f.enc == Enc::Prefixed)
    for (size_t i = 0; i < f.width; ++i)
      v.text.push_back(static_cast<char>('A' + (row * 7 + i) % 26));
  return v;
}

// The disk bytes a field's value must occupy, starting at its offset.
Bytes Encoded(const FieldRow& f, const Value& v) {
  switch (f.enc) {
    case Enc::Word:
      // Low byte first: 0x1101 becomes 01 11.
      return {static_cast<uint8_t>(v.number & 0xFF), static_cast<uint8_t>(v.number >> 8)};
    case Enc::Byte:
      return {static_cast<uint8_t>(v.number)};
    case Enc::Fixed:
      return Bytes(v.text.begin(), v.text.end());
    case Enc::Prefixed: {
      // The length byte counts characters only, not itself. A 13-character date yields 14 bytes,
      // starting with 13.
      Bytes b{static_cast<uint8_t>(v.text.size())};
      b.insert(b.end(), v.text.begin(), v.text.end());
      return b;
    }
  }
  return {};
}

// Bytes a field occupies on disk, including the length byte that width leaves out.
size_t SlotSize(const FieldRow& f) {
  return f.enc == Enc::Prefixed ? f.width + 1 : f.width;
}

// Sets one field in an otherwise zero record and compares every byte. This also requires a zero
// record to come back as zeros after unpacking and packing, so padding empty texts with spaces
// would fail here. The first wrong byte ends the whole test, and the trace names its field.
TEST(RecordLayout, EachFieldLiesAtItsOffsetAndTouchesNothingElse) {
  const auto& rows = Layout();
  for (size_t i = 0; i < rows.size(); ++i) {
    const FieldRow& f = rows[i];
    SCOPED_TRACE(std::string(f.kind) + "." + f.field);
    const Value v = ValueFor(i, f);
    Bytes bytes(f.recordSize, 0);
    f.set(bytes, v);
    ASSERT_EQ(bytes.size(), f.recordSize);
    const Bytes expected = Encoded(f, v);
    for (size_t b = 0; b < bytes.size(); ++b) {
      const bool inField = b >= f.offset && b < f.offset + expected.size();
      const uint8_t want = inField ? expected[b - f.offset] : 0;
      ASSERT_EQ(bytes[b], want) << "byte " << b;
    }
    const Value back = f.get(bytes);
    EXPECT_EQ(back.text, v.text);
    EXPECT_EQ(back.number, v.number);
  }
}

TEST(RecordLayout, AllFieldsOfARecordTogetherRoundTrip) {
  const auto& rows = Layout();
  std::map<std::string, Bytes> records;
  for (size_t i = 0; i < rows.size(); ++i) {
    // The zero buffer is used only for the first row of a kind; later rows of that kind keep
    // adding to the same bytes.
    auto [it, fresh] = records.try_emplace(rows[i].kind, Bytes(rows[i].recordSize, 0));
    rows[i].set(it->second, ValueFor(i, rows[i]));
  }
  // Checking waits until every row has been written. Inside the first loop, damage done to an
  // earlier field by a later setter would go unseen.
  for (size_t i = 0; i < rows.size(); ++i) {
    const FieldRow& f = rows[i];
    SCOPED_TRACE(std::string(f.kind) + "." + f.field);
    const Bytes& bytes = records[f.kind];
    const Value v = ValueFor(i, f);
    const Bytes expected = Encoded(f, v);
    ASSERT_TRUE(
        std::equal(expected.begin(), expected.end(), bytes.begin() + static_cast<long>(f.offset)));
    EXPECT_EQ(f.get(bytes).text, v.text);
    EXPECT_EQ(f.get(bytes).number, v.number);
  }
}

// Counts how many rows claim each byte, using only the table and no packing. An overlap gives 2
// and a gap gives 0, so a mistyped offset or width is caught here.
TEST(RecordLayout, FieldsCoverEveryByteOnceExceptThePersonReserve) {
  std::map<std::string, std::vector<int>> cover;
  for (const FieldRow& f : Layout()) {
    auto& c = cover.try_emplace(f.kind, std::vector<int>(f.recordSize, 0)).first->second;
    for (size_t b = f.offset; b < f.offset + SlotSize(f); ++b) {
      // Must come before the increment, because a slot running past the record end would otherwise
      // write outside the vector.
      ASSERT_LT(b, c.size()) << f.kind << "." << f.field;
      ++c[b];
    }
  }
  // Keys are the type names as stringized by the row macros. A new record kind needs an entry here
  // as well as rows in Layout.
  const std::map<std::string, size_t> sizes = {
      {"PersonRecord", 696},      {"FamilyRecord", 209},        {"EventRecord", 185},
      {"CensusRecord", 508},      {"AddressRecord", 156},       {"NameChangeRecord", 140},
      {"ImmigrationRecord", 117}, {"PassengerListRecord", 168}, {"SsnRecord", 113},
      {"SourceRecord", 81},       {"MiscRecord", 562},          {"NotesRecord", 312},
      {"IndexNumberEntry", 4},    {"IndexTextEntry", 23},       {"IndexDateEntry", 14},
      {"IndexIdEntry", 15},       {"IndexFamilyEntry", 63}};
  ASSERT_EQ(cover.size(), sizes.size());
  for (const auto& [kind, c] : cover) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(c.size(), sizes.at(kind));
    for (size_t b = 0; b < c.size(); ++b) {
      // The seven spouse slots end at 505 + 7 * 22 = 659 and Deleted sits at 695, leaving 36 bytes
      // without a field. Giving any of them a row means narrowing this range.
      const bool reserved = kind == "PersonRecord" && b >= 659 && b <= 694;
      EXPECT_EQ(c[b], reserved ? 0 : 1) << "byte " << b;
    }
  }
}

TEST(RecordLayout, SupplementaryKindsNameTheirFilesAndSizes) {
  // Order must match SupplementaryKind, because the enum value is the index into this list; a new
  // kind needs its entry at the same position. Both event files share the 185-byte EventRecord,
  // which therefore appears only once in Layout.
  const std::vector<std::pair<std::string, size_t>> expected = {
      {"EVENT1.DAT", 185}, {"EVENT2.DAT", 185}, {"CENS.DAT", 508}, {"ADDR.DAT", 156},
      {"NAMECH.DAT", 140}, {"IMMI.DAT", 117},   {"LIST.DAT", 168}, {"SSN.DAT", 113},
      {"SOURCE.DAT", 81},  {"MISC.DAT", 562},   {"NOTES.DAT", 312}};
  for (int k = 0; k < kSupplementaryKindCount; ++k) {
    const auto kind = static_cast<SupplementaryKind>(k);
    EXPECT_EQ(FileNameOf(kind), expected[static_cast<size_t>(k)].first);
    EXPECT_EQ(RecordSizeOf(kind), expected[static_cast<size_t>(k)].second);
    // Flag numbers run consecutively from 1, so they are positions and not masks: EVENT1.DAT has 1
    // and NOTES.DAT has 11.
    EXPECT_EQ(FlagBitOf(kind), k + 1);
  }
}

}  // namespace
