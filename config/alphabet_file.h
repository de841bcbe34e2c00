// ALPHABET.DAT, the user's table of accented letter pairs in the program
// directory: three text lines (the table's name, the lower-case letters,
// their upper-case forms), each read up to 30 characters.
#pragma once

namespace config {

// Reads ALPHABET.DAT into text::Alphabet(). A file that is missing,
// unreadable or shorter than three lines leaves no table: plain letters only.
void LoadAlphabet();

}  // namespace config
