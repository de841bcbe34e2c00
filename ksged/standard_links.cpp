/*
 * Reads the family file once and turns the links of the selected families into two lookup tables,
 * one by spouse and one by child. Pairs of person and family are gathered in record order, sorted
 * by person and packed into one array with start offsets. The queries for one person then only
 * reorder a slice of that array by what the person's own record names. The selection must be final
 * before StandardLinks is built, as later changes to it are not seen.
 */
#include "ksged/standard_links.h"

#include <algorithm>
#include <utility>

#include "store/file_set.h"

namespace ksged {
namespace {

constexpr size_t kNumbers = 65536;
constexpr int32_t kHighestRecordNumber = 65535;
constexpr uint32_t kChunkRecords = 1024;

// Calls `visit(n, bytes)` for records 1 .. count of the open file, read many
// at a time.
template <class Visit>
void ForEachRecord(store::StoreFile file, size_t recordSize, Visit visit) {
  // The cap keeps every record number within uint16_t, so the cast below cannot wrap.
  const auto count = static_cast<uint32_t>(std::min(store::Count(file), kHighestRecordNumber));
  std::vector<uint8_t> chunk(recordSize * kChunkRecords);
  for (uint32_t first = 1; first <= count;) {
    // The last chunk is cut to what remains: 2500 records are asked for as 1024, 1024 and 452.
    const uint32_t wanted = std::min(kChunkRecords, count - first + 1);
    const size_t got = store::ReadRecords(file, first, std::span(chunk).first(wanted * recordSize));
    if (got == 0) return;
    for (size_t k = 0; k < got; ++k)
      visit(static_cast<uint16_t>(first + k),
            std::span<const uint8_t>(chunk).subspan(k * recordSize, recordSize));
    // Advancing by what was read, not by what was wanted, lets a short read go on at the next
    // record.
    first += static_cast<uint32_t>(got);
  }
}

// The pairs (person, family) into per-person lists in family order.
template <class Lists>
void FillLists(std::vector<std::pair<uint16_t, uint16_t>>& pairs, Lists& lists) {
  // The sort must be stable: the pairs arrive by family number, and that order has to survive
  // within each person.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  lists.starts.assign(kNumbers + 1, 0);
  // Counts go one slot up, so that the running sum leaves in starts[p] the number of pairs of
  // lower persons. The pairs (2,5), (2,9), (4,5) give starts[2] = 0, starts[3] = 2, starts[4] = 2
  // and starts[5] = 3, so person 3 has an empty range.
  for (const auto& [person, family] : pairs) ++lists.starts[person + 1];
  for (size_t p = 1; p <= kNumbers; ++p) lists.starts[p] += lists.starts[p - 1];
  lists.families.reserve(pairs.size());
  for (const auto& pair : pairs) lists.families.push_back(pair.second);
}

void AddOnce(std::vector<uint16_t>& list, uint16_t family) {
  if (std::find(list.begin(), list.end(), family) == list.end()) list.push_back(family);
}

// The families the record names first, when a family names the person too,
// then the other families naming it.
std::vector<uint16_t> Ordered(std::span<const uint16_t> naming,
                              std::initializer_list<uint16_t> named) {
  // With naming {3, 7, 9} and named {9, 0, 4} the result is {9, 3, 7}: 0 is an empty slot, and 4
  // is dropped because that family does not name the person. AddOnce also absorbs a family that
  // names the same person twice.
  std::vector<uint16_t> list;
  for (const uint16_t family : named)
    if (family != 0 && std::find(naming.begin(), naming.end(), family) != naming.end())
      AddOnce(list, family);
  for (const uint16_t family : naming) AddOnce(list, family);
  return list;
}

}  // namespace

std::span<const uint16_t> StandardLinks::PersonFamilies::Of(uint16_t person) const {
  return std::span(families).subspan(starts[person], starts[person + 1] - starts[person]);
}

// The flag tables have an entry for each uint16_t value, so no record number needs a range check.
// Families are visited by record number, whatever their order in the selection.
StandardLinks::StandardLinks(const ExportSelection& selection) : personExported_(kNumbers, false) {
  for (const uint16_t person : selection.persons) personExported_[person] = true;
  std::vector<bool> familyExported(kNumbers, false);
  for (const uint16_t family : selection.families) familyExported[family] = true;
  std::vector<std::pair<uint16_t, uint16_t>> spouses, children;
  store::FamilyRecord f;
  ForEachRecord(store::StoreFile::Family, store::kFamilyRecordSize,
                [&](uint16_t n, std::span<const uint8_t> bytes) {
                  if (!familyExported[n]) return;
                  store::UnpackNumbers(bytes, f);
                  for (const uint16_t spouse : {f.HusbandRecord, f.WifeRecord})
                    if (spouse != 0 && personExported_[spouse]) spouses.emplace_back(spouse, n);
                  for (const uint16_t child : f.Children)
                    if (child != 0 && personExported_[child]) children.emplace_back(child, n);
                });
  FillLists(spouses, asSpouse_);
  FillLists(children, asChild_);
}

std::vector<uint16_t> StandardLinks::SpouseFamiliesOf(const store::PersonRecord& person) const {
  const auto& s = person.Spouses;
  return Ordered(asSpouse_.Of(person.RecordNumber),
                 {s[0].SpouseFamily, s[1].SpouseFamily, s[2].SpouseFamily, s[3].SpouseFamily,
                  s[4].SpouseFamily, s[5].SpouseFamily, s[6].SpouseFamily});
}

std::vector<uint16_t> StandardLinks::ParentFamiliesOf(const store::PersonRecord& person) const {
  return Ordered(asChild_.Of(person.RecordNumber), {person.ParentFamily});
}

ExportSelection WithoutRepeats(const ExportSelection& selection) {
  ExportSelection kept;
  for (const auto& [from, to] : {std::pair{&selection.persons, &kept.persons},
                                 std::pair{&selection.families, &kept.families}}) {
    // A fresh table for each list, since person 5 and family 5 are different records. {4, 0, 7, 4}
    // becomes {4, 7}.
    std::vector<bool> seen(kNumbers, false);
    for (const uint16_t n : *from)
      if (n != 0 && !seen[n]) {
        seen[n] = true;
        to->push_back(n);
      }
  }
  return kept;
}

ExportSelection EntireDatabaseSelection() {
  ExportSelection selection;
  store::PersonRecord p;
  ForEachRecord(store::StoreFile::Person, store::kPersonRecordSize,
                [&](uint16_t n, std::span<const uint8_t> bytes) {
                  store::UnpackNumbers(bytes, p);
                  if (p.Deleted == 0) selection.persons.push_back(n);
                });
  store::FamilyRecord f;
  ForEachRecord(store::StoreFile::Family, store::kFamilyRecordSize,
                [&](uint16_t n, std::span<const uint8_t> bytes) {
                  store::UnpackNumbers(bytes, f);
                  if (f.Deleted == 0) selection.families.push_back(n);
                });
  return selection;
}

}  // namespace ksged
