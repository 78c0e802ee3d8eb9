// The standard controls (system classes "Button", "Edit", "ListBox", "ComboBox", "ScrollBar",
// "Static"): their styles, messages (Win16 numbers, WM_USER + n), notification codes,
// owner-draw records, dialog codes, WM_CTLCOLOR types and the window scroll-bar calls.
#pragma once

#include "platform/user/winuser.h"

#include <cstddef>

// --- WM_CTLCOLOR types (high word of lParam; low word the control) ---
constexpr WORD CTLCOLOR_MSGBOX = 0;
// Types a control puts in the high word of WM_CTLCOLOR's lParam. When the parent gives no brush,
// askCtlColor answers CTLCOLOR_SCROLLBAR with its own defaults and every other type with window
// colours.
constexpr WORD CTLCOLOR_EDIT = 1;
constexpr WORD CTLCOLOR_LISTBOX = 2;
constexpr WORD CTLCOLOR_BTN = 3;
constexpr WORD CTLCOLOR_DLG = 4;
constexpr WORD CTLCOLOR_SCROLLBAR = 5;
constexpr WORD CTLCOLOR_STATIC = 6;

// --- WM_GETDLGCODE answers ---
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
// Bits of a WM_GETDLGCODE answer, OR-ed together as in the combo box's dialogCode.
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// DLGC_WANTMESSAGE has the same value as DLGC_WANTALLKEYS, so the two answers cannot be told
// apart.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// --- Owner draw ---
constexpr UINT ODT_MENU = 1;
// Owner-draw control types (CtlType), actions (itemAction) and state bits (itemState) used in the
// records below.
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;

// Record sent with WM_DRAWITEM: hDC and rcItem say where to draw, itemAction what changed and
// itemState how the item looks; itemData is the 32-bit value stored with the item.
struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = 0;
  UINT itemState = 0;
  HWND hwndItem = 0;
  HDC hDC = 0;
  RECT rcItem;
  DWORD itemData = 0;
};

// Record sent with WM_MEASUREITEM: the owner fills in itemHeight, and itemWidth where it applies,
// for the item named by itemID.
struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  DWORD itemData = 0;
};

// Record sent with WM_DELETEITEM for an item being removed, carrying its stored itemData.
struct DELETEITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  HWND hwndItem = 0;
  DWORD itemData = 0;
};

// --- Button ---
constexpr DWORD BS_PUSHBUTTON = 0x00;
// Button kinds fill the low four bits of the style and are read with kindOf; BS_LEFTTEXT is a flag
// above them.
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
constexpr DWORD BS_CHECKBOX = 0x02;
constexpr DWORD BS_AUTOCHECKBOX = 0x03;
constexpr DWORD BS_RADIOBUTTON = 0x04;
constexpr DWORD BS_3STATE = 0x05;
constexpr DWORD BS_AUTO3STATE = 0x06;
constexpr DWORD BS_GROUPBOX = 0x07;
constexpr DWORD BS_USERBUTTON = 0x08;
constexpr DWORD BS_AUTORADIOBUTTON = 0x09;
constexpr DWORD BS_OWNERDRAW = 0x0B;
constexpr DWORD BS_LEFTTEXT = 0x20;

enum : UINT {
  // Button messages use the first WM_USER numbers, as do the STM_, EM_ and CB_ messages; a
  // message's meaning depends on the class that receives it.
  BM_GETCHECK = WM_USER + 0,
  BM_SETCHECK = WM_USER + 1,
  BM_GETSTATE = WM_USER + 2,
  BM_SETSTATE = WM_USER + 3,
  BM_SETSTYLE = WM_USER + 4,
};

// BM_GETSTATE bits: 0x0003 check state, 0x0004 highlighted (pressed), 0x0008 focus.
constexpr LRESULT BST_UNCHECKED = 0;
// A BM_GETSTATE answer ORs the check value (0..2) with BST_PUSHED and BST_FOCUS; e.g. a checked,
// pressed, focused box answers 1 | 4 | 8 = 13.
constexpr LRESULT BST_CHECKED = 1;
constexpr LRESULT BST_INDETERMINATE = 2;
constexpr LRESULT BST_PUSHED = 0x0004;
constexpr LRESULT BST_FOCUS = 0x0008;

