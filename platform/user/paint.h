// Painting windows on the one screen: window and client DCs clipped to what is visible,
// BeginPaint/EndPaint with the update area, system colours and cursors and icons of classes.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/user/winuser.h"

struct PAINTSTRUCT {
  HDC hdc = 0;
  BOOL fErase = FALSE;
  RECT rcPaint;
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
  BYTE rgbReserved[16] = {};
};

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
void EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
// Client DC (the screen for 0), clipped to the window's visible area; CS_OWNDC and
// CS_CLASSDC windows get their kept DC with its state.
HDC GetDC(HWND hwnd);
// DC over the whole window, frame and caption included.
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
void InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
void ValidateRgn(HWND hwnd, HRGN region);
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);
void RedrawWindow(HWND hwnd);

// System colours (Windows 3.1 defaults).
enum : int {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
};
COLORREF GetSysColor(int index);
// A brush of a system colour, kept by the system (never deleted by callers).
HBRUSH px_sysColorBrush(int index);

// Cursors and icons.
constexpr WORD IDC_ARROW = 32512;
constexpr WORD IDC_IBEAM = 32513;
constexpr WORD IDC_WAIT = 32514;
constexpr WORD IDC_CROSS = 32515;
constexpr WORD IDC_UPARROW = 32516;
constexpr WORD IDC_SIZE = 32640;
constexpr WORD IDC_ICON = 32641;
constexpr WORD IDC_SIZENWSE = 32642;
constexpr WORD IDC_SIZENESW = 32643;
constexpr WORD IDC_SIZEWE = 32644;
constexpr WORD IDC_SIZENS = 32645;
constexpr WORD IDI_APPLICATION = 32512;
constexpr WORD IDI_HAND = 32513;
constexpr WORD IDI_QUESTION = 32514;
constexpr WORD IDI_EXCLAMATION = 32515;
constexpr WORD IDI_ASTERISK = 32516;
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);

// The caret: one in the system, owned by a window, drawn by inverting its rectangle. It does
// not blink here; the blink time is kept for programs that read it back.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);
void GetCaretPos(POINT* point);
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
void SetCaretBlinkTime(UINT ms);
UINT GetCaretBlinkTime();

namespace px::user {

// Forgets the caret when its window goes.
void caretWindowDestroyed(HWND hwnd);
// BeginPaint hides the caret of the window it paints and EndPaint shows it again.
void caretPaintBegins(HWND hwnd);
void caretPaintEnds(HWND hwnd);

// The Windows 3.1 look, drawn in one place: controls and frames call these, never draw
// bevel pixels themselves. Colours: face grey 192, shadow 128, highlight white, frame black.
namespace look {
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kHighlight = RGB(255, 255, 255);
constexpr COLORREF kFrame = RGB(0, 0, 0);

// White top-left, grey bottom-right lines `depth` pixels deep, just inside `r`.
void raisedEdge(HDC hdc, const RECT& r, int depth = 1);
// Grey top-left, white bottom-right.
void sunkenEdge(HDC hdc, const RECT& r, int depth = 1);
// A push button: black frame (thicker when default), face, raised or pressed bevel.
void buttonFace(HDC hdc, const RECT& r, bool pressed, bool isDefault);
// Fills with the face colour.
void fillFace(HDC hdc, const RECT& r);
// The menu check mark, kCheckMarkSize pixels square, with its top-left at (x, y).
constexpr int kCheckMarkSize = 7;
void checkMark(HDC hdc, int x, int y, COLORREF color);
}  // namespace look

}  // namespace px::user
