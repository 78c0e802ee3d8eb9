// ZVSpinButton's style bits and message.
#pragma once

#include "platform/core/types.h"
#include "platform/user/winuser.h"

namespace zvui {

inline constexpr WORD kSpsVertMask = 0x03;   // 1 up, 2 down, 3 up over down
inline constexpr WORD kSpsNotifyUp = 0x04;   // report the release to the parent
inline constexpr WORD kSpsHorzMask = 0x30;   // 0x10 left, 0x20 right, 0x30 left beside right
inline constexpr WORD kSpsKeepSize = 0x40;   // keep the window's size, no frame
inline constexpr WORD kSpsSetBuddy = 0x80;   // write the value into the buddy

inline constexpr UINT kSpmGetPressed = WM_USER + 2;

}  // namespace zvui
