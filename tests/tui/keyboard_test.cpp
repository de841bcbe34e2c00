/*
 * Exercises how the toolkit reads keys: how scan codes map to codes from 128 up, which are thrown
 * away, and what GetKey does around a wait. The tests queue input with Press or Script and read it
 * back through GetKey. A typed character and an extended key can share a code, so the typed flag
 * of the event decides whether such a key is passed on.
 */
#include "tui/keyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "toolkit_fixture.h"
#include "tui/toolkit.h"

namespace {

using platform::KeyEvent;

class KeyboardTest : public ToolkitTest {};

TEST(ExtendedKeyCode, KnownScanCodesGetTheirCodesAndOthersAreDiscarded) {
  struct Case {
    int scanCode;
    std::optional<int> code;
  };
  // The rows sit on both sides of the points where the mapping changes. Kept scan codes up to 127
  // gain 128 (15 gives 143, 127 gives 255), while 128 and 140 gain only 6, since 128 + 128 would
  // not fit in a uint8_t.
  const Case cases[] = {{0, std::nullopt},  {14, std::nullopt}, {15, 143},          {25, 153},
                        {26, std::nullopt}, {29, std::nullopt}, {30, 158},          {38, 166},
                        {39, std::nullopt}, {43, std::nullopt}, {44, 172},          {50, 178},
                        {51, std::nullopt}, {58, std::nullopt}, {59, 187},          {68, 196},
                        {69, std::nullopt}, {70, std::nullopt}, {71, 199},          {73, 201},
                        {74, std::nullopt}, {75, 203},          {76, std::nullopt}, {77, 205},
                        {78, std::nullopt}, {79, 207},          {84, 212},          {127, 255},
                        {128, 134},         {140, 146},         {141, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scanCode);
    std::optional<uint8_t> code = tui::ExtendedKeyCode(c.scanCode);
    ASSERT_EQ(code.has_value(), c.code.has_value());
    if (code) {
      EXPECT_EQ(*code, *c.code);
    }
  }
}

TEST(ExtendedKeyCode, DeliveredCodesPassWhenAScanCodeGivesThem) {
  for (int code = 128; code <= 255; ++code) {
    bool fromScan = false;
    // Searches the mapping backwards for a scan code that yields this code. An empty optional
    // compares unequal to an int, so discarded scan codes never match.
    for (int scan = 0; scan <= 255; ++scan)
      if (tui::ExtendedKeyCode(scan) == code) fromScan = true;
    EXPECT_EQ(tui::IsExtendedKeyCode(static_cast<uint8_t>(code)), fromScan) << code;
  }
  EXPECT_FALSE(tui::IsExtendedKeyCode(130));
  EXPECT_TRUE(tui::IsExtendedKeyCode(139));  // F11
  EXPECT_FALSE(tui::IsExtendedKeyCode(202));
}

TEST_F(KeyboardTest, GetKeyPassesCharactersAndKnownKeysAndSkipsDiscardedOnes) {
  Term().Press({'a', true});
  Term().Press({130, false});  // extended key of scan code 2: discarded
  Term().Press({keys::kF1, false});
  Term().Press({202, false});           // scan code 74: discarded
  Term().Press({keys::kEnter, false});  // a mouse click
  Term().Press({130, true});            // typed e-acute
  Term().Press({keys::kAltF1 + 9, false});
  std::vector<int> codes;
  // Seven events are queued but five reads suffice, because GetKey drops the two discarded ones
  // itself. Code 130 comes out once, from the typed event.
  for (int i = 0; i < 5; ++i) codes.push_back(tui::GetKey());
  EXPECT_EQ(codes, (std::vector<int>{'a', keys::kF1, keys::kEnter, 130, keys::AltF(10)}));
}

TEST_F(KeyboardTest, TypedHighCharacterOnlyForTypedCodesFrom128) {
  struct Case {
    KeyEvent key;
    bool typedHigh;
  };
  // Both conditions count: typed 127 is too low, and kF1 without the typed flag is a function key,
  // not a character.
  const Case cases[] = {
      {{'z', true}, false},      {{127, true}, false},        {{128, true}, true},
      {{keys::kF1, true}, true}, {{keys::kF1, false}, false}, {{keys::kEsc, false}, false},
  };
  for (const Case& c : cases) {
    Term().Press(c.key);
    EXPECT_EQ(tui::GetKey(), c.key.code);
    EXPECT_EQ(tui::TypedHighCharacter(), c.typedHigh) << int{c.key.code};
  }
}

TEST_F(KeyboardTest, HooksRunWhileWaitingAndOnTheFinalCode) {
  int idleCalls = 0;
  tui::Keyboard().idleHook = [&] { ++idleCalls; };
  // The hook gets the code by reference and may replace it, so x leaves GetKey as Esc.
  tui::Keyboard().keyHook = [](uint8_t& code) {
    if (code == 'x') code = keys::kEsc;
  };
  Term().Script({"x", "y"});
  EXPECT_EQ(tui::GetKey(), keys::kEsc);
  EXPECT_EQ(tui::GetKey(), 'y');
  EXPECT_EQ(idleCalls, 2);

  // After the reset x arrives unchanged, so the key hook is gone.
  tui::ResetToolkit();
  Term().Script({"x"});
  EXPECT_EQ(tui::GetKey(), 'x');
}

TEST_F(KeyboardTest, TheKeyHookSeesOnlyKeysThatArePassedOn) {
  std::vector<int> seen;
  tui::Keyboard().keyHook = [&](uint8_t& code) { seen.push_back(code); };
  Term().Press({130, false});
  Term().Script({"Enter"});
  tui::GetKey();
  EXPECT_EQ(seen, std::vector<int>{keys::kEnter});
}

TEST_F(KeyboardTest, GetKeyPresentsTheScreenBeforeWaiting) {
  Term().Script({"Enter"});
  int before = Term().PresentCount();
  tui::GetKey();
  EXPECT_GT(Term().PresentCount(), before);
}

TEST_F(KeyboardTest, KeyPressedSeesTheWaitingKeyWithoutReadingIt) {
  EXPECT_FALSE(tui::KeyPressed());
  Term().Script({"Esc"});
  EXPECT_TRUE(tui::KeyPressed());
  EXPECT_TRUE(tui::KeyPressed());
  EXPECT_EQ(tui::GetKey(), keys::kEsc);
  EXPECT_FALSE(tui::KeyPressed());
}

TEST_F(KeyboardTest, AnEmptyScriptEndsTheWaitWithTheScreenText) {
  tui::WriteText(1, 1, 7, 0, "Waiting here");
  // With no key queued the wait throws instead of blocking, and the message carries the screen
  // text to show where a test got stuck.
  try {
    tui::GetKey();
    FAIL() << "GetKey returned without a key";
  } catch (const platform::ScriptExhausted& e) {
    EXPECT_NE(std::string(e.what()).find("Waiting here"), std::string::npos);
  }
}

}  // namespace
