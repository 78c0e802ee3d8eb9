// USER's public interface: window classes and windows, messages and queues, timers, focus,
// activation, capture, input state and invalidation, with Win16's numbers and packing.
#pragma once

#include "platform/core/types.h"

// --- Procedures ---
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);
using FARPROC = void*;

// Handles are 16-bit here, so 0xFFFF is (HWND)-1. The same number is HWND_TOPMOST below; which
// meaning it has depends on the call it is passed to.
constexpr HWND HWND_BROADCAST = 0xFFFF;

// --- Messages ---
enum : UINT {
  // Values keep Win16's numbering, gaps included. WM_NULL is zero, so a zero-initialised MSG holds
  // it.
  WM_NULL = 0x0000,
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_ENABLE = 0x000A,
  WM_SETREDRAW = 0x000B,
  WM_SETTEXT = 0x000C,
  WM_GETTEXT = 0x000D,
  WM_GETTEXTLENGTH = 0x000E,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUERYENDSESSION = 0x0011,
  WM_QUIT = 0x0012,
  WM_QUERYOPEN = 0x0013,
  WM_ERASEBKGND = 0x0014,
  WM_SYSCOLORCHANGE = 0x0015,
  WM_ENDSESSION = 0x0016,
  WM_SHOWWINDOW = 0x0018,
  WM_CTLCOLOR = 0x0019,
  WM_WININICHANGE = 0x001A,
  WM_ACTIVATEAPP = 0x001C,
  WM_FONTCHANGE = 0x001D,
  WM_TIMECHANGE = 0x001E,
  WM_CANCELMODE = 0x001F,
  WM_SETCURSOR = 0x0020,
  WM_MOUSEACTIVATE = 0x0021,
  WM_CHILDACTIVATE = 0x0022,
  WM_QUEUESYNC = 0x0023,
  WM_GETMINMAXINFO = 0x0024,
  WM_PAINTICON = 0x0026,
  WM_ICONERASEBKGND = 0x0027,
  WM_NEXTDLGCTL = 0x0028,
  WM_DRAWITEM = 0x002B,
  WM_MEASUREITEM = 0x002C,
  WM_DELETEITEM = 0x002D,
  WM_VKEYTOITEM = 0x002E,
  WM_CHARTOITEM = 0x002F,
  WM_SETFONT = 0x0030,
  WM_GETFONT = 0x0031,
  WM_QUERYDRAGICON = 0x0037,
  WM_COMPAREITEM = 0x0039,
  WM_WINDOWPOSCHANGING = 0x0046,
  WM_WINDOWPOSCHANGED = 0x0047,
  WM_GETICON = 0x007F,
  WM_SETICON = 0x0080,
  WM_NCCREATE = 0x0081,
  WM_NCDESTROY = 0x0082,
  WM_NCCALCSIZE = 0x0083,
  WM_NCHITTEST = 0x0084,
  WM_NCPAINT = 0x0085,
  WM_NCACTIVATE = 0x0086,
  WM_GETDLGCODE = 0x0087,
  // The non-client mouse messages sit 0x0160 below their client counterparts. For example,
  // WM_NCLBUTTONDOWN 0x00A1 + 0x0160 = WM_LBUTTONDOWN 0x0201, and so on from WM_NCMOUSEMOVE
  // through the double-clicks. None of them falls inside WM_MOUSEFIRST..WM_MOUSELAST.
  WM_NCMOUSEMOVE = 0x00A0,
  WM_NCLBUTTONDOWN = 0x00A1,
  WM_NCLBUTTONUP = 0x00A2,
  WM_NCLBUTTONDBLCLK = 0x00A3,
  WM_NCRBUTTONDOWN = 0x00A4,
  WM_NCRBUTTONUP = 0x00A5,
  WM_NCRBUTTONDBLCLK = 0x00A6,
  WM_NCMBUTTONDOWN = 0x00A7,
  WM_NCMBUTTONUP = 0x00A8,
  WM_NCMBUTTONDBLCLK = 0x00A9,
  // WM_KEYFIRST and WM_KEYLAST bound the keyboard messages as an inclusive range, the form
  // GetMessage and PeekMessage take as first and last. WM_KEYFIRST shares its value with
  // WM_KEYDOWN.
  WM_KEYFIRST = 0x0100,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_DEADCHAR = 0x0103,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_SYSCHAR = 0x0106,
  WM_SYSDEADCHAR = 0x0107,
  // 0x0108 lies one past WM_SYSDEADCHAR, so the key range also takes in that unnamed number.
  WM_KEYLAST = 0x0108,
  WM_INITDIALOG = 0x0110,
  WM_COMMAND = 0x0111,
  // wParam carries one of the SC_ values below.
  WM_SYSCOMMAND = 0x0112,
  // wParam is the timer id given to SetTimer.
  WM_TIMER = 0x0113,
  WM_HSCROLL = 0x0114,
  WM_VSCROLL = 0x0115,
  WM_INITMENU = 0x0116,
  WM_INITMENUPOPUP = 0x0117,
  WM_MENUSELECT = 0x011F,
  WM_MENUCHAR = 0x0120,
  WM_ENTERIDLE = 0x0121,
  // 0x0200..0x0209 inclusive covers client-area mouse moves and the three buttons' down, up and
  // double-click. Each button is a run of three, starting at 0x0201, 0x0204 and 0x0207.
  // WM_MOUSELAST is the last member of the range, not one past it.
  WM_MOUSEFIRST = 0x0200,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MBUTTONDBLCLK = 0x0209,
  WM_MOUSELAST = 0x0209,
  WM_PARENTNOTIFY = 0x0210,
  WM_ENTERMENULOOP = 0x0211,
  WM_EXITMENULOOP = 0x0212,
  // To the owner of a popup when Left or Right at its top level has no submenu to open or
  // close: wParam the key, LOWORD(lParam) the popup. A popup of a menu bar moves along the bar;
  // one of TrackPopupMenu closes unchosen when the owner answers nonzero, so an owner that
  // draws its own bar can open the neighbouring popup.
  WM_NEXTMENU = 0x0213,
  WM_MDICREATE = 0x0220,
  WM_DROPFILES = 0x0233,
  WM_CUT = 0x0300,
  WM_COPY = 0x0301,
  WM_PASTE = 0x0302,
  WM_CLEAR = 0x0303,
  WM_UNDO = 0x0304,
  WM_RENDERFORMAT = 0x0305,
  WM_RENDERALLFORMATS = 0x0306,
  WM_DESTROYCLIPBOARD = 0x0307,
  WM_DRAWCLIPBOARD = 0x0308,
  WM_PAINTCLIPBOARD = 0x0309,
  WM_VSCROLLCLIPBOARD = 0x030A,
  WM_SIZECLIPBOARD = 0x030B,
  WM_ASKCBFORMATNAME = 0x030C,
  WM_CHANGECBCHAIN = 0x030D,
  WM_HSCROLLCLIPBOARD = 0x030E,
  WM_QUERYNEWPALETTE = 0x030F,
  WM_PALETTEISCHANGING = 0x0310,
  WM_PALETTECHANGED = 0x0311,
  MM_MCINOTIFY = 0x03B9,
  MM_WOM_OPEN = 0x03BB,
  MM_WOM_CLOSE = 0x03BC,
  MM_WOM_DONE = 0x03BD,
  MM_WIM_OPEN = 0x03BE,
  MM_WIM_CLOSE = 0x03BF,
  MM_WIM_DATA = 0x03C0,
  // WM_DDE_FIRST and WM_DDE_LAST bound the nine DDE messages, 0x03E0..0x03E8 inclusive.
  WM_DDE_FIRST = 0x03E0,
  WM_DDE_INITIATE = 0x03E0,
  WM_DDE_TERMINATE = 0x03E1,
  WM_DDE_ADVISE = 0x03E2,
  WM_DDE_UNADVISE = 0x03E3,
  WM_DDE_ACK = 0x03E4,
  WM_DDE_DATA = 0x03E5,
  WM_DDE_REQUEST = 0x03E6,
  WM_DDE_POKE = 0x03E7,
  WM_DDE_EXECUTE = 0x03E8,
  WM_DDE_LAST = 0x03E8,
  // Numbers from here up are free for a window class's private messages; every message named above
  // lies below it.
  WM_USER = 0x0400,
};

