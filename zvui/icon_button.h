// ZVIconButton's style bits, face flags and messages, and the parser of its window text.
#pragma once

#include "platform/core/types.h"
#include "platform/user/winuser.h"

#include <array>
#include <string_view>

namespace zvui {

// Style bits (low byte).
inline constexpr WORD kIbsKindMask = 0x07;   // 0 push, 1 and 5-7 latch, 2-3 toggle, 4 radio
inline constexpr WORD kIbsText = 0x08;
inline constexpr WORD kIbsNotify = 0x10;
inline constexpr WORD kIbsThin = 0x20;
inline constexpr WORD kIbsStrip = 0x40;
inline constexpr WORD kIbsFlat = 0x80;

// Face flags of DRAWICONBUTTON.
inline constexpr WORD kIbfChecked = 0x01;
inline constexpr WORD kIbfDisabled = 0x02;
inline constexpr WORD kIbfPressed = 0x04;
inline constexpr WORD kIbfPushKind = 0x10;
inline constexpr WORD kIbfStrip = 0x20;
inline constexpr WORD kIbfFlat = 0x40;
inline constexpr WORD kIbfThin = 0x80;

// Get and set the state.
inline constexpr UINT kIbmGetState = WM_USER + 0;
inline constexpr UINT kIbmSetState = WM_USER + 1;
inline constexpr UINT kIbmGetState2 = WM_USER + 2;
inline constexpr UINT kIbmSetState2 = WM_USER + 3;

// One set of five numbers of the window text: bitmap id, x, y, cx, cy.
struct ImageNumbers {
  std::array<WORD, 5> values{};
  int found = 0;  // how many of the five were present
};

// Reads the next five digit runs from `text` at `*pos`; any other character separates them and
// the one after a number is skipped with it. Missing numbers are 0. Never reads past the end.
ImageNumbers parseImageNumbers(std::string_view text, std::size_t* pos);

}  // namespace zvui
