/*
 * Runs a full-screen file picker over a DOS directory. PickFile saves the screen, lists the given
 * pattern and then feeds keys to a Browser until a name is chosen or the user leaves. SplitPattern
 * turns a pattern into a directory and a mask, List reads and draws them, and the key handlers
 * change the first, last and current positions and redraw what moved. Positions count from 1, and
 * all three are 0 while the list is empty. EmptyListPrompt therefore has to run before HandleKey,
 * which expects a current entry.
 */
#include "tui/file_browser.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/key_codes.h"
#include "platform/screen_grid.h"
#include "text/text_utils.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace tui {

namespace {

// Twenty rows fill the list area from kListTop 4 to kListBottom 23; change these together.
constexpr int kRowsPerPage = 20;
constexpr int kWideColumns = 4;
constexpr int kListTop = 4;
constexpr int kListLeft = 2;
constexpr int kListRight = 57;
constexpr int kListBottom = 23;
constexpr int kPanelColumn = 60;
// A blank, the 12 characters of WideText and a blank. Four such entries take 56 columns, exactly
// kListLeft 2 to kListRight 57.
constexpr int kEntrySpacing = 14;
constexpr uint8_t kFileSearchMask = platform::kAttrReadOnly | platform::kAttrArchive;
constexpr uint8_t kAltB = keys::AltLetter('B');
constexpr uint8_t kAltC = keys::AltLetter('C');
constexpr char kLeftTriangle = 17;

constexpr std::string_view kFooterText =
    "F1=Help  ALT-B=Parent dir  ALT-C=Change dir  SPACE=Toggle disp  ESC=Exit";

bool IsDirectory(const DirectoryEntry& entry) {
  // Tests for equality, not for the bit, so an entry with further attribute bits does not count as
  // a directory here. ReadList uses the same test when it collects directories.
  return entry.attributes == platform::kAttrDirectory;
}

bool EndsWith(std::string_view text, char c) {
  return !text.empty() && text.back() == c;
}

std::string WithBackslash(std::string text) {
  if (!EndsWith(text, '\\')) text += '\\';
  return text;
}

// The parent of a directory text: without its final "\", up to and including
// the last remaining "\".
std::string ParentOf(std::string directory) {
  // "C:\A\B\" becomes "C:\A\". A root such as "C:\" has no backslash left after the first step and
  // gives an empty string, so callers keep roots away.
  if (EndsWith(directory, '\\')) directory.pop_back();
  size_t last = directory.rfind('\\');
  return last == std::string::npos ? std::string{} : directory.substr(0, last + 1);
}

std::string FullName(const DirectoryEntry& entry) {
  return entry.extension.empty() ? entry.name : entry.name + "." + entry.extension;
}

std::string WideText(const DirectoryEntry& entry) {
  // Pads the name to 8 so that the dots line up in a column: README and TXT give "README  .TXT".
  return text::JustifyLeft(text::JustifyLeft(entry.name, 8) + "." + entry.extension, 12);
}

std::string TwoDigits(int n, char fill) {
  return text::JustifyRight(std::to_string(n), 2, fill);
}

// The fields add up to 54 characters with a valid month and a four-digit year; the blanks
// DrawEntry puts around them make 56, the full width of the list.
std::string DetailText(const DirectoryEntry& entry) {
  static constexpr std::string_view kMonths[] = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                                                 "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};
  const platform::DosDateTime& t = entry.time;
  std::string text = WideText(entry);
  text += text::JustifyRight(IsDirectory(entry) ? "<DIR>" : std::to_string(entry.size), 10);
  text += "     ";
  // A month outside 1 to 12 would index past the table; it is left out, and the rest of the line
  // moves four columns to the left.
  if (t.month >= 1 && t.month <= 12) text += kMonths[t.month - 1];
  text += TwoDigits(t.day, '0') + "," + std::to_string(t.year) + "    ";
  bool afternoon = t.hour > 12;
  text += TwoDigits(afternoon ? t.hour - 12 : t.hour, ' ') + ":" + TwoDigits(t.minute, '0') +
          (afternoon ? "p" : "a") + "  ";
  text += (entry.attributes & platform::kAttrReadOnly) ? 'R' : ' ';
  text += (entry.attributes & platform::kAttrHidden) ? 'H' : ' ';
  text += (entry.attributes & platform::kAttrSystem) ? 'S' : ' ';
  text += (entry.attributes & platform::kAttrArchive) ? 'A' : ' ';
  return text;
}

DirectoryEntry FromDirEntry(const platform::DirEntry& found, int index) {
  DirectoryEntry entry;
  // The parent entry keeps its dots in name with an empty extension, because Enter recognises it
  // by comparing name with "..".
  if (found.name == "..") {
    entry.name = "..";
  } else {
    entry.name = found.base;
    entry.extension = found.extension;
  }
  // A directory holds no bytes of its own, as DOS reports it.
  entry.size = (found.attributes & platform::kAttrDirectory) ? 0 : found.size;
  entry.time = found.modified;
  entry.attributes = found.attributes;
  entry.index = index;
  return entry;
}

bool HasWildcard(std::string_view text) {
  return text.find('*') != std::string_view::npos || text.find('?') != std::string_view::npos;
}

bool HasPathPart(std::string_view text) {
  return text.find('\\') != std::string_view::npos || text.find(':') != std::string_view::npos;
}

// Puts the whole screen and the cursor back when the browser ends, however
// it ends.
class ScreenKeeper {
 public:
  // The snapshot is taken on construction, so the keeper must exist before the browser draws or
  // hides the cursor. Restore may be called in between as well, as ToggleLayout does.
  ScreenKeeper()
      : cells_(SaveRect(1, 1, platform::kScreenColumns, Screen().screenRows)),
        cursor_(GetCursor()) {}
  ~ScreenKeeper() {
    Restore();
    MoveCursor(cursor_.column, cursor_.row);
    SetCursorShape(cursor_.start, cursor_.end);
  }
  void Restore() const { RestoreRect(1, 1, platform::kScreenColumns, Screen().screenRows, cells_); }
  // A copy would put the old screen back a second time, over whatever was drawn since.
  ScreenKeeper(const ScreenKeeper&) = delete;
  ScreenKeeper& operator=(const ScreenKeeper&) = delete;

