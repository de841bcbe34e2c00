#include "ksged/relative_collection.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "store/file_set.h"

namespace ksged {
namespace {

// One mark per possible record number.
class RecordMarks {
 public:
  // Marks n; false when it was marked before.
  bool Mark(uint16_t n) {
    if (marks_[n]) return false;
    marks_[n] = true;
    return true;
  }
  bool Marked(uint16_t n) const { return marks_[n]; }

 private:
  std::vector<bool> marks_ = std::vector<bool>(65536, false);
};

// The persons still to walk. The order of the walk does not change what it
// collects, so a stack serves the walks that have no generations.
using PendingPersons = std::vector<uint16_t>;

void AddWhenSet(const FamilySink& add, uint16_t family) {
  if (family != 0) add(family);
}

// ---- Ancestors ----

// Walks each person pushed on `pending` once (by `walked`): `visit` gets
// every one that can be read, and may push more.
void WalkOnce(const WalkRecords& records, PendingPersons pending, RecordMarks& walked,
              const std::function<void(uint16_t, const PersonLinks&, PendingPersons&)>& visit) {
  while (!pending.empty()) {
    const uint16_t n = pending.back();
    pending.pop_back();
    if (n == 0 || !walked.Mark(n)) continue;
    if (const auto person = records.Person(n)) visit(n, *person, pending);
  }
}

void WalkUp(const WalkRecords& records, PendingPersons pending, const FamilySink& add) {
  RecordMarks walked;
  WalkOnce(records, std::move(pending), walked,
           [&add](uint16_t, const PersonLinks& person, PendingPersons& more) {
             AddWhenSet(add, person.parentFamily);
             more.push_back(person.mother);
             more.push_back(person.father);
           });
}

// ---- Descendants ----

struct Generation {
  uint16_t person;
  int generation;
};

// Walks one descendant: its parents' family, and unless its generation is
// the last, for every marriage the spouse's parents' family and the children
// as the next generation.
void VisitDescendant(const WalkRecords& records, const Generation& visit, int generations,
                     const FamilySink& add, std::deque<Generation>& next) {
  const auto person = records.Person(visit.person);
  if (!person) return;
  AddWhenSet(add, person->parentFamily);
  if (visit.generation == generations || person->spouseCount == 0) return;
  // Every slot, also those past the spouse count: a marriage left in a slot
  // beyond it is still followed.
  for (const uint16_t f : person->spouseFamily) {
    const auto family = records.Family(f);
    if (!family) continue;
    const uint16_t partner = family->husband == visit.person ? family->wife : family->husband;
    if (const auto other = records.Person(partner)) AddWhenSet(add, other->parentFamily);
    for (const uint16_t child : family->children)
      if (child != 0) next.push_back({child, visit.generation + 1});
  }
}

// ---- Relatives ----

class RelativesWalk {
 public:
  RelativesWalk(const WalkRecords& records, const FamilySink& add, bool includeHalfRelatives,
                const PersonLinks& start)
      : records_(records),
        add_(add),
        includeHalf_(includeHalfRelatives),
        excludedFather_(start.father),
        excludedMother_(start.mother) {}

  // The start person and every descendant: each one's parents' family and
  // every marriage.
  void Descend(uint16_t first) {
    RecordMarks descended;
    WalkOnce(records_, {first}, descended,
             [this](uint16_t, const PersonLinks& person, PendingPersons& more) {
               AddWhenSet(add_, person.parentFamily);
               ForEachMarriage(person, [&](uint16_t f, const FamilyLinks& family) {
                 add_(f);
                 PushChildren(family, more, false);
               });
             });
  }

  // The children of family f other than `except`, each with its
  // descendants through the marriages that have children.
  void Collateral(uint16_t f, uint16_t except) {
    const auto family = records_.Family(f);
    if (!family) return;
    for (const uint16_t child : family->children)
      if (child != 0 && child != except) RelativeDescent(child, f);
  }

