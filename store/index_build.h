// Building the thirteen sorted index files (all but KIDS.NDX) from the person
// and family records, for databases whose indexes the main program cannot
// rebuild here (after an import every search window would stay empty).
//
// What each index holds (deleted records are left out of all of them; every
// EntryKey is the record number):
//
// FILE          LISTS                                    KEY, ORDER
// PNUM.NDX      every person                             record number
// NAME.NDX      every person                             UpperText(Surname)
// MALES.NDX     persons of Sex "M"                       UpperText(Surname)
// FEMALES.NDX   persons of Sex "F"                       UpperText(Surname)
// 1STNAME.NDX   every person                             UpperText(FirstName)
// BDAY.NDX      persons with a BirthDate                 compact date, by DateSortKey
// DECEASED.NDX  persons with a DeathDate                 compact date, by DateSortKey
// BUR_CRE.NDX   persons with a BurialDate                compact date, by DateSortKey
// ID.NDX        persons with an IdNumber                 its first 10 characters
// FNUM.NDX      every family                             record number
// FNAME.NDX     every family                             the family name (below)
// MARRIAGE.NDX  families with a MarriageDate             compact date, by DateSortKey
// DIVORCED.NDX  families with a DivorceDate              compact date, by DateSortKey
//
// Texts ascend in byte order (a prefix first), equal keys by record number.
// A family entry's EntryFamilyName is UpperText of the husband's surname,
// " - " and the wife's surname (the part of a spouse that is not there, is
// deleted or lies beyond the persons, empty), cut to 37 characters; its
// EntryChildCount is the family's ChildCount.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "store/file_set.h"

namespace store {

constexpr int kRebuiltIndexCount = 13;
// The index files a rebuild writes, in their StoreFile order.
constexpr std::array<StoreFile, kRebuiltIndexCount> kRebuiltIndexes = {
    StoreFile::Pnum,     StoreFile::Name,     StoreFile::Fnum,   StoreFile::FirstName,
    StoreFile::Bday,     StoreFile::Deceased, StoreFile::BurCre, StoreFile::Id,
    StoreFile::Males,    StoreFile::Females,  StoreFile::Fname,  StoreFile::Marriage,
    StoreFile::Divorced,
};

// Gathers the entries of the thirteen indexes from the records handed to it
// and gives each file's bytes sorted. All persons must come before the first
// family (a family's name takes its spouses' surnames).
class IndexBuilder {
 public:
  IndexBuilder();
  ~IndexBuilder();
  IndexBuilder(const IndexBuilder&) = delete;
  IndexBuilder& operator=(const IndexBuilder&) = delete;

  // Person n as PERSON.DAT holds it (696 bytes).
  void AddPerson(uint16_t n, std::span<const uint8_t> bytes);
  // Family n as FAMILY.DAT holds it (209 bytes).
  void AddFamily(uint16_t n, std::span<const uint8_t> bytes);
  // The entries of one of kRebuiltIndexes.
  size_t EntryCount(StoreFile index) const;
  // The file's bytes: a zero entry 0, then the entries in their order.
  std::vector<uint8_t> FileBytes(StoreFile index);

 private:
  struct Lists;
  std::unique_ptr<Lists> lists_;
};

struct IndexRebuild {
  int32_t persons = 0;                               // person records read
  int32_t families = 0;                              // family records read
  std::array<size_t, kRebuiltIndexCount> entries{};  // per file of kRebuiltIndexes
};

// Reads the open PERSON.DAT and FAMILY.DAT once each and writes the thirteen
// index files of the data path. Every file is written whole under a new name
// first; only when all thirteen are written do they take the place of the
// old ones, so a failure (a full disk) leaves the old set as it was. (The
// renames that follow need no space; should one of them fail all the same,
// the files renamed before it are the new ones, each whole.) Index files the
// store holds open are closed for it and opened again at its end. Throws
// platform::DosError.
IndexRebuild RebuildIndexes();

}  // namespace store