 private:
  std::vector<Cell> cells_;
  CursorInfo cursor_;
};

struct Browser {
  Browser(const FileBrowserColours& c, const ScreenKeeper& s) : colours(c), screen(s) {}

  // Both references must outlive the browser; PickFile declares the keeper first, so it is
  // destroyed last.
  const FileBrowserColours& colours;
  const ScreenKeeper& screen;
  std::string startDirectory;
  std::string workingPattern;
  std::string directory;  // D, always ending in "\"
  std::string mask;       // M
  std::vector<DirectoryEntry> list;
  int directories = 0;
  uint32_t totalBytes = 0;
  bool wide = true;
  int perRow = kWideColumns;             // K
  // Positions in list counted from 1: position i is list[i - 1]. They must be set again whenever
  // list or perRow changes.
  int first = 0, last = 0, current = 0;  // F, L, C
  std::string chosen;
  int code = kPickChosen;
  bool done = false;

  int Count() const { return static_cast<int>(list.size()); }
  int PageSize() const { return kRowsPerPage * perRow; }
  // With four columns, positions 1, 5, 9 open a row and 4, 8, 12 close it. A remainder by 1 is
  // never 1, hence the separate test for the single column, where each entry is both first and
  // last in its row.
  bool InFirstColumn(int i) const { return perRow == 1 || i % perRow == 1; }
  bool InLastColumn(int i) const { return i % perRow == 0; }

  // --- patterns ---

