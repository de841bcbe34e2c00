// The records of a standard GEDCOM 5.5.1 export around the persons and
// families: the header, the submitter record and the source records.
#pragma once

#include <string>
#include <string_view>

#include "ksged/export_header.h"
#include "ksged/standard_context.h"

namespace ksged {

// The program as the header's SOUR names it. It is not the product's name,
// so that KSGED's own import reads the file as any other program's.
constexpr std::string_view kStandardSourceName = "KSGED";
// The submitter's identifier: no source record (S<n>) can take it.
constexpr std::string_view kStandardSubmitterXref = "@SUBM1@";

// HEAD: SOUR with VERS and NAME, DATE (today), SUBM, FILE, GEDC with VERS
// 5.5.1 and FORM LINEAGE-LINKED, CHAR UTF-8.
void WriteStandardHeader(StandardLines& lines, std::string_view fileName);
// The SUBM record: NAME (the configuration's user name, or the program's
// name when it is empty), the address and the phone when given.
void WriteStandardSubmitter(StandardLines& lines, const SubmitterValues& submitter);
// "0 @S<k>@ SOUR" with "1 TITL" and the text, for every source cited.
void WriteStandardSources(StandardLines& lines, const StandardSources& sources);

}  // namespace ksged
