// The direct-line ancestors of one person in Ahnentafel order: the walk
// writes one entry per line of descent into the ancestor list file KS.TMP
// of the work directory, the sort engine puts the entries in the order of
// their numbers (the person 1, the father of n at 2n, the mother at 2n + 1)
// and hands them back. An ancestor reached along several lines (cousin
// marriages) has one entry, under its own number, per line.
//
// KS.TMP, records of 7 bytes, removed once the sort has taken them:
// OFFSET  SIZE  DESCRIPTION
//      0     1  Generation        1 for the person, 2 for the parents, ...
//      1     4  AhnentafelNumber  signed, little-endian
//      5     2  AncestorPerson    person record number
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ksascii {

constexpr int kAncestorEntrySize = 7;
// The most generations a walk goes: 2^16 - 1 numbers, as many blocks as a
// 16-bit count holds. Limits 0 (which no generation reaches, so that only
// missing parents would end the walk, never a loop of parent links) and
// above 16 (numbers and empty-block targets beyond 16 bits, 2^L entries
// where lines of descent meet) are bounded to it.
constexpr int kMaxGenerations = 16;
// The limit a walk uses for the limit asked (0 to 255).
int BoundedGenerations(int limit);

struct AncestorEntry {
  uint8_t generation = 0;
  int32_t number = 0;
  uint16_t person = 0;
};

// The path of KS.TMP: the configuration's WorkPath followed by "KS.TMP".
std::string AncestorListPath();

// Walks the ancestors of `person` up to `generations` (1 to 16) through
// the fathers' and mothers' record numbers of PERSON.DAT (a number beyond
// the file names nobody), writes them to KS.TMP, sorts them by number and
// hands them to `visit` in that order. KS.TMP is removed before the first
// entry is handed over, and also when anything fails. Returns the number
// of entries. File failures throw DosError.
uint32_t VisitAncestorsInOrder(uint16_t person, int generations,
                               const std::function<void(const AncestorEntry&)>& visit);

}  // namespace ksascii
