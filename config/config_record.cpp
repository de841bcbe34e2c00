#include "config/config_record.h"

#include <algorithm>

#include "config/byte_fields.h"

namespace config {
namespace {

// Slot layout: offset of each field and, for texts, the longest text.
constexpr size_t kPrinterPort = 0, kPrinterDriver = 1, kLinesPerPage = 2;
constexpr size_t kMarginUnit = 3, kMarginUnitMax = 2;
constexpr size_t kPrintFileName = 52, kPrintFileNameMax = 45;
constexpr size_t kUserName = 98, kUserNameMax = 32;
constexpr size_t kUserAddress = 131, kUserAddressMax = 32;
constexpr size_t kUserPhone = 230, kUserPhoneMax = 17;
constexpr size_t kWorkPath = 249, kWorkPathMax = 45;
constexpr size_t kBirthCodes = 295, kDeathCodes = 303, kBurialCodes = 311, kMarriageCodes = 319;
constexpr size_t kSearchZoomed = 328, kConfigVersionAt = 329;
constexpr size_t kCurrentDatabase = 331, kCurrentDatabaseMax = 8;
constexpr size_t kNotesInOneDirectory = 340;

void GetCodes(std::span<const uint8_t> raw, size_t offset, std::array<std::string, 4>& codes) {
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = GetString(raw, offset + 2 * i, 1);
}

void PutCodes(std::span<uint8_t> raw, size_t offset, const std::array<std::string, 4>& codes) {
  for (size_t i = 0; i < codes.size(); ++i) PutString(raw, offset + 2 * i, 1, codes[i]);
}

}  // namespace

ConfigRecord UnpackConfig(std::span<const uint8_t> bytes) {
  ConfigRecord r;
  std::copy_n(bytes.begin(), std::min(bytes.size(), r.raw.size()), r.raw.begin());
  std::span<const uint8_t> raw(r.raw);
  r.PrinterPort = GetByte(raw, kPrinterPort);
  r.PrinterDriver = GetByte(raw, kPrinterDriver);
  r.LinesPerPage = GetByte(raw, kLinesPerPage);
  r.MarginUnit = GetString(raw, kMarginUnit, kMarginUnitMax);
  r.PrintFileName = GetString(raw, kPrintFileName, kPrintFileNameMax);
  r.UserName = GetString(raw, kUserName, kUserNameMax);
  for (size_t i = 0; i < r.UserAddress.size(); ++i)
    r.UserAddress[i] = GetString(raw, kUserAddress + 33 * i, kUserAddressMax);
  r.UserPhone = GetString(raw, kUserPhone, kUserPhoneMax);
  r.WorkPath = GetString(raw, kWorkPath, kWorkPathMax);
  GetCodes(raw, kBirthCodes, r.DefaultBirthPlaceCode);
  GetCodes(raw, kDeathCodes, r.DefaultDeathPlaceCode);
  GetCodes(raw, kBurialCodes, r.DefaultBurialPlaceCode);
  GetCodes(raw, kMarriageCodes, r.DefaultMarriagePlaceCode);
  r.SearchZoomed = GetByte(raw, kSearchZoomed);
  r.ConfigVersion = GetWord(raw, kConfigVersionAt);
  r.CurrentDatabase = GetString(raw, kCurrentDatabase, kCurrentDatabaseMax);
  r.NotesInOneDirectory = GetByte(raw, kNotesInOneDirectory);
  return r;
}

std::array<uint8_t, kConfigRecordSize> PackConfig(const ConfigRecord& r) {
  std::array<uint8_t, kConfigRecordSize> out = r.raw;
  std::span<uint8_t> raw(out);
  PutByte(raw, kPrinterPort, r.PrinterPort);
  PutByte(raw, kPrinterDriver, r.PrinterDriver);
  PutByte(raw, kLinesPerPage, r.LinesPerPage);
  PutString(raw, kMarginUnit, kMarginUnitMax, r.MarginUnit);
  PutString(raw, kPrintFileName, kPrintFileNameMax, r.PrintFileName);
  PutString(raw, kUserName, kUserNameMax, r.UserName);
  for (size_t i = 0; i < r.UserAddress.size(); ++i)
    PutString(raw, kUserAddress + 33 * i, kUserAddressMax, r.UserAddress[i]);
  PutString(raw, kUserPhone, kUserPhoneMax, r.UserPhone);
  PutString(raw, kWorkPath, kWorkPathMax, r.WorkPath);
  PutCodes(raw, kBirthCodes, r.DefaultBirthPlaceCode);
  PutCodes(raw, kDeathCodes, r.DefaultDeathPlaceCode);
  PutCodes(raw, kBurialCodes, r.DefaultBurialPlaceCode);
  PutCodes(raw, kMarriageCodes, r.DefaultMarriagePlaceCode);
  PutByte(raw, kSearchZoomed, r.SearchZoomed);
  PutWord(raw, kConfigVersionAt, r.ConfigVersion);
  PutString(raw, kCurrentDatabase, kCurrentDatabaseMax, r.CurrentDatabase);
  PutByte(raw, kNotesInOneDirectory, r.NotesInOneDirectory);
  return out;
}

ConfigRecord DefaultConfigRecord() {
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
