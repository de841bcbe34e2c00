// ALPHABET.DAT read from the program directory into the alphabet table.
#include "config/alphabet_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_program_dir.h"
#include "text/text_utils.h"

namespace {

namespace fs = std::filesystem;
using text::Alphabet;

// Runs each test in its own empty program directory.
class AlphabetFileTest : public ::testing::Test {
 protected:
  // The text state is shared by the whole program, so it goes back to its start here and again in
  // TearDown; otherwise a table loaded by one test would reach the next.
  void SetUp() override {
    dir_.emplace("alphabet-");
    text::ResetText();
  }
  void TearDown() override {
    dir_.reset();
    text::ResetText();
  }
  void WriteAlphabet(const std::string& bytes, const char* name = "ALPHABET.DAT") {
    test_support::WriteHostFile(dir_->Path(name), bytes);
  }

 private:
  std::optional<test_support::TempProgramDir> dir_;
};

struct AlphabetCase {
  const char* name;
  std::optional<std::string> file;  // nullopt: no file
  bool loaded;
  // Expected results after trimming; the two letter strings are compared only for cases that load.
  std::string tableName, lower, upper;
};

// The cases share one directory and one table, so a case that must fail also proves that the table
// loaded before it is dropped: "empty letter lines" follows a successful load and still expects
// "None loaded".
TEST_F(AlphabetFileTest, LoadAlphabet) {
  const std::string thirtyFive(35, 'n');
  const std::string lower35 = std::string(35, '\x82');
  // Both letter lines exceed 30 and differ in length. Pairing alone would leave 35 letters, so the
  // expected 30 comes from the cap.
  const std::string upper40 = std::string(40, '\x90');
  const AlphabetCase cases[] = {
      {"no file", std::nullopt, false, "None loaded", "", ""},
      {"empty file", "", false, "None loaded", "", ""},
      {"three lines", "German\r\n\x84\x94\x81\r\n\x8e\x99\x9a\r\n", true, "German", "\x84\x94\x81",
       "\x8e\x99\x9a"},
      {"line ends LF and CR, no final end", "Mixed\n\x84\r\x8e", true, "Mixed", "\x84", "\x8e"},
      {"line 2 longer than line 3", "Five\r\n\x81\x82\x83\x84\x85\r\n\x9a\x90\x41\r\n", true,
       "Five", "\x81\x82\x83", "\x9a\x90\x41"},
      {"line 3 longer than line 2", "X\r\n\x84\r\n\x8e\x99\r\n", true, "X", "\x84", "\x8e"},
      {"long lines cut to 30", thirtyFive + "\r\n" + lower35 + "\r\n" + upper40 + "\r\n", true,
       std::string(30, 'n'), std::string(30, '\x82'), std::string(30, '\x90')},
      {"binary bytes are letters like any other", std::string("B\0n\r\n\xff\x01\r\n\xfe\x02", 11),
       true, std::string("B\0n", 3), "\xff\x01", "\xfe\x02"},
      {"empty letter lines", "Name\r\n\r\n\r\n", false, "None loaded", "", ""},
      {"only two lines", "Name\r\n\x84\r\n", false, "None loaded", "", ""},
      {"only a name", "Name", false, "None loaded", "", ""},
  };
  for (const AlphabetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's file; removing a file that is absent is not an error, so the
    // first case passes here too.
    fs::remove("ALPHABET.DAT");
    if (c.file) WriteAlphabet(*c.file);
    config::LoadAlphabet();
    EXPECT_EQ(Alphabet().loaded, c.loaded);
    EXPECT_EQ(Alphabet().name, c.tableName);
    if (c.loaded) {
      EXPECT_EQ(Alphabet().lower, c.lower);
      EXPECT_EQ(Alphabet().upper, c.upper);
      // Letters pair by position and the surplus of the longer line is dropped: five lower against
      // three upper letters give 3 pairs.
      EXPECT_EQ(Alphabet().pairCount, static_cast<int>(c.lower.size()));
    }
  }
}

TEST_F(AlphabetFileTest, TheFileNameMatchesInAnyLetterCase) {
  WriteAlphabet("Lower\r\n\x84\r\n\x8e\r\n", "alphabet.dat");
  config::LoadAlphabet();
  EXPECT_TRUE(Alphabet().loaded);
  EXPECT_EQ(Alphabet().name, "Lower");
}

TEST_F(AlphabetFileTest, ReloadingWithoutTheFileForgetsTheOldTable) {
  WriteAlphabet("German\r\n\x84\r\n\x8e\r\n");
  config::LoadAlphabet();
  ASSERT_TRUE(Alphabet().loaded);
  fs::remove("ALPHABET.DAT");
  config::LoadAlphabet();
  EXPECT_FALSE(Alphabet().loaded);
  // The byte that the old table paired with 0x8E now comes back unchanged.
  EXPECT_EQ(text::UpperText("\x84"), "\x84");
}

}  // namespace
