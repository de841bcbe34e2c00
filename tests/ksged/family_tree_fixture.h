// Family trees for the selection export tests, described by their families
// alone: each family names its husband, wife and children (slot by slot),
// and the persons' parent and spouse links follow from it. Written into the
// open database through the store's codecs, and kept in memory for walks
// that the tests do themselves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "store/family_record.h"
#include "store/file_set.h"
#include "store/person_record.h"

namespace gedcom_test {

struct TreeFamily {
  uint16_t husband = 0;
  uint16_t wife = 0;
  std::vector<uint16_t> children;  // slot by slot; 0 leaves a slot empty
  std::string marriageCode;        // MarriageDateCode ("U": not married)
};

// A tree: families[0] is unused (family record 0), persons 1..personCount.
struct FamilyTree {
  uint16_t personCount = 0;
  std::vector<TreeFamily> families{TreeFamily{}};

  uint16_t Add(TreeFamily family) {
    families.push_back(std::move(family));
    return static_cast<uint16_t>(families.size() - 1);
  }

  // The person records the families imply: parents and parents' family from
  // the family a person is a child of, one spouse slot per marriage in
  // family order.
  std::vector<store::PersonRecord> Persons() const {
    std::vector<store::PersonRecord> persons;
    const std::vector<PersonLinkNumbers> links = Links();
    for (uint32_t n = 0; n <= personCount; ++n)
      persons.push_back(Person(links, static_cast<uint16_t>(n)));
    return persons;
  }

  struct PersonLinkNumbers {
    uint16_t father = 0, mother = 0, parentFamily = 0;
    std::vector<store::SpouseEntry> spouses;
    bool husband = false;
  };
  std::vector<PersonLinkNumbers> Links() const {
    std::vector<PersonLinkNumbers> links(personCount + 1u);
    for (size_t f = 1; f < families.size(); ++f) {
      const TreeFamily& family = families[f];
      const auto number = static_cast<uint16_t>(f);
      for (const uint16_t child : family.children)
        if (child != 0)
          links[child] = {family.husband, family.wife, number, links[child].spouses,
                          links[child].husband};
      for (const auto& [self, other] :
           {std::pair{family.husband, family.wife}, std::pair{family.wife, family.husband}}) {
        if (self == 0 || links[self].spouses.size() >= store::kMaxSpouses) continue;
        links[self].spouses.push_back({other, number, "", ""});
        links[self].husband = self == family.husband;
      }
    }
    return links;
  }
  static store::PersonRecord Person(const std::vector<PersonLinkNumbers>& links, uint16_t n) {
    store::PersonRecord p;
    p.RecordNumber = n;
    if (n == 0) return p;
    p.FirstName = "P" + std::to_string(n);
    p.FatherRecord = links[n].father;
    p.MotherRecord = links[n].mother;
    p.ParentFamily = links[n].parentFamily;
    p.SpouseCount = static_cast<uint8_t>(links[n].spouses.size());
    std::copy(links[n].spouses.begin(), links[n].spouses.end(), p.Spouses.begin());
    if (!links[n].spouses.empty()) p.Sex = links[n].husband ? "M" : "F";
    return p;
  }

  store::FamilyRecord FamilyRecord(uint16_t f) const {
    store::FamilyRecord r;
    r.RecordNumber = f;
    r.HusbandRecord = families[f].husband;
    r.WifeRecord = families[f].wife;
    r.MarriageDateCode = families[f].marriageCode;
    for (size_t k = 0; k < families[f].children.size(); ++k)
      r.Children[k] = families[f].children[k];
    r.ChildCount =
        static_cast<uint8_t>(std::count_if(families[f].children.begin(), families[f].children.end(),
                                           [](uint16_t c) { return c != 0; }));
    return r;
  }

  // Writes every person and family into the open database.
  void Write() const {
    store::DeferStoreWrites(store::StoreFile::Person);
    store::DeferStoreWrites(store::StoreFile::Family);
    const std::vector<PersonLinkNumbers> links = Links();
    for (uint32_t n = 1; n <= personCount; ++n)
      store::WritePerson(Person(links, static_cast<uint16_t>(n)));
    for (size_t f = 1; f < families.size(); ++f)
      store::WriteRecord(store::StoreFile::Family, static_cast<uint16_t>(f),
                         FamilyRecord(static_cast<uint16_t>(f)));
    store::EndDeferredStoreWrites(store::StoreFile::Person);
    store::EndDeferredStoreWrites(store::StoreFile::Family);
  }
};

// A tree of several generations with pedigree collapse: founders marry, and
// each later generation's children marry either a new person from outside
// or a child of the same generation from another family (cousins), some of
// them twice; a few partnerships are "U". Loop-free by construction, since
// children are always newer than their parents.
inline FamilyTree RandomCollapsedTree(uint32_t seed, int generations, int founders) {
  std::mt19937 rng(seed);
  const auto chance = [&rng](int percent) {
    return std::uniform_int_distribution<int>(0, 99)(rng) < percent;
  };
  FamilyTree tree;
  const auto newPerson = [&tree] { return ++tree.personCount; };
  std::vector<uint16_t> couples;
  for (int k = 0; k < founders; ++k)
    couples.push_back(tree.Add({newPerson(), newPerson(), {}, ""}));
  for (int g = 1; g < generations; ++g) {
    std::vector<uint16_t> children;
    for (const uint16_t f : couples) {
      const int count = std::uniform_int_distribution<int>(0, 3)(rng);
      for (int c = 0; c < count; ++c) {
        tree.families[f].children.push_back(newPerson());
        children.push_back(tree.personCount);
      }
    }
    std::shuffle(children.begin(), children.end(), rng);
    couples.clear();
    for (size_t k = 0; k < children.size(); ++k) {
      const uint16_t child = children[k];
      const bool cousin = k + 1 < children.size() && chance(40);
      const uint16_t partner = cousin ? children[++k] : newPerson();
      couples.push_back(tree.Add({child, partner, {}, chance(15) ? "U" : ""}));
      if (chance(15)) couples.push_back(tree.Add({child, newPerson(), {}, ""}));
    }
  }
  return tree;
}

}  // namespace gedcom_test
