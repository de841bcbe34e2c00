#include "tui/file_browser.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/headless_backend.h"
#include "platform/key_codes.h"
#include "platform/terminal.h"
#include "tests/support/headless_toolkit.h"
#include "tests/support/temp_program_dir.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/toolkit.h"

namespace tui {
namespace {

namespace fs = std::filesystem;

// Drive C: is a temporary directory; the program runs in C:\WORK.
class FileBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    term_ = &test_support::StartHeadlessToolkit();
    dir_.emplace("ks_browser_");
    root_ = dir_->Root();
    fs::create_directories(root_ / "WORK");
    dir_->MapDrive('C', "");
    dir_->MapDrive('D', "DDRIVE");
    fs::current_path(root_ / "WORK");
    platform::ResetPlatform();
  }

  void TearDown() override { dir_.reset(); }

  void MakeFile(const fs::path& relative, size_t size = 10) {
    test_support::WriteHostFile(root_ / relative, std::string(size, 'x'));
  }
  void MakeDirectory(const fs::path& relative) { fs::create_directories(root_ / relative); }
  void SetTime(const fs::path& relative, int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    std::time_t when = std::mktime(&t);
    utimbuf times{when, when};
    ASSERT_EQ(utime((root_ / relative).c_str(), &times), 0);
  }

  // Keys by name; "#n" presses the extended code n.
  void Keys(const std::vector<std::string_view>& names) {
    for (std::string_view name : names) {
      if (name.size() > 1 && name[0] == '#') {
        auto code = static_cast<uint8_t>(std::stoi(std::string(name.substr(1))));
        // 128-133 arrive as characters; the other codes as extended keys.
        term_->Press({code, code >= 128 && code <= 133});
      } else
        term_->Script({name});
    }
  }

  // Records the screen each time the program reads one of these keys (the
  // first time it is read).
  void ShootAt(std::vector<uint8_t> codes) {
    Keyboard().keyHook = [this, codes](uint8_t& key) {
      for (uint8_t code : codes)
        if (key == code && !shots_.contains(code)) shots_[code] = Grid();
    };
  }
  const platform::ScreenGrid& Shot(uint8_t code) {
    EXPECT_TRUE(shots_.contains(code)) << "no screen at key " << int(code);
    return shots_[code];
  }
  static std::string Text(const platform::ScreenGrid& grid, int column, int row, int length) {
    std::string out;
    for (int c = column; c < column + length; ++c) out += static_cast<char>(grid.At(c, row).ch);
    return out;
  }
  static const platform::ScreenGrid& Grid() { return platform::TheDisplay().grid; }
  // One entry of the wide layout: blank, name.extension in 12, blank.
  static std::string WideCell(const std::string& base, const std::string& extension) {
    std::string name = base;
    name.resize(8, ' ');
    name += "." + extension;
    name.resize(12, ' ');
    return " " + name + " ";
  }

  struct Outcome {
    std::string name;
    int code;
  };
  Outcome Pick(std::string_view pattern) {
    Outcome out{"left over", -1};
    PickFile(pattern, out.name, out.code);
    EXPECT_EQ(term_->Pending(), 0u);
    return out;
  }

  platform::HeadlessBackend* term_ = nullptr;
  std::optional<test_support::TempProgramDir> dir_;
  fs::path root_;
  std::map<uint8_t, platform::ScreenGrid> shots_;
};

