// A scratch program directory for the store tests: a fresh temporary
// directory becomes the current (program) directory with a DATA\ data path,
// and the store starts from its reset state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "store/file_set.h"
#include "tests/support/temp_program_dir.h"

namespace store_test {

using Bytes = std::vector<uint8_t>;

class StoreDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace("ks_store_");
    root_ = dir_->Root();
    std::filesystem::create_directory(root_ / "DATA");
    store::ResetStore();
    store::Store().settings.DataPath = "DATA\\";
  }

  void TearDown() override {
    store::ResetStore();
    dir_.reset();
  }

  std::filesystem::path DataFile(const std::string& name) const { return root_ / "DATA" / name; }

  void WriteHostFile(const std::string& name, const Bytes& bytes) const {
    test_support::WriteHostFile(DataFile(name), bytes);
  }

  Bytes ReadHostFile(const std::string& name) const {
    return test_support::ReadHostBytes(DataFile(name));
  }

  std::filesystem::path root_;

 private:
  std::optional<test_support::TempProgramDir> dir_;
};

// Concatenates records into one file image.
template <class... Records>
Bytes FileImage(const Records&... records) {
  Bytes image;
  (image.insert(image.end(), records.begin(), records.end()), ...);
  return image;
}

}  // namespace store_test
