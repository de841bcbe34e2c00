// The toolkit's program-wide state as one whole: the screen and its windows,
// the keyboard, the line editor, the form engine and the file browser.
#pragma once

namespace tui {

// The toolkit layer's reset: every part at its start state (InitScreen,
// ResetKeyboard, ResetLineEditor, ResetFormEngine, InitFileBrowser), the
// video detected again from the active terminal. Programs call it once the
// terminal is open; test fixtures before and after each test.
void ResetToolkit();

}  // namespace tui
