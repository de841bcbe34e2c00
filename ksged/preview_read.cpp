// The preview's one reading of a GEDCOM file: the header display, the
// person and family counters, the persons handed to the sort engine by name
// (with the spinner turning while it compares) and appended in order to the
// list file.
#include <algorithm>
#include <chrono>

#include "config/palette.h"
#include "gedcom/line_reader.h"
#include "ksged/import_header.h"
#include "ksged/preview.h"
#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "platform/terminal.h"
#include "tui/screen.h"

namespace ksged {
namespace {

constexpr int kPersonsRow = 21;
constexpr int kFamiliesRow = 22;
constexpr int kCountColumn = 13;
constexpr int kSpinnerColumn = 32;
constexpr int kPresentIntervalMs = 100;
constexpr std::array<std::string_view, 4> kSpinner = {"/", "-", "\\", "|"};

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The Name of a packed record (its length byte at offset 2, at most 39).
std::string_view NameOf(std::span<const uint8_t> record) {
  return {reinterpret_cast<const char*>(record.data()) + 3,
          std::min<size_t>(record[2], kPreviewNameLength)};
}

// Eight bytes as a number whose first byte counts most.
uint64_t BigEndianWord(const uint8_t* bytes) {
  uint64_t word = 0;
  for (int i = 0; i < 8; ++i) word = word << 8 | bytes[i];
  return word;
}

// Name before Name, byte by byte. The first 16 bytes are compared as two
// numbers: the bytes after a shorter name are zero, which puts it before
// the longer names that begin with it, as the byte order does.
bool NameLess(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  for (size_t at = 3; at < 3 + 16; at += 8) {
    const uint64_t x = BigEndianWord(a.data() + at);
    const uint64_t y = BigEndianWord(b.data() + at);
    if (x != y) return x < y;
  }
  return NameOf(a) < NameOf(b);
}

bool IsPersonRecordLine(std::string_view line) {
  return gedcom::StartsWith(line, "0 @") &&
         (gedcom::Contains(line, "@ INDI") || gedcom::Contains(line, "@INDI"));
}

bool IsFamilyRecordLine(std::string_view line) {
  return gedcom::StartsWith(line, "0 @") &&
         (gedcom::Contains(line, "@ FAM") || gedcom::Contains(line, "@FAM"));
}

// One reading: the file, its current line, the counters and what the
// screen shows of them.
class PreviewReading {
 public:
  PreviewReading(const std::string& gedcomFile, const PreviewReadOptions& options)
      : options_(options) {
    Guarded([&] {
      reader_ = gedcom::GedcomLineReader::OpenFile(gedcomFile);
      reader_.DetectCharset();
    });
  }

  const PreviewCounts& Counts() const { return counts_; }

  // The sort engine's input procedure.
  void Feed(store::SortEngine& sort) {
    WriteLabel(3, kPersonsRow, "Persons :");
    WriteLabel(3, kFamiliesRow, "Families:");
    line_ = {};
    while (!(AtEnd() && line_.empty())) ReadTurn(sort);
    ShowCounts();
    WriteLabel(24, kFamiliesRow, "Sorting");
    Present(true);
  }

  // The sort engine's less function: Name before Name, byte by byte.
  bool Less(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    spinner_ = (spinner_ + 1) % kSpinner.size();
    // Drawn every 64 turns and shown now and then: the comparisons come far
    // faster than a screen could show them.
    if (options_.screen && (++comparisons_ & 0x3F) == 0) {
      WriteLabel(kSpinnerColumn, kFamiliesRow, kSpinner[spinner_]);
      Present(false);
    }
    return NameLess(a, b);
  }

 private:
  // Runs a step of the GEDCOM file's reader; its failure is the file's.
  template <class Step>
  static void Guarded(const Step& step) {
    try {
      step();
    } catch (const platform::DosError& error) {
      throw GedcomUnreadable{error.Number()};
    }
  }