// Button notification codes, sent in the high word of WM_COMMAND's lParam to the parent.
constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_PAINT = 1;
constexpr WORD BN_HILITE = 2;
constexpr WORD BN_UNHILITE = 3;
constexpr WORD BN_DISABLE = 4;
constexpr WORD BN_DOUBLECLICKED = 5;

// --- Static ---
constexpr DWORD SS_LEFT = 0x00;
// Static kinds are values in the low bits, not flags; SS_NOPREFIX is the one flag above them.
constexpr DWORD SS_CENTER = 0x01;
constexpr DWORD SS_RIGHT = 0x02;
constexpr DWORD SS_ICON = 0x03;
constexpr DWORD SS_BLACKRECT = 0x04;
constexpr DWORD SS_GRAYRECT = 0x05;
constexpr DWORD SS_WHITERECT = 0x06;
constexpr DWORD SS_BLACKFRAME = 0x07;
constexpr DWORD SS_GRAYFRAME = 0x08;
constexpr DWORD SS_WHITEFRAME = 0x09;
constexpr DWORD SS_USERITEM = 0x0A;
constexpr DWORD SS_SIMPLE = 0x0B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0C;
constexpr DWORD SS_BITMAP = 0x0E;          // a 32-bit program's picture: the bitmap its text names
constexpr DWORD SS_NOPREFIX = 0x80;

enum : UINT {
  STM_SETICON = WM_USER + 0,
  STM_GETICON = WM_USER + 1,
};

// --- Edit ---
constexpr DWORD ES_LEFT = 0x0000;
// Alignment is a value in the low two bits (left 0, center 1, right 2); the other edit styles are
// single bits.
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

enum : UINT {
  EM_GETSEL = WM_USER + 0,
  // EM_SETSEL takes its start and end packed in lParam, which CB_SETEDITSEL passes on unchanged.
  EM_SETSEL = WM_USER + 1,
  EM_GETRECT = WM_USER + 2,
  EM_SETRECT = WM_USER + 3,
  EM_SETRECTNP = WM_USER + 4,
  EM_SCROLL = WM_USER + 5,
  EM_LINESCROLL = WM_USER + 6,
  EM_GETMODIFY = WM_USER + 8,
  EM_SETMODIFY = WM_USER + 9,
  EM_GETLINECOUNT = WM_USER + 10,
  EM_LINEINDEX = WM_USER + 11,
  EM_SETHANDLE = WM_USER + 12,
  EM_GETHANDLE = WM_USER + 13,
  EM_GETTHUMB = WM_USER + 14,
  EM_LINELENGTH = WM_USER + 17,
  EM_REPLACESEL = WM_USER + 18,
  EM_SETFONT = WM_USER + 19,
  EM_GETLINE = WM_USER + 20,
  EM_LIMITTEXT = WM_USER + 21,
  EM_CANUNDO = WM_USER + 22,
  EM_UNDO = WM_USER + 23,
  EM_FMTLINES = WM_USER + 24,
  EM_LINEFROMCHAR = WM_USER + 25,
  EM_SETWORDBREAK = WM_USER + 26,
  EM_SETTABSTOPS = WM_USER + 27,
  EM_SETPASSWORDCHAR = WM_USER + 28,
  EM_EMPTYUNDOBUFFER = WM_USER + 29,
  EM_GETFIRSTVISIBLELINE = WM_USER + 30,
  EM_SETREADONLY = WM_USER + 31,
  EM_GETPASSWORDCHAR = WM_USER + 34,
};

// Edit notifications reach the parent in WM_COMMAND; a combo box turns its edit's codes into CBN_*
// codes.
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_ERRSPACE = 0x0500;
constexpr WORD EN_MAXTEXT = 0x0501;
constexpr WORD EN_HSCROLL = 0x0601;
constexpr WORD EN_VSCROLL = 0x0602;

// --- List box ---
constexpr DWORD LBS_NOTIFY = 0x0001;
// LBS_STANDARD combines notify, sort, a vertical scroll bar and a border.
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_MULTICOLUMN = 0x0200;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

