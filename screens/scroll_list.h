// A framed list of text items with a moving bar, scrolling, letter search
// and a key handler that a screen can hook in (the database list).
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace screens {

struct ScrollListOptions {
  int ListColumn = 4;            // left column of the frame; 0 = centred
  bool ListColumnIsLeft = true;  // off: ListColumn is the right column
  int ListTopRow = 0;            // top row of the frame; 0 = row 6
  int ListRows = 0;              // visible items; 0 = 14; never more than the count
  int ListWidth = 0;             // item width; 0 = the longest item
  bool ListEscAllowed = true;    // ESC (and code 132) end the list
  int ListFrameStyle = 1;
  uint8_t ListLeftChar = 32, ListRightChar = 32;  // drawn at the ends of the bar
  std::set<uint8_t> ListExitKeys = {1, 13, 196};  // 1: rebuild request, ENTER, F10
  // Called with every key and the current item (1-based) before the list
  // acts on the key; it may change the key.
  std::function<void(uint8_t& key, int item)> ListKeyHandler;
};

struct ScrollListResult {
  uint8_t key = 0;  // the key that ended the list
  int item = 0;     // the current item when it ended (1-based)
};

// Shows items (1-based in the result) and runs the key loop until an exit key,
// or ESC when allowed. An empty list returns at once with key 27, item 0.
ScrollListResult ScrollList(const std::vector<std::string>& items,
                            const ScrollListOptions& options = {});

}  // namespace screens
