// Checks that every link between the persons and families of a database
// exists on both sides or on neither, reading PERSON.DAT and FAMILY.DAT
// straight from a host directory (the store need not be open).
//
// Rules, for every record that is not deleted:
// - a family's HusbandRecord and WifeRecord name live persons, each of whom
//   has a spouse entry for the family naming the other spouse (0 when the
//   family names only one);
// - each child slot names a live person whose ParentFamily is the family and
//   whose FatherRecord and MotherRecord are its husband and wife;
// - ChildCount counts the child slots in use, SpouseCount the spouse entries
//   in use;
// - a person's spouse entries name live families that name the person, each
//   family at most once; a person's ParentFamily is a live family that lists
//   the person as a child;
// - nobody is his own parent, child or spouse.
// The problems come back as readable lines; an empty list means sound links.
#pragma once

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "store/family_record.h"
#include "store/person_record.h"

namespace test_support {

struct LinkedDatabase {
  std::vector<store::PersonRecord> persons;  // index = record number
  std::vector<store::FamilyRecord> families;
};

inline std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The host file of a DOS name in `dir`, matched without regard to case.
inline std::filesystem::path FindDataFile(const std::filesystem::path& dir,
                                          const std::string& upperName) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == upperName) return entry.path();
  }
  return dir / upperName;
}

inline LinkedDatabase ReadLinkedDatabase(const std::filesystem::path& dataDir) {
  LinkedDatabase db;
  const auto personBytes = ReadWholeFile(FindDataFile(dataDir, "PERSON.DAT"));
  for (size_t at = 0; at + store::kPersonRecordSize <= personBytes.size();
       at += store::kPersonRecordSize) {
    db.persons.push_back(
        store::UnpackPerson(std::span(personBytes).subspan(at, store::kPersonRecordSize)));
  }
  const auto familyBytes = ReadWholeFile(FindDataFile(dataDir, "FAMILY.DAT"));
  for (size_t at = 0; at + store::kFamilyRecordSize <= familyBytes.size();
       at += store::kFamilyRecordSize) {
    db.families.push_back(
        store::UnpackFamily(std::span(familyBytes).subspan(at, store::kFamilyRecordSize)));
  }
  return db;
}

inline std::vector<std::string> LinkProblems(const LinkedDatabase& db) {
  std::vector<std::string> problems;
  auto report = [&](const std::string& what) { problems.push_back(what); };
  auto livePerson = [&](uint16_t n) -> const store::PersonRecord* {
    if (n == 0 || n >= db.persons.size() || db.persons[n].Deleted != 0) return nullptr;
    return &db.persons[n];
  };
  auto liveFamily = [&](uint16_t n) -> const store::FamilyRecord* {
    if (n == 0 || n >= db.families.size() || db.families[n].Deleted != 0) return nullptr;
    return &db.families[n];
  };
  auto spouseEntryFor = [](const store::PersonRecord& p,
                           uint16_t family) -> const store::SpouseEntry* {
    for (const auto& entry : p.Spouses)
      if (entry.SpouseFamily == family) return &entry;
    return nullptr;
  };

  for (size_t f = 1; f < db.families.size(); ++f) {
    const auto& family = db.families[f];
    if (family.Deleted != 0) continue;
    const std::string name = "family " + std::to_string(f);
    const uint16_t number = static_cast<uint16_t>(f);
    auto checkSpouse = [&](uint16_t spouse, uint16_t other, const char* role) {
      if (spouse == 0) return;
      const auto* p = livePerson(spouse);
      if (p == nullptr) {
        report(name + ": " + role + " " + std::to_string(spouse) + " is no live person");
        return;
      }
      const auto* entry = spouseEntryFor(*p, number);
      if (entry == nullptr)
        report(name + ": " + role + " " + std::to_string(spouse) + " has no spouse entry for it");
      else if (entry->SpouseRecord != other)
        report(name + ": " + role + " " + std::to_string(spouse) + "'s entry names spouse " +
               std::to_string(entry->SpouseRecord) + ", not " + std::to_string(other));
    };
    checkSpouse(family.HusbandRecord, family.WifeRecord, "husband");
    checkSpouse(family.WifeRecord, family.HusbandRecord, "wife");
    if (family.HusbandRecord != 0 && family.HusbandRecord == family.WifeRecord)
      report(name + ": husband and wife are the same person");
    int used = 0;
    std::set<uint16_t> seen;
    for (uint16_t child : family.Children) {
      if (child == 0) continue;
      ++used;
      const std::string childName = name + ": child " + std::to_string(child);
      if (!seen.insert(child).second) report(childName + " is listed twice");
      if (child == family.HusbandRecord || child == family.WifeRecord)
        report(childName + " is a spouse of the family");
      const auto* c = livePerson(child);
      if (c == nullptr) {
        report(childName + " is no live person");
        continue;
      }
      if (c->ParentFamily != number)
        report(childName + " has ParentFamily " + std::to_string(c->ParentFamily));
      if (c->FatherRecord != family.HusbandRecord || c->MotherRecord != family.WifeRecord)
        report(childName + " has parents " + std::to_string(c->FatherRecord) + "/" +
               std::to_string(c->MotherRecord));
    }
    if (used != family.ChildCount)
      report(name + ": ChildCount " + std::to_string(family.ChildCount) + " for " +
             std::to_string(used) + " children");
  }

  for (size_t n = 1; n < db.persons.size(); ++n) {
    const auto& person = db.persons[n];
    if (person.Deleted != 0) continue;
    const std::string name = "person " + std::to_string(n);
    const uint16_t number = static_cast<uint16_t>(n);
    int used = 0;
    std::set<uint16_t> seen;
    for (const auto& entry : person.Spouses) {
      if (entry.SpouseFamily == 0) continue;
      ++used;
      const std::string entryName =
          name + ": spouse entry for family " + std::to_string(entry.SpouseFamily);
      if (!seen.insert(entry.SpouseFamily).second) report(entryName + " is there twice");
      if (entry.SpouseRecord == number) report(entryName + " names the person himself");
      const auto* family = liveFamily(entry.SpouseFamily);
      if (family == nullptr)
        report(entryName + ": no live family");
      else if (family->HusbandRecord != number && family->WifeRecord != number)
        report(entryName + ": the family does not name the person");
    }
    if (used != person.SpouseCount)
      report(name + ": SpouseCount " + std::to_string(person.SpouseCount) + " for " +
             std::to_string(used) + " entries");
    if (person.FatherRecord == number || person.MotherRecord == number)
      report(name + " is his own parent");
    if (person.ParentFamily != 0) {
      const auto* family = liveFamily(person.ParentFamily);
      bool listed = false;
      if (family != nullptr)
        for (uint16_t child : family->Children) listed = listed || child == number;
      if (!listed)
        report(name + ": ParentFamily " + std::to_string(person.ParentFamily) +
               " does not list the person");
    }
  }
  return problems;
}

inline std::vector<std::string> LinkProblems(const std::filesystem::path& dataDir) {
  return LinkProblems(ReadLinkedDatabase(dataDir));
}

// For gtest messages: one problem a line (the first 20).
inline std::string JoinProblems(const std::vector<std::string>& problems) {
  std::string text;
  for (size_t i = 0; i < problems.size() && i < 20; ++i) text += problems[i] + "\n";
  if (problems.size() > 20) text += "... " + std::to_string(problems.size() - 20) + " more\n";
  return text;
}

}  // namespace test_support