  // The other marriages of a parent of the start person, the half-siblings'
  // families.
  void OtherMarriagesOf(uint16_t parent, uint16_t partner) {
    if (parent == 0) return;
    const auto person = records_.Person(parent);
    if (!person) return;
    for (int k = 0; k < person->spouseCount; ++k)
      if (person->spouseRecord[k] != partner) AddWhenSet(add_, person->spouseFamily[k]);
  }

  // Every direct ancestor from `first` up: the family it was a child in with
  // the descendants of its siblings, and the step-families of its parents.
  void AncestorWalk(uint16_t first) {
    WalkOnce(records_, {first}, ancestorsWalked_,
             [this](uint16_t a, const PersonLinks& person, PendingPersons& more) {
               AddWhenSet(add_, person.parentFamily);
               if (person.parentFamily != 0) Collateral(person.parentFamily, a);
               for (const auto& [parent, partner] : {std::pair{person.father, person.mother},
                                                     std::pair{person.mother, person.father}}) {
                 if (parent == 0) continue;
                 if (includeHalf_) StepFamilies(parent, partner);
                 more.push_back(parent);
               }
             });
  }

  // The parents' families of the start person's spouses where the marriage
  // is one (a partnership with marriage code "U" brings no in-laws).
  void InLaws(const PersonLinks& start) {
    for (int k = 0; k < start.spouseCount; ++k) {
      const uint16_t spouse = start.spouseRecord[k];
      if (spouse == 0) continue;
      // Family 0 reads as the empty record 0, which is no "U" partnership.
      std::optional<FamilyLinks> family = FamilyLinks{};
      if (start.spouseFamily[k] != 0) family = records_.Family(start.spouseFamily[k]);
      if (!family || family->marriageDateCode == "U") continue;
      if (const auto person = records_.Person(spouse)) AddWhenSet(add_, person->parentFamily);
    }
  }

 private:
  bool Excluded(uint16_t n) const { return n == excludedFather_ || n == excludedMother_; }

  void ForEachMarriage(const PersonLinks& person,
                       const std::function<void(uint16_t, const FamilyLinks&)>& visit) const {
    for (int k = 0; k < person.spouseCount; ++k) {
      const uint16_t f = person.spouseFamily[k];
      if (const auto family = records_.Family(f)) visit(f, *family);
    }
  }

  // Child c of family `link` with its descendants: each one's parents'
  // family; a marriage enters through the parents' families of its
  // children. The start person's parents are not descended through again.
  void RelativeDescent(uint16_t c, uint16_t link) {
    if (Excluded(c)) return;
    WalkOnce(records_, {c}, relativesWalked_,
             [this](uint16_t p, const PersonLinks& person, PendingPersons& more) {
               relativesFound_.Mark(p);
               AddWhenSet(add_, person.parentFamily);
               ForEachMarriage(person, [&](uint16_t, const FamilyLinks& family) {
                 PushChildren(family, more, true);
               });
             });
    if (relativesFound_.Marked(c)) AddWhenSet(add_, link);
  }

  void PushChildren(const FamilyLinks& family, PendingPersons& more, bool exceptExcluded) const {
    for (const uint16_t child : family.children)
      if (child != 0 && !(exceptExcluded && Excluded(child))) more.push_back(child);
  }

  // Parent b's marriages to others than `partner`.
  void StepFamilies(uint16_t b, uint16_t partner) {
    const auto person = records_.Person(b);
    if (!person) return;
    for (int k = 0; k < person->spouseCount; ++k)
      if (person->spouseRecord[k] != partner)
        StepParent(person->spouseRecord[k], person->spouseFamily[k]);
  }

  // A step-parent s with family h: s's parents' family, h and the
  // parents' family of each of h's children (no further descent).
  void StepParent(uint16_t s, uint16_t h) {
    if (Excluded(s)) return;
    if (s != 0) {
      const auto person = records_.Person(s);
      if (!person) return;
      AddWhenSet(add_, person->parentFamily);
    }
    const auto family = records_.Family(h);
    if (!family) return;
    add_(h);
    for (const uint16_t child : family->children) {
      if (child == 0 || Excluded(child)) continue;
      if (const auto person = records_.Person(child)) AddWhenSet(add_, person->parentFamily);
    }
  }

