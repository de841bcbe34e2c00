#include "store/family_record.h"

#include "store/field_codec.h"

namespace store {
namespace {

template <class R, class Io>
void FamilyFields(R& f, Io& io) {
  io.Word(0, f.RecordNumber);
  io.Word(2, f.HusbandRecord);
  io.Word(4, f.WifeRecord);
  io.Text(6, 13, f.MarriageDate);
  io.Text(20, 1, f.MarriageDateCode);
  for (size_t i = 0; i < 4; ++i) io.Text(22 + 28 * i, 27, f.MarriagePlace[i]);
  for (size_t i = 0; i < 4; ++i) io.Text(134 + 2 * i, 1, f.MarriagePlaceCode[i]);
  io.Text(142, 13, f.DivorceDate);
  io.Text(156, 1, f.DivorceDateCode);
  for (size_t k = 0; k < kMaxChildren; ++k) io.Word(158 + 2 * k, f.Children[k]);
  io.Byte(206, f.ChildCount);
  io.Byte(207, f.FamilyHasNotes);
  io.Byte(208, f.Deleted);
}

const auto kFields = [](auto& f, auto& io) { FamilyFields(f, io); };

}  // namespace

FamilyBytes Pack(const FamilyRecord& family) {
  return PackWithDiskBytes(family, kFields);
}

void Unpack(std::span<const uint8_t> bytes, FamilyRecord& family) {
  // FamilyFields sets every member but diskBytes, so the record is not
  // cleared first and its texts keep their buffers.
  FamilyBytes copy{};  // `bytes` may be the record's own diskBytes
  SpanReader(bytes).Copy(0, copy);
  family.diskBytes = copy;
  FieldReader r{SpanReader(family.diskBytes)};
  FamilyFields(family, r);
}

void UnpackNumbers(std::span<const uint8_t> bytes, FamilyRecord& family) {
  NumberFieldReader r{SpanReader(bytes)};
  FamilyFields(family, r);
}

FamilyBytes RepackedFamily(std::span<const uint8_t> bytes) {
  static const auto layout =
      MakeRepackedFormLayout<FamilyRecord, kFamilyRecordSize>(false, kFields);
  FamilyBytes out;  // as Pack starts: from the bytes read (zero beyond them)
  SpanReader(bytes).Copy(0, out);
  if (!layout.Holds(bytes)) RepackInto<FamilyRecord>(bytes, out, kFields);
  return out;
}

bool PackNumbers(const FamilyRecord& family, std::span<uint8_t> bytes) {
  return PackNumbersWith(family, bytes, kFields);
}

FamilyRecord UnpackFamily(std::span<const uint8_t> bytes) {
  FamilyRecord family;
  Unpack(bytes, family);
  return family;
}

}  // namespace store
