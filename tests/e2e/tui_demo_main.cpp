// A small full-screen program for the end-to-end tests: a menu, a key view
// that shows the name and code of each key received, and a form. With the
// argument "fail" it ends on an uncaught exception instead.
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/headless_backend.h"
#include "platform/key_codes.h"
#include "platform/ncurses_backend.h"
#include "platform/terminal.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/menu.h"
#include "tui/screen.h"
#include "tui/toolkit.h"

namespace {

using namespace tui;

// These numbers are both slots in MenuItems and the values compared with choice after RunMenu, so
// they run from 1 up to MenuCount.
constexpr int kMenuShowKeys = 1;
constexpr int kMenuForm = 2;
constexpr int kMenuQuit = 3;

void DrawScreen(const std::string& title, const std::string& footer) {
  DrawBox(1, 1, 80, 25, Yellow, Blue, 2);
  WriteCentered(1, 80, 1, Yellow, Blue, " " + title + " ");
  WriteText(3, 3, White, Blue, "Process " + std::to_string(getpid()));
  WriteText(3, 4, White, Blue, IsColour() ? "Colours" : "Monochrome");
  WriteText(3, 23, White, Blue, footer);
  CursorHidden();
}

// Turns the name lookup round: candidate names go through KeyByName, and those it does not know
// are left out. emplace keeps the first name for a code, so the order of candidates decides
// between names that share one.
std::map<uint8_t, std::string> ExtendedKeyNames() {
  std::map<uint8_t, std::string> names;
  std::deque<std::string> candidates = {"Shift-Tab", "Up",   "Down", "Left", "Right", "Home",
                                        "End",       "PgUp", "PgDn", "Ins",  "Del"};
  for (const char* prefix : {"F", "Shift-F", "Ctrl-F", "Alt-F"})
    for (int n = 1; n <= 10; ++n) candidates.push_back(prefix + std::to_string(n));
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    candidates.push_back(std::string("Alt-") + letter);
  for (const std::string& name : candidates)
    if (auto key = platform::KeyByName(name)) names.emplace(key->code, name);
  return names;
}

// Extended keys and typed characters share the codes from 128 up, and typedHigh tells them apart:
// 130 with it set gives the character in quotes, 200 without it gives "Up". Control names are
// tried before the general rules, so 13 gives "Enter" while 3 falls through to "Ctrl".
std::string KeyName(uint8_t code, bool typedHigh) {
  static const std::map<uint8_t, std::string> extended = ExtendedKeyNames();
  static const std::map<uint8_t, std::string> control = {{keys::kBackspace, "Backspace"},
                                                         {keys::kTab, "Tab"},
                                                         {keys::kEnter, "Enter"},
                                                         {keys::kEsc, "Esc"}};
  if (code >= 128 && !typedHigh) {
    auto it = extended.find(code);
    return it != extended.end() ? it->second : "key";
  }
  if (auto it = control.find(code); it != control.end()) return it->second;
  if (code >= 32) return "'" + std::string(1, static_cast<char>(code)) + "'";
  return "Ctrl";
}

void ShowKeys() {
  DrawScreen("Key demo", "Alt-X returns to the menu");
  std::string history;
  while (true) {
    uint8_t code = GetKey();
    bool typedHigh = TypedHighCharacter();
    // The typedHigh test keeps a typed character with the same code as Alt-X from leaving the
    // view.
    if (code == keys::AltLetter('X') && !typedHigh) return;
    std::string name = KeyName(code, typedHigh);
    std::string line = "Last key: " + name + " (" + std::to_string(code) + ")";
    // Padding to a fixed width wipes out a longer line before: "'a' (97)" is six characters
    // shorter than "Shift-F1 (212)".
    line.resize(60, ' ');
    WriteText(3, 6, White, Blue, line);
    history += name + " ";
    // Keeps the newest 70 characters, even if that cuts a name; with the six of "Keys: " they fill
    // exactly the 76 columns written.
    if (history.size() > 70) history.erase(0, history.size() - 70);
    std::string shown = "Keys: " + history;
    shown.resize(76, ' ');
    WriteText(3, 8, White, Blue, shown);
  }
}

// Name, year of birth and living, in a popup; F10 accepts, ESC leaves.
std::string FillInForm() {
  // The fields fill these variables while the form runs, so they must outlive FormRun.
  std::string name;
  uint16_t year = 0;
  bool living = false;
  PopupGuard popup(15, 8, 65, 15, Black, Cyan, 6);
  WriteText(17, 9, Black, Cyan, "Name:");
  WriteText(17, 11, Black, Cyan, "Year of birth:");
  WriteText(17, 13, Black, Cyan, "Living (Y/N):");
  FormSetup(1);
  FormSelect(1);
  FormFields(3);
  // The four middle numbers link the fields in a ring, 1 to 2 to 3 and back to 1; the last two are
  // column and row, level with the labels.
  FieldPlace(1, 3, 2, 3, 2, 33, 9);
  FieldPlace(2, 1, 3, 1, 3, 33, 11);
  FieldPlace(3, 2, 1, 2, 1, 33, 13);
  FieldText(1, name, std::string(20, '*'));
  FieldWord(2, year, "####", 0, 2100);
  FieldYesNo(3, living);
  FormRun(1);
  uint8_t key = FormLastKey();
  FormFree();
  if (key == keys::kEsc) return "left with ESC";
  return name + ", born " + std::to_string(year) + (living ? ", living" : ", not living");
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("tui_demo: before the full screen\n");
  try {
    platform::UseTerminal();
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "tui_demo: %s\n", error.what());
    return 1;
  }
  ResetToolkit();
  if (argc > 1 && std::string(argv[1]) == "fail") {
    // An exception nobody catches: the terminal must still be given back.
    DrawScreen("Terminal demo", "failing");
    // Sends the drawing out now, since no key is waited for before the throw.
    platform::PresentScreen();
    throw std::logic_error("the demo fails on purpose");
  }
  // Kept outside the loop so that the menu reopens on the item chosen last.
  int choice = kMenuShowKeys;
  std::string lastForm = "none";
  while (true) {
    DrawScreen("Terminal demo", "Form: " + lastForm);
    Menu menu;
    MenuDefaults(menu);
    menu.MenuTitle = "Demo";
    menu.MenuItems[kMenuShowKeys] = "Show keys";
    menu.MenuItems[kMenuForm] = "Fill in a form";
    menu.MenuItems[kMenuQuit] = "Quit";
    menu.MenuCount = 3;
    int result = kMenuChosen;
    RunMenu(menu, true, choice, result);
    if (result == kMenuEscaped || choice == kMenuQuit) break;
    if (choice == kMenuShowKeys) ShowKeys();
    if (choice == kMenuForm) lastForm = FillInForm();
  }
  // Must come before the message, which would otherwise go to the full screen and vanish with it.
  platform::TheDisplay().backend->Shutdown();
  std::printf("tui_demo: after the full screen\n");
  return 0;
}
