// The walks that collect the families of a person's ancestors, descendants
// or relatives for a selection export. A walk only names families (each
// possibly many times); the export sorts them, removes the duplicates and
// derives the persons from them.
//
// The walks follow the person and family links of the database. Each one
// remembers which persons it has walked already and walks none twice, so a
// database whose links form a loop (a person his own ancestor, a family
// whose child is its own husband) ends, and the work grows with the records
// collected rather than with the number of paths that lead to them. Every
// step adds the same families wherever it is reached from, so walking a
// person once adds exactly what walking it along every path would. The
// descendants walk goes generation by generation, so that a person is walked
// at the lowest generation it is reached at, which follows the most of its
// descendants.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "store/family_record.h"
#include "store/person_record.h"

namespace ksged {

// The links of a person as the walks follow them. A link to record 0,
// beyond the end of its file or to a deleted record leads nowhere and reads
// as 0.
struct PersonLinks {
  uint16_t father = 0;
  uint16_t mother = 0;
  uint16_t parentFamily = 0;
  int spouseCount = 0;  // the slots in use, at most store::kMaxSpouses
  std::array<uint16_t, store::kMaxSpouses> spouseRecord{};
  std::array<uint16_t, store::kMaxSpouses> spouseFamily{};
};

struct FamilyLinks {
  uint16_t husband = 0;
  uint16_t wife = 0;
  std::array<uint16_t, store::kMaxChildren> children{};  // in slot order, 0 for an empty slot
  std::string marriageDateCode;
};

// Reads the links of the records the walks step through from the open
// database (persons through the person cache, numbers only).
class WalkRecords {
 public:
  // Nothing for record 0, a record beyond the file or a deleted record.
  std::optional<PersonLinks> Person(uint16_t n) const;
  std::optional<FamilyLinks> Family(uint16_t n) const;
  bool IsPerson(uint16_t n) const { return n != 0 && Person(n).has_value(); }

 private:
  uint16_t PersonLink(uint16_t n) const;
  uint16_t FamilyLink(uint16_t n) const;
};

// Receives every family a walk collects (never 0).
using FamilySink = std::function<void(uint16_t family)>;

// The steps of the relatives collection, for the lines of its screen.
enum class RelativesPhase {
  Descendants,        // the start person's own descendants
  Siblings,           // the siblings' spouses and descendants
  PaternalAncestors,  // the father's ancestors and their collateral relatives
  MaternalAncestors,  // the same for the mother
  InLaws,             // the parents' families of the start person's spouses
};
using RelativesProgress = std::function<void(RelativesPhase phase)>;

// The start person's parents' family and marriages, and for every direct
// ancestor the family in which that ancestor was a child.
void CollectAncestorFamilies(const WalkRecords& records, uint16_t start, const FamilySink& add);

// The parents' family of the start person and of every descendant down to
// `generations` (the start person is generation 1; 0 follows every line),
// and the parents' families of the descendants' spouses; the marriages of
// the last generation are not followed.
void CollectDescendantFamilies(const WalkRecords& records, uint16_t start, int generations,
                               const FamilySink& add);

// The families of the relatives export (descendants, siblings and their
// descendants, ancestors with their collateral lines, with
// `includeHalfRelatives` the other marriages of parents and ancestors'
// parents, and the parents' families of the married spouses), announcing
// each phase as it begins.
void CollectRelativeFamilies(const WalkRecords& records, uint16_t start, bool includeHalfRelatives,
                             const FamilySink& add, const RelativesProgress& progress = {});

}  // namespace ksged