  void SplitPattern(const std::string& pattern) {
    // The cases are tried in order. "*.TXT" takes the start directory, whatever directory is on
    // show; "C:\DOS\" takes the mask "*.*"; "D:*.PAS" takes the current directory of drive D; and
    // "C:\DOS\*.EXE" is cut after its last backslash into "C:\DOS\" and "*.EXE".
    size_t backslash = pattern.rfind('\\');
    size_t colon = pattern.find(':');
    bool noBackslash = backslash == std::string::npos;
    if (noBackslash && colon == std::string::npos) {
      mask = pattern;
      directory = WithBackslash(startDirectory);
    } else if (EndsWith(pattern, '\\')) {
      mask = "*.*";
      directory = pattern;
    } else if (noBackslash && colon == 1) {
      mask = pattern.substr(2);
      char drive = static_cast<char>(text::UpperText(pattern.substr(0, 1))[0]);
      std::string driveDirectory = platform::CurrentDirectory(drive);
      // When the drive yields no current directory, the start directory stands in, so directory
      // does not become a bare backslash.
      directory = WithBackslash(driveDirectory.empty() ? startDirectory : driveDirectory);
    } else {
      size_t from = noBackslash ? 0 : backslash + 1;
      // Twelve characters hold a full 8.3 name: 8, the dot and 3.
      mask = pattern.substr(from, 12);
      directory = pattern.substr(0, from);
    }
  }

  // --- drawing ---

  void DrawFrame() const {
    const FileBrowserColours& c = colours;
    // The box comes first because the fills, the line and the texts are laid over it.
    DrawBox(1, 1, 80, 25, c.frameFg, c.frameBg, 2);
    FillRect(kListLeft, kListTop, kListRight, kListBottom, c.fileFg, c.listBg);
    DrawHLine(2, 79, 3, c.frameFg, c.frameBg, 2);
    FillRect(3, 2, 78, 2, c.titleFg, c.titleBg);
    WriteText(4, 2, c.titleFg, c.titleBg, "File Directory");
    FillRect(3, 24, 78, 24, c.footerFg, c.footerBg);
    WriteText(4, 24, c.footerFg, c.footerBg, kFooterText);
  }

  void DrawPathLine() const {
    std::string path = " " + directory + mask + " ";
    // Cuts from the left so that the mask at the end stays readable: the triangle and the last 75
    // characters make 76.
    if (path.size() > 77) path = std::string(1, kLeftTriangle) + text::RightPart(path, 75);
    WriteText(3, 3, colours.frameFg, colours.frameBg, path);
  }

  void DrawPanel() const {
    const FileBrowserColours& c = colours;
    auto label = [&c](int row, std::string_view text) {
      WriteText(kPanelColumn, row, c.labelFg, c.labelBg, text);
    };
    auto value = [&c](int row, int64_t n) {
      WriteText(kPanelColumn, row, c.frameFg, c.frameBg, std::to_string(n));
    };
    label(5, "Matching files:");
    // Directories stand in the same list as the files, so they are taken off here and counted
    // below.
    value(6, Count() - directories);
    label(8, "Total bytes:");
    value(9, totalBytes);
    label(11, "Directories:");
    value(12, directories);
    static constexpr std::string_view kNote[] = {"Files are shown in", "the order that they",
                                                 "occur on disk. They", "are not sorted in",
                                                 "any way."};
    for (int i = 0; i < 5; ++i) WriteText(kPanelColumn, 14 + i, LightGray, Blue, kNote[i]);
  }

  void DrawEntry(int i, bool highlighted) const {
    // Positions outside the page are ignored. The arrow keys rely on this: they move current
    // beyond the page first and scroll afterwards.
    if (i < first || i > last || i < 1 || i > Count()) return;
    const DirectoryEntry& entry = list[static_cast<size_t>(i - 1)];
    // With first = 5 and four columns, entry 10 is 5 places on: row 4 + 1 = 5, column 2 + 14 * 1 =
    // 16.
    int row = kListTop + (i - first) / perRow;
    int column = kListLeft + kEntrySpacing * ((i - first) % perRow);
    std::string text = " " + (wide ? WideText(entry) : DetailText(entry)) + " ";
    if (highlighted) {
      WriteText(column, row, colours.highlightFg, colours.highlightBg, text);
    } else {
      int fg = IsDirectory(entry) ? colours.directoryFg : colours.fileFg;
      WriteText(column, row, fg, colours.listBg, text);
    }
  }