// --- Window styles ---
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// The top bits pick the window's kind. WS_POPUP and WS_CHILD are separate bits, and WS_OVERLAPPED
// is zero, so an overlapped window is one with neither bit set.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// WS_CAPTION is WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000 = 0x00C00000). So (style &
// WS_CAPTION) == WS_CAPTION is the test that tells a caption from either frame bit alone.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// WS_GROUP and WS_MINIMIZEBOX share 0x00020000, and WS_TABSTOP and WS_MAXIMIZEBOX share
// 0x00010000. The bit reads as a dialog-control flag on a child control and as a caption box on a
// captioned window.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Worked out: 0 | 0x00C00000 | 0x00080000 | 0x00040000 | 0x00020000 | 0x00010000 = 0x00CF0000.
constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// 0x80000000 | 0x00800000 | 0x00080000 = 0x80880000. It has WS_BORDER but not WS_DLGFRAME, so it
// does not carry the full WS_CAPTION.
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;

// Extended styles live in a separate DWORD, passed as CreateWindowEx's exStyle and read with
// GWL_EXSTYLE, so their low bits never clash with WS_ values.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;

// 0x8000 read as a signed 16-bit number is -32768, and the cast sign-extends it to int. So
// CW_USEDEFAULT equals a 16-bit coordinate of 0x8000 widened the same way; it is a marker, not a
// real position.
constexpr int CW_USEDEFAULT = static_cast<std::int16_t>(0x8000);

