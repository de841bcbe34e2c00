// The log as a stream of text lines (batch mode): every line in order, in
// UTF-8, on the stream at once outside a batch of lines and by the end of
// one inside it.
#include <cstdio>
#include <string>
#include <vector>

#include "datamend/repair_log.h"
#include "gtest/gtest.h"
#include "text/cp437.h"

namespace {

// What the stream holds so far.
std::string StreamText(std::FILE* stream) {
  std::fflush(stream);
  const long size = std::ftell(stream);
  std::string text(static_cast<size_t>(size), '\0');
  std::rewind(stream);
  const size_t got = std::fread(text.data(), 1, text.size(), stream);
  text.resize(got);
  std::fseek(stream, 0, SEEK_END);
  return text;
}

class RepairLogStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stream_ = std::tmpfile();
    ASSERT_NE(stream_, nullptr);
    datamend::ResetRepairLog(datamend::LogOutput::Stream, stream_);
  }
  void TearDown() override {
    datamend::ResetRepairLog(datamend::LogOutput::Capture);
    std::fclose(stream_);
  }
  std::FILE* stream_ = nullptr;
};

TEST_F(RepairLogStreamTest, EveryLineInOrderAndInUtf8) {
  // Plain lines of every length around the eight-character steps of the
  // plainness test, and lines with one character outside 32-126 at each
  // position of such a step.
  std::vector<std::string> lines = {"",
                                    "a",
                                    "1234567",
                                    "12345678",
                                    "123456789",
                                    "Checking PERSON.DAT record #65535",
                                    std::string(70000, 'x')};  // longer than the buffer
  for (const char odd : {'\x1f', '\x7f', '\x80', '\x82', '\xe9', '\xff'})
    for (size_t at = 0; at < 17; ++at) lines.push_back(std::string(at, 'k') + odd + "tail");

  std::string expected;
  {
    const datamend::LogLineBatch batch;
    for (const std::string& line : lines) {
      datamend::LogLine(line);
      expected += text::Cp437ToUtf8(line) + "\n";
    }
    datamend::LogError("Database settings file, \x8e.SET not found!");
    expected += text::Cp437ToUtf8("ERROR! - Database settings file, \x8e.SET not found!") + "\n";
  }
  EXPECT_EQ(StreamText(stream_), expected);
}

TEST_F(RepairLogStreamTest, OutsideABatchEachLineIsOnTheStreamAtOnce) {
  datamend::LogLine("first");
  EXPECT_EQ(StreamText(stream_), "first\n");
  {
    const datamend::LogLineBatch batch;
    for (int i = 0; i < 1000; ++i) datamend::LogLine("inside");
  }
  datamend::LogLine("last");
  std::string expected = "first\n";
  for (int i = 0; i < 1000; ++i) expected += "inside\n";
  EXPECT_EQ(StreamText(stream_), expected + "last\n");
}

}  // namespace
