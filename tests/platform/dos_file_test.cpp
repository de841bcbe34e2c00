#include "platform/dos_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "platform/file_faults.h"
#include "tests/platform/dos_test_dir.h"
#include "tests/support/thrown_dos_error.h"

namespace platform {
namespace {

using test_support::ThrownDosError;

using ::testing::ElementsAreArray;

class DosFileTest : public platform_test::DosTestDir {};

std::vector<std::string> ReadLines(const std::string& dosPath, size_t maxLength = 255) {
  TextReader reader = TextReader::Open(dosPath);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line, maxLength)) lines.push_back(line);
  EXPECT_EQ(reader.Position(), reader.Size());
  return lines;
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST_F(DosFileTest, OpenFailuresCarryDosErrorNumbers) {
  MakeHostDir("dir");
  MakeHostFile("file.txt", "t");
  struct Case {
    const char* path;
    OpenMode mode;
    int error;
  };
  const Case cases[] = {
      {"MISSING.DAT", OpenMode::Read, 2},
      {"MISSING.DAT", OpenMode::ReadWrite, 2},
      {"NODIR\\X.DAT", OpenMode::Read, 3},
      {"NODIR\\X.DAT", OpenMode::Create, 3},
      {"NODIR\\X.DAT", OpenMode::Append, 3},
      {"FILE.TXT\\X", OpenMode::Read, 3},
      {"DIR", OpenMode::Read, 5},
      {"DIR", OpenMode::ReadWrite, 5},
      {"DIR", OpenMode::Create, 5},
      {"C:\\", OpenMode::Read, 5},
      {"Q:\\X.DAT", OpenMode::Read, 3},
      {"*.GED", OpenMode::Create, 3},
      {"OUT?.TXT", OpenMode::Append, 3},
      {"FILE.TXT", OpenMode::Read, 0},
  };
  for (const Case& c : cases) {
    int error = -1;
    auto file = DosFile::TryOpen(c.path, c.mode, error);
    EXPECT_EQ(file.has_value(), c.error == 0) << c.path;
    if (c.error != 0) {
      EXPECT_EQ(error, c.error) << c.path;
    }
    EXPECT_EQ(ThrownDosError([&] { DosFile::Open(c.path, c.mode); }), c.error) << c.path;
  }
  int error = 0;
  EXPECT_FALSE(TextReader::TryOpen("MISSING.TXT", error).has_value());
  EXPECT_EQ(error, 2);
  EXPECT_EQ(ThrownDosError([] { TextWriter::Create("NODIR\\OUT.GED"); }), 3);
}

TEST_F(DosFileTest, RecordsAreReadAndWrittenByOffset) {
  constexpr size_t kRecord = 696;
  auto record = [](uint8_t fill) { return std::vector<uint8_t>(kRecord, fill); };
  {
    DosFile file = DosFile::Open("PERSON.DAT", OpenMode::Create);
    for (uint8_t n = 0; n < 3; ++n) file.WriteAt(n * kRecord, record(n + 1));
    EXPECT_EQ(file.Size(), 3 * kRecord);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
  }
  DosFile file = DosFile::Open("person.dat", OpenMode::ReadWrite);
  EXPECT_EQ(file.HostName(), Host("PERSON.DAT"));
  std::vector<uint8_t> buffer(kRecord);
  EXPECT_EQ(file.ReadAt(kRecord, buffer), kRecord);
  EXPECT_EQ(buffer, record(2));
  EXPECT_EQ(file.ReadAt(2 * kRecord + 100, buffer), kRecord - 100);  // short at the end
  EXPECT_EQ(file.ReadAt(3 * kRecord, buffer), 0u);
  file.WriteAt(kRecord, record(9));      // in place, nothing else changes
  file.WriteAt(5 * kRecord, record(7));  // beyond the end: the gap reads as zeros
  EXPECT_EQ(file.Size(), 6 * kRecord);
  EXPECT_EQ(file.ReadAt(4 * kRecord, buffer), kRecord);
  EXPECT_EQ(buffer, record(0));
  file.Truncate(2 * kRecord);
  EXPECT_EQ(file.Size(), 2 * kRecord);
  file.Close();

  std::string host = ReadHostFile("PERSON.DAT");
  ASSERT_EQ(host.size(), 2 * kRecord);
  EXPECT_EQ(host[0], 1);
  EXPECT_EQ(host[kRecord], 9);

  DosFile appended = DosFile::Open("PERSON.DAT", OpenMode::Append);
  EXPECT_EQ(appended.Size(), 2 * kRecord);
  DosFile reader = DosFile::Open("PERSON.DAT", OpenMode::Read);
  EXPECT_NE(ThrownDosError([&] { reader.WriteAt(0, record(5)); }), 0);
  DosFile closed;
  EXPECT_EQ(ThrownDosError([&] { closed.ReadAt(0, buffer); }), 6);
}

TEST_F(DosFileTest, FullDiskGivesWriteError101) {
  // /dev/full fails every write with ENOSPC, as a full disk does.
  std::filesystem::create_symlink("/dev/full", root_ / "FULL.DAT");
  DosFile file = DosFile::Open("FULL.DAT", OpenMode::ReadWrite);
  EXPECT_EQ(ThrownDosError([&] { file.WriteAt(0, Bytes("record")); }), 101);
  // A device is no file that a whole-file replacement may take the place of.
  EXPECT_EQ(ThrownDosError([] { ReplaceWholeFile("full.dat", "x"); }), 5);

  TextWriter writer = TextWriter::Create("FULL.DAT");
  writer.WriteLine("0 HEAD");  // buffered: the failure shows at the flush
  EXPECT_EQ(ThrownDosError([&] { writer.Flush(); }), 101);
  writer.WriteLine("0 TRLR");
  EXPECT_EQ(ThrownDosError([&] { writer.Close(); }), 101);

  // The same through a drive mapped onto the device directory.
  setenv("KINSTEAD_DRIVE_F", "/dev", 1);
  ResetPlatform();
  EXPECT_EQ(ThrownDosError([] {
              TextWriter out = TextWriter::Append("F:\\FULL");
              out.Write(std::string(100000, 'x'));  // more than the buffer holds
            }),
            101);
  EXPECT_EQ(ThrownDosError([] {
              TextWriter out = TextWriter::Create("F:\\FULL");
              out.WriteLine("1 NAME");
              out.Close();
            }),
            101);
  {
    TextWriter quiet = TextWriter::Create("F:\\FULL");
    quiet.WriteLine("dropped");
  }  // the destructor's failed flush does not throw
}

TEST_F(DosFileTest, TextReaderSplitsLinesAtEveryKindOfEnding) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t maxLength;
    std::vector<std::string> lines;
  };
  const std::string line300(300, 'a');
  const std::vector<Case> cases = {
      {"CR LF", "0 HEAD\r\n1 SOUR KS\r\n", 255, {"0 HEAD", "1 SOUR KS"}},
      {"LF", "A\nB\n", 255, {"A", "B"}},
      {"CR", "A\rB\r", 255, {"A", "B"}},
      {"mixed", "A\r\nB\nC\rD", 255, {"A", "B", "C", "D"}},
      {"empty lines", "A\r\n\r\nB\n\n", 255, {"A", "", "B", ""}},
      {"LF CR is two endings", "A\n\rB", 255, {"A", "", "B"}},
      {"no final ending", "LAST", 255, {"LAST"}},
      {"empty file", "", 255, {}},
      {"ending only", "\r\n", 255, {""}},
      {"NUL and binary bytes",
       std::string("A\0B\x1a\xff\r\n", 7),
       255,
       {std::string("A\0B\x1a\xff", 5)}},
      {"300 characters", line300 + "\r\nNEXT\r\n", 255, {line300.substr(0, 255), "NEXT"}},
      {"cut at the end of the file", line300, 255, {line300.substr(0, 255)}},
      {"a short maximum", "ABCDEF\r\nGH\r\n", 3, {"ABC", "GH"}},
  };
  for (const Case& c : cases) {
    MakeHostFile("case.txt", c.bytes);
    EXPECT_THAT(ReadLines("CASE.TXT", c.maxLength), ElementsAreArray(c.lines)) << c.what;
  }
}

