// A small program for trying the index search windows by hand in a
// terminal (and for the end-to-end tests): run in a program directory, it
// loads the configuration as KSGED does and opens the search window of the
// kind given (0-12; 13 builds KIDS.NDX for the person given as the second
// argument first), then shows the record chosen until a key is pressed.
//
//   search_driver KIND [PERSON]
#include <cstdio>
#include <stdexcept>
#include <string>

#include "browse/search_window.h"
#include "config/alphabet_file.h"
#include "config/config_state.h"
#include "config/palette.h"
#include "platform/ncurses_backend.h"
#include "screens/load_configuration.h"
#include "screens/screen_frame.h"
#include "store/file_set.h"
#include "store/index_files.h"
#include "tui/error_report.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/toolkit.h"

namespace {

int Run(int kind, uint16_t person) {
  tui::ResetToolkit();
  store::ResetStore();
  config::ResetConfiguration();
  config::LoadAlphabet();
  screens::LoadConfiguration();
  config::ChooseColourSet();
  tui::FormSetup(3);
  const config::PaletteState& p = config::Palette();
  screens::DrawScreenFrame(p, store::Store().settings.NeedsReindex, "Search window driver",
                           "ESC=Exit");
  if (kind == static_cast<int>(browse::SearchKind::Child))
    store::BuildKidsIndex(store::ReadPerson(person));
  uint16_t result = 0;
  browse::SearchIndex(static_cast<browse::SearchKind>(kind), result);
  tui::WriteText(4, 12, p.White, p.Blue, "Record chosen: " + std::to_string(result));
  tui::GetKey();
  store::CloseDatabase();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int kind = argc > 1 ? std::stoi(argv[1]) : 0;
  const auto person = static_cast<uint16_t>(argc > 2 ? std::stoi(argv[2]) : 1);
  if (kind < 0 || kind > 13) return 1;
  try {
    platform::UseTerminal();
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "search_driver: %s\n", error.what());
    return 1;
  }
  return tui::RunProgram([&] { return Run(kind, person); });
}
