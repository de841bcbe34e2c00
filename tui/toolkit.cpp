#include "tui/toolkit.h"

#include "tui/file_browser.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace tui {

void ResetToolkit() {
  InitScreen();
  ResetKeyboard();
  ResetLineEditor();
  ResetFormEngine();
  InitFileBrowser();  // after InitScreen: its colours follow IsColour
}

}  // namespace tui
