// The records of one standard export and the links between them. GEDCOM
// links a person and a family from both sides (FAMS and FAMC of the person,
// HUSB, WIFE and CHIL of the family), and every pointer must name a record of
// the file: so the links written are those the exported families hold
// between exported records, each written on both sides. The family is the
// record of a link (it names its spouses and children); a person's Spouses
// entries and ParentFamily give only the order of its FAMS and FAMC lines.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "store/family_record.h"
#include "store/person_record.h"

namespace ksged {

// The persons and families one export writes (in either form), each in the
// order to write them; record numbers of records that are not deleted.
struct ExportSelection {
  std::vector<uint16_t> persons;
  std::vector<uint16_t> families;
};
// The selection with 0 and every number after its first appearance left
// out, so that no record is written twice.
ExportSelection WithoutRepeats(const ExportSelection& selection);

class StandardLinks {
 public:
  // Reads the selected families' links (their numbers only).
  explicit StandardLinks(const ExportSelection& selection);

  bool IsPersonExported(uint16_t person) const { return personExported_[person]; }
  // The families of the FAMS lines of a person, and of its FAMC lines: first
  // those the record names (Spouses in slot order, ParentFamily), then any
  // other exported family that names the person so, in family order.
  std::vector<uint16_t> SpouseFamiliesOf(const store::PersonRecord& person) const;
  std::vector<uint16_t> ParentFamiliesOf(const store::PersonRecord& person) const;

 private:
  std::vector<bool> personExported_;
  // Per person, the exported families naming it as a spouse and as a child
  // (family order): entries [starts[p], starts[p + 1]) of `families`.
  struct PersonFamilies {
    std::vector<uint32_t> starts;
    std::vector<uint16_t> families;
    std::span<const uint16_t> Of(uint16_t person) const;
  };
  PersonFamilies asSpouse_;
  PersonFamilies asChild_;
};

// Every person and every family of the open database that is not deleted,
// in record order (record numbers go up to 65535).
ExportSelection EntireDatabaseSelection();

}  // namespace ksged
