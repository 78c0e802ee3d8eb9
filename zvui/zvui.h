// ZVUI: the dialog-control library shared by every program of the suite. Clients import its
// calls by ordinal and name its window classes in their dialog templates.
//
// A program calls UIREGISTER before it makes a window of these classes and UIUNREGISTER once
// for each successful UIREGISTER when it is done: the shared drawing objects live while at
// least one program is registered; the classes live from the library's start to its WEP.
#pragma once

#include "platform/core/types.h"
#include "platform/user/winuser.h"

#include <array>
#include <string_view>

namespace zvui {

inline constexpr std::string_view kModuleName = "ZVUI";
inline constexpr std::string_view kFileName = "ZVUI.DLL";

// Export ordinals (1 to 3, 5, 17 to 19, 24, 33 and 34 carry nothing).
inline constexpr WORD kOrdWep = 4;
inline constexpr WORD kOrdList3DWndProc = 6;
inline constexpr WORD kOrdCombo3DWndProc = 7;
inline constexpr WORD kOrdEdit3DWndProc = 8;
inline constexpr WORD kOrdStatic3DWndProc = 9;
inline constexpr WORD kOrdGroup3DWndProc = 10;
inline constexpr WORD kOrdButton3DWndProc = 11;
inline constexpr WORD kOrdExpandDialogBox = 12;
inline constexpr WORD kOrdMoveExpandedDialogBox = 13;
inline constexpr WORD kOrdEnableChildrenInOptionArea = 14;
inline constexpr WORD kOrdErrMsgDlgProc = 15;
inline constexpr WORD kOrdZvShowMessage = 16;
inline constexpr WORD kOrdIconButtonWndProc = 20;
inline constexpr WORD kOrdSliderWndProc = 21;
inline constexpr WORD kOrdSpinButtonWndProc = 22;
inline constexpr WORD kOrdSaveWindowSizeToStaticText = 23;
inline constexpr WORD kOrdDrawIconButton = 25;
inline constexpr WORD kOrdSetSliderRange = 26;
inline constexpr WORD kOrdGetSliderPos = 27;
inline constexpr WORD kOrdSetSliderPos = 28;
inline constexpr WORD kOrdGetSliderRange = 29;
inline constexpr WORD kOrdSliderDrawHandle = 30;
inline constexpr WORD kOrdSetSpinButtonAttr = 31;
inline constexpr WORD kOrdGetSpinButtonAttr = 32;
inline constexpr WORD kOrdUiRegister = 35;
inline constexpr WORD kOrdUiUnregister = 36;
inline constexpr WORD kOrdGetSliderHandleSize = 37;
inline constexpr WORD kOrdComboEnumChild = 38;
inline constexpr WORD kOrdGetSliderHandleRect = 39;

// The ten window classes, in registration (and WEP) order.
inline constexpr std::array<const char*, 10> kClassNames = {
    "ZV_ListBox", "ZV_ComboBox", "ZV_Edit", "ZV_Static", "ZV_Group",
    "ZV_Radio",   "ZV_Check",    "ZVIconButton", "ZVSlider", "ZVSpinButton",
};

// Registers the library's module description (LibMain, WEP, exports, resources).
void registerModule();

// Ordinal 4, the library's exit procedure: unregisters the ten classes and answers 1.
// (In the library's namespace: every library of the suite has a WEP.)
int WEP(int exitCode);

}  // namespace zvui

// Client registration (ordinals 35 and 36). The argument is not used.
BOOL UIREGISTER(HINSTANCE hInstanceOfClient);
void UIUNREGISTER(HINSTANCE hInstanceOfClient);

// The classes' window procedures (ordinals 6 to 11, 20 to 22).
LRESULT LIST3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT COMBO3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EDIT3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT STATIC3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT GROUP3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT BUTTON3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ICONBUTTONWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SLIDERWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SPINBUTTONWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Child walk of a drop-down ZV_ComboBox (ordinal 38): keeps the child whose class is "Edit".
BOOL COMBOENUMCHILD(HWND child, LPARAM lParam);

// Spin button set-up and read-back (ordinals 31 and 32). valueAndBuddy is MAKELONG(value,
// buddy id); the value is not clamped.
void SETSPINBUTTONATTR(HWND hwnd, int min, int max, DWORD valueAndBuddy);
int GETSPINBUTTONATTR(HWND hwnd, int* min, int* max, int* value);

// Slider exports (ordinals 26 to 30, 37 and 39).
void SETSLIDERRANGE(HWND hwnd, int min, int max);
LONG GETSLIDERRANGE(HWND hwnd);  // MAKELONG(min, max)
int GETSLIDERPOS(HWND hwnd, WORD handle);
// Writes `value` as given into the buddy (when buddyId is not 0), then clamps the handle.
void SETSLIDERPOS(HWND hwnd, WORD handle, int value, WORD buddyId);
void SLIDERDRAWHANDLE(HDC hdc, int x, int y, WORD type, WORD colour);
LONG GETSLIDERHANDLESIZE(WORD type);
void GETSLIDERHANDLERECT(HWND hwnd, WORD handle, RECT* rect, int size);

// Icon-button face (ordinal 25): `image` is the source rectangle within `bitmap` (0: face only).
void DRAWICONBUTTON(HDC hdc, HBITMAP bitmap, const RECT* button, const RECT* image, WORD flags);

// Expandable dialogs (ordinals 12 to 14 and 23).
void EXPANDDIALOGBOX(BOOL expand, HWND dialog, HWND marker, HWND button);
void MOVEEXPANDEDDIALOGBOX(HWND dialog);
// lParam = MAKELONG(marker right, marker bottom | 0x8000 to enable), screen coordinates.
BOOL ENABLECHILDRENINOPTIONAREA(HWND child, LPARAM lParam);
void SAVEWINDOWSIZETOSTATICTEXT(HWND dialog, HWND marker);

// The library's message box (ordinals 15 and 16). `params` is the caller's 562-byte record;
// the answer is the chosen button's value, 2 for Escape or Close, 0 for a failure.
BOOL ERRMSGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int ZV_SHOWMESSAGE(WORD value, HWND owner, const void* params);