  void DrawPage() const {
    // The last page in the wide layout may fill fewer cells than the page before it, whose entries
    // would otherwise stay visible.
    if (perRow > 1 && last == Count())
      FillRect(kListLeft, kListTop, kListRight, kListBottom, colours.fileFg, colours.listBg);
    for (int i = first; i <= last; ++i) DrawEntry(i, false);
    DrawEntry(current, true);
  }

  // --- listing ---

  void Append(const platform::DirEntry& found) {
    // The index is taken before the entry is added, so it equals the entry's position counted from
    // 1.
    DirectoryEntry entry = FromDirEntry(found, Count() + 1);
    totalBytes += entry.size;
    if (IsDirectory(entry)) ++directories;
    list.push_back(std::move(entry));
  }

  void ReadList() {
    list.clear();
    directories = 0;
    totalBytes = 0;
    WriteText(3, kListTop, colours.fileFg, colours.listBg + 8, "Reading files");
    // Directories are read with "*.*" so that the mask does not hide them, and they come before
    // the files. "." is dropped, while ".." stays as the way up.
    for (const platform::DirEntry& found :
         platform::FindFiles(directory + "*.*", platform::kAttrDirectory)) {
      if (found.attributes == platform::kAttrDirectory && found.name != ".") Append(found);
    }
    for (const platform::DirEntry& found : platform::FindFiles(directory + mask, kFileSearchMask)) {
      // Directories have been collected above; without this test one that matches the mask could
      // appear twice.
      if ((found.attributes & (platform::kAttrDirectory | platform::kAttrVolume)) == 0)
        Append(found);
    }
  }

  // Expects directory and mask to be set. The frame clears the old list, and the panel has to wait
  // for ReadList, which makes its counts.
  void List() {
    DrawFrame();
    ReadList();
    DrawPanel();
    DrawPathLine();
    if (Count() > 0) {
      first = 1;
      current = 1;
      last = std::min(PageSize(), Count());
      DrawPage();
    } else {
      first = last = current = 0;
      WriteText(3, kListTop, colours.fileFg, colours.listBg, "No files ... ");
    }
  }

  void ListPattern(const std::string& pattern) {
    workingPattern = pattern;
    SplitPattern(pattern);
    List();
  }

  // --- paging ---

  void FixLast() { last = std::min(PageSize() + first - 1, Count()); }

  // Finds the page start for a given last entry, keeping first at the beginning of a row. With
  // last = 85 in four columns, 85 - 76 - 1 + 1 = 9, and entry 85 falls on the twentieth row. A
  // short list is held at 1.
  void FirstFromLast() {
    if (perRow == 1)
      first = last - kRowsPerPage + 1;
    else
      first = last - perRow * (kRowsPerPage - 1) - (last % perRow) + 1;
    first = std::max(first, 1);
  }

  // Moves by a whole row so that the entries keep their columns. The caller has already set
  // current, and DrawPage highlights it.
  void ScrollDown() {
    first += perRow;
    FixLast();
    DrawPage();
  }

  void ScrollUp() {
    first = std::max(first - perRow, 1);
    FixLast();
    DrawPage();
  }

  // The old entry is redrawn plain before current changes; in the other order its highlight would
  // stay on the screen.
  void MoveTo(int i) {
    DrawEntry(current, false);
    current = i;
    DrawEntry(current, true);
  }

  void ToFirstPage() {
    first = 1;
    FixLast();
    current = 1;
    DrawPage();
  }

  void ToggleLayout() {
    wide = !wide;
    perRow = wide ? kWideColumns : 1;
    screen.Restore();
    first = 1;
    // Looks for the page that holds current in the new layout, so the highlighted entry does not
    // change. With 50 entries in one column and current 45, it tries 1 to 20 and 21 to 40; the
    // page from 41 is cut at 50 and its start drawn back to 31 to fill it. The test first >
    // Count() ends the loop for an empty list.
    while (true) {
      last = PageSize() + first - 1;
      if (last > Count()) {
        last = Count();
        if (last >= PageSize()) first = last - PageSize() + 1;
      }
      if ((first <= current && current <= last) || first > Count()) break;
      first += PageSize();
    }
    DrawFrame();
    DrawPanel();
    DrawPathLine();
    DrawPage();
  }