// --- Class styles ---
constexpr UINT CS_VREDRAW = 0x0001;
// Each CS_ value is its own bit, OR-ed into WNDCLASS::style.
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// Filled in by the caller and handed to RegisterClass or back from GetClassInfo. Every field
// defaults to zero or null.
struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  // Counts of extra bytes per class and per window. They are reached with nonnegative byte indices
  // of GetClassWord/GetClassLong and GetWindowWord/GetWindowLong, while the negative GCW_/GWW_
  // indices reach the built-in fields instead.
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = 0;
  HICON hIcon = 0;
  HCURSOR hCursor = 0;
  HBRUSH hbrBackground = 0;
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
};

// Fields run in the reverse of CreateWindow's argument order (cy, cx, y, x rather than x, y,
// width, height), following Win16's packing. lpCreateParams carries CreateWindow's last argument.
struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = 0;
  HMENU hMenu = 0;
  HWND hwndParent = 0;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  // This is a LONG where CreateWindow takes a DWORD. WS_POPUP's 0x80000000 makes the value
  // negative when read as LONG, so test bits with a mask rather than comparing signs.
  LONG style = 0;
  LPCSTR lpszName = nullptr;
  LPCSTR lpszClass = nullptr;
  DWORD dwExStyle = 0;
};

