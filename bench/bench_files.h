// File helpers shared by the benchmark programs' baselines.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace bench {

// Writes a file of `size` bytes through `buffer`; false when the file cannot
// be created or written.
inline bool WriteFileOfSize(const std::filesystem::path& path, uint64_t size,
                            std::vector<char>& buffer) {
  const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return false;
  std::fill(buffer.begin(), buffer.end(), 'x');
  bool written = true;
  for (uint64_t left = size; left > 0 && written;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
    written = write(out, buffer.data(), n) == static_cast<ssize_t>(n);
    left -= n;
  }
  close(out);
  return written;
}

}  // namespace bench
