// The questions of an export run: the Ancestral File question, the notes
// question of an Ancestral File submission, and the options screen with its
// help windows; and the small screen services the export screens share.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ksged {

// The footer row (columns 3-78) cleared in the footer colours and the text
// written from column 4.
void ShowFooterText(std::string_view text);
// Blanks a rectangle of the work area (the frame's blue).
void ClearArea(int x1, int y1, int x2, int y2);
// The colours of the export screens' form fields.
void UseExportFormColours();

// The Ancestral File question: sets AncestralFileSubmission; a Yes forces the
// options such a submission needs. The question area is cleared afterwards.
void AskAncestralFile();
// For an Ancestral File submission: whether to include the external notes
// (ExportExternalNotes). Ends with the progress line drawn.
void AskIncludeNotes();

constexpr int kOptionQuestions = 16;
// The question of options-screen field 1-16 (rows 5 to 20), with the
// database's event names in fields 3 and 4.
std::string OptionQuestion(int field);
// The title of the help window of field 1-16.
std::string_view OptionHelpTitle(int field);
// The options screen: sixteen Y/N fields bound to the options, F1 for help,
// F10 to end (ESC is not accepted). Ends with the progress line drawn.
void AskExportOptions();

}  // namespace ksged