  bool AtEnd() const { return reader_.AtEnd(); }
  void ReadLine() {
    ++reads_;
    Guarded([&] { reader_.ReadLine(line_); });
  }
  // The next line that may hold what is listed of a person (or ends it);
  // the lines before it are passed over unread.
  void ReadNextListedLine() {
    static const gedcom::LineStarts kListed{"0", "1 NAME", "1 TITL", "1 SEX", "1 BIRT", "1 DEAT"};
    Guarded([&] { reader_.SkipLinesNotBeginningWithAnyOf(kListed); });
    ReadLine();
  }
  // The lines that cannot begin a record are passed over unread.
  void ReadNextRecordLine() {
    static const gedcom::LineStarts kRecordLines{"0"};
    Guarded([&] { reader_.SkipLinesNotBeginningWithAnyOf(kRecordLines); });
    ReadLine();
  }

  // One turn over the current line: a line that no step takes is dropped,
  // so that the next turn reads a new one.
  void ReadTurn(store::SortEngine& sort) {
    const uint64_t reads = reads_;
    if (!gedcom::StartsWith(line_, "0 ")) ReadNextRecordLine();
    if (gedcom::StartsWith(line_, "0 TRLR")) ReadLine();
    if (gedcom::StartsWith(line_, "0 HEAD")) ShowHeader();
    if (gedcom::StartsWith(line_, "0 ") && gedcom::Contains(line_, "@ SUBM")) ShowHeader();
    if (IsPersonRecordLine(line_)) ReadPerson(sort);
    if (IsFamilyRecordLine(line_)) {
      ++counts_.families;
      ShowCountsNowAndThen();
      ReadLine();
    }
    if (reads_ == reads) line_ = {};
  }

  // The header display reads the lines into a text of its own, which the
  // current line then views.
  void ShowHeader() {
    headerLine_.assign(line_);
    HeaderLines lines;
    lines.line = &headerLine_;
    lines.readLine = [this] {
      ReadLine();
      headerLine_.assign(line_);
    };
    lines.atEnd = [this] { return AtEnd(); };
    lines.headerRow = &headerRow_;
    lines.interactive = options_.screen;
    ShowHeaderInfo(lines);
    line_ = headerLine_;
  }

  // Called on the person's record line; leaves the next record line.
  void ReadPerson(store::SortEngine& sort) {
    PreviewRecord& person = person_;
    person.Name.clear();
    person.Sex.clear();
    person.Born.clear();
    person.Died.clear();
    ReadLine();
    while (!gedcom::StartsWith(line_, "0 ") && !(AtEnd() && line_.empty())) {
      const uint64_t reads = reads_;
      TakePersonLine(person);
      // A line that no step took is passed over, and with it the lines
      // that hold nothing listed.
      if (line_.empty() || reads_ == reads) ReadNextListedLine();
    }
    ++counts_.persons;
    store::SortRelease(sort, PackPreviewRecord(person));
    ShowCountsNowAndThen();
  }

  // Whether the line starts with the level digit, a blank and `tag`.
  bool LevelTag(char level, std::string_view tag) const {
    if (line_.size() < 2 + tag.size() || line_[0] != level || line_[1] != ' ') return false;
    for (size_t i = 0; i < tag.size(); ++i)
      if (line_[2 + i] != tag[i]) return false;
    return true;
  }
  bool LevelOneTag(std::string_view tag) const { return LevelTag('1', tag); }

  void TakePersonLine(PreviewRecord& person) {
    if (line_.empty() || line_[0] != '1') return;  // nothing else is listed
    if (LevelOneTag("NAME")) {
      TakePreviewName(person.Name, gedcom::WithoutView(line_, 7));
      line_ = {};
    }
    if (LevelOneTag("TITL")) {
      TakePreviewTitle(person.Name, gedcom::WithoutView(line_, 7));
      line_ = {};
    }
    if (LevelOneTag("SEX")) {
      person.Sex = line_.size() >= 7 ? line_.substr(6, 1) : std::string_view();
      line_ = {};
    }
    if (LevelOneTag("BIRT")) TakeEventDate(person.Born);
    if (LevelOneTag("DEAT")) TakeEventDate(person.Died);
  }

