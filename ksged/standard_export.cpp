/*
 * Writes the body of a standard export from one selection, persons before families. A shared
 * context carries the lines, options, settings, links and cited sources to the record writers.
 * Persons add to the source list as they are written, so the source records can only come after
 * them.
 */
#include "ksged/standard_export.h"

#include "config/config_state.h"
#include "ksged/export_header.h"
#include "ksged/export_options.h"
#include "ksged/export_output.h"
#include "ksged/standard_family.h"
#include "ksged/standard_header.h"
#include "ksged/standard_individual.h"
#include "store/file_set.h"
#include "store/supplementary.h"

namespace ksged {

void WriteStandardGedcom(const ExportSelection& wanted) {
  const ExportSelection selection = WithoutRepeats(wanted);
  GedcomExportState& run = GedcomExport();
  StandardLines lines(*run.lines);
  // Built from the selection without repeats, before any record, because the writers ask it which
  // links lead to exported records.
  const StandardLinks links(selection);
  StandardSources sources;
  StandardContext context{lines, ExportState().Options, config::Configuration().Settings, links,
                          sources};
  WriteStandardHeader(lines, HeaderFileName(run.outputName));
  WriteStandardSubmitter(lines, SubmitterFromConfiguration());
  store::FileSetState& s = store::Store();
  ShowExportAction("Exporting person records...");
  const std::vector<uint16_t>& persons = selection.persons;
  for (size_t k = 0; k < persons.size(); ++k) {
    store::ReadPerson(persons[k], s.CurrentPerson);
    // The last person has no successor to prefetch.
    if (k + 1 < persons.size()) store::PrefetchSupplementaryRecords(persons[k + 1]);
    WriteStandardIndividual(context, s.CurrentPerson);
    ++run.PersonsExported;
  }
  ShowExportAction("Exporting family records...");
  for (const uint16_t n : selection.families) {
    store::ReadRecord(store::StoreFile::Family, n, s.CurrentFamily);
    WriteStandardFamily(context, s.CurrentFamily);
    ++run.FamiliesExported;
  }
  WriteStandardSources(lines, sources);
}

}  // namespace ksged