  void PageDown() {
    if (current >= Count()) return;
    int n = Count();
    // Page and highlight move together by one page. With 50 entries in one column, current 5 goes
    // to 25 on the page 21 to 40 and then to 45; there last is cut to 50 and first drawn back to
    // 31.
    if (last < n) {
      first += PageSize();
      last += PageSize();
      current += PageSize();
      if (last > n) {
        last = n;
        FirstFromLast();
        if (current < first) {
          while (current < first) current += perRow;
        } else if (current > last) {
          current = last;
        }
      }
      DrawPage();
    } else {
      // The end of the list is already on the page, so only the highlight moves; from the bottom
      // row it goes to the last entry.
      MoveTo(current + perRow > n ? last : std::min(current + PageSize(), last));
    }
  }

  void PageUp() {
    if (current <= 1) return;
    if (first > 1) first = std::max(first - PageSize(), 1);
    FixLast();
    // On the first page the subtraction falls below 1, so the highlight goes to entry 1.
    current = std::max(current - PageSize(), 1);
    DrawPage();
  }

  void HomeKey() {
    // In the single column Home goes to the start of the list, in the wide layout to the start of
    // the row: from 7, 7 - (6 % 4) = 5.
    if (!wide) {
      if (first == 1)
        MoveTo(1);
      else
        ToFirstPage();
    } else if (!InFirstColumn(current)) {
      MoveTo(current - ((current - 1) % perRow));
    }
  }

  void EndKey() {
    if (!wide) {
      if (last < Count()) {
        first = Count() - kRowsPerPage + 1;
        last = Count();
        current = Count();
        DrawPage();
      } else {
        MoveTo(Count());
      }
    } else if (!InLastColumn(current)) {
      // From 7 this gives 4 + 7 - 3 = 8, the end of the row; last limits it when the row is not
      // full.
      MoveTo(std::min(perRow + current - (current % perRow), last));
    }
  }

  void CtrlHome() {
    if (current <= 1) return;
    // When the first page is already shown, redrawing two entries is enough.
    if (first == 1)
      MoveTo(1);
    else
      ToFirstPage();
  }

  void CtrlEnd() {
    if (current >= Count()) return;
    if (last != Count()) {
      // FirstFromLast works from last, so last must be set before the call.
      last = Count();
      FirstFromLast();
      current = Count();
      DrawPage();
    } else {
      MoveTo(Count());
    }
  }

  // --- prompts ---

  // The one-line name prompt; nullopt when it was left with ESC.
  std::optional<std::string> AskName(std::string_view title, std::string text) const {
    PopupGuard box(13, 12, 67, 14, colours.footerFg, colours.footerBg, 2);
    WriteCentered(13, 68, 12, colours.labelFg, colours.footerBg, title);
    // The 53 characters are the inside of the box, columns 14 to 66.
    AskText(text, 14, 13, 0, "", 53);
    // LastKey tells how the input ended and must be read before another key is fetched.
    if (LastKey() == keys::kEsc || LastKey() == keys::kAltEsc) return std::nullopt;
    return text;
  }

  void Choose(std::string name) {
    chosen = std::move(name);
    code = kPickChosen;
    done = true;
  }

  // A typed name: a drive, a pattern or a directory is listed, anything else
  // is the chosen file (in D when it names no drive or directory).
  void TakeTypedName(std::string typed) {
    // "D:" becomes "D:*.*", which SplitPattern resolves to the current directory of that drive.
    if (EndsWith(typed, ':')) typed += "*.*";
    // A directory is recognised by its final backslash; without it the text is taken as a file
    // name.
    if (HasWildcard(typed) || EndsWith(typed, '\\')) {
      ListPattern(typed);
      return;
    }
    Choose(HasPathPart(typed) ? typed : directory + typed);
  }

