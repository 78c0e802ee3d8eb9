// What the static, group, radio, check and icon-button faces share: the enabled word, the
// text colour that follows it and the window text in the shared bold font.
#pragma once

#include "platform/core/types.h"
#include "platform/gdi/gdi_types.h"
#include "platform/user/winuser.h"

#include <string>

namespace zvui {

inline constexpr COLORREF kTextBlack = RGB(0, 0, 0);
inline constexpr COLORREF kTextGrey = RGB(128, 128, 128);

// The window word that every one of these controls keeps first: 1 while enabled.
inline constexpr int kEnabledWord = 0;

// The window text, read into a buffer of `limit` characters.
std::string windowText(HWND hwnd, int limit);

// Transparent background and black text, or grey when `enabled` is 0.
void prepareText(HDC hdc, WORD enabled);

// WM_ENABLE of the own classes: the enabled word follows wParam and the control repaints at
// once.
void enableAndRepaint(HWND hwnd, WPARAM enable);

}  // namespace zvui