  // The lines of a birth or death block, up to the next line of level 0 or
  // 1; the date is that of its own DATE line (level 2), not one of a source
  // citation or note inside the block. The other lines are passed over unread.
  void TakeEventDate(std::string& date) {
    static const gedcom::LineStarts kBlockLines{"0", "1", "2 DATE"};
    do {
      Guarded([&] { reader_.SkipLinesNotBeginningWithAnyOf(kBlockLines); });
      ReadLine();
      if (LevelTag('2', "DATE")) date = NormalisedPreviewDate(gedcom::WithoutView(line_, 7));
    } while (!((gedcom::LevelOf(line_) < 2 && !line_.empty()) || AtEnd()));
  }

  void WriteLabel(int column, int row, std::string_view text) const {
    if (!options_.screen) return;
    const config::PaletteState& p = config::Palette();
    tui::WriteText(column, row, p.LightGray, p.Blue, text);
  }

  void ShowCounts() const {
    if (!options_.screen) return;
    const config::PaletteState& p = config::Palette();
    tui::WriteText(kCountColumn, kPersonsRow, p.Yellow, p.Blue, std::to_string(counts_.persons));
    tui::WriteText(kCountColumn, kFamiliesRow, p.Yellow, p.Blue, std::to_string(counts_.families));
  }

  // The counters reach the screen now and then: drawn for every record they
  // would be overwritten before anyone could read them.
  void ShowCountsNowAndThen() {
    if (options_.screen && Present(false)) ShowCounts();
  }

  // Whether it is time to show the screen again (at once when `now`); shows
  // what was drawn before.
  bool Present(bool now) {
    if (!options_.screen) return false;
    const int64_t ms = NowMs();
    if (!now && ms - lastPresentMs_ < kPresentIntervalMs) return false;
    lastPresentMs_ = ms;
    platform::PresentScreen();
    return true;
  }

  const PreviewReadOptions& options_;
  gedcom::GedcomLineReader reader_;
  // The current line: a view of the reader's (or the header display's).
  std::string_view line_;
  std::string headerLine_;
  // The person being read; its texts keep their room from one to the next.
  PreviewRecord person_;
  uint64_t reads_ = 0;
  int headerRow_ = 5;
  PreviewCounts counts_;
  size_t spinner_ = kSpinner.size() - 1;
  uint64_t comparisons_ = 0;
  int64_t lastPresentMs_ = 0;
};

}  // namespace

PreviewCounts ReadGedcomIntoList(const std::string& gedcomFile, PreviewListFile& list,
                                 const PreviewReadOptions& options) {
  PreviewReading reading(gedcomFile, options);
  const int error = store::SortRecords(
      static_cast<int>(kPreviewRecordSize), [&](store::SortEngine& sort) { reading.Feed(sort); },
      [&](std::span<const uint8_t> a, std::span<const uint8_t> b) { return reading.Less(a, b); },
      [&](store::SortEngine& sort) {
        std::array<uint8_t, kPreviewRecordSize> item{};
        while (!store::SortAtEnd(sort)) {
          store::SortReturn(sort, item);
          list.Append(item);
        }
        list.Flush();
      },
      options.sort);
  PreviewCounts counts = reading.Counts();
  counts.sortError = error;
  return counts;
}

std::string SortErrorText(int sortError) {
  const std::string code = "Sort error " + std::to_string(sortError) + ": ";
  switch (sortError) {
    case store::kSortNoMemory:
      return code + "not enough memory to sort.";
    case store::kSortTooManyItems:
      return code + "too many persons to sort.";
    case store::kSortWriteFailed:
      return code + "writing KSINDEX.TMP failed.";
    case store::kSortReadFailed:
      return code + "reading KSINDEX.TMP failed.";
    case store::kSortCreateFailed:
      return code + "KSINDEX.TMP cannot be made.";
    default:
      return code + "the sort failed.";
  }
}

int64_t BytesNeeded(const PreviewCounts& counts) {
  return int64_t{counts.persons} * kPersonBytesNeeded +
         int64_t{counts.families} * kFamilyBytesNeeded;
}

int64_t CurrentDriveFreeSpace() {
  return platform::FreeSpace(platform::CurrentDirectory(platform::CurrentDrive()));
}

}  // namespace ksged