  // The key that opened the prompt becomes the first character of the name. It arrives in upper
  // case, since PickFile converts keys before HandleKey. ESC or an empty name leaves the list as
  // it was.
  void TypedName(uint8_t firstCharacter) {
    std::optional<std::string> typed =
        AskName("  Enter filename (or Esc)  ", std::string(1, static_cast<char>(firstCharacter)));
    if (typed && !typed->empty()) TakeTypedName(*typed);
  }

  void ChangeDirectory() {
    std::optional<std::string> typed = AskName("  Directory of Files  ", directory + mask);
    if (!typed) return;
    // Kept because ListPattern overwrites both. If the new place shows no entries, the old one is
    // read and listed again.
    std::string oldDirectory = directory;
    std::string oldMask = mask;
    ListPattern(*typed);
    if (Count() == 0) {
      directory = oldDirectory;
      mask = oldMask;
      List();
    }
  }

  void EmptyListPrompt() {
    // Repeats because a typed pattern may lead to another empty list. It ends when entries appear,
    // a file name is chosen, or the prompt is left empty or with ESC.
    while (Count() == 0 && !done) {
      std::optional<std::string> typed = AskName("  No files  - enter filename  ", "");
      if (!typed || typed->empty()) {
        chosen.clear();
        code = kPickEmptyList;
        done = true;
        return;
      }
      TakeTypedName(*typed);
    }
  }

  void ShowKeyHelp() const {
    PopupGuard help(13, 6, 67, 18, White, Red, 1);
    WriteText(15, 6, Black, LightGray, " Key Definitions ");
    WriteCentered(13, 67, 18, Black, LightGray, " press any key to continue ");
    struct HelpLine {
      int row;
      std::string_view key;
      int meaningColumn;
      std::string_view meaning;
    };
    static constexpr HelpLine kLines[] = {
        {8, "ALT-B", 21, "= Backs up to the parent directory"},
        {10, "ALT-C", 21, "= Changes drive/directory"},
        {12, "ENTER", 21, "= Selects the highlighted file/directory"},
        {14, "SPACE", 21, "= Toggles between two different file displays"},
        {16, "Character", 25, "= Prompts for a search string"},
    };
    for (const HelpLine& line : kLines) {
      WriteText(15, line.row, Yellow, Red, line.key);
      WriteText(line.meaningColumn, line.row, LightGray, Red, line.meaning);
    }
    // The key only closes the help and is not acted on; the popup stays open until this returns.
    GetKey();
  }

  // --- keys ---

  void Enter() {
    // Needs current of at least 1, which holds because keys are handled only with a non-empty
    // list.
    const DirectoryEntry& entry = list[static_cast<size_t>(current - 1)];
    if (!IsDirectory(entry)) {
      Choose(directory + FullName(entry));
      return;
    }
    // From "C:\A\", ".." leads to "C:\" and SUB to "C:\A\SUB\"; the mask stays. The new text must
    // be complete before List runs, as entry refers into the list that List clears.
    directory = entry.name == ".." ? ParentOf(directory) : directory + FullName(entry) + "\\";
    List();
  }

