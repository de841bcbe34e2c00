// A scratch program directory for the store tests: a fresh temporary
// directory becomes the current (program) directory with a DATA\ data path,
// and the store starts from its reset state.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/dos_fs.h"
#include "store/file_set.h"

namespace store_test {

using Bytes = std::vector<uint8_t>;

class StoreDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "ks_store_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::create_directory(root_ / "DATA");
    std::filesystem::current_path(root_);
    unsetenv("KINSTEAD_DRIVE_C");
    platform::ResetDosFileSystem();
    store::ResetStore();
    store::Store().settings.DataPath = "DATA\\";
  }

  void TearDown() override {
    store::ResetStore();
    std::filesystem::current_path(previous_);
    platform::ResetDosFileSystem();
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path DataFile(const std::string& name) const { return root_ / "DATA" / name; }

  void WriteHostFile(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(DataFile(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  Bytes ReadHostFile(const std::string& name) const {
    std::ifstream in(DataFile(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path root_;
  std::filesystem::path previous_;
};

// Concatenates records into one file image.
template <class... Records>
Bytes FileImage(const Records&... records) {
  Bytes image;
  (image.insert(image.end(), records.begin(), records.end()), ...);
  return image;
}

}  // namespace store_test
