// Record numbers that the import gives a second time: a deleted person's or
// family's slot, or a number beyond the last person that a run cut short
// (killed, or out of disk space) may have left supplementary records of. A
// new record must carry nothing of the earlier one: before a person's own
// records are written, the supplementary records an earlier owner of its
// number left get OwnerRecord 0, and a reused slot's note file goes.
#pragma once

#include <cstdint>
#include <vector>

#include "store/supplementary.h"

namespace ksged {

// A supplementary record whose owner the run may give to a new person.
struct StaleRecord {
  uint16_t owner = 0;
  store::SupplementaryKind kind = store::SupplementaryKind::Event1;
  uint16_t record = 0;
};

// The stale records of a run, sorted by owner (then kind and record number).
struct StaleRecords {
  std::vector<StaleRecord> records;
  // The records of `owner`, in order.
  std::vector<StaleRecord> Take(uint16_t owner);
};

// Start of pass 2: one scan of every supplementary file (to its end, whatever
// its count says) for the records owned by a deleted person or by a number
// beyond the last person.
StaleRecords FindStaleRecords();
// A new person is about to take `n`: its stale records get OwnerRecord 0;
// a deleted slot (`reused`) loses its note file.
void ClearPersonSlot(StaleRecords& stale, uint16_t n, bool reused);
// A new family is about to take the deleted slot `n`: its note file goes.
void ClearFamilySlot(uint16_t n);

}  // namespace ksged