TEST_F(DosFileTest, TextReaderCutsAMillionCharacterLine) {
  MakeHostFile("long.txt", std::string(1000000, 'x') + "\r\nNEXT\r\nEND");
  EXPECT_THAT(ReadLines("LONG.TXT"),
              ElementsAreArray(std::vector<std::string>{std::string(255, 'x'), "NEXT", "END"}));
}

// A text file is read in as few host reads as its buffers need: one for a
// file that fits, none for an empty one, and none to find the end.
TEST_F(DosFileTest, TextReaderReadsEachBufferOfAFileInOneHostRead) {
  constexpr size_t kBlock = 64 * 1024;
  struct Case {
    const char* what;
    std::string bytes;
    int reads;
  };
  const std::vector<Case> cases = {
      {"empty", "", 0},
      {"a note of two lines", "Notes on Anna\r\nBorn 1850\r\n", 1},
      {"exactly one buffer", std::string(kBlock - 2, 'a') + "\r\n", 1},
      {"three buffers and a bit", std::string(3 * kBlock, 'b') + "\r\nEND", 4},
  };
  for (const Case& c : cases) {
    MakeHostFile("note.txt", c.bytes);
    int reads = 0;
    std::vector<std::string> lines;
    {
      FileFaultScope count([&reads](const FileCall& call) {
        if (call.kind == FileCallKind::Read) ++reads;
        return 0;
      });
      lines = ReadLines("NOTE.TXT", 4 * kBlock);
    }
    EXPECT_EQ(reads, c.reads) << c.what;
    std::string joined;
    for (const std::string& line : lines) joined += line + "\r\n";
    if (c.bytes.ends_with("END")) joined.resize(joined.size() - 2);
    EXPECT_EQ(joined, c.bytes) << c.what;
  }
}

