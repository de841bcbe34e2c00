// The preview's scrolling list of the persons of KS.TMP: 19 rows a page,
// a cursor row, a cache of the last 20 records read, and the information
// window on "I".
#include <array>

#include "config/palette.h"
#include "ksged/preview.h"
#include "platform/key_codes.h"
#include "screens/screen_frame.h"
#include "store/file_set.h"
#include "text/text_utils.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace ksged {
namespace {

constexpr uint32_t kPageRows = 19;
constexpr int kFirstListRow = 5;
constexpr int kCacheSlots = 20;
constexpr uint8_t kAltI = 151;
constexpr char kArrowUp = 24;
constexpr char kArrowDown = 25;

// The last records read, each with its record number (32-bit, so that a
// list of more than 65,535 records finds the right one). A record read is
// put in place of one that lies off the page being drawn, the farthest from
// it: the 20 slots then always hold the 19 rows of the page before, so that
// scrolling one row either way reads one record.
class RecordCache {
 public:
  explicit RecordCache(PreviewListFile& file) : file_(file) {}

  // Record k of the page of records first ... last.
  const PreviewRecord& Fetch(uint32_t k, uint32_t first, uint32_t last) {
    for (const Slot& slot : slots_)
      if (slot.number == k) return slot.record;
    Slot& slot = Victim(first, last);
    slot.record = file_.Read(k);
    slot.number = k;
    return slot.record;
  }

 private:
  struct Slot {
    uint32_t number = 0;  // 0: empty
    PreviewRecord record;
  };

  Slot& Victim(uint32_t first, uint32_t last) {
    Slot* victim = &slots_.front();
    uint64_t farthest = 0;
    for (Slot& slot : slots_) {
      if (slot.number == 0) return slot;
      const uint64_t distance = slot.number < first  ? first - slot.number
                                : slot.number > last ? slot.number - last
                                                     : 0;
      if (distance > farthest) {
        farthest = distance;
        victim = &slot;
      }
    }
    return *victim;
  }

  PreviewListFile& file_;
  std::array<Slot, kCacheSlots> slots_{};
};

// The list's place: the first record shown and the cursor row (1 ... 19).
struct ListPlace {
  uint32_t first = 1;
  uint32_t row = 1;
};

class PreviewListScreen {
 public:
  PreviewListScreen(PreviewListFile& file, const PreviewCounts& counts, std::string_view gedcomFile)
      : cache_(file), n_(file.Records()), counts_(counts), gedcomFile_(gedcomFile) {}

  void Run() {
    DrawFrame();
    DrawPage();
    for (;;) {
      Highlight(true);
      const uint8_t key = UpperKey(tui::GetKey());
      if (key == keys::kEsc || key == keys::kAltEsc) return;
      Act(key);
    }
  }

 private:
  static uint8_t UpperKey(uint8_t key) {
    return key >= 'a' && key <= 'z' ? static_cast<uint8_t>(key - 'a' + 'A') : key;
  }

  void DrawFrame() const {
    const config::PaletteState& p = config::Palette();
    screens::DrawScreenFrame(p, store::Store().settings.NeedsReindex, "Gedcom File Preview",
                             std::string{kArrowUp, kArrowDown} +
                                 "  PgUP  PgDN  Home  End=Scroll   I=Gedfile Information   "
                                 "ESC=Exit");
    tui::FillRect(2, 4, 79, 4, p.FormFg, p.FormBg);
    tui::WriteText(3, 4, p.FormFg, p.FormBg, "Name");
    tui::WriteText(41, 4, p.FormFg, p.FormBg, "Sex");
    tui::WriteText(46, 4, p.FormFg, p.FormBg, "Born");
    tui::WriteText(63, 4, p.FormFg, p.FormBg, "Died");
  }