// GetMessage and PeekMessage fill this in, and TranslateMessage and DispatchMessage read it. time
// and pt are what GetMessageTime and GetMessagePos report for the message last retrieved.
struct MSG {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

// flags holds SWP_ bits. hwndInsertAfter holds a window or one of HWND_TOP..HWND_NOTOPMOST, as in
// SetWindowPos.
struct WINDOWPOS {
  HWND hwnd = 0;
  HWND hwndInsertAfter = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
};

// --- Window words ---
constexpr int GWL_WNDPROC = -4;
// Negative indices reach a window's built-in fields. GWL_ ones are 32-bit and go through
// GetWindowLong/SetWindowLong; GWW_ ones are 16-bit and go through GetWindowWord/SetWindowWord.
constexpr int GWW_HINSTANCE = -6;
constexpr int GWW_HWNDPARENT = -8;
constexpr int GWW_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// These are the class counterparts, for GetClassWord/GetClassLong. They share numbers with the
// window indices (GCW_HCURSOR and GWW_ID are both -12), so the function called decides which field
// an index names.
constexpr int GCW_HBRBACKGROUND = -10;
constexpr int GCW_HCURSOR = -12;
constexpr int GCW_HICON = -14;
constexpr int GCW_HMODULE = -16;
constexpr int GCW_CBWNDEXTRA = -18;
constexpr int GCW_CBCLSEXTRA = -20;
constexpr int GCL_WNDPROC = -24;
constexpr int GCW_STYLE = -26;
// The class's atom, the value RegisterClass returned.
constexpr int GCW_ATOM = -32;

// --- ShowWindow ---
constexpr int SW_HIDE = 0;
// These are consecutive integers 0..9 taken one at a time, not bits to OR. SW_NORMAL and
// SW_MAXIMIZE are second names for 1 and 3.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// WM_SIZE
constexpr WPARAM SIZE_RESTORED = 0;
// WM_SIZE's wParam. SIZENORMAL, SIZEICONIC and SIZEFULLSCREEN are aliases for the same three
// numbers.
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM SIZENORMAL = SIZE_RESTORED;
constexpr WPARAM SIZEICONIC = SIZE_MINIMIZED;
constexpr WPARAM SIZEFULLSCREEN = SIZE_MAXIMIZED;

// WM_ACTIVATE
constexpr WPARAM WA_INACTIVE = 0;
// WM_ACTIVATE's wParam. WA_CLICKACTIVE marks activation by a mouse click; WA_ACTIVE marks any
// other activation.
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

// WM_MOUSEACTIVATE results
constexpr LRESULT MA_ACTIVATE = 1;
// Results a window procedure returns for WM_MOUSEACTIVATE. MA_ACTIVATEANDEAT activates the window
// and discards the click that caused it.
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;

// --- SetWindowPos ---
constexpr UINT SWP_NOSIZE = 0x0001;
// Single bits OR-ed into SetWindowPos's flags and into WINDOWPOS::flags. SWP_NOSIZE makes cx and
// cy ignored; SWP_NOMOVE does the same for x and y.
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
// Special insertAfter values rather than windows: 0 puts the window at the top of the z-order, 1
// at the bottom.
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
// Also the value of HWND_BROADCAST.
constexpr HWND HWND_TOPMOST = 0xFFFF;   // (HWND)-1
constexpr HWND HWND_NOTOPMOST = 0xFFFE; // (HWND)-2

// --- GetWindow ---
constexpr UINT GW_HWNDFIRST = 0;
// cmd values for GetWindow. FIRST, LAST, NEXT and PREV walk sibling windows in z-order, GW_OWNER
// gives the owner, and GW_CHILD gives the topmost child. GetNextWindow takes GW_HWNDNEXT or
// GW_HWNDPREV.
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// --- System commands ---
constexpr WPARAM SC_SIZE = 0xF000;
// Each SC_ value is a multiple of 0x10 from 0xF000. A WM_SYSCOMMAND handler can therefore mask
// wParam with 0xFFF0 before comparing and ignore the low four bits.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_VSCROLL = 0xF070;
constexpr WPARAM SC_HSCROLL = 0xF080;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_TASKLIST = 0xF130;
// Older names for SC_MINIMIZE and SC_MAXIMIZE.
constexpr WPARAM SC_ICON = SC_MINIMIZE;
constexpr WPARAM SC_ZOOM = SC_MAXIMIZE;

// --- Hit tests ---
constexpr LRESULT HTERROR = -2;
// WM_NCHITTEST results. The two negatives rely on LRESULT being signed, and HTLEFT..HTBOTTOMRIGHT
// (10..17) are the eight parts of a sizing border.
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTSYSMENU = 3;
constexpr LRESULT HTMENU = 5;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
constexpr LRESULT HTMINBUTTON = 8;
constexpr LRESULT HTMAXBUTTON = 9;
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;
constexpr LRESULT HTTOP = 12;
constexpr LRESULT HTTOPLEFT = 13;
constexpr LRESULT HTTOPRIGHT = 14;
constexpr LRESULT HTBOTTOM = 15;
constexpr LRESULT HTBOTTOMLEFT = 16;
constexpr LRESULT HTBOTTOMRIGHT = 17;
constexpr LRESULT HTBORDER = 18;

// --- Mouse and keys ---
constexpr WPARAM MK_LBUTTON = 0x0001;
// Bits OR-ed into the wParam of client mouse messages, telling which buttons and keys were down.
// MK_MBUTTON takes 0x0010, above the two modifier bits.
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

enum : int {
  // Virtual-key codes as GetKeyState and GetAsyncKeyState take them and keyboard messages carry
  // them in wParam. VK_LBUTTON..VK_MBUTTON name the mouse buttons so their state can be read the
  // same way.
  VK_LBUTTON = 0x01,
  VK_RBUTTON = 0x02,
  VK_CANCEL = 0x03,
  VK_MBUTTON = 0x04,
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_CLEAR = 0x0C,
  VK_RETURN = 0x0D,
  // VK_MENU is the Alt key.
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_PAUSE = 0x13,
  VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_SELECT = 0x29,
  VK_PRINT = 0x2A,
  VK_EXECUTE = 0x2B,
  VK_SNAPSHOT = 0x2C,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_HELP = 0x2F,
  // Keypad digit n is VK_NUMPAD0 + n, 0x60..0x69, which ends just below VK_MULTIPLY at 0x6A.
  VK_NUMPAD0 = 0x60,
  VK_MULTIPLY = 0x6A,
  VK_ADD = 0x6B,
  VK_SEPARATOR = 0x6C,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  // Function key Fn is VK_F1 + n - 1; for example, F12 = 0x70 + 11 = 0x7B.
  VK_F1 = 0x70,
  VK_F2 = 0x71,
  VK_F3 = 0x72,
  VK_F4 = 0x73,
  VK_F5 = 0x74,
  VK_F6 = 0x75,
  VK_F7 = 0x76,
  VK_F8 = 0x77,
  VK_F9 = 0x78,
  VK_F10 = 0x79,
  VK_F11 = 0x7A,
  VK_F12 = 0x7B,
  VK_NUMLOCK = 0x90,
  VK_SCROLL = 0x91,
};

// --- PeekMessage ---
constexpr UINT PM_NOREMOVE = 0x0000;
// PM_NOYIELD is a separate bit, OR-ed with PM_REMOVE or PM_NOREMOVE. PM_NOREMOVE is 0, so leaving
// the removal bit clear means the message stays queued.
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// --- System metrics ---
enum : int {
  // Indices for GetSystemMetrics: SM_CX names are widths and SM_CY names are heights, in pixels.
  SM_CXSCREEN = 0,
  SM_CYSCREEN = 1,
  SM_CXVSCROLL = 2,
  SM_CYHSCROLL = 3,
  SM_CYCAPTION = 4,
  SM_CXBORDER = 5,
  SM_CYBORDER = 6,
  SM_CXDLGFRAME = 7,
  SM_CYDLGFRAME = 8,
  SM_CYVTHUMB = 9,
  SM_CXHTHUMB = 10,
  SM_CXICON = 11,
  SM_CYICON = 12,
  SM_CXCURSOR = 13,
  SM_CYCURSOR = 14,
  SM_CYMENU = 15,
  SM_CXFULLSCREEN = 16,
  SM_CYFULLSCREEN = 17,
  SM_CYKANJIWINDOW = 18,
  SM_MOUSEPRESENT = 19,
  SM_CYVSCROLL = 20,
  SM_CXHSCROLL = 21,
  SM_DEBUG = 22,
  SM_SWAPBUTTON = 23,
  SM_CXMIN = 28,
  SM_CYMIN = 29,
  SM_CXSIZE = 30,
  SM_CYSIZE = 31,
  SM_CXFRAME = 32,
  SM_CYFRAME = 33,
  SM_CXMINTRACK = 34,
  SM_CYMINTRACK = 35,
  SM_CXDOUBLECLK = 36,
  SM_CYDOUBLECLK = 37,
  SM_CXICONSPACING = 38,
  SM_CYICONSPACING = 39,
  // SM_CMETRICS counts the metric slots rather than naming a metric.
  SM_CMETRICS = 44,
};

// --- Classes ---
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc);
int GetClassName(HWND hwnd, LPSTR buffer, int size);
WORD GetClassWord(HWND hwnd, int index);
WORD SetClassWord(HWND hwnd, int index, WORD value);
LONG GetClassLong(HWND hwnd, int index);
LONG SetClassLong(HWND hwnd, int index, LONG value);

