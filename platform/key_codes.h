// The byte codes that GetKey returns: characters as their code page 437 code,
// extended keys as keyboard scan code + 128.
#pragma once

#include <cstdint>

namespace keys {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kShiftTab = 15 + 128;  // 143
constexpr uint8_t kF1 = 187;             // F1..F10 = 187..196
constexpr uint8_t kF10 = 196;
constexpr uint8_t kShiftF1 = 212;  // ..221
constexpr uint8_t kCtrlF1 = 222;   // ..231
constexpr uint8_t kAltF1 = 232;    // ..241
constexpr uint8_t kHome = 199;
constexpr uint8_t kUp = 200;
constexpr uint8_t kPgUp = 201;
constexpr uint8_t kLeft = 203;
constexpr uint8_t kRight = 205;
constexpr uint8_t kEnd = 207;
constexpr uint8_t kDown = 208;
constexpr uint8_t kPgDn = 209;
constexpr uint8_t kIns = 210;
constexpr uint8_t kDel = 211;

// Second codes of the movement keys (keypad and mouse alternatives), which
// the menus, lists and editors take as well as the keys themselves.
constexpr uint8_t kAltUp = 128;
constexpr uint8_t kAltDown = 129;
constexpr uint8_t kAltLeft = 130;
constexpr uint8_t kAltRight = 131;
constexpr uint8_t kAltEsc = 132;
constexpr uint8_t kAltEnter = 133;
constexpr uint8_t kCtrlLeft = 243;
constexpr uint8_t kCtrlRight = 244;
constexpr uint8_t kCtrlEnd = 245;
constexpr uint8_t kCtrlPgDn = 246;
constexpr uint8_t kCtrlHome = 247;
// Extended keys of scan codes 128-140 are scan code + 6.
constexpr uint8_t kCtrlPgUp = 132 + 6;
constexpr uint8_t kF11 = 133 + 6;
constexpr uint8_t kF12 = 134 + 6;

constexpr uint8_t F(int n) {
  return static_cast<uint8_t>(kF1 + n - 1);
}
constexpr uint8_t ShiftF(int n) {
  return static_cast<uint8_t>(kShiftF1 + n - 1);
}
constexpr uint8_t CtrlF(int n) {
  return static_cast<uint8_t>(kCtrlF1 + n - 1);
}
constexpr uint8_t AltF(int n) {
  return static_cast<uint8_t>(kAltF1 + n - 1);
}

// Alt+letter: the scan code of the letter's key + 128 (Alt-Q 144 ... Alt-M 178).
// Returns 0 for a character that is not a letter.
constexpr uint8_t AltLetter(char letter) {
  constexpr uint8_t kRowQ[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25};  // QWERTYUIOP
  constexpr uint8_t kRowA[] = {30, 31, 32, 33, 34, 35, 36, 37, 38};      // ASDFGHJKL
  constexpr uint8_t kRowZ[] = {44, 45, 46, 47, 48, 49, 50};              // ZXCVBNM
  constexpr const char* kQ = "QWERTYUIOP";
  constexpr const char* kA = "ASDFGHJKL";
  constexpr const char* kZ = "ZXCVBNM";
  char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
  for (int i = 0; kQ[i]; ++i)
    if (kQ[i] == up) return static_cast<uint8_t>(kRowQ[i] + 128);
  for (int i = 0; kA[i]; ++i)
    if (kA[i] == up) return static_cast<uint8_t>(kRowA[i] + 128);
  for (int i = 0; kZ[i]; ++i)
    if (kZ[i] == up) return static_cast<uint8_t>(kRowZ[i] + 128);
  return 0;
}

}  // namespace keys