  void DrawPage() {
    const config::PaletteState& p = config::Palette();
    if (place_.first > n_) return;
    for (uint32_t r = 0; r < kPageRows; ++r) {
      const int row = kFirstListRow + static_cast<int>(r);
      tui::FillRect(2, row, 79, row, p.LightGray, p.Blue);
      if (place_.first + r > n_) continue;
      const PreviewRecord& record =
          cache_.Fetch(place_.first + r, place_.first, place_.first + kPageRows - 1);
      tui::WriteText(3, row, p.White, p.Blue, record.Name);
      tui::WriteText(42, row, p.White, p.Blue, record.Sex);
      tui::WriteText(46, row, p.White, p.Blue, record.Born);
      tui::WriteText(63, row, p.White, p.Blue, record.Died);
    }
  }

  void Highlight(bool on) const {
    const config::PaletteState& p = config::Palette();
    const int row = kFirstListRow - 1 + static_cast<int>(place_.row);
    if (on)
      tui::PaintAttr(2, row, 79, row, p.Black, p.Cyan);
    else
      tui::PaintAttr(2, row, 79, row, p.White, p.Blue);
  }

  void Act(uint8_t key) {
    switch (key) {
      case 'I':
      case kAltI:
        GedfileInformation(counts_, gedcomFile_);
        return;
      case keys::kUp:
      case keys::kAltUp:
        Up();
        return;
      case keys::kDown:
      case keys::kAltDown:
        Down();
        return;
      case keys::kPgUp:
        PageUp();
        return;
      case keys::kPgDn:
        PageDown();
        return;
      case keys::kHome:
        MoveTo({1, 1});
        return;
      case keys::kEnd:
        End();
        return;
      default:
        return;
    }
  }

  // Paints the cursor row back, takes the new place, redraws the page when
  // its first record changed.
  void MoveTo(ListPlace place) {
    Highlight(false);
    const bool scrolled = place.first != place_.first;
    place_ = place;
    if (scrolled || place.first == 1) DrawPage();
  }

  void Up() {
    if (place_.row > 1)
      MoveTo({place_.first, place_.row - 1});
    else if (place_.first > 1)
      MoveTo({place_.first - 1, place_.row});
  }

  void Down() {
    if (place_.first + place_.row > n_) return;
    if (place_.row < kPageRows)
      MoveTo({place_.first, place_.row + 1});
    else if (n_ >= place_.first + kPageRows)
      MoveTo({place_.first + 1, place_.row});
  }

  void PageUp() {
    if (place_.first >= kPageRows + 1)
      MoveTo({place_.first - kPageRows, place_.row});
    else
      MoveTo({1, 1});
  }

  void End() {
    if (n_ < kPageRows + 1)
      MoveTo({place_.first, n_});
    else
      MoveTo({n_ - (kPageRows - 1), kPageRows});
  }

  void PageDown() {
    if (n_ > place_.first + kPageRows) {
      ListPlace place{place_.first + kPageRows, place_.row};
      if (n_ < place.first + place.row - 1) place.row = n_ - place.first + 1;
      MoveTo(place);
    } else {
      End();
    }
  }

  RecordCache cache_;
  uint32_t n_;
  const PreviewCounts& counts_;
  std::string_view gedcomFile_;
  ListPlace place_;
};

}  // namespace

void ShowPreviewError(const std::vector<std::string>& lines) {
  const config::PaletteState& p = config::Palette();
  const int top = 13 - static_cast<int>(lines.size());
  tui::PopupGuard popup(17, top, 65, 14, p.White, p.Red, 1);
  tui::WriteCentered(17, 65, 14, p.Black, p.LightGray, " press any key ");
  tui::WriteText(19, top, p.Black, p.LightGray, " Error ");
  int row = top + 1;
  for (const std::string& line : lines)
    tui::WriteText(19, row++, p.White, p.Red, line.substr(0, 46));
  tui::GetKey();
}

void PreviewList(PreviewListFile& list, const PreviewCounts& counts, std::string_view gedcomFile) {
  tui::CursorHidden();
  const std::vector<tui::Cell> saved = tui::SaveRect(1, 1, 80, 25);
  if (list.Records() < 1) {
    ShowPreviewError({"No records were read from the gedfile."});
  } else {
    PreviewListScreen(list, counts, gedcomFile).Run();
  }
  tui::RestoreRect(1, 1, 80, 25, saved);
}

}  // namespace ksged
