// What every rack control shares: the private messages, the notification codes and style
// bits, the class table's registration, the common flag words, the copied window text,
// notifications to the parent, position and size messages, the two hover schemes and the
// label drawing. A control keeps its whole state in its window extra bytes; the creation
// style lies at offset 0.
#pragma once

#include "platform/core/types.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

namespace rack {

// --- Private messages ---
inline constexpr UINT RKM_GETPOS = WM_USER + 1;
inline constexpr UINT RKM_SETPOS = WM_USER + 2;
inline constexpr UINT RKM_GETSIZE = WM_USER + 3;
inline constexpr UINT RKM_SETSIZE = WM_USER + 4;
inline constexpr UINT RKM_GETVALUE = WM_USER + 5;
inline constexpr UINT RKM_SETVALUE = WM_USER + 6;
inline constexpr UINT RKM_SETLAMP = WM_USER + 7;   // buttons, power switch
inline constexpr UINT RKM_GETLAMP = WM_USER + 8;   // buttons, power switch
inline constexpr UINT RKM_GETMAX = WM_USER + 7;    // level meters, knob
inline constexpr UINT RKM_SETMAX = WM_USER + 8;    // level meters, knob
inline constexpr UINT RKM_GETALERT = WM_USER + 9;  // level meters
inline constexpr UINT RKM_SETALERT = WM_USER + 10; // level meters
// To the server's hidden window.
inline constexpr UINT RKM_CLIENTLEAVE = WM_USER + 10;
inline constexpr UINT RKM_CLIENTJOIN = WM_USER + 11;

// --- Notification codes (WM_COMMAND, wParam the id, lParam MAKELONG(code, 0)) ---
inline constexpr WORD RKN_CHANGED = 16;
inline constexpr WORD RKN_HOVER = 32;
inline constexpr WORD RKN_RELEASED = 64;
inline constexpr WORD RKN_DBLCLK = 128;
inline constexpr WORD RKN_POWER = 256;
inline constexpr WORD RKN_PRESSED = 512;

// --- Style bits ---
inline constexpr DWORD RKS_LABEL = 0x0001;
inline constexpr DWORD RKS_HOVER = 0x0002;
inline constexpr DWORD RKS_CHANGED = 0x0004;
inline constexpr DWORD RKS_NOTIFY = 0x0008;
inline constexpr DWORD RKS_LAMP = 0x0010;         // buttons, power switch
inline constexpr DWORD RKS_LAMPFOLLOW = 0x0020;   // buttons, power switch
inline constexpr DWORD RKS_LATCH = 0x0040;        // buttons, power switch
inline constexpr DWORD RKS_PRESSNOTIFY = 0x0080;  // buttons, knob
inline constexpr DWORD RKS_BROADCAST = 0x0080;    // power switch
inline constexpr DWORD RKS_FACEMASK = 0x0F00;     // buttons
inline constexpr DWORD RKS_RAMPMASK = 0x00F0;     // level meters
inline constexpr DWORD RKS_RACKMASK = 0x0F00;     // frame
inline constexpr DWORD RKS_LOGO = 0x0200;         // frame
inline constexpr DWORD RKS_LOOKMASK = 0x00F0;     // text label
inline constexpr DWORD RKS_COLORMASK = 0x0F00;    // text label
inline constexpr DWORD RKS_POINTER = 0x0010;      // knob
inline constexpr DWORD RKS_SCALE = 0x0020;        // knob

inline constexpr int RKW_STYLE = 0;
// The flag words every class but the buttons and the power switch keeps after the style:
// RKS_LABEL, RKS_NOTIFY, RKS_CHANGED and RKS_HOVER, each 1 or 0.
inline constexpr int kLabelFlag = 4;
inline constexpr int kNotifyFlag = 6;
inline constexpr int kChangedFlag = 8;
inline constexpr int kHoverFlag = 10;

// --- Timers ---
inline constexpr UINT kHoverTimer = 1;
inline constexpr UINT kHoverPeriod_ms = 2500;
inline constexpr UINT kRepeatTimer = 2;       // buttons and meters: left button held
inline constexpr UINT kRightRepeatTimer = 3;  // meters: right button held
inline constexpr UINT kRepeatPeriod_ms = 100;

// --- Registration ---
struct ControlClass {
  const char* name;
  WNDPROC proc;
  UINT style;
  int classBytes;
  int windowBytes;
  bool handCursor;  // the server's HAND cursor, else the system arrow
};
ATOM registerControlClass(HINSTANCE instance, const ControlClass& entry);

// --- Window bytes ---
inline WORD word(HWND hwnd, int offset) { return GetWindowWord(hwnd, offset); }
inline void setWord(HWND hwnd, int offset, WORD value) { SetWindowWord(hwnd, offset, value); }
inline bool flag(HWND hwnd, int offset) { return GetWindowWord(hwnd, offset) != 0; }
inline void setFlag(HWND hwnd, int offset, DWORD style, DWORD bit) {
  SetWindowWord(hwnd, offset, (style & bit) != 0 ? 1 : 0);
}
inline DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, RKW_STYLE)); }
// Sets the four common flag words from the creation style.
void storeCommonFlags(HWND hwnd, DWORD style);
// Deletes the GDI object (picture, region) held at `offset`, if any, and clears the word.
void deleteObjectWord(HWND hwnd, int offset);
// The picture of a skin file (the server's bitmap from its DIB), 0 when it cannot be read.
HBITMAP skinPicture(const char* file);

