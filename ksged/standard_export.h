// The standard GEDCOM 5.5.1 export: a file in UTF-8 that genealogy programs
// of today read as it is, beside the product's own dialect (which stays the
// default). It is written for a selection of records, the persons and the
// families to write in order, so that every export mode can give it its own.
#pragma once

#include "ksged/standard_links.h"

namespace ksged {

// Writes everything of the file but the trailer into the export output,
// which was created in UTF-8 (CreateExportFile with LineCharset::Utf8):
// the header, the submitter record (from the configuration), an INDI record
// for every selected person, a FAM record for every selected family, the
// source records the persons cite (a record the selection names twice is
// written once). The options of the run (ExportState)
// choose the supplementary records and notes as for the dialect; the
// progress line shows the action and PersonsExported and FamiliesExported
// count. WriteTrailer completes the file.
void WriteStandardGedcom(const ExportSelection& selection);

}  // namespace ksged