enum : UINT {
  // A combo box forwards most CB_* messages to the LB_* message of the same meaning, whose number
  // differs.
  LB_ADDSTRING = WM_USER + 1,
  LB_INSERTSTRING = WM_USER + 2,
  LB_DELETESTRING = WM_USER + 3,
  LB_RESETCONTENT = WM_USER + 5,
  LB_SETSEL = WM_USER + 6,
  LB_SETCURSEL = WM_USER + 7,
  LB_GETSEL = WM_USER + 8,
  LB_GETCURSEL = WM_USER + 9,
  LB_GETTEXT = WM_USER + 10,
  LB_GETTEXTLEN = WM_USER + 11,
  LB_GETCOUNT = WM_USER + 12,
  LB_SELECTSTRING = WM_USER + 13,
  LB_DIR = WM_USER + 14,
  LB_GETTOPINDEX = WM_USER + 15,
  LB_FINDSTRING = WM_USER + 16,
  LB_GETSELCOUNT = WM_USER + 17,
  LB_GETSELITEMS = WM_USER + 18,
  LB_SETTABSTOPS = WM_USER + 19,
  LB_GETHORIZONTALEXTENT = WM_USER + 20,
  LB_SETHORIZONTALEXTENT = WM_USER + 21,
  LB_SETCOLUMNWIDTH = WM_USER + 22,
  LB_SETTOPINDEX = WM_USER + 24,
  LB_GETITEMRECT = WM_USER + 25,
  LB_GETITEMDATA = WM_USER + 26,
  LB_SETITEMDATA = WM_USER + 27,
  LB_SELITEMRANGE = WM_USER + 28,
  LB_SETCARETINDEX = WM_USER + 31,
  LB_GETCARETINDEX = WM_USER + 32,
  LB_SETITEMHEIGHT = WM_USER + 33,
  LB_GETITEMHEIGHT = WM_USER + 34,
  LB_FINDSTRINGEXACT = WM_USER + 35,
};

constexpr LRESULT LB_OKAY = 0;
// A failing LB_ message answers LB_ERR; LB_ERRSPACE means the item text would pass the machine's
// list-box capacity.
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT LB_ERRSPACE = -2;

// Stored as a WORD, LBN_ERRSPACE is 0xFFFE.
constexpr WORD LBN_ERRSPACE = static_cast<WORD>(-2);
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD LBN_SELCANCEL = 3;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;

// LB_DIR / CB_DIR / DlgDirList attribute flags.
constexpr UINT DDL_READWRITE = 0x0000;
constexpr UINT DDL_READONLY = 0x0001;
constexpr UINT DDL_HIDDEN = 0x0002;
constexpr UINT DDL_SYSTEM = 0x0004;
constexpr UINT DDL_DIRECTORY = 0x0010;
constexpr UINT DDL_ARCHIVE = 0x0020;
constexpr UINT DDL_POSTMSGS = 0x2000;
constexpr UINT DDL_DRIVES = 0x4000;
constexpr UINT DDL_EXCLUSIVE = 0x8000;

// --- Combo box ---
constexpr DWORD CBS_SIMPLE = 0x0001;
// Combo kinds take the low two bits, which comboKind masks with 0x03; the other CBS_ values are
// flags, several of which listStyleFor copies to the list.
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_OEMCONVERT = 0x0080;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;

enum : UINT {
  // Combo message numbers differ from the list box ones they map to, e.g. CB_ADDSTRING is WM_USER
  // + 3 and LB_ADDSTRING WM_USER + 1.
  CB_GETEDITSEL = WM_USER + 0,
  CB_LIMITTEXT = WM_USER + 1,
  CB_SETEDITSEL = WM_USER + 2,
  CB_ADDSTRING = WM_USER + 3,
  CB_DELETESTRING = WM_USER + 4,
  CB_DIR = WM_USER + 5,
  CB_GETCOUNT = WM_USER + 6,
  CB_GETCURSEL = WM_USER + 7,
  CB_GETLBTEXT = WM_USER + 8,
  CB_GETLBTEXTLEN = WM_USER + 9,
  CB_INSERTSTRING = WM_USER + 10,
  CB_RESETCONTENT = WM_USER + 11,
  CB_FINDSTRING = WM_USER + 12,
  CB_SELECTSTRING = WM_USER + 13,
  CB_SETCURSEL = WM_USER + 14,
  CB_SHOWDROPDOWN = WM_USER + 15,
  CB_GETITEMDATA = WM_USER + 16,
  CB_SETITEMDATA = WM_USER + 17,
  CB_GETDROPPEDCONTROLRECT = WM_USER + 18,
  CB_SETITEMHEIGHT = WM_USER + 19,
  CB_GETITEMHEIGHT = WM_USER + 20,
  CB_SETEXTENDEDUI = WM_USER + 21,
  CB_GETEXTENDEDUI = WM_USER + 22,
  CB_GETDROPPEDSTATE = WM_USER + 23,
  CB_FINDSTRINGEXACT = WM_USER + 24,
};

