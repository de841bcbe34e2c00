// The person block: the person record and its eleven supplementary records
// as 35 labelled lines and an empty line, every line and field always
// written (all-zero records where the person has none), so that a reader can
// rely on the line order and each line's field count.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ksascii/record_fields.h"
#include "store/person_record.h"
#include "store/supplementary.h"

namespace ksascii {

// A person's records of the eleven supplementary files in their memory form.
struct PersonSupplements {
  store::EventRecord event1;
  store::EventRecord event2;
  store::CensusRecord census;
  store::AddressRecord address;
  store::NameChangeRecord nameChange;
  store::ImmigrationRecord immigration;
  store::PassengerListRecord passengerList;
  store::SsnRecord ssn;
  store::SourceRecord source;
  store::MiscRecord misc;
  store::NotesRecord notes;
};

// The same records as views of their bytes (the exports copy the texts out
// and need no record of their own). The bytes lie in the owner indexes'
// blocks or, read for the person, in `bytes`: the views hold until the next
// person's records are loaded.
struct SupplementViews {
  store::EventView event1;
  store::EventView event2;
  store::CensusView census;
  store::AddressView address;
  store::NameChangeView nameChange;
  store::ImmigrationView immigration;
  store::PassengerListView passengerList;
  store::SsnView ssn;
  store::SourceView source;
  store::MiscView misc;
  store::NotesView notes;
  // Each kind's record where it was read for the person.
  std::array<std::vector<uint8_t>, store::kSupplementaryKindCount> bytes;
};

// For every file whose bit the person's flags have set, the first record
// the person owns (through the store's owner index, which reads each file
// once, in order, for the run); the all-zero record where the bit is clear or
// the file holds no record of the person (a damaged link).
void LoadSupplements(uint16_t person, uint16_t flags, SupplementViews& records);

// The labels of lines 10 and 11: the database's two event names + " info".
struct EventLabels {
  LineLabel event1 = "Baptism info";
  LineLabel event2 = "Christening info";
};
// The labels from the current database's settings.
EventLabels EventLabelsOfDatabase();

// Hands the block's lines and fields to the sink (a BlockSink or a
// TableSink: the walk is made for each, so that its calls go straight to
// the sink's own), in order. Made for the view forms.
template <class Person, class Supplements, class Sink>
void WalkPersonFields(const Person& person, const Supplements& records, const EventLabels& labels,
                      Sink& sink);
// The block of the person, appended to `out` with `delimiter`. Made for the
// memory forms (PersonRecord, PersonSupplements) and the view forms
// (PersonView, SupplementViews).
template <class Person, class Supplements>
void AppendPersonBlock(const Person& person, const Supplements& records, const EventLabels& labels,
                       char delimiter, std::string& out);

}  // namespace ksascii