TEST_F(DosFileTest, TextReaderJoinsALineEndingSplitAcrossItsBuffer) {
  constexpr size_t kBlock = 64 * 1024;
  const std::string before(kBlock - 1, 'a');  // the CR is the last byte of the first block
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"CR | LF", before + "\r\nB\r\n", {before, "B"}},
      {"CR | next line", before + "\rB", {before, "B"}},
      {"CR | end of file", before + "\r", {before}},
      {"line across the boundary", before + "bc\r\nD", {before + "bc", "D"}},
      {"LF | LF", before + "\n\n", {before, ""}},
  };
  for (const Case& c : cases) {
    MakeHostFile("block.txt", c.bytes);
    EXPECT_THAT(ReadLines("BLOCK.TXT", 2 * kBlock), ElementsAreArray(c.lines)) << c.what;
  }
  MakeHostFile("block.txt", before + "\r\nB");
  TextReader reader = TextReader::Open("BLOCK.TXT");
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line, 2 * kBlock));
  EXPECT_EQ(reader.Position(), kBlock + 1);
  EXPECT_FALSE(reader.AtEnd());
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "B");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_FALSE(reader.ReadLine(line));
  EXPECT_EQ(line, "");
}

TEST_F(DosFileTest, TextWriterEndsLinesWithCrLfAndAppends) {
  {
    TextWriter writer = TextWriter::Create("OUT.GED");
    writer.WriteLine("0 HEAD");
    writer.Write("1 SO");
    writer.Write("UR");
    writer.WriteLine("");
    EXPECT_EQ(writer.BytesWritten(), 16u);
    writer.Close();
  }
  EXPECT_EQ(ReadHostFile("OUT.GED"), "0 HEAD\r\n1 SOUR\r\n");
  {
    TextWriter writer = TextWriter::Append("out.ged");
    writer.WriteLine("0 TRLR");
  }  // the destructor flushes
  EXPECT_EQ(ReadHostFile("OUT.GED"), "0 HEAD\r\n1 SOUR\r\n0 TRLR\r\n");
  {
    TextWriter writer = TextWriter::Append("NEW.NOT");  // created when missing
    writer.WriteLine("note");
    writer.Close();
  }
  EXPECT_EQ(ReadHostFile("NEW.NOT"), "note\r\n");
  {
    TextWriter writer = TextWriter::Create("FIRST.TXT");
    writer.WriteLine("first");
    writer = TextWriter::Create("SECOND.TXT");  // the first is flushed and closed
    writer.WriteLine("second");
  }
  EXPECT_EQ(ReadHostFile("FIRST.TXT"), "first\r\n");
  EXPECT_EQ(ReadHostFile("SECOND.TXT"), "second\r\n");
}

TEST_F(DosFileTest, LargeTextOutputReadsBackLineByLine) {
  std::string expected;
  {
    TextWriter writer = TextWriter::Create("BIG.TXT");
    for (int n = 0; n < 100000; ++n) {
      std::string line = "2 NOTE line " + std::to_string(n);
      writer.WriteLine(line);
      expected += line + "\r\n";
    }
    std::string block(200000, 'z');  // one write larger than the buffer
    writer.WriteLine(block);
    expected += block + "\r\n";
    EXPECT_EQ(writer.BytesWritten(), expected.size());
    writer.Close();
  }
  EXPECT_EQ(ReadHostFile("BIG.TXT"), expected);
  auto lines = ReadLines("BIG.TXT", 300000);
  ASSERT_EQ(lines.size(), 100001u);
  EXPECT_EQ(lines[0], "2 NOTE line 0");
  EXPECT_EQ(lines[77777], "2 NOTE line 77777");
  EXPECT_EQ(lines[100000].size(), 200000u);
}

