// Codec behaviour beyond the layout: zero-filled person texts, texts that fill
// their field, cut and truncated records, and the bytes a record carries
// through unchanged when it is read and written back.
#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "gtest/gtest.h"
#include "store/byte_words.h"
#include "store/family_record.h"
#include "store/field_codec.h"
#include "store/index_files.h"
#include "store/person_record.h"
#include "store/supplementary.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace store;

TEST(PersonCodec, FiveLetterSurnameIsFollowedByThirteenZeroBytes) {
  PersonRecord p;
  p.Surname = "Smith";
  p.FirstName = "Ann";
  const PersonBytes bytes = Pack(p);
  EXPECT_EQ(std::string(bytes.begin() + 18, bytes.begin() + 23), "Smith");
  for (size_t i = 23; i < 36; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(bytes[36], 'A');
}

// The length of a zero-filled text, found a word at a time: every width up
// to the widest person text, the first zero at every place, bytes before
// it that a borrow could mistake for zero (1, 0x80, 0xFF) and zeros after it.
TEST(PersonCodec, ZeroFilledLengthFindsTheFirstZeroAtEveryPlace) {
  for (size_t width = 0; width <= 27; ++width) {
    for (size_t zero = 0; zero <= width; ++zero) {
      for (const uint8_t filler : {uint8_t{1}, uint8_t{'a'}, uint8_t{0x80}, uint8_t{0xFF}}) {
        Bytes bytes(width, filler);  // exactly the field: nothing beyond it is read
        if (zero < width) bytes[zero] = 0;
        if (zero + 3 < width) bytes[zero + 3] = 0;
        EXPECT_EQ(ZeroFilledLength(bytes.data(), width), zero)
            << "width " << width << " filler " << int{filler};
      }
    }
  }
}

TEST(PersonCodec, TextFillingItsFieldReadsBackWhole) {
  PersonRecord p;
  p.IdNumber = "123456789012345";  // 15 characters: no terminating zero on disk
  p.Surname = "Abcdefghijklmnopqr";
  const PersonBytes bytes = Pack(p);
  EXPECT_EQ(bytes[17], '5');
  EXPECT_EQ(bytes[18], 'A');
  const PersonRecord back = UnpackPerson(bytes);
  EXPECT_EQ(back.IdNumber, "123456789012345");
  EXPECT_EQ(back.Surname, "Abcdefghijklmnopqr");
}

TEST(PersonCodec, LongerTextsAreCutToTheirField) {
  PersonRecord p;
  p.Suffix = "Ph.D.xyz";
  p.Spouses[0].SpouseMarriageDate = "12Jan19001901";
  const PersonRecord back = UnpackPerson(Pack(p));
  EXPECT_EQ(back.Suffix, "Ph.D.");
  EXPECT_EQ(back.Spouses[0].SpouseMarriageDate, "12Jan1900");
  EXPECT_EQ(back.BirthDate, "");
}

// A person is in its stored form exactly when packing and unpacking gives
// it back unchanged.
TEST(PersonCodec, InStoredFormTellsWhetherARoundTripChangesThePerson) {
  struct Case {
    const char* name;
    std::function<void(PersonRecord&)> set;
    bool stored;
  };
  const std::vector<Case> cases = {
      {"fits", [](PersonRecord& p) { p.Surname = "Smith"; }, true},
      {"fills its field", [](PersonRecord& p) { p.Surname = std::string(18, 'x'); }, true},
      {"longer than its field", [](PersonRecord& p) { p.Surname = std::string(19, 'x'); }, false},
      {"a NUL inside", [](PersonRecord& p) { p.BirthPlace[2] = std::string("AB\0CD", 5); }, false},
      {"a long one-character code", [](PersonRecord& p) { p.Sex = "MF"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PersonRecord p;
    p.NameOrder = "1234";
    c.set(p);
    EXPECT_EQ(InStoredForm(p), c.stored);
    EXPECT_EQ(UnpackPerson(Pack(p)) == p, c.stored);
  }
}

TEST(PersonCodec, ReservedBytesAreWrittenAsZero) {
  PersonRecord p;
  p.Surname = "Jones";
  PersonBytes disk = Pack(p);
  for (size_t i = 659; i <= 694; ++i) disk[i] = 0xEE;
  disk[695] = 1;
  const PersonBytes again = Pack(UnpackPerson(disk));
  for (size_t i = 659; i <= 694; ++i) EXPECT_EQ(again[i], 0) << i;
  EXPECT_EQ(again[695], 1);
}

TEST(PersonCodec, ATruncatedRecordReadsAsZeroFilled) {
  PersonRecord p;
  p.RecordNumber = 9;
  p.Surname = "Smithson";
  p.FatherRecord = 4;
  const PersonBytes full = Pack(p);
  const PersonRecord cut = UnpackPerson(std::span<const uint8_t>(full).first(21));
  EXPECT_EQ(cut.RecordNumber, 9);
  EXPECT_EQ(cut.Surname, "Smi");
  EXPECT_EQ(cut.FatherRecord, 0);
  EXPECT_EQ(UnpackPerson(std::span<const uint8_t>()), PersonRecord{});
}

TEST(PersonCodec, PackTextTouchesOnlyTheTextsBytes) {
  std::array<uint8_t, 6> field = {9, 9, 9, 9, 9, 9};
  PackText("abc", field);
  EXPECT_EQ(field, (std::array<uint8_t, 6>{'a', 'b', 'c', 9, 9, 9}));
  PackText("abcdefgh", field);
  EXPECT_EQ(field, (std::array<uint8_t, 6>{'a', 'b', 'c', 'd', 'e', 'f'}));
  const std::array<uint8_t, 4> zeroed = {'x', 0, 'y', 'z'};
  EXPECT_EQ(UnpackText(zeroed, 4), "x");
  EXPECT_EQ(UnpackText(std::array<uint8_t, 3>{'a', 'b', 'c'}, 3), "abc");
}

TEST(PersonCodec, EmptyNameOrderReadsAs1234) {
  PersonRecord p;
  EXPECT_EQ(EffectiveNameOrder(p), "1234");
  p.NameOrder = "4123";
  EXPECT_EQ(EffectiveNameOrder(p), "4123");
}

// Re-packs what was unpacked, for each record kind stored in its memory form.
struct CarryCase {
  const char* kind;
  size_t size;
  std::function<Bytes(const Bytes&)> roundTrip;
};

template <class Rec>
CarryCase Carry(const char* kind) {
  return {kind, Rec::kSize, [](const Bytes& b) {
            Rec r;
            Unpack(b, r);
            const auto packed = Pack(r);
            return Bytes(packed.begin(), packed.end());
          }};
}

TEST(MemoryFormCodecs, UninterpretedBytesAreCarriedThrough) {
  const std::vector<CarryCase> cases = {Carry<FamilyRecord>("family"),
                                        Carry<EventRecord>("event"),
                                        Carry<CensusRecord>("census"),
                                        Carry<AddressRecord>("address"),
                                        Carry<NameChangeRecord>("name change"),
                                        Carry<ImmigrationRecord>("immigration"),
                                        Carry<PassengerListRecord>("list"),
                                        Carry<SsnRecord>("ssn"),
                                        Carry<SourceRecord>("source"),
                                        Carry<MiscRecord>("misc"),
                                        Carry<NotesRecord>("notes"),
                                        Carry<IndexTextEntry>("text entry"),
                                        Carry<IndexDateEntry>("date entry"),
                                        Carry<IndexIdEntry>("id entry"),
                                        Carry<IndexFamilyEntry>("family entry"),
                                        Carry<IndexNumberEntry>("number entry")};
  std::mt19937 random(1234);
  for (const CarryCase& c : cases) {
    SCOPED_TRACE(c.kind);
    for (int trial = 0; trial < 20; ++trial) {
      // Bytes of 0 and 1 only: every length byte is valid for every slot, so
      // the whole record, slot tails included, must come back unchanged.
      Bytes bytes(c.size);
      for (auto& b : bytes) b = static_cast<uint8_t>(random() & 1);
      ASSERT_EQ(c.roundTrip(bytes), bytes);
    }
  }
}

Bytes FamilyWithTail() {
  FamilyRecord f;
  f.RecordNumber = 3;
  f.MarriageDate = "12Jan1900";
  FamilyBytes disk = Pack(f);
  disk[6 + 1 + 9] = 'Q';  // a leftover character after the date, inside its slot
  disk[6 + 1 + 12] = 'R';
  return Bytes(disk.begin(), disk.end());
}

TEST(FamilyCodec, UnpackNumbersLeavesTextsAndDiskBytes) {
  FamilyRecord onDisk;
  onDisk.RecordNumber = 4;
  onDisk.HusbandRecord = 7;
  onDisk.WifeRecord = 9;
  onDisk.MarriageDate = "12Mar1850";
  onDisk.Children[3] = 31;
  onDisk.ChildCount = 1;
  onDisk.Deleted = 1;
  FamilyRecord numbers;
  numbers.MarriageDate = "kept";
  const FamilyBytes before = numbers.diskBytes;
  UnpackNumbers(Pack(onDisk), numbers);
  EXPECT_EQ(numbers.RecordNumber, 4);
  EXPECT_EQ(numbers.HusbandRecord, 7);
  EXPECT_EQ(numbers.WifeRecord, 9);
  EXPECT_EQ(numbers.Children[3], 31);
  EXPECT_EQ(numbers.ChildCount, 1);
  EXPECT_EQ(numbers.Deleted, 1);
  EXPECT_EQ(numbers.MarriageDate, "kept");
  EXPECT_EQ(numbers.diskBytes, before);
}

TEST(FamilyCodec, SlotTailsSurviveAnEditOfOtherFields) {
  const Bytes disk = FamilyWithTail();
  FamilyRecord f = UnpackFamily(disk);
  EXPECT_EQ(f.MarriageDate, "12Jan1900");
  f.HusbandRecord = 0x0102;
  const FamilyBytes written = Pack(f);
  Bytes expected = disk;
  expected[2] = 0x02;
  expected[3] = 0x01;
  EXPECT_EQ(Bytes(written.begin(), written.end()), expected);
}

TEST(FamilyCodec, AShorterTextKeepsTheRestOfItsSlot) {
  FamilyRecord f = UnpackFamily(FamilyWithTail());
  f.MarriageDate = "Y";
  const FamilyBytes written = Pack(f);
  EXPECT_EQ(written[6], 1);
  EXPECT_EQ(written[7], 'Y');
  EXPECT_EQ(written[8], '2');  // the rest of the slot is left as it was read
  EXPECT_EQ(written[16], 'Q');
  EXPECT_EQ(UnpackFamily(written).MarriageDate, "Y");
}

TEST(FamilyCodec, ALengthByteBeyondItsSlotReadsOnlyTheSlot) {
  Bytes disk(kFamilyRecordSize, 0);
  disk[6] = 200;  // MarriageDate claims 200 characters in a 13-character slot
  for (size_t i = 7; i < 20; ++i) disk[i] = 'd';
  disk[20] = 1;
  disk[21] = 'A';  // MarriageDateCode
  const FamilyRecord f = UnpackFamily(disk);
  EXPECT_EQ(f.MarriageDate, std::string(13, 'd'));
  EXPECT_EQ(f.MarriageDateCode, "A");
}

TEST(FamilyCodec, ATruncatedRecordReadsAsZeroFilled) {
  FamilyRecord f;
  f.RecordNumber = 5;
  f.WifeRecord = 7;
  f.Children[0] = 11;
  f.Deleted = 1;
  const FamilyBytes disk = Pack(f);
  const FamilyRecord cut = UnpackFamily(std::span<const uint8_t>(disk).first(160));
  EXPECT_EQ(cut.RecordNumber, 5);
  EXPECT_EQ(cut.WifeRecord, 7);
  EXPECT_EQ(cut.Children[0], 11);
  EXPECT_EQ(cut.Deleted, 0);
  EXPECT_EQ(cut.diskBytes[200], 0);
}

TEST(SupplementaryCodec, CensusListsOnlyTheEntriesWithAYear) {
  CensusRecord r;
  r.CensusYear[1] = "1880";
  r.CensusPlace[1] = "Ohio";
  r.CensusYear[4] = "1910";
  r.CensusPlace[4] = "Iowa";
  CensusRecord back;
  Unpack(Pack(r), back);
  std::vector<std::string> listed;
  for (int k = 0; k < CensusRecord::kEntries; ++k)
    if (!back.CensusYear[static_cast<size_t>(k)].empty())
      listed.push_back(back.CensusYear[static_cast<size_t>(k)] + " " +
                       back.CensusPlace[static_cast<size_t>(k)]);
  EXPECT_EQ(listed, (std::vector<std::string>{"1880 Ohio", "1910 Iowa"}));
}

TEST(SupplementaryCodec, OwnerWordIsReadFromAnyRecord) {
  SsnRecord r;
  r.RecordNumber = 2;
  r.OwnerRecord = 0xABCD;
  EXPECT_EQ(OwnerOf(Pack(r)), 0xABCD);
  EXPECT_EQ(OwnerOf(std::array<uint8_t, 3>{1, 2, 3}), 3);  // a cut word reads its high byte as 0
}

// ---- Changing the numbers of a record on its bytes ----

// Random record bytes with many zeros (texts that end early, NULs inside
// zero-filled fields), small values (length bytes inside their slot) and
// large ones (length bytes beyond it, junk after a text).
Bytes RandomRecordBytes(std::mt19937& random, size_t size) {
  Bytes bytes(size);
  for (auto& b : bytes) {
    const unsigned pick = random() % 4;
    b = static_cast<uint8_t>(pick == 0 ? 0 : pick == 1 ? random() % 16 : random());
  }
  return bytes;
}

uint16_t RandomNumber(std::mt19937& random) {
  return static_cast<uint16_t>(random() % 2 ? random() % 40 : random());
}

// The same random changes to the numbers of both records.
void ChangeNumbers(std::mt19937& random, PersonRecord& full, PersonRecord& numbers) {
  const auto change = [&](auto member) {
    if (random() % 3 != 0) return;
    const auto value =
        static_cast<std::remove_reference_t<decltype(full.*member)>>(RandomNumber(random));
    full.*member = value;
    numbers.*member = value;
  };
  change(&PersonRecord::RecordNumber);
  change(&PersonRecord::FatherRecord);
  change(&PersonRecord::MotherRecord);
  change(&PersonRecord::ParentFamily);
  change(&PersonRecord::PersonFlags);
  change(&PersonRecord::SpouseCount);
  change(&PersonRecord::Deleted);
  for (size_t k = 0; k < kMaxSpouses; ++k) {
    if (random() % 3 == 0)
      full.Spouses[k].SpouseRecord = numbers.Spouses[k].SpouseRecord = RandomNumber(random);
    if (random() % 3 == 0)
      full.Spouses[k].SpouseFamily = numbers.Spouses[k].SpouseFamily = RandomNumber(random);
  }
}

// Entries kept[0], kept[1], ... to the front, the rest empty.
void MoveSpouses(PersonRecord& p, SpouseEntrySet kept) {
  std::array<SpouseEntry, kMaxSpouses> moved{};
  size_t to = 0;
  for (size_t from = 0; from < kMaxSpouses; ++from)
    if (kept.test(from)) moved[to++] = p.Spouses[from];
  p.Spouses = moved;
}

TEST(NumbersOnBytes, RepackedBytesAreWhatAReadAndAWriteLeave) {
  std::mt19937 random(77);
  for (int trial = 0; trial < 300; ++trial) {
    // Whole records and truncated ones.
    const size_t personSize = trial % 5 == 0 ? random() % kPersonRecordSize : kPersonRecordSize;
    const Bytes person = RandomRecordBytes(random, personSize);
    ASSERT_EQ(RepackedPerson(person), Pack(UnpackPerson(person))) << "trial " << trial;
    const size_t familySize = trial % 5 == 0 ? random() % kFamilyRecordSize : kFamilyRecordSize;
    const Bytes family = RandomRecordBytes(random, familySize);
    ASSERT_EQ(RepackedFamily(family), Pack(UnpackFamily(family))) << "trial " << trial;
  }
}

// Records as they lie on disk, and each with one byte changed anywhere (a
// reserved byte, a character after the end of a text, a text's first
// character, a length byte, a number).
TEST(NumbersOnBytes, RecordsOneByteAwayFromTheirStoredForm) {
  std::mt19937 random(76);
  for (int trial = 0; trial < 2000; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const PersonBytes stored = Pack(UnpackPerson(RandomRecordBytes(random, kPersonRecordSize)));
    ASSERT_EQ(RepackedPerson(stored), stored);
    Bytes person(stored.begin(), stored.end());
    person[random() % person.size()] = static_cast<uint8_t>(random() % 3 ? random() % 3 : random());
    ASSERT_EQ(RepackedPerson(person), Pack(UnpackPerson(person)));

    const FamilyBytes family = Pack(UnpackFamily(RandomRecordBytes(random, kFamilyRecordSize)));
    ASSERT_EQ(RepackedFamily(family), family);
    Bytes changed(family.begin(), family.end());
    changed[random() % changed.size()] = static_cast<uint8_t>(random() % 40);
    ASSERT_EQ(RepackedFamily(changed), Pack(UnpackFamily(changed)));
  }
}

// The wide test of byte classes gives what the rule gives byte by byte, for
// records shorter than one of its blocks, of whole blocks and of blocks and a
// part, with each kind of byte out of place anywhere.
TEST(NumbersOnBytes, ByteClassesAgreeWithTheRuleByteByByte) {
  const auto rule = [](const Bytes& bytes, const Bytes& classes) {
    for (size_t j = 0; j < bytes.size(); ++j) {
      if (bytes[j] == 0) continue;
      if (classes[j] == kUnusedByte) return false;
      if (classes[j] == kInteriorByte && j > 0 && bytes[j - 1] == 0) return false;
    }
    return true;
  };
  std::mt19937 random(80);
  for (const size_t n : {1, 2, 31, 32, 33, 34, 63, 64, 65, 97, 209, 696}) {
    for (int trial = 0; trial < 400; ++trial) {
      SCOPED_TRACE("n " + std::to_string(n) + ", trial " + std::to_string(trial));
      Bytes bytes(n), classes(n);
      for (size_t j = 0; j < n; ++j) {
        static constexpr uint8_t kClasses[] = {kFreeByte, kInteriorByte, kUnusedByte};
        classes[j] = kClasses[random() % 3];
        // Mostly bytes in place, so that a single one out of place decides.
        const bool zero = classes[j] == kUnusedByte || random() % 4 == 0;
        bytes[j] = zero ? 0 : static_cast<uint8_t>(1 + random() % 255);
      }
      for (size_t j = 1; j < n; ++j)
        if (classes[j] == kInteriorByte && bytes[j - 1] == 0) bytes[j] = 0;
      if (trial % 2 == 1) bytes[random() % n] = static_cast<uint8_t>(random() % 2 ? 0 : 7);
      ASSERT_EQ(BytesKeepTheirClasses(bytes.data(), classes.data(), n), rule(bytes, classes));
    }
  }
}

TEST(NumbersOnBytes, PersonNumbersAndMovedSpousesGiveWhatTheWholeRecordGives) {
  std::mt19937 random(78);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const Bytes disk = RandomRecordBytes(random, kPersonRecordSize);
    PersonRecord full = UnpackPerson(disk);
    PersonRecord numbers;
    UnpackNumbers(disk, numbers);
    ChangeNumbers(random, full, numbers);
    // Some entries kept; sometimes the first ones, which stay in place.
    SpouseEntrySet kept;
    if (trial % 4 == 0) {
      for (size_t k = 0; k < random() % (kMaxSpouses + 1); ++k) kept.set(k);
    } else {
      for (size_t k = 0; k < kMaxSpouses; ++k) kept.set(k, random() % 3 == 0);
    }
    MoveSpouses(full, kept);
    MoveSpouses(numbers, kept);

    PersonBytes bytes = RepackedPerson(disk);
    const PersonBytes before = bytes;
    const bool moved = KeepSpouseEntries(bytes, kept);
    const bool renumbered = PackNumbers(numbers, bytes);
    ASSERT_EQ(bytes, Pack(full));
    ASSERT_TRUE(bytes == before || moved || renumbered) << "a change goes unreported";
  }
}

TEST(NumbersOnBytes, FamilyNumbersGiveWhatTheWholeRecordGives) {
  std::mt19937 random(79);
  for (int trial = 0; trial < 300; ++trial) {
    const Bytes disk = RandomRecordBytes(random, kFamilyRecordSize);
    FamilyRecord full = UnpackFamily(disk);
    FamilyRecord numbers;
    UnpackNumbers(disk, numbers);
    const auto change = [&](uint16_t FamilyRecord::*member) {
      if (random() % 2 == 0) full.*member = numbers.*member = RandomNumber(random);
    };
    change(&FamilyRecord::RecordNumber);
    change(&FamilyRecord::HusbandRecord);
    change(&FamilyRecord::WifeRecord);
    for (size_t k = 0; k < kMaxChildren; ++k)
      if (random() % 4 == 0) full.Children[k] = numbers.Children[k] = RandomNumber(random);
    full.ChildCount = numbers.ChildCount = static_cast<uint8_t>(random() % 25);
    full.Deleted = numbers.Deleted = static_cast<uint8_t>(random() % 2);

    FamilyBytes bytes = RepackedFamily(disk);
    PackNumbers(numbers, bytes);
    ASSERT_EQ(bytes, Pack(full)) << "trial " << trial;
  }
}

}  // namespace
