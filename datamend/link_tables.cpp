#include "datamend/link_tables.h"

#include "store/file_set.h"

namespace datamend {

LinkTablesState& LinkTables() {
  static LinkTablesState state;
  return state;
}

void ResetLinkTables() {
  LinkTables() = LinkTablesState{};
}

void KeepFamilyLinks(int32_t count) {
  LinkTablesState& t = LinkTables();
  t.families.assign(static_cast<size_t>(count) + 1, FamilyLinks{});
  t.familiesKept = true;
}

namespace {

FamilyLinks LinksIn(const store::FamilyRecord& numbers) {
  return {numbers.HusbandRecord, numbers.WifeRecord, numbers.Children, numbers.Deleted, true};
}

FamilyLinks ReadFamilyLinks(uint16_t n) {
  store::FamilyBytes bytes;  // the read fills it or fails
  store::ReadRecord(store::StoreFile::Family, n, bytes);
  static store::FamilyRecord numbers;  // its texts are never made
  store::UnpackNumbers(bytes, numbers);
  return LinksIn(numbers);
}

}  // namespace

void KeepFamilyLinksOf(uint16_t n, const store::FamilyRecord& numbers) {
  LinkTablesState& t = LinkTables();
  if (t.familiesKept && n < t.families.size()) t.families[n] = LinksIn(numbers);
}

const FamilyLinks& LinksOfFamily(uint16_t n) {
  LinkTablesState& t = LinkTables();
  if (!t.familiesKept || n >= t.families.size()) {
    static FamilyLinks read;
    read = ReadFamilyLinks(n);
    return read;
  }
  FamilyLinks& links = t.families[n];
  if (!links.known) links = ReadFamilyLinks(n);
  return links;
}

void DropFamilyLinks() {
  LinkTablesState& t = LinkTables();
  t.familiesKept = false;
  t.families = {};
}

void StartPersonLinks(int32_t count) {
  LinkTablesState& t = LinkTables();
  t.persons.assign(static_cast<size_t>(count) + 1, PersonLinks{});
  t.personsKept = false;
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

void KeepPersonLinks(uint16_t n, const store::PersonRecord& numbers) {
  LinkTablesState& t = LinkTables();
  if (n == 0 || n >= t.persons.size()) return;
  t.persons[n] = LinksIn(numbers);
}

void PersonLinksComplete() {
  LinkTables().personsKept = !LinkTables().persons.empty();
}

bool HasPersonLinks(uint16_t n) {
  const LinkTablesState& t = LinkTables();
  return t.personsKept && n >= 1 && n < t.persons.size();
}

const PersonLinks& KeptPersonLinks(uint16_t n) {
  return LinkTables().persons[n];
}

void DropPersonLinks() {
  LinkTablesState& t = LinkTables();
  t.personsKept = false;
  t.persons = {};
}

}  // namespace datamend