TEST_F(FileBrowserTest, ListsSubdirectoriesThenMatchingFilesWithThePanel) {
  MakeDirectory("WORK/SUBA");
  MakeDirectory("WORK/SUBB");
  MakeFile("WORK/A.GED", 100);
  MakeFile("WORK/B.GED", 50);
  MakeFile("WORK/C.TXT", 7);
  FillRect(1, 1, 80, 25, 7, 0);
  WriteText(10, 10, 14, 2, "the caller's screen");
  CursorNormal();
  MoveCursor(7, 8);
  const platform::ScreenGrid before = Grid();

  ShootAt({keys::kEsc});
  term_->Script({"Esc"});
  Outcome out = Pick("*.GED");
  EXPECT_EQ(out.code, kPickEscaped);
  EXPECT_EQ(out.name, "");

  const platform::ScreenGrid& s = Shot(keys::kEsc);
  EXPECT_EQ(Text(s, 4, 2, 14), "File Directory");
  EXPECT_EQ(Text(s, 3, 3, 15), " C:\\WORK\\*.GED ");
  EXPECT_EQ(Text(s, 2, 4, 56), WideCell("..", "") + WideCell("SUBA", "") + WideCell("SUBB", "") +
                                   WideCell("A", "GED"));
  EXPECT_EQ(Text(s, 2, 5, 14), WideCell("B", "GED"));
  EXPECT_EQ(Text(s, 60, 5, 15), "Matching files:");
  EXPECT_EQ(Text(s, 60, 6, 2), "2 ");
  EXPECT_EQ(Text(s, 60, 9, 4), "150 ");
  EXPECT_EQ(Text(s, 60, 12, 2), "3 ");
  EXPECT_EQ(Text(s, 60, 14, 18), "Files are shown in");
  EXPECT_EQ(s.At(3, 4).attr, MakeAttr(Black, Cyan));     // ".." highlighted
  EXPECT_EQ(s.At(17, 4).attr, MakeAttr(Yellow, Black));  // a directory
  EXPECT_EQ(s.At(45, 4).attr, MakeAttr(White, Black));   // a file
  EXPECT_EQ(s.At(60, 5).attr, MakeAttr(Yellow, Blue));
  EXPECT_EQ(s.At(60, 14).attr, MakeAttr(LightGray, Blue));
  EXPECT_EQ(s.At(1, 1).ch, 201);
  EXPECT_TRUE(s.cursor.Hidden());
  // The caller's screen and cursor come back.
  EXPECT_EQ(Grid().cells, before.cells);
  EXPECT_EQ(Grid().cursor, before.cursor);
}

TEST_F(FileBrowserTest, DetailLayoutShowsSizeDateTimeAndAttributes) {
  MakeDirectory("WORK/OLD");
  MakeFile("WORK/FAMILY.GED", 1234);
  SetTime("WORK/FAMILY.GED", 1991, 3, 5, 14, 7);
  MakeFile("WORK/README", 3);
  SetTime("WORK/README", 2001, 12, 31, 12, 30);
  ShootAt({' ', keys::kEsc});
  term_->Script({" ", "Esc"});
  Outcome out = Pick("*.*");
  EXPECT_EQ(out.code, kPickEscaped);

  // Wide: a file without extension keeps its dot.
  EXPECT_EQ(Text(Shot(' '), 2, 4, 56), WideCell("..", "") + WideCell("OLD", "") +
                                           WideCell("FAMILY", "GED") + WideCell("README", ""));
  const platform::ScreenGrid& s = Shot(keys::kEsc);
  // name 12, size 10, 5 blanks, date, 4 blanks, time, 2 blanks, "RHSA".
  EXPECT_EQ(Text(s, 3, 6, 54), "FAMILY  .GED" + std::string(6, ' ') + "1234" + std::string(5, ' ') +
                                   "Mar 05,1991" + std::string(4, ' ') + " 2:07p" +
                                   std::string(2, ' ') + "   A");
  EXPECT_EQ(Text(s, 3, 7, 54), "README  .   " + std::string(9, ' ') + "3" + std::string(5, ' ') +
                                   "Dec 31,2001" + std::string(4, ' ') + "12:30a" +
                                   std::string(2, ' ') + "   A");
  EXPECT_EQ(Text(s, 3, 5, 22), "OLD     .   " + std::string(5, ' ') + "<DIR>");
  EXPECT_EQ(Text(s, 2, 8, 20), std::string(20, ' '));
}

struct MoveCase {
  const char* name;
  std::vector<std::string_view> keys;  // then ENTER chooses the entry
  int entry;                           // 2..90: file F<entry - 1>.DAT
};

