// The foreign-character replacement of the export: accented letters of code
// page 437 become their unaccented counterparts, a few signs their plain
// forms, and every other character of code 128 or more an asterisk.
#pragma once

#include <string>
#include <string_view>

namespace gedcom {

// Every character of code 128 or more replaced by its unaccented letter, a
// sign, or "*"; characters below 128 unchanged.
std::string ReplaceForeignCharacters(std::string_view text);

}  // namespace gedcom