  void HandleKey(uint8_t key) {
    int n = Count();
    switch (key) {
      case keys::kEnter:
      case keys::kAltEnter:
        return Enter();
      case keys::kEsc:
      case keys::kAltEsc:
        chosen.clear();
        code = kPickEscaped;
        done = true;
        return;
      case ' ':
        return ToggleLayout();
      case keys::kUp:
      case keys::kAltUp:
        if (current > perRow) {
          MoveTo(current - perRow);
          if (current < first) ScrollUp();
        }
        return;
      case keys::kDown:
      case keys::kAltDown:
        // Down needs an entry directly below: with 10 entries in four columns, 7 stays where it is
        // because 11 does not exist.
        if (current + perRow <= n) {
          MoveTo(current + perRow);
          if (current > last) ScrollDown();
        }
        return;
      case keys::kAltLeft:
        // The Alt arrows stop at the ends of the row, while the plain ones below run on into the
        // neighbouring row and scroll if needed.
        if (!InFirstColumn(current)) MoveTo(current - 1);
        return;
      case keys::kAltRight:
        if (!InLastColumn(current) && current < last) MoveTo(current + 1);
        return;
      case keys::kLeft:
        if (current > 1) {
          MoveTo(current - 1);
          if (current < first) ScrollUp();
        }
        return;
      case keys::kRight:
        if (current < n) {
          MoveTo(current + 1);
          if (current > last) ScrollDown();
        }
        return;
      case keys::kHome:
        return HomeKey();
      case keys::kEnd:
        return EndKey();
      case keys::kPgUp:
        return PageUp();
      case keys::kPgDn:
        return PageDown();
      case keys::kCtrlHome:
        return CtrlHome();
      case keys::kCtrlEnd:
        return CtrlEnd();
      case kAltC:
        return ChangeDirectory();
      case kAltB:
        // A root such as "C:\" has three characters and no parent, and ParentOf would return an
        // empty directory for it.
        if (directory.size() > 3) {
          directory = ParentOf(directory);
          List();
        }
        return;
      case keys::kF1:
        return ShowKeyHelp();
      default:
        // Printable ASCII other than the blank, which the layout toggle above has already taken.
        if (key >= 33 && key <= 126) TypedName(key);
        return;
    }
  }
};

// Changes a to z only; other key codes pass unchanged.
uint8_t UpperKey(uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<uint8_t>(key - 32) : key;
}

FileBrowserColours ColoursFor(bool colour) {
  if (colour)
    return {White, Blue, Yellow, Blue, Black, White,  Yellow,
            Black, Cyan, White,  Red,  White, Magenta};
  return {White, Black,     White, Black,     Black, White,    LightGray,
          Black, LightGray, Black, LightGray, Black, LightGray};
}

}  // namespace

FileBrowserState& FileBrowser() {
  // Created on the first call with the colour set; InitFileBrowser replaces the colours according
  // to IsColour.
  static FileBrowserState state{ColoursFor(true)};
  return state;
}

void InitFileBrowser() {
  FileBrowser().colours = ColoursFor(IsColour());
}

void PickFile(std::string_view pattern, std::string& name, int& code) {
  // Emptied first, so name stays empty unless a file is chosen. The pattern must therefore not be
  // a view of the same string.
  name.clear();
  // Must come before CursorHidden to save the visible cursor. Its destructor also restores the
  // screen on the early return below.
  ScreenKeeper screen;
  CursorHidden();
  Browser browser{FileBrowser().colours, screen};
  browser.startDirectory = platform::CurrentDirectory(platform::CurrentDrive());
  if (browser.startDirectory.empty()) {
    code = kPickNoDirectory;
    return;
  }
  browser.ListPattern(std::string(pattern));
  while (true) {
    // May end the browser itself, so done is tested before a key is fetched as well as after it is
    // handled.
    browser.EmptyListPrompt();
    if (browser.done) break;
    browser.HandleKey(UpperKey(GetKey()));
    if (browser.done) break;
  }
  code = browser.code;
  if (code == kPickChosen) name = browser.chosen;
}

namespace {
// The last name of a path: what follows its last "\" (or "/") or ":".
std::string_view LastName(std::string_view name) {
  // Cutting the path off first keeps a dot in a directory name from counting: "C:\A.B\FILE" gives
  // "FILE". The result is a view into the argument and lives no longer than its text.
  const size_t split = name.find_last_of("\\/:");
  return split == std::string_view::npos ? name : name.substr(split + 1);
}
}  // namespace

bool HasExtension(std::string_view name) {
  return LastName(name).find('.') != std::string_view::npos;
}

// The extension brings its own dot. The limit applies to the whole extended text, path included:
// "REPORT" with ".TXT" and a limit of 8 gives "REPORT.T". Names that have an extension, or end in
// a separator, come back unchanged and uncut.
std::string WithDefaultExtension(std::string_view name, std::string_view extension,
                                 size_t maxLength) {
  if (LastName(name).empty() || HasExtension(name)) return std::string(name);
  std::string extended = std::string(name) + std::string(extension);
  return extended.substr(0, std::min(extended.size(), maxLength));
}

}  // namespace tui