  const WalkRecords& records_;
  const FamilySink& add_;
  bool includeHalf_;
  uint16_t excludedFather_;
  uint16_t excludedMother_;
  RecordMarks ancestorsWalked_;
  RecordMarks relativesWalked_;
  RecordMarks relativesFound_;  // walked and readable
};

}  // namespace

// ---- Records ----

uint16_t WalkRecords::PersonLink(uint16_t n) const {
  return n <= store::PersonCount() ? n : 0;
}

uint16_t WalkRecords::FamilyLink(uint16_t n) const {
  return n <= store::FamilyCount() ? n : 0;
}

std::optional<PersonLinks> WalkRecords::Person(uint16_t n) const {
  if (n == 0 || n > store::PersonCount()) return std::nullopt;
  store::PersonRecord person;
  store::ReadPersonNumbers(n, person);
  if (person.Deleted != 0) return std::nullopt;
  PersonLinks links;
  links.father = PersonLink(person.FatherRecord);
  links.mother = PersonLink(person.MotherRecord);
  links.parentFamily = FamilyLink(person.ParentFamily);
  links.spouseCount = std::min<int>(person.SpouseCount, store::kMaxSpouses);
  for (size_t k = 0; k < person.Spouses.size(); ++k) {
    links.spouseRecord[k] = PersonLink(person.Spouses[k].SpouseRecord);
    links.spouseFamily[k] = FamilyLink(person.Spouses[k].SpouseFamily);
  }
  return links;
}

std::optional<FamilyLinks> WalkRecords::Family(uint16_t n) const {
  if (n == 0 || n > store::FamilyCount()) return std::nullopt;
  store::FamilyRecord family;
  store::ReadRecord(store::StoreFile::Family, n, family);
  if (family.Deleted != 0) return std::nullopt;
  FamilyLinks links;
  links.husband = PersonLink(family.HusbandRecord);
  links.wife = PersonLink(family.WifeRecord);
  for (size_t k = 0; k < family.Children.size(); ++k)
    links.children[k] = PersonLink(family.Children[k]);
  links.marriageDateCode = std::move(family.MarriageDateCode);
  return links;
}

// ---- The walks ----

void CollectAncestorFamilies(const WalkRecords& records, uint16_t start, const FamilySink& add) {
  const auto person = records.Person(start);
  if (!person) return;
  AddWhenSet(add, person->parentFamily);
  for (int k = 0; k < person->spouseCount; ++k) AddWhenSet(add, person->spouseFamily[k]);
  WalkUp(records, {person->mother, person->father}, add);
}

void CollectDescendantFamilies(const WalkRecords& records, uint16_t start, int generations,
                               const FamilySink& add) {
  // Generation by generation: a person reached again at a later generation
  // would follow no line that its first walk did not.
  RecordMarks walked;
  std::deque<Generation> next{{start, 1}};
  while (!next.empty()) {
    const Generation visit = next.front();
    next.pop_front();
    if (walked.Mark(visit.person)) VisitDescendant(records, visit, generations, add, next);
  }
}

void CollectRelativeFamilies(const WalkRecords& records, uint16_t start, bool includeHalfRelatives,
                             const FamilySink& add, const RelativesProgress& progress) {
  const auto announce = [&progress](RelativesPhase phase) {
    if (progress) progress(phase);
  };
  const auto person = records.Person(start);
  if (!person) return;
  RelativesWalk walk(records, add, includeHalfRelatives, *person);
  announce(RelativesPhase::Descendants);
  walk.Descend(start);
  announce(RelativesPhase::Siblings);
  if (person->parentFamily != 0) walk.Collateral(person->parentFamily, start);
  if (includeHalfRelatives) {
    walk.OtherMarriagesOf(person->father, person->mother);
    walk.OtherMarriagesOf(person->mother, person->father);
  }
  announce(RelativesPhase::PaternalAncestors);
  walk.AncestorWalk(person->father);
  announce(RelativesPhase::MaternalAncestors);
  walk.AncestorWalk(person->mother);
  announce(RelativesPhase::InLaws);
  walk.InLaws(*person);
}

}  // namespace ksged
