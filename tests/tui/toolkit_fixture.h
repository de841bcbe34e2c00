// A fresh toolkit for every test: headless terminal with an empty key
// script, cleared screen, default keyboard, line editor and alphabet.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/headless_backend.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/text_utils.h"

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* value = std::getenv("NO_COLOR")) savedNoColour_ = value;
    unsetenv("NO_COLOR");
    StartToolkit(true);
  }
  void TearDown() override {
    if (savedNoColour_) setenv("NO_COLOR", savedNoColour_->c_str(), 1);
  }
  // Restarts everything on a colour or a monochrome terminal.
  void StartToolkit(bool colour) {
    term_ = &platform::UseHeadless(colour);
    tui::InitScreen();
    tui::ResetKeyboard();
    tui::ResetLineEditor();
    tui::Alphabet() = tui::AlphabetTable{};
  }
  platform::HeadlessBackend& Term() { return *term_; }
  static platform::ScreenGrid& Grid() { return platform::TheDisplay().grid; }

 private:
  platform::HeadlessBackend* term_ = nullptr;
  std::optional<std::string> savedNoColour_;
};
