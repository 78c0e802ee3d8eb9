// Control messages and styles the dialog manager sends or reads, by their Win16 numbers.
// The controls publish their own names; these stay private to the dialog manager.
#pragma once

#include "platform/user/winuser.h"

namespace px::user::ctl {

constexpr UINT kBmGetCheck = WM_USER + 0;
constexpr UINT kBmSetCheck = WM_USER + 1;
constexpr UINT kBmSetStyle = WM_USER + 4;
constexpr WORD kBnClicked = 0;
constexpr DWORD kBsTypeMask = 0x0F;
constexpr DWORD kBsPushButton = 0;
constexpr DWORD kBsDefPushButton = 1;
constexpr DWORD kBsAutoRadioButton = 9;
constexpr UINT kEmSetSel = WM_USER + 1;
constexpr UINT kLbResetContent = WM_USER + 5;
constexpr UINT kLbGetCurSel = WM_USER + 9;
constexpr UINT kLbGetText = WM_USER + 10;
constexpr UINT kLbDir = WM_USER + 14;
constexpr UINT kCbDir = WM_USER + 5;
constexpr UINT kCbGetCurSel = WM_USER + 7;
constexpr UINT kCbGetLbText = WM_USER + 8;
constexpr UINT kCbResetContent = WM_USER + 11;
constexpr DWORD kSsNoPrefix = 0x80;

}  // namespace px::user::ctl
