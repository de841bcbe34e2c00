/*
 * Two tables indexed by record number, one for family links and one for person links. Family
 * entries are filled on demand by LinksOfFamily or handed over through KeepFamilyLinksOf. Person
 * entries come only from KeepPersonLinks, and HasPersonLinks denies them until PersonLinksComplete
 * is called.
 */
#include "datamend/link_tables.h"

#include "store/file_set.h"

namespace datamend {
namespace {

FamilyLinks LinksIn(const store::FamilyRecord& numbers) {
  return {numbers.HusbandRecord, numbers.WifeRecord, numbers.Children, numbers.Deleted, true};
}

}  // namespace

void LinkTables::KeepFamilyLinks(int32_t count) {
  // One entry more than count, as slot 0 is unused: a count of 3 gives indexes 0 to 3. Each entry
  // starts with known false.
  families_.assign(static_cast<size_t>(count) + 1, FamilyLinks{});
  familiesKept_ = true;
}

FamilyLinks LinkTables::ReadFamilyLinks(uint16_t n) {
  store::FamilyBytes bytes;  // the read fills it or fails
  store::ReadRecord(store::StoreFile::Family, n, bytes);
  store::UnpackNumbers(bytes, numbers_);
  return LinksIn(numbers_);
}

void LinkTables::KeepFamilyLinksOf(uint16_t n, const store::FamilyRecord& numbers) {
  if (familiesKept_ && n < families_.size()) families_[n] = LinksIn(numbers);
}

const FamilyLinks& LinkTables::LinksOfFamily(uint16_t n) {
  if (!familiesKept_ || n >= families_.size()) {
    // There is one read_ for all such lookups, so the next one overwrites what an earlier
    // reference shows.
    read_ = ReadFamilyLinks(n);
    return read_;
  }
  FamilyLinks& links = families_[n];
  // If the read throws, the entry stays unknown and a later call reads again.
  if (!links.known) links = ReadFamilyLinks(n);
  return links;
}

void LinkTables::DropFamilyLinks() {
  familiesKept_ = false;
  families_ = {};
}

void LinkTables::StartPersonLinks(int32_t count) {
  persons_.assign(static_cast<size_t>(count) + 1, PersonLinks{});
  personsKept_ = false;
}

PersonLinks LinksIn(const store::PersonRecord& numbers) {
  PersonLinks links;
  links.father = numbers.FatherRecord;
  links.mother = numbers.MotherRecord;
  links.parentFamily = numbers.ParentFamily;
  links.deleted = numbers.Deleted;
  for (size_t k = 0; k < store::kMaxSpouses; ++k)
    links.spouses[k] = {numbers.Spouses[k].SpouseRecord, numbers.Spouses[k].SpouseFamily};
  return links;
}

void LinkTables::KeepPersonLinks(uint16_t n, const store::PersonRecord& numbers) {
  // Also makes the call do nothing while no table is started, since persons_ is then empty.
  if (n == 0 || n >= persons_.size()) return;
  persons_[n] = LinksIn(numbers);
}

void LinkTables::PersonLinksComplete() {
  personsKept_ = !persons_.empty();
}

bool LinkTables::HasPersonLinks(uint16_t n) const {
  return personsKept_ && n >= 1 && n < persons_.size();
}

void LinkTables::DropPersonLinks() {
  personsKept_ = false;
  persons_ = {};
}

}  // namespace datamend
