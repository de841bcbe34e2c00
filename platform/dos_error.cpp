/*
 * Turns failures into DosError exceptions that carry a number and a compact source location.
 * FailDos takes the location from its caller through the default argument, and DosErrorFromErrno
 * supplies numbers for host errors.
 */
#include "platform/dos_error.h"

#include <cerrno>
#include <string_view>

namespace platform {

ErrorLocation LocationOf(const std::source_location& where) {
  // FNV-1a of the file's base name folded to 16 bits: stable across build
  // directories, distinct enough to tell the source files apart.
  std::string_view file = where.file_name();
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos)
    file.remove_prefix(slash + 1);
  uint32_t hash = 2166136261u;
  for (char c : file) {
    // The cast keeps the hash the same whether char is signed or not.
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  // Folding XORs the two halves: 0x12345678 gives 0x1234 ^ 0x5678 = 0x444C. The line number keeps
  // only its low 16 bits.
  return {static_cast<uint16_t>((hash >> 16) ^ (hash & 0xFFFF)),
          static_cast<uint16_t>(where.line())};
}

DosError::DosError(int number, ErrorLocation where, const std::string& detail)
    : std::runtime_error(detail), number_(number), where_(where) {}

void FailDos(int number, const std::string& detail, std::source_location where) {
  throw DosError(number, LocationOf(where), detail);
}

int DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
      return 5;
    case EBADF:
      return 6;
    case EXDEV:
      return 17;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    case EROFS:
      return 150;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return 152;
    case EIO:
      return 162;
    // Any errno not listed, 0 included, comes out as 100.
    default:
      return 100;
  }
}

}  // namespace platform
