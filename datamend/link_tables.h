// The links the passes look at again and again, kept in memory so that a
// pass reads each record once instead of every time a link leads to it:
//
// - the families the person pass follows: FAMILY.DAT is not written in that
//   pass, so a family read once gives the same links for the rest of it;
//   and the families as the family pass leaves them, for the re-check pass;
// - every person's links as the person pass leaves them, which the family
//   pass (spouses, children) and the re-check pass (parents) look at; kept in
//   step with every person those passes change.
//
// A person's links are what a read of the person would give only while every
// write of the passes has gone through: a pass that ends on a failed read or
// write drops them, and the passes after it read the persons again.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "store/family_record.h"
#include "store/person_record.h"

namespace datamend {

struct FamilyLinks {
  uint16_t husband = 0;
  uint16_t wife = 0;
  std::array<uint16_t, store::kMaxChildren> children{};
  uint8_t deleted = 0;
  bool known = false;  // read from the file
};

struct PersonLinks {
  uint16_t father = 0;
  uint16_t mother = 0;
  uint16_t parentFamily = 0;
  uint8_t deleted = 0;
  struct Spouse {
    uint16_t record = 0;
    uint16_t family = 0;
  };
  std::array<Spouse, store::kMaxSpouses> spouses{};
};

// The links of PersonLinks among a person's numbers.
PersonLinks LinksIn(const store::PersonRecord& numbers);

// The tables of one repair run, owned by its passes.
class LinkTables {
 public:
  // ---- Families, during the person pass and from the family pass on ----
  // Keeps the links of families 1..count from their first read on.
  void KeepFamilyLinks(int32_t count);
  // The links of family n's numbers as the family pass wrote them (or found
  // them the same), when the links of families are kept.
  void KeepFamilyLinksOf(uint16_t n, const store::FamilyRecord& numbers);
  // Family n's links, read through the store when they are not kept yet (a
  // failed read throws as the read does). Only for a family the caller found
  // valid; valid until the next call.
  const FamilyLinks& LinksOfFamily(uint16_t n);
  void DropFamilyLinks();

  // ---- Persons, after the person pass ----
  // Starts a table of persons 1..count; it is used once the person pass has
  // put every person's links in it and called PersonLinksComplete.
  void StartPersonLinks(int32_t count);
  // The links of person n's numbers as they were written (or found the same).
  void KeepPersonLinks(uint16_t n, const store::PersonRecord& numbers);
  void PersonLinksComplete();
  // Whether person n's links come from the table.
  bool HasPersonLinks(uint16_t n) const;
  // Person n's links from the table.
  const PersonLinks& KeptPersonLinks(uint16_t n) const { return persons_[n]; }
  void DropPersonLinks();

 private:
  FamilyLinks ReadFamilyLinks(uint16_t n);

  bool familiesKept_ = false;
  std::vector<FamilyLinks> families_;  // by number; 0 unused
  bool personsKept_ = false;
  std::vector<PersonLinks> persons_;  // by number; 0 unused
  store::FamilyRecord numbers_;       // a family read; its texts are never made
  FamilyLinks read_;                  // the links of a family not kept
};

}  // namespace datamend
