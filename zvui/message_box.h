// ZV_SHOWMESSAGE's record and block layouts, and the library's dialog "zkErrMsgDlg".
#pragma once

#include "platform/core/types.h"
#include "platform/user/winuser.h"

#include <array>
#include <cstddef>

namespace zvui {

// MessageBoxParams, the caller's 562-byte record (little-endian).
inline constexpr std::size_t kParamsBytes = 562;
inline constexpr std::size_t kSystemModalAt = 0;
inline constexpr std::size_t kIconAt = 2;
inline constexpr std::size_t kButtonSetAt = 4;
inline constexpr std::size_t kCaptionAt = 6;
inline constexpr std::size_t kCaptionBytes = 32;
inline constexpr std::size_t kText1InstanceAt = 38;
inline constexpr std::size_t kText1IdAt = 40;
inline constexpr std::size_t kText1At = 42;
inline constexpr std::size_t kText2InstanceAt = 298;
inline constexpr std::size_t kText2IdAt = 300;
inline constexpr std::size_t kText2At = 302;
inline constexpr std::size_t kTextBytes = 256;
inline constexpr std::size_t kRoutineAt = 558;  // handle of the caller's routine(WORD), or 0
inline constexpr WORD kNoSecondText = 0xFFFF;

// The block of one open box (606 bytes of movable global memory): the layout the dialog
// procedure works out, then the caller's record.
struct MessageBlock {
  WORD dialog;
  WORD value;
  WORD results[3];
  WORD icon;
  WORD groupLeft;
  WORD groupTop;
  WORD groupRight;
  WORD groupBottom;
  WORD originX;
  WORD originY;
  WORD text1Left;
  WORD text1Right;
  WORD text1Bottom;
  WORD text2Top;
  WORD text2Bottom;
  WORD buttonsTop;
  WORD text1SingleLine;
  WORD text2SingleLine;
  WORD text1Length;
  WORD text2Length;
  BYTE params[kParamsBytes];
};
static_assert(sizeof(MessageBlock) == 606);

inline constexpr int kMessageBlockCount = 20;

// One entry of the block table.
struct MessageBlockEntry {
  HGLOBAL handle = 0;
  MessageBlock* block = nullptr;
  DWORD size = 0;
  bool painted = false;  // the routine has heard of the first paint
};

// The entry of the box whose dialog is `dialog`; nullptr when none.
MessageBlockEntry* blockOfDialog(HWND dialog);
// Calls the routine kept in the box's own copy of the caller's record, when it has one.
void callRoutine(const MessageBlock& block, WORD stage);

// Control ids of "zkErrMsgDlg".
inline constexpr int kGroupId = 9991;
inline constexpr int kIconPlaceId = 101;
inline constexpr int kTextPlaceId = 102;
inline constexpr int kFirstButtonId = 105;

}  // namespace zvui