TEST_F(DosFileTest, WholeFilesRoundTripEveryByte) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7);
  ReplaceWholeFile("KSGED.DAT", bytes);
  EXPECT_EQ(ReadHostFile("KSGED.DAT"), bytes);
  EXPECT_EQ(ReadWholeFile("ksged.dat"), bytes);
  ReplaceWholeFile("KSGED.DAT", "short");
  EXPECT_EQ(ReadWholeFile("KSGED.DAT"), "short");
  EXPECT_EQ(ReadWholeFile("MISSING.DAT"), std::nullopt);
  EXPECT_EQ(ThrownDosError([] { ReplaceWholeFile("NODIR\\X.DAT", "x"); }), 3);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The test hook makes host calls fail as the host would, with the DOS error
// the real failure gives, and leaves the file as such a failure leaves it.
TEST_F(DosFileTest, InjectedFaultsFailLikeTheHost) {
  MakeHostFile("data.dat", "0123456789");
  struct Case {
    const char* what;
    FileCallKind kind;
    int err;
    std::function<void()> run;
    int dosError;
  };
  const Case cases[] = {
      {"read-only media refuse a write open", FileCallKind::Open, EROFS,
       [] { DosFile::Open("DATA.DAT", OpenMode::ReadWrite); }, 150},
      {"read-only media refuse a create", FileCallKind::Open, EROFS,
       [] { DosFile::Open("DATA.DAT", OpenMode::Create); }, 150},
      {"full disk", FileCallKind::Write, ENOSPC,
       [] { DosFile::Open("DATA.DAT", OpenMode::ReadWrite).WriteAt(2, Bytes("xx")); }, 101},
      {"failing disk", FileCallKind::Read, EIO,
       [] {
         std::vector<uint8_t> out(4);
         DosFile::Open("DATA.DAT", OpenMode::Read).ReadAt(0, out);
       },
       100},
      {"cut on read-only media", FileCallKind::Truncate, EROFS,
       [] { DosFile::Open("DATA.DAT", OpenMode::ReadWrite).Truncate(3); }, 150},
  };
  for (const Case& c : cases) {
    // Opening for reading stays possible, as on read-only media.
    FileFaultScope faults([&](const FileCall& call) {
      if (call.kind != c.kind) return 0;
      return call.kind == FileCallKind::Open && call.mode == OpenMode::Read ? 0 : c.err;
    });
    EXPECT_EQ(ThrownDosError(c.run), c.dosError) << c.what;
    EXPECT_EQ(ReadHostFile("data.dat"), "0123456789") << c.what;
  }
  // Without the hook the same calls go through.
  std::vector<uint8_t> out(4);
  EXPECT_EQ(DosFile::Open("DATA.DAT", OpenMode::Read).ReadAt(0, out), 4u);
}

// A disk that fills up in the middle of a write takes its first bytes: the
// hook says how many, and the write fails after them.
TEST_F(DosFileTest, AFaultCanLetTheFirstBytesOfAWriteThrough) {
  MakeHostFile("data.dat", "0123");
  FileFaultScope faults([](const FileCall& call) {
    if (call.kind != FileCallKind::Write) return 0;
    *call.bytesBeforeFault = 3;
    return ENOSPC;
  });
  EXPECT_EQ(ThrownDosError(
                [] { DosFile::Open("DATA.DAT", OpenMode::ReadWrite).WriteAt(2, Bytes("abcdef")); }),
            101);
  EXPECT_EQ(ReadHostFile("data.dat"), "01abc");
}

