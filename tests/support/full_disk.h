// A full disk for the tests, through the file layer's fault hook: writes that
// make a file grow take their new bytes from the free space; the write that
// needs more than is left puts what fits and fails with ENOSPC, as a disk
// that fills up in the middle of a write does. Writes within a file's present
// size need no space. `armed` tells when the space starts to count (always,
// unless given).
#pragma once

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/file_faults.h"

namespace test_support {

class FullDisk {
 public:
  explicit FullDisk(uint64_t freeBytes, std::function<bool()> armed = {})
      : free_(freeBytes),
        armed_(std::move(armed)),
        scope_([this](const platform::FileCall& call) { return Write(call); }) {}

  bool Filled() const { return filled_; }

 private:
  int Write(const platform::FileCall& call) {
    if (call.kind != platform::FileCallKind::Write || (armed_ && !armed_())) return 0;
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(call.hostPath, error);
    const uint64_t end = call.offset + call.size;
    const uint64_t growth = error || end <= size ? 0 : end - size;
    if (growth <= free_) {
      free_ -= growth;
      return 0;
    }
    const uint64_t room = size + free_;  // the file may reach this far
    if (call.bytesBeforeFault != nullptr && room > call.offset)
      *call.bytesBeforeFault = static_cast<size_t>(room - call.offset);
    free_ = 0;
    filled_ = true;
    return ENOSPC;
  }

  uint64_t free_;
  std::function<bool()> armed_;
  bool filled_ = false;
  platform::FileFaultScope scope_;
};

}  // namespace test_support
