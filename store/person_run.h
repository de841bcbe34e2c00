// Persons changed one after another, each as UpdatePersonBytes changes it,
// for passes that go through the whole of PERSON.DAT: the records are read
// many at a time straight into a buffer and changed there, and none of them
// takes a cache slot. A person a cache slot holds, or one the buffer does not
// hold and cannot be read into it, goes through UpdatePersonBytes; a person
// outside the buffer starts a new read from that person on.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "store/file_set.h"

namespace store {

class PersonRun {
 public:
  // What UpdatePersonBytes(n, change) does, with the same files after it; the
  // record is written when `change` says it changed it (or its bytes were not
  // in their stored form). `change` must read or write no person. A failure
  // drops the buffer.
  void Update(uint16_t n, const PersonBytesChange& change);
  // Records read from PERSON.DAT so far (for tests of the reads).
  uint64_t RecordsRead() const { return recordsRead_; }

 private:
  bool Holds(uint16_t n) const;
  void ReadFrom(uint16_t n);
  void ChangeHeld(uint16_t n, const PersonBytesChange& change);

  PersonBytesView Held(uint16_t n);

  std::vector<uint8_t> records_;  // records first_.. as the file holds them
  uint32_t first_ = 0;
  size_t count_ = 0;
  uint64_t fileChangesSeen_ = 0;  // Store().personFileChanges when the buffer was current
  uint64_t recordsRead_ = 0;
};

}  // namespace store
