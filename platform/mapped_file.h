// A read-only mapping of a whole file, for a run that looks up records all
// over a file it does not change: each lookup is a copy out of the page
// cache instead of a host read. A file cut shorter under the mapping makes
// the system signal a bus error on the bytes that are gone; the copy catches
// it and reports a read error (DOS 100) instead of ending the program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/dos_file.h"

namespace platform {

class MappedFile {
 public:
  // Maps what `file` holds now; nothing for an empty file or one that cannot
  // be mapped (the caller then reads through the file itself).
  static std::optional<MappedFile> Map(const DosFile& file);
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  uint64_t Size() const { return size_; }
  // Copies out.size() bytes at offset when they lie inside the mapping and
  // returns true; false when they do not. Bytes the file lost since it was
  // mapped throw DosError 100 with the file's host name.
  bool CopyAt(uint64_t offset, std::span<uint8_t> out);
  // Asks the processor to bring the bytes into its caches ahead of a
  // CopyAt, so that reads scattered over the file overlap their waits for
  // memory. Only a hint: it never faults, even on bytes the file lost.
  void Prefetch(uint64_t offset, size_t size) const;

 private:
  MappedFile() = default;
  void Unmap();

  const uint8_t* bytes_ = nullptr;
  uint64_t size_ = 0;
  std::string hostPath_;
};

}  // namespace platform
