// The full-screen file picker opened by F1 in the GEDCOM file-name prompts.
// It lists the subdirectories and the files matching a pattern of one
// directory, in the order the file system returns them, in a wide layout (four
// names a row) or a detail layout (one entry a row with size, date, time and
// attributes); the user moves a highlight, changes directory, backs up to the
// parent, or types a name or a new pattern. The process's current directory is
// never changed: the directory shown is only a text used to build patterns and
// names. The screen is put back when the picker ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_fs.h"

namespace tui {

// Result codes of PickFile.
constexpr int kPickChosen = 0;
constexpr int kPickEscaped = 1;
constexpr int kPickNoMemory = 2;
constexpr int kPickEmptyList = 3;  // the list was empty and the name prompt left empty
constexpr int kPickNoDirectory = 99;

// One listed entry (the parent directory is named "..").
struct DirectoryEntry {
  std::string name;       // before the dot, at most 8 characters
  std::string extension;  // after the dot, at most 3 characters
  uint32_t size = 0;
  platform::DosDateTime time;
  uint8_t attributes = 0;
  int index = 0;  // position in the list, from 1
};

struct FileBrowserColours {
  uint8_t frameFg, frameBg;          // outer frame and panel background
  uint8_t labelFg, labelBg;          // panel labels
  uint8_t listBg;                    // list background
  uint8_t fileFg;                    // file entries
  uint8_t directoryFg;               // directory entries
  uint8_t highlightFg, highlightBg;  // the current entry
  uint8_t titleFg, titleBg;          // title bar (row 2)
  uint8_t footerFg, footerBg;        // footer bar (row 24) and prompt boxes
};

struct FileBrowserState {
  FileBrowserColours colours;
};
FileBrowserState& FileBrowser();
// Program start (part of ResetToolkit): the colour or monochrome set, as
// IsColour says.
void InitFileBrowser();

// The extension rule of the file-name prompts: only a "." in the last name
// of a path (after its last "\" or ":") counts as an extension, so that
// "..\..\ESC" or ".\FAM" is still a name without one.
bool HasExtension(std::string_view name);
// `name` with `extension` (".GED") appended when its last name is not empty
// and has no extension, cut to maxLength; otherwise `name` as it is.
std::string WithDefaultExtension(std::string_view name, std::string_view extension,
                                 size_t maxLength);

// Runs the picker on a pattern such as "*.GED" or "C:\KS\*.GED". Returns the
// chosen file's full DOS name in `name` with code kPickChosen; with every
// other code the name is empty.
void PickFile(std::string_view pattern, std::string& name, int& code);

}  // namespace tui