// --- Windows ---
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menuOrId, HINSTANCE instance, void* param);
// menuOrId carries a child window's id (what GetDlgCtrlID later returns) when style has WS_CHILD,
// and a menu otherwise. param arrives as CREATESTRUCT::lpCreateParams.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int show);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// insertAfter takes a window or one of the HWND_ values above, and flags takes SWP_ bits.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
void SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
HWND FindWindow(LPCSTR className, LPCSTR windowName);
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam);
BOOL EnumTaskWindows(HTASK task, WNDENUMPROC callback, LPARAM lParam);
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT cmd);
HWND GetDesktopWindow();
HTASK GetWindowTask(HWND hwnd);
int GetDlgCtrlID(HWND hwnd);
void GetWindowRect(HWND hwnd, RECT* rect);
void GetClientRect(HWND hwnd, RECT* rect);
void ClientToScreen(HWND hwnd, POINT* point);
void ScreenToClient(HWND hwnd, POINT* point);
void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
HWND WindowFromPoint(POINT point);
HWND ChildWindowFromPoint(HWND parent, POINT point);
int GetSystemMetrics(int index);
UINT GetDoubleClickTime();
void SetDoubleClickTime(UINT ms);
// Typed access to a window's procedure (GetWindowLong(GWL_WNDPROC) gives a 32-bit token).
WNDPROC GetWindowProc(HWND hwnd);
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
WNDPROC WindowProcFromToken(LONG token);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
BOOL SetSysModalWindow(HWND hwnd);
HWND GetSysModalWindow();