// --- Creation and text ---
// Stores the creation style at offset 0 and copies the window name into a new block (0 when
// the name is absent or empty), kept at `textOffset`.
void storeCreation(HWND hwnd, const CREATESTRUCT* create, int textOffset);
// A moveable zero-filled block holding `text` and its terminator (0 for an empty text).
HGLOBAL textBlock(const char* text);
// Makes `block` the text at `offset`; the block held before is freed unless it is the same.
void replaceBlock(HWND hwnd, int offset, HGLOBAL block);
// Frees the block at `offset` and clears the word.
void freeBlock(HWND hwnd, int offset);

// --- Notifications ---
// WM_COMMAND(id, MAKELONG(code, 0)) to the parent; false when the control is gone afterwards.
bool notify(HWND hwnd, WORD code);

// --- Position and size messages, common to all classes ---
// RKM_GETPOS, RKM_GETSIZE: their answer. RKM_SETPOS, RKM_SETSIZE: move or resize, then
// invalidate (with or without erasing) and update; 1.
LRESULT positionMessage(HWND hwnd, UINT msg, LPARAM lParam, bool erase);
inline bool isPositionMessage(UINT msg) { return msg >= RKM_GETPOS && msg <= RKM_SETSIZE; }
// Invalidates the whole control and updates it at once.
void repaint(HWND hwnd, bool erase);

// --- Mouse and activation ---
// The cursor's point (from GetCursorPos) inside the client area.
bool cursorInside(HWND hwnd);
// A message's point (lParam, client coordinates) inside the client area.
bool pointInside(HWND hwnd, LPARAM lParam);
// The control's top-level window is the active window (a control on a frame asks for the
// dialog that holds the frame).
bool topLevelParentActive(HWND hwnd);

// Hover by scheme 1: timer 1 runs while the control has the focus (WM_SETFOCUS starts it,
// WM_KILLFOCUS stops it).
void hoverOnFocus(HWND hwnd, UINT msg);
// A hover tick by scheme 1: RKN_HOVER while the hover bit is set, the cursor is inside and
// the control's top-level window is active.
void activeHoverTick(HWND hwnd, bool hover);

// Hover by scheme 2: on every message but WM_DESTROY and WM_NCDESTROY, while the cursor is
// inside and the hover bit is set, timer 1 is (re)started.
void restartHoverOnMessage(HWND hwnd, UINT msg, bool hover);
// A hover tick by scheme 2: RKN_HOVER while the cursor is inside and the hover bit is set.
void hoverTick(HWND hwnd, bool hover);

// --- Painting ---
// BeginPaint and EndPaint with the DC in MM_TEXT.
class PaintScope {
 public:
  explicit PaintScope(HWND hwnd);
  ~PaintScope();
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC dc() const { return dc_; }
  RECT client() const { return client_; }

 private:
  HWND hwnd_;
  HDC dc_;
  RECT client_{};
  PAINTSTRUCT paint_;
};

// The text of `block` drawn at (x, y) with the font and colour, transparent, aligned as given
// (TA_LEFT | TA_TOP, or TA_CENTER for a label centred on x); nothing without a block. An empty
// font keeps the DC's font. The DC's font, colour, mode and alignment are put back.
void drawLabel(HDC hdc, HGLOBAL block, HFONT font, COLORREF colour, int x, int y, UINT align);
// The label of a display-look control (level meters, dot-matrix displays): the text at
// `textOffset` at (2, 0) in the label font and display label colour, when RKS_LABEL is set.
void drawDisplayLabel(HWND hwnd, HDC hdc, int textOffset);

}  // namespace rack
