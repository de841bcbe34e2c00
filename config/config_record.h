// CONFIG.DAT: the shared configuration record of the three programs, one
// record of 540 bytes at position 0, kept in the program directory.
//
// OFFSET SIZE DESCRIPTION
//      0    1 PrinterPort: parallel port number; 0 = print to PrintFileName
//      1    1 PrinterDriver: record number in PRINTER.DAT; 0 = none
//      2    1 LinesPerPage
//      3    3 MarginUnit, string[2] ("in")
//      6   46 reserved
//     52   46 PrintFileName, string[45]
//     98   33 UserName, string[32]
//    131   99 UserAddress[1..3], 3 x string[32]
//    230   19 UserPhone, length-prefixed; at most 17 characters are used
//    249   46 WorkPath, string[45]: work/temporary directory
//    295    8 DefaultBirthPlaceCode[1..4], 4 x string[1]
//    303    8 DefaultDeathPlaceCode[1..4], 4 x string[1]
//    311    8 DefaultBurialPlaceCode[1..4], 4 x string[1]
//    319    8 DefaultMarriagePlaceCode[1..4], 4 x string[1]
//    327    1 reserved
//    328    1 SearchZoomed: nonzero = tall index search windows
//    329    2 ConfigVersion, word: 115, set whenever the record is written
//    331    9 CurrentDatabase, string[8]: name of the current database
//    340    1 NotesInOneDirectory: nonzero = note files directly in the notes
//             path; zero = in subdirectories of 100 records each
//    341  199 reserved
//
// Texts are a length byte followed by the characters in a slot of max + 1
// bytes; words are little-endian. The record as read is kept in `diskBytes`, and
// packing writes the named fields over it, so reserved bytes (and anything
// else the programs do not interpret) pass through unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace config {

constexpr size_t kConfigRecordSize = 540;
constexpr uint16_t kConfigVersion = 115;

struct ConfigRecord {
  uint8_t PrinterPort = 0;
  uint8_t PrinterDriver = 0;
  uint8_t LinesPerPage = 0;
  std::string MarginUnit;
  std::string PrintFileName;
  std::string UserName;
  std::array<std::string, 3> UserAddress;
  std::string UserPhone;
  std::string WorkPath;
  std::array<std::string, 4> DefaultBirthPlaceCode;
  std::array<std::string, 4> DefaultDeathPlaceCode;
  std::array<std::string, 4> DefaultBurialPlaceCode;
  std::array<std::string, 4> DefaultMarriagePlaceCode;
  uint8_t SearchZoomed = 0;
  uint16_t ConfigVersion = 0;
  std::string CurrentDatabase;
  uint8_t NotesInOneDirectory = 0;
  // The record's bytes as last read (zeros for a new record).
  std::array<uint8_t, kConfigRecordSize> diskBytes{};
};

// Reads the fields from a 540-byte record; a shorter span reads as if padded
// with zeros.
ConfigRecord UnpackConfig(std::span<const uint8_t> bytes);
// The record's bytes: `diskBytes` with every named field written over it. A
// length byte larger than its slot is written back as the slot's size.
std::array<uint8_t, kConfigRecordSize> PackConfig(const ConfigRecord& record);

// The record that a re-created CONFIG.DAT starts from: port 1, driver 1,
// 58 lines, "in", "ASCII.TXT", version 115, everything else zero.
ConfigRecord DefaultConfigRecord();

}  // namespace config
