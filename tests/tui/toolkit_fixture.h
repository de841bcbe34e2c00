// A fresh toolkit for every test: headless terminal with an empty key
// script, cleared screen, default keyboard, line editor and alphabet.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless_backend.h"
#include "tests/support/headless_toolkit.h"
#include "tests/support/saved_environment.h"
#include "text/text_utils.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.Unset("NO_COLOR");
    StartToolkit(true);
  }
  void TearDown() override { environment_.Restore(); }
  // Restarts everything on a colour or a monochrome terminal.
  void StartToolkit(bool colour) {
    term_ = &test_support::StartHeadlessToolkit(colour);
    text::ResetText();
  }
  platform::HeadlessBackend& Term() { return *term_; }
  static platform::ScreenGrid& Grid() { return platform::TheDisplay().grid; }

 private:
  platform::HeadlessBackend* term_ = nullptr;
  test_support::SavedEnvironment environment_;
};
