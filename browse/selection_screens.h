#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace browse {

// What a program hands the person and family selection screens: the texts
// that differ between KSGED and KSASCII, and the F10 action.
struct SelectionTexts {
  std::string title;                    // row 2 of the frame
  std::string footer;                   // row 24 of the frame
  std::string exportKeyText;            // F10 line of the key definitions
  std::array<std::string, 4> whatIsIt;  // rows 2 to 5 of "What is it?"
};

// Called on F10 with the record number on the screen (CurrentPerson or
// CurrentFamily of the store holds it loaded). The action draws its own
// questions and progress in the cleared work area (columns 2-79, rows 4-23).
// The person screen saves the whole screen before and restores it after the
// action; the family screen only redraws its panel, so that what the action
// leaves on the footer row (KSGED's "Done!" message and its new footer)
// stays until the screen is left.
using ExportAction = std::function<void(uint16_t record)>;

// Runs the person selection screen until ESC in its record-number field.
void SelectPerson(const SelectionTexts& texts, const ExportAction& onExport);

// Runs the family selection screen until ESC. `skipDeletedOnEnter`: ENTER
// on a deleted family shows the nearest lower one that is not (KSGED);
// false shows the deleted family itself (KSASCII).
void SelectFamily(const SelectionTexts& texts, const ExportAction& onExport,
                  bool skipDeletedOnEnter);

}  // namespace browse
