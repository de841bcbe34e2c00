/*
 * Asks on the full screen for the name of the output file and for the delimiter. Each question
 * paints its prompt, reads keys until there is an answer or ESC, and puts a line stating the
 * choice in place of the prompt; false means ESC. The name question alternates between editing and
 * checking, and both questions draw on fixed rows, so a moved text needs the matching Blank call
 * moved too.
 */
#include "ksascii/export_questions.h"

#include <array>
#include <string_view>

#include "config/palette.h"
#include "ksascii/ascii_export.h"
#include "platform/key_codes.h"
#include "screens/output_file.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace ksascii {
namespace {

// "(ASC extension assumed)" fills columns 3 to 25 of row 7, so messages from column 27 on leave it
// standing.
constexpr int kMessageColumn = 27;
constexpr std::string_view kAscExtension = ".ASC";

void Blank(int x1, int y1, int x2, int y2) {
  const config::PaletteState& p = config::Palette();
  tui::FillRect(x1, y1, x2, y2, p.Blue, p.Blue);
}

// One run of the name field; false when it ended with ESC.
bool EditName(std::string& name) {
  const config::PaletteState& p = config::Palette();
  tui::FormFields(1);
  tui::FieldPlace(1, 1, 1, 1, 0, 3, 6);
  tui::FieldText(1, name, std::string(kOutputNameLength, '!'));
  tui::FormColours(p.ValueFg, p.ValueBg, p.ValueFg, p.ValueBg, p.PromptFg, p.PromptBg);
  tui::FormEscAllowed(true);
  tui::FormDraw();
  tui::FormRun(1);
  tui::FormFree();
  Blank(kMessageColumn, 7, 79, 8);
  return tui::FormLastKey() != keys::kEsc;
}

void ShowMessage(const std::string& first, const std::string& second) {
  const config::PaletteState& p = config::Palette();
  tui::WriteText(kMessageColumn, 7, p.LightRed, p.Blue, first);
  tui::WriteText(kMessageColumn, 8, p.LightRed, p.Blue, second);
}

// Whether the name (with the name rules applied) is to be used; false asks
// again.
bool NameAccepted(std::string& name) {
  using screens::FileNameCheck;
  const FileNameCheck check = screens::CheckExportFileName(name, kAscExtension, kOutputNameLength);
  switch (check) {
    case FileNameCheck::Accept:
      return true;
    case FileNameCheck::Empty:
      return false;
    case FileNameCheck::ExistingFile: {
      ShowMessage(name + " already exists.", "Overwrite it? (Y/N)");
      const uint8_t answer = tui::GetKey();
      Blank(kMessageColumn, 7, 79, 8);
      // Any other key counts as no and leads back to the name field.
      return answer == 'Y' || answer == 'y';
    }
    case FileNameCheck::Directory:
    case FileNameCheck::MissingPath:
    case FileNameCheck::Protected:
    case FileNameCheck::ReadOnly: {
      const auto lines = *screens::RefusalLines(check, name);
      ShowMessage(lines[0], lines[1]);
      // Waits for a key so that the message can be read before it is cleared.
      tui::GetKey();
      Blank(kMessageColumn, 7, 79, 8);
      // A directory's name is dropped and the field starts empty; after the other refusals the
      // name stays there to be corrected.
      if (check == FileNameCheck::Directory) name.clear();
      return false;
    }
  }
  return false;
}

}  // namespace

bool AskOutputFileName(std::string& name) {
  const config::PaletteState& p = config::Palette();
  tui::WriteText(3, 5, p.LightGray, p.Blue,
                 "Type the name of the text file to create and press ENTER");
  tui::WriteText(3, 7, p.LightGray, p.Blue, "(ASC extension assumed)");
  name.clear();
  // Form 2 is in use for the loop and form 1 is selected again on both ways out. A new return in
  // between needs the same step.
  tui::FormSelect(2);
  bool chosen = false;
  while (!chosen) {
    if (!EditName(name)) {
      tui::FormSelect(1);
      return false;
    }
    chosen = NameAccepted(name);
  }
  tui::FormSelect(1);
  Blank(2, 5, 79, 9);
  tui::WriteText(3, 6, p.Yellow, p.Blue, "Data will be exported to " + name);
  tui::CursorHidden();
  return true;
}

bool AskDelimiter(char& delimiter) {
  // The items must keep the order of kDelimiters, because the chosen index is looked up there:
  // item 2, the pipe, gives kDelimiters[2].
  static constexpr std::array<std::string_view, 4> kItems = {", (comma)", "* (asterisk)",
                                                             "| (pipe symbol)", "~ (tilde)"};
  const config::PaletteState& p = config::Palette();
  tui::WriteText(3, 8, p.LightGray, p.Blue, "Select the delimiter that you wish to use:");
  {
    // The guard lives in a block of its own, so the popup is gone before the answer line is
    // written, and leaving by ESC ends it too.
    tui::PopupGuard popup(50, 8, 72, 13, p.White, p.Red, 1);
    tui::WriteText(52, 8, p.Black, p.LightGray, " Delimiters ");
    for (int i = 0; i < 4; ++i) tui::WriteText(54, 9 + i, p.LightGray, p.Red, kItems[i]);
    int item = 0;
    for (;;) {
      tui::PaintAttr(51, 9 + item, 71, 9 + item, p.White, p.Black);
      const uint8_t key = tui::GetKey();
      // A typed high character can have the same value as a key code, so it must not act as F1 or
      // an arrow.
      const bool command = !tui::TypedHighCharacter();
      if (key == keys::kEsc) return false;
      if (key == keys::kEnter) {
        delimiter = kDelimiters[static_cast<size_t>(item)];
        break;
      }
      // F1 ends the question with `delimiter` as the caller passed it.
      if (command && key == keys::kF1) break;
      if (!command || (key != keys::kUp && key != keys::kDown)) continue;
      tui::PaintAttr(51, 9 + item, 71, 9 + item, p.LightGray, p.Red);
      // Adding 3 modulo 4 goes one item up without a negative number: up from 0 gives 3, and down
      // from 3 gives 0.
      item = (item + (key == keys::kUp ? 3 : 1)) % 4;
    }
  }
  Blank(3, 8, 79, 8);
  tui::WriteText(3, 8, p.Yellow, p.Blue, std::string("The delimiter will be: ") + delimiter);
  return true;
}

}  // namespace ksascii