constexpr LRESULT CB_OKAY = 0;
// CB_ERR equals LB_ERR, so a list's failure passes through the combo unchanged.
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT CB_ERRSPACE = -2;

// CBN_ERRSPACE is 0xFFFF as a WORD; the other codes are small positive numbers sent in the high
// word of WM_COMMAND's lParam.
constexpr WORD CBN_ERRSPACE = static_cast<WORD>(-1);
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_EDITUPDATE = 6;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;

// --- Scroll bars ---
constexpr DWORD SBS_HORZ = 0x0000;
// Scroll-bar control styles; each align pair shares a value whose meaning depends on SBS_HORZ or
// SBS_VERT.
constexpr DWORD SBS_VERT = 0x0001;
constexpr DWORD SBS_TOPALIGN = 0x0002;
constexpr DWORD SBS_LEFTALIGN = 0x0002;
constexpr DWORD SBS_BOTTOMALIGN = 0x0004;
constexpr DWORD SBS_RIGHTALIGN = 0x0004;
constexpr DWORD SBS_SIZEBOX = 0x0008;

// The bar argument of the scroll calls below: the window's horizontal or vertical frame bar, a
// scroll-bar control itself, or both frame bars.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

// Scroll request codes of WM_HSCROLL and WM_VSCROLL; each vertical name shares its value with its
// horizontal one.
constexpr WPARAM SB_LINEUP = 0;
constexpr WPARAM SB_LINELEFT = 0;
constexpr WPARAM SB_LINEDOWN = 1;
constexpr WPARAM SB_LINERIGHT = 1;
constexpr WPARAM SB_PAGEUP = 2;
constexpr WPARAM SB_PAGELEFT = 2;
constexpr WPARAM SB_PAGEDOWN = 3;
constexpr WPARAM SB_PAGERIGHT = 3;
constexpr WPARAM SB_THUMBPOSITION = 4;
constexpr WPARAM SB_THUMBTRACK = 5;
constexpr WPARAM SB_TOP = 6;
constexpr WPARAM SB_LEFT = 6;
constexpr WPARAM SB_BOTTOM = 7;
constexpr WPARAM SB_RIGHT = 7;
constexpr WPARAM SB_ENDSCROLL = 8;

// EnableScrollBar arrow flags; ESB_DISABLE_BOTH is the OR of the two single disables (1 | 2 = 3).
constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_LTUP = 0x0001;
constexpr UINT ESB_DISABLE_LEFT = 0x0001;
constexpr UINT ESB_DISABLE_UP = 0x0001;
constexpr UINT ESB_DISABLE_RTDN = 0x0002;
constexpr UINT ESB_DISABLE_RIGHT = 0x0002;
constexpr UINT ESB_DISABLE_DOWN = 0x0002;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;

// Scroll bars of a window (SB_HORZ, SB_VERT: the WS_HSCROLL/WS_VSCROLL bars of its frame) or
// of a scroll-bar control (SB_CTL). Positions and ranges are signed 16-bit values.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
void ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows);

namespace px::user {

// Registers the six system classes for the current machine (called once per machine).
void registerStandardControls();

// The text capacity of every list box (and combo-box list) of the machine, in bytes of item
// text including each item's terminating NUL; an insert that would pass it fails with
// LB_ERRSPACE and LBN_ERRSPACE. Default 64 KB.
constexpr std::size_t kDefaultListBoxCapacityBytes = 65536;
// E.g. items "ab" and "cde" take 3 + 4 = 7 bytes of the capacity; an insert that would take the
// total past it is refused.
void setListBoxCapacity(std::size_t bytes);
std::size_t listBoxCapacity();

// Arrow repeat of scroll bars: the first repeat after this delay, then at this period.
constexpr UINT kScrollFirstRepeat_ms = 400;
// With these values the first repeat of a held arrow comes at 400 ms and later ones every 100 ms,
// so after one second 7 repeats have fired (400, 500, ..., 1000).
constexpr UINT kScrollRepeat_ms = 100;

}  // namespace px::user
