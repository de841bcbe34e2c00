// The preview tests: a program directory with an empty database (as the
// import tests have it), GEDCOM text written to TEST.GED and read by the
// preview without a screen, or through menu entry 1 with scripted keys and
// the screens recorded each time a key was read.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ksged/preview.h"
#include "platform/screen_grid.h"
#include "platform/terminal.h"
#include "tests/ksged/import_test_fixture.h"
#include "tests/support/headless_toolkit.h"
#include "tui/keyboard.h"

namespace preview_test {

using import_test::Ged;

// What one reading gave: the counts and the list file's records in order.
struct Listing {
  ksged::PreviewCounts counts;
  std::vector<ksged::PreviewRecord> records;
};

// `persons` INDI records named "Given<k> /Name<k>/" (k = 1 ... persons, the
// surnames numbered with three digits so that they sort in file order) and
// `families` FAM records.
inline std::string NumberedPersons(int persons, int families = 0) {
  std::string text = "0 HEAD\r\n";
  for (int k = 1; k <= persons; ++k) {
    char surname[16];
    std::snprintf(surname, sizeof surname, "Name%05d", k);
    text += "0 @I" + std::to_string(k) + "@ INDI\r\n1 NAME Given" + std::to_string(k) + " /" +
            surname + "/\r\n1 SEX " + (k % 2 ? "M" : "F") + "\r\n";
  }
  for (int k = 1; k <= families; ++k) text += "0 @F" + std::to_string(k) + "@ FAM\r\n";
  return text + "0 TRLR\r\n";
}

class PreviewTest : public import_test::ImportTest {
 protected:
  // Reads `text` (written to TEST.GED) without a screen.
  Listing ReadText(const std::string& text, const ksged::PreviewReadOptions& options = Quiet()) {
    WriteFile("TEST.GED", text);
    return ReadFile("TEST.GED", options);
  }
  Listing ReadFile(const std::string& name, const ksged::PreviewReadOptions& options = Quiet()) {
    Listing listing;
    ksged::PreviewListFile list("KS.TMP");
    listing.counts = ksged::ReadGedcomIntoList(name, list, options);
    list.ReadInOrder(
        [&listing](const ksged::PreviewRecord& record) { listing.records.push_back(record); });
    return listing;
  }
  static ksged::PreviewReadOptions Quiet() {
    ksged::PreviewReadOptions options;
    options.screen = false;
    return options;
  }

  // Menu entry 1 on `text` in TEST.GED: the name typed at the prompt, a key
  // after the reading, then `keys` (names or text) and ESC in the list.
  // Returns the screens at every key read from the list on (the last one is
  // the screen on which ESC was read).
  std::vector<platform::ScreenGrid> RunList(const std::string& text,
                                            const std::vector<std::string>& keys) {
    WriteFile("TEST.GED", text);
    test_support::ScriptKeys(Term(), {"TEST", "Enter", "x"});
    test_support::ScriptKeys(Term(), keys);
    test_support::ScriptKeys(Term(), {"Esc"});
    const size_t before = keys.size() + 1;
    std::vector<platform::ScreenGrid> grids;
    tui::Keyboard().keyHook = [&](uint8_t&) {
      if (Term().Pending() < before) grids.push_back(platform::TheDisplay().grid);
    };
    ksged::PreviewGedcom();
    tui::Keyboard().keyHook = {};
    EXPECT_EQ(Term().Pending(), 0u);
    return grids;
  }
};

inline std::string RowOf(const platform::ScreenGrid& grid, int row) {
  return platform::RowText(grid, row);
}
// The code page 437 text of `width` cells from (column, row).
inline std::string TextAt(const platform::ScreenGrid& grid, int column, int row, int width) {
  std::string text;
  for (int c = column; c < column + width; ++c) text += static_cast<char>(grid.At(c, row).ch);
  return text;
}

}  // namespace preview_test
