// The rack server RACK: a program without a visible window that loads the skin, registers
// the twelve control classes as global classes, counts its clients in a hidden window and
// runs until the last client has left.
#pragma once

#include "platform/core/types.h"
#include "platform/gdi/gdi_types.h"
#include "platform/user/winuser.h"

namespace rack {

inline constexpr char kModuleName[] = "RACK";
inline constexpr char kFileName[] = "RACK.EXE";
inline constexpr char kRackClass[] = "RAzevClass";
inline constexpr char kRackTitle[] = "RAzevWindow";
// Where the sample skin is laid out with the program.
inline constexpr char kSampleSkinDirectory[] = "C:\\PX4100\\SKIN";

// The entry: 0 when another instance runs or start-up fails, else 1 after the loop ends.
int RackWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int cmdShow);
BOOL InitRackClass(HINSTANCE hInstance);
LRESULT RackMainProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
// The colour of pixel (1, 1) of StylePath + PatFile; white when the file gives no bitmap or
// the bitmap has no such pixel.
COLORREF LoadTextColor(const char* PatFile);

// Skin objects, made in the start-up order and deleted (each set back to 0) at the end.
void LoadSkins();
void DeleteSkins();

// The control classes: the twelve initialisers in the start-up order, and their removal.
void RegisterControlClasses(HINSTANCE hInstance);
void DeleteClasses(HINSTANCE hInst);

// Registers RACK as a module (its resources and the sample skin laid out beside it).
void registerRackModule();

}  // namespace rack
