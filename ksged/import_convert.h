// The GEDCOM conversions of single lines (gedcom/) applied to the records
// the importer fills: NAME and TITL lines into a person's name fields, and
// the underscores that the product's own export puts into given names and
// places taken back out of a record.
#pragma once

#include <string_view>

#include "store/family_record.h"
#include "store/person_record.h"
#include "store/supplementary.h"

namespace ksged {

// Fills the name fields of `person` from a "1 NAME" line.
void ParseNameLine(std::string_view line, bool searchSuffixes, store::PersonRecord& person);
// Fills TitleOrNickname or Suffix from a line with TITL at column 3.
void ParseTitleLine(std::string_view line, bool searchSuffixes, store::PersonRecord& person);

// Underscores back to the blanks of given names and the commas of places.
void ReplaceImportChars(store::PersonRecord& person);
void ReplaceImportChars(store::EventRecord& event);
void ReplaceImportChars(store::FamilyRecord& family);

}  // namespace ksged
