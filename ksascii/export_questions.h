// The two questions every export asks: the output file's name (".ASC"
// assumed, an existing file replaced only after "Y", no name that writes
// over the database or a program file) and the delimiter.
#pragma once

#include <cstddef>
#include <string>

namespace ksascii {

constexpr size_t kOutputNameLength = 50;

// The file-name question on form 2 (form 1 selected again afterwards).
// False when it ended with ESC; otherwise `name` holds the file to create
// and "Data will be exported to " + name stands on row 6.
bool AskOutputFileName(std::string& name);

// The delimiter box. F1 keeps `delimiter` as it is and goes on; false when
// it ended with ESC. Otherwise "The delimiter will be: " + it stands on
// row 8.
bool AskDelimiter(char& delimiter);

}  // namespace ksascii
