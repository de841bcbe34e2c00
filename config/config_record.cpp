/*
 * Converts the configuration record between its disk bytes and named fields. ConfigFields is the
 * single field list: unpacking runs it over a writable record, packing over a const one, so both
 * directions share the same offsets. A field added there is therefore both read and written.
 */
#include "config/config_record.h"

#include "store/field_codec.h"

namespace config {
namespace {

// Every field of the record at its offset; one list serves both directions.
template <class Record, class Io>
void ConfigFields(Record& r, Io& io) {
  io.Byte(0, r.PrinterPort);
  io.Byte(1, r.PrinterDriver);
  io.Byte(2, r.LinesPerPage);
  io.Text(3, 2, r.MarginUnit);
  io.Text(52, 45, r.PrintFileName);
  io.Text(98, 32, r.UserName);
  // Each address line takes 33 bytes, a length byte plus 32 characters: the slots start at 131,
  // 164 and 197 and end where UserPhone begins.
  for (size_t i = 0; i < r.UserAddress.size(); ++i) io.Text(131 + 33 * i, 32, r.UserAddress[i]);
  // The length byte and 17 characters end at 247; byte 248 belongs to no field.
  io.Text(230, 17, r.UserPhone);
  io.Text(249, 45, r.WorkPath);
  for (size_t i = 0; i < 4; ++i) {
    io.Text(295 + 2 * i, 1, r.DefaultBirthPlaceCode[i]);
    io.Text(303 + 2 * i, 1, r.DefaultDeathPlaceCode[i]);
    io.Text(311 + 2 * i, 1, r.DefaultBurialPlaceCode[i]);
    io.Text(319 + 2 * i, 1, r.DefaultMarriagePlaceCode[i]);
  }
  io.Byte(328, r.SearchZoomed);
  io.Word(329, r.ConfigVersion);
  io.Text(331, 8, r.CurrentDatabase);
  io.Byte(340, r.NotesInOneDirectory);
}

}  // namespace

ConfigRecord UnpackConfig(std::span<const uint8_t> bytes) {
  ConfigRecord r;
  store::UnpackWithDiskBytes(bytes, r, [](auto& rec, auto& io) { ConfigFields(rec, io); });
  return r;
}

std::array<uint8_t, kConfigRecordSize> PackConfig(const ConfigRecord& record) {
  return store::PackWithDiskBytes(record, [](const auto& rec, auto& io) { ConfigFields(rec, io); });
}

ConfigRecord DefaultConfigRecord() {
  // diskBytes starts as zeros, so the reserved bytes of a new file are zero too.
  ConfigRecord r;
  r.PrinterPort = 1;
  r.PrinterDriver = 1;
  r.LinesPerPage = 58;
  r.MarginUnit = "in";
  r.PrintFileName = "ASCII.TXT";
  r.ConfigVersion = kConfigVersion;
  return r;
}

}  // namespace config