TEST_F(FileBrowserTest, HighlightMovesAndPagesThroughNinetyEntries) {
  // ".." and 89 files: entry i (from 2) is F<i - 1>.DAT.
  for (int i = 1; i <= 89; ++i) {
    std::string n = std::to_string(100 + i).substr(1);
    MakeFile("WORK/F" + n + ".DAT");
  }
  auto repeat = [](std::string_view key, int times) {
    return std::vector<std::string_view>(static_cast<size_t>(times), key);
  };
  auto join = [](std::vector<std::string_view> a, const std::vector<std::string_view>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const MoveCase cases[] = {
      {"right alternative stops at the last column", join(repeat("Right", 3), {"#131"}), 4},
      {"right runs on to the next row", repeat("Right", 4), 5},
      {"left alternative stops at the first column", join(repeat("Right", 4), {"#130"}), 5},
      {"left alternative within a row", join(repeat("Right", 5), {"#130"}), 5},
      {"down from 86 goes to 90", join(repeat("Right", 85), {"Down"}), 90},
      {"down from 87 does nothing", join(repeat("Right", 86), {"Down"}), 87},
      {"down scrolls", repeat("Down", 21), 85},
      {"up", join(repeat("Down", 2), {"Up"}), 5},
      {"end of the row", {"End"}, 4},
      {"home of the row", {"Right", "Right", "Home", "Right"}, 2},
      {"page down to the last page", {"PgDn"}, 81},
      {"page down then up", {"PgDn", "Right", "PgUp"}, 2},
      {"ctrl-end", {"#245"}, 90},
      {"ctrl-end then ctrl-home", {"#245", "#247", "Right"}, 2},
      {"detail page down", {" ", "PgDn"}, 21},
      {"detail page down to the end", join({" "}, repeat("PgDn", 5)), 90},
      {"detail end", {" ", "End"}, 90},
      {"detail end then up", {" ", "End", "Up"}, 89},
      {"detail home goes back to the first page", {" ", "End", "Home", "Down"}, 2},
      {"toggling keeps the entry", join(repeat("Right", 85), {" "}), 86},
      {"toggling twice keeps the entry", join(repeat("Down", 10), {" ", " "}), 41},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    term_ = &platform::UseHeadless();
    Keys(c.keys);
    term_->Script({"Enter"});
    Outcome out = Pick("*.DAT");
    EXPECT_EQ(out.code, kPickChosen);
    EXPECT_EQ(out.name, "C:\\WORK\\F" + std::to_string(100 + c.entry - 1).substr(1) + ".DAT");
  }

  // The last page of the wide layout starts on a row boundary: entries 13..90.
  term_ = &platform::UseHeadless();
  shots_.clear();
  ShootAt({keys::kEsc});
  term_->Script({"PgDn", "Esc"});
  Pick("*.DAT");
  EXPECT_EQ(Text(Shot(keys::kEsc), 2, 4, 14), WideCell("F12", "DAT"));
  EXPECT_EQ(Text(Shot(keys::kEsc), 2, 23, 28), WideCell("F88", "DAT") + WideCell("F89", "DAT"));
}

TEST_F(FileBrowserTest, EnterOpensDirectoriesAndChoosesFiles) {
  MakeDirectory("WORK/SUBA");
  MakeFile("WORK/SUBA/X.GED");
  MakeFile("TOP.GED");
  struct Case {
    const char* name;
    std::vector<std::string_view> keys;
    std::string chosen;
  };
  const Case cases[] = {
      {"into a subdirectory", {"Right", "Enter", "Right", "Enter"}, "C:\\WORK\\SUBA\\X.GED"},
      // The root lists DDRIVE, WORK and TOP.GED.
      {"up through ..", {"Enter", "Right", "Right", "Enter"}, "C:\\TOP.GED"},
      {"alt-b backs up", {"Alt-B", "Right", "Right", "Enter"}, "C:\\TOP.GED"},
      {"a typed name goes into D", {"report", "Enter"}, "C:\\WORK\\REPORT"},
      {"a typed path is taken as it stands", {"D:\\OUT.GED", "Enter"}, "D:\\OUT.GED"},
      {"a typed pattern lists again", {"\\*.*", "Enter", "Right", "Right", "Enter"}, "\\TOP.GED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    term_ = &platform::UseHeadless();
    Keys(c.keys);
    Outcome out = Pick("*.GED");
    EXPECT_EQ(out.code, kPickChosen);
    EXPECT_EQ(out.name, c.chosen);
  }
}

TEST_F(FileBrowserTest, DirectoryAndPatternChangesShowInThePathLine) {
  MakeDirectory("WORK/SUBA");
  MakeFile("WORK/SUBA/X.GED");
  MakeFile("WORK/NOTES.TXT");
  struct Case {
    const char* name;
    std::string_view pattern;
    std::vector<std::string_view> keys;  // then ESC
    std::string path;
  };
  const Case cases[] = {
      {"a drive alone lists all its files", "*.GED", {"C:", "Enter"}, " C:\\WORK\\*.* "},
      {"a typed pattern", "*.GED", {"*.txt", "Enter"}, " C:\\WORK\\*.TXT "},
      {"alt-b in the root does nothing", "C:\\*.GED", {"Alt-B"}, " C:\\*.GED "},
      {"alt-b from WORK", "*.GED", {"Alt-B"}, " C:\\*.GED "},
      {"alt-c changes directory",
       "*.GED",
       {"Alt-C", "Alt-D", "C:\\WORK\\SUBA\\", "Enter"},
       " C:\\WORK\\SUBA\\*.* "},
      {"alt-c to an empty list goes back",
       "*.GED",
       {"Alt-C", "Alt-D", "C:\\NOPE\\*.*", "Enter"},
       " C:\\WORK\\*.GED "},
      {"alt-c left with esc", "*.GED", {"Alt-C", "Alt-D", "X", "Esc"}, " C:\\WORK\\*.GED "},
      {"a typed name left with esc", "*.GED", {"q", "Esc"}, " C:\\WORK\\*.GED "},
      {"a drive and a name in the pattern", "c:*.txt", {}, " C:\\WORK\\*.txt "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    term_ = &platform::UseHeadless();
    shots_.clear();
    Keys(c.keys);
    // F1 shows the screen to the key hook; a key closes the help; ESC ends.
    term_->Script({"F1", "x", "Esc"});
    ShootAt({keys::kF1});
    Outcome out = Pick(c.pattern);
    EXPECT_EQ(out.code, kPickEscaped);
    EXPECT_EQ(Text(Shot(keys::kF1), 3, 3, static_cast<int>(c.path.size())), c.path);
  }
}

TEST_F(FileBrowserTest, EmptyListAsksForAName) {
  MakeFile("WORK/A.GED");
  struct Case {
    const char* name;
    std::vector<std::string_view> keys;
    int code;
    std::string chosen;
  };
  const Case cases[] = {
      {"empty answer", {"Enter"}, kPickEmptyList, ""},
      {"esc", {"Esc"}, kPickEmptyList, ""},
      {"a name goes into D", {"new.ged", "Enter"}, kPickChosen, "D:\\NEW.GED"},
      {"a full name", {"C:\\OUT.GED", "Enter"}, kPickChosen, "C:\\OUT.GED"},
      {"a pattern that finds files",
       {"C:\\WORK\\*.GED", "Enter", "Right", "Enter"},
       kPickChosen,
       "C:\\WORK\\A.GED"},
      {"a drive that is empty asks again", {"D:", "Enter", "Enter"}, kPickEmptyList, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    term_ = &platform::UseHeadless();
    shots_.clear();
    ShootAt({keys::kEnter, keys::kEsc});
    Keys(c.keys);
    Outcome out = Pick("D:\\*.XYZ");
    EXPECT_EQ(out.code, c.code);
    EXPECT_EQ(out.name, c.chosen);
    const platform::ScreenGrid& s = shots_.begin()->second;
    EXPECT_EQ(Text(s, 3, 4, 13), "No files ... ");
    EXPECT_NE(Text(s, 13, 12, 55).find("  No files  - enter filename  "), std::string::npos);
  }
}

TEST_F(FileBrowserTest, DirectoryThatCannotBeSearchedGivesTheEmptyListPrompt) {
  term_->Script({"Enter"});
  Outcome out = Pick("C:\\NOPE\\*.GED");
  EXPECT_EQ(out.code, kPickEmptyList);
  EXPECT_EQ(out.name, "");
}

TEST_F(FileBrowserTest, KeyHelpOpensOverTheListAndCloses) {
  MakeFile("WORK/A.GED");
  ShootAt({'x', keys::kEsc});
  term_->Script({"F1", "x", "Esc"});
  Outcome out = Pick("*.GED");
  EXPECT_EQ(out.code, kPickEscaped);
  const platform::ScreenGrid& help = Shot('x');
  EXPECT_EQ(Text(help, 15, 6, 17), " Key Definitions ");
  EXPECT_EQ(Text(help, 15, 8, 40), "ALT-B = Backs up to the parent directory");
  EXPECT_EQ(Text(help, 15, 16, 39), "Character = Prompts for a search string");
  EXPECT_EQ(help.At(15, 8).attr, MakeAttr(Yellow, Red));
  EXPECT_EQ(help.At(21, 8).attr, MakeAttr(LightGray, Red));
  EXPECT_EQ(platform::ScreenText(help).find(" press any key to continue ") != std::string::npos,
            true);
  const platform::ScreenGrid& after = Shot(keys::kEsc);
  EXPECT_EQ(Text(after, 15, 6, 17), std::string(17, ' '));
  EXPECT_EQ(Text(after, 17, 4, 12), "A       .GED");
}

TEST_F(FileBrowserTest, MonochromeColours) {
  term_ = &platform::UseHeadless(false);
  ResetToolkit();
  MakeDirectory("WORK/SUBA");
  MakeFile("WORK/A.GED");
  ShootAt({keys::kEsc});
  term_->Script({"Esc"});
  Pick("*.GED");
  const platform::ScreenGrid& s = Shot(keys::kEsc);
  EXPECT_EQ(s.At(3, 4).attr, MakeAttr(Black, LightGray));
  EXPECT_EQ(s.At(17, 4).attr, MakeAttr(LightGray, Black));
  EXPECT_EQ(s.At(4, 2).attr, MakeAttr(Black, LightGray));
  EXPECT_EQ(s.At(4, 24).attr, MakeAttr(Black, LightGray));
  EXPECT_EQ(s.At(60, 5).attr, MakeAttr(White, Black));
}

// The extension rule of the file-name prompts: only a "." in the last part
// of the name counts.
TEST(FileNameExtension, OnlyTheLastPartOfTheNameCounts) {
  struct Case {
    std::string typed;
    bool hasExtension;
    std::string named;
  };
  const Case cases[] = {
      {"SMITH", false, "SMITH.GED"},
      {"SMITH.TXT", true, "SMITH.TXT"},
      {"..\\..\\ESC", false, "..\\..\\ESC.GED"},
      {".\\FAM", false, ".\\FAM.GED"},
      {"OLD.DIR\\FAM", false, "OLD.DIR\\FAM.GED"},
      {"OLD.DIR/FAM", false, "OLD.DIR/FAM.GED"},
      {"C:FAM", false, "C:FAM.GED"},
      {"C:", false, "C:"},                // a drive: no name to extend
      {"OLD.DIR\\", false, "OLD.DIR\\"},  // a directory
      {".GED", true, ".GED"},
      {std::string(48, 'A'), false, std::string(48, 'A') + ".G"},  // cut to 50
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasExtension(c.typed), c.hasExtension) << c.typed;
    EXPECT_EQ(WithDefaultExtension(c.typed, ".GED", 50), c.named) << c.typed;
  }
}

}  // namespace
}  // namespace tui