// --- Messages ---
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostAppMessage(HTASK task, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// first and last bound an inclusive range of message numbers, with 0 and 0 taking every message.
// It returns FALSE when the message retrieved is WM_QUIT, which ends the usual loop.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
// flags takes PM_ values. Unlike GetMessage it returns at once, FALSE when no message matches.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags);
void WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL InSendMessage();
void ReplyMessage(LRESULT result);
DWORD GetMessageTime();
DWORD GetMessagePos();
BOOL Yield();
HTASK GetCurrentTask();
DWORD GetTickCount();
DWORD GetCurrentTime();

// --- Timers ---
UINT SetTimer(HWND hwnd, UINT id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// --- Focus, activation, capture ---
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND GetLastActivePopup(HWND hwnd);
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();

// --- Input state ---
int GetKeyState(int vk);
int GetAsyncKeyState(int vk);
// state is a 256-byte array indexed by VK_ code, each byte laid out like a GetKeyState result.
void GetKeyboardState(BYTE* state);
void SetKeyboardState(const BYTE* state);
UINT MapVirtualKey(UINT code, UINT mapType);
void GetCursorPos(POINT* point);
void SetCursorPos(int x, int y);
void ClipCursor(const RECT* rect);
void MessageBeep(UINT type);

// --- Invalidation ---
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
void ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
void UpdateWindow(HWND hwnd);

// --- Rectangles ---
void SetRect(RECT* rect, int left, int top, int right, int bottom);
void SetRectEmpty(RECT* rect);
BOOL IsRectEmpty(const RECT* rect);
// The right and bottom edges are outside the rectangle.
BOOL PtInRect(const RECT* rect, POINT point);
void InflateRect(RECT* rect, int dx, int dy);
void OffsetRect(RECT* rect, int dx, int dy);
// Returns FALSE and sets dest empty when a and b do not overlap.
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);
void CopyRect(RECT* dest, const RECT* src);
