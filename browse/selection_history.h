// The state the selection screens keep while the program runs: the two
// history stacks of the records the user jumped away from, which B (Alt-B)
// goes back along. They survive leaving and re-entering the screens and are
// emptied whenever a database is loaded (the store's ClearPersonCache calls
// the hook ResetBrowse installs).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace browse {

// A stack of 25 record numbers: a push moves every entry down one place
// (the 25th is lost) and puts the number on top; 0 is never pushed. A pop
// takes the top and moves the others up, a 0 entering at the bottom. The
// stack is empty when its top is 0.
class RecordHistory {
 public:
  static constexpr size_t kDepth = 25;
  void Push(uint16_t record);
  uint16_t Pop();
  bool Empty() const { return entries_[0] == 0; }
  void Clear() { entries_ = {}; }
  const std::array<uint16_t, kDepth>& Entries() const { return entries_; }

 private:
  std::array<uint16_t, kDepth> entries_{};
};

struct SelectionState {
  RecordHistory personHistory;
  RecordHistory familyHistory;
};
SelectionState& Selection();
// Empties both histories and has the store's ClearPersonCache empty them
// from now on; programs and test fixtures call it after store::ResetStore.
void ResetBrowse();

}  // namespace browse