// A replacement takes the old file's place only once it is whole: every way
// it can fail before that leaves the old file as it was and no new file
// behind (the directory holds exactly the old names).
TEST_F(DosFileTest, AReplacementTakesThePlaceOnlyWhenWhole) {
  // 200 lines of 1,000 bytes: more than the text buffer holds, so the file
  // is written in several blocks.
  const std::string line(998, 'n');
  std::string lines;
  for (int n = 0; n < 200; ++n) lines += line + "\r\n";
  const auto writeLines = [&line](TextWriter& out) {
    for (int n = 0; n < 200; ++n) out.WriteLine(line);
  };
  struct Case {
    const char* what;
    FileCallKind failing;
    int err;  // 0: no fault
    std::function<void()> run;
    int dosError;        // 0: the replacement succeeds ...
    std::string result;  // ... and the file holds this
  };
  const Case cases[] = {
      {"whole file", FileCallKind::Open, 0, [] { ReplaceWholeFile("old.txt", "new"); }, 0, "new"},
      {"text writer", FileCallKind::Open, 0,
       [&] {
         TextWriter out = TextWriter::Replace("OLD.TXT");
         writeLines(out);
         out.Close();
       },
       0, lines},
      {"full disk after some bytes", FileCallKind::Write, ENOSPC,
       [&] {
         TextWriter out = TextWriter::Replace("OLD.TXT");
         writeLines(out);
         out.Close();
       },
       101, "old"},
      {"failing rename", FileCallKind::Rename, EIO, [] { ReplaceWholeFile("OLD.TXT", "new"); }, 162,
       "old"},
      {"dropped before Close", FileCallKind::Open, 0,
       [&] {
         TextWriter out = TextWriter::Replace("OLD.TXT");
         writeLines(out);
         FailDos(101, "a failure in the program that writes it");
       },
       101, "old"},
  };
  const auto modes = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                     std::filesystem::perms::group_read;
  for (const Case& c : cases) {
    MakeHostFile("old.txt", "old");
    std::filesystem::permissions(root_ / "old.txt", modes);
    FileFaultScope faults([&](const FileCall& call) {
      // The first 64 KiB reach the disk, the next write finds it full.
      const bool late = call.kind != FileCallKind::Write || call.offset > 0;
      return c.err != 0 && call.kind == c.failing && late ? c.err : 0;
    });
    if (c.dosError == 0)
      c.run();
    else
      EXPECT_EQ(ThrownDosError(c.run), c.dosError) << c.what;
    EXPECT_THAT(HostNames(""), ::testing::ElementsAre("old.txt")) << c.what;
    EXPECT_EQ(ReadHostFile("old.txt"), c.result) << c.what;
    EXPECT_EQ(std::filesystem::status(root_ / "old.txt").permissions(), modes) << c.what;
  }
}

// What an ending signal's handler does: the new files of the replacements in
// progress go, the old files stay, and a committed replacement is left alone.
TEST_F(DosFileTest, AnEndingSignalRemovesTheNewFilesInProgress) {
  MakeHostFile("a.txt", "old a");
  ReplaceWholeFile("DONE.TXT", "done");
  FileReplacement a = FileReplacement::Begin("A.TXT");
  a.File().WriteAt(0, Bytes("half"));
  TextWriter b = TextWriter::Replace("B.TXT");
  b.WriteLine("half");
  b.Flush();
  EXPECT_EQ(HostNames("").size(), 4u);  // two hidden new files beside the old ones
  RemovePendingReplacementFiles();
  EXPECT_THAT(HostNames(""), ::testing::ElementsAre("DONE.TXT", "a.txt"));
  EXPECT_EQ(ReadHostFile("a.txt"), "old a");
  EXPECT_EQ(ReadHostFile("DONE.TXT"), "done");
}

TEST_F(DosFileTest, WhatAReplacementRefuses) {
  MakeHostFile("ro.txt", "keep");
  std::filesystem::permissions(root_ / "ro.txt", std::filesystem::perms::owner_read);
  MakeHostDir("Sub");
  struct Case {
    const char* path;
    int dosError;
  };
  const Case cases[] = {
      {"RO.TXT", 5},        // read-only, as DOS keeps it
      {"SUB", 5},           // a directory
      {"C:\\", 5},          // a drive root
      {"NODIR\\X.TXT", 3},  // a directory that does not exist
      {"..\\X.TXT", 3},     // above the drive root
      {"*.TXT", 3},         // a wildcard is no name
      {"Q:\\X.TXT", 3},     // a drive that is not mapped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThrownDosError([&] { ReplaceWholeFile(c.path, "x"); }), c.dosError) << c.path;
    EXPECT_EQ(NewFileProblem(c.path), c.dosError) << c.path;
  }
  EXPECT_EQ(ReadHostFile("ro.txt"), "keep");
  EXPECT_THAT(HostNames(""), ::testing::ElementsAre("Sub", "ro.txt"));
}

// Record 0 rewritten in a file that holds more keeps the rest; a missing file
// is made of the record alone.
TEST_F(DosFileTest, ReplacingTheStartKeepsTheRest) {
  MakeHostFile("conf.dat", "0123456789");
  ReplaceFileStart("CONF.DAT", Bytes("abc"));
  EXPECT_EQ(ReadHostFile("conf.dat"), "abc3456789");
  ReplaceFileStart("NEW.DAT", Bytes("abc"));
  EXPECT_EQ(ReadHostFile("NEW.DAT"), "abc");
}

}  // namespace
}  // namespace platform
