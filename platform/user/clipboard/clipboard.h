// The clipboard: one per machine, opened by one window at a time, with formats that hold data
// or announce delayed rendering by their owner (WM_RENDERFORMAT, WM_RENDERALLFORMATS when the
// owner goes). Every call is logged `clipboard`.
#pragma once

#include "platform/user/winuser.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_SYLK = 4;
constexpr UINT CF_DIF = 5;
constexpr UINT CF_TIFF = 6;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_PALETTE = 9;
constexpr UINT CF_PENDATA = 10;
constexpr UINT CF_RIFF = 11;
constexpr UINT CF_WAVE = 12;
constexpr UINT CF_OWNERDISPLAY = 0x0080;
constexpr UINT CF_DSPTEXT = 0x0081;
constexpr UINT CF_DSPBITMAP = 0x0082;
constexpr UINT CF_DSPMETAFILEPICT = 0x0083;
constexpr UINT CF_PRIVATEFIRST = 0x0200;
constexpr UINT CF_PRIVATELAST = 0x02FF;
constexpr UINT CF_GDIOBJFIRST = 0x0300;
constexpr UINT CF_GDIOBJLAST = 0x03FF;

// Fails while another window holds the clipboard open. Failure point "user.clipboard.open".
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
// Sends WM_DESTROYCLIPBOARD to the current owner at once, frees the data the clipboard holds
// and makes the opener the owner.
BOOL EmptyClipboard();
// A null handle announces delayed rendering. Allowed without opening while the owner renders.
HANDLE SetClipboardData(UINT format, HANDLE data);
// A delayed format is rendered by its owner (WM_RENDERFORMAT) first.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
int GetClipboardFormatName(UINT format, LPSTR buffer, int size);

namespace px::user {
// DestroyWindow calls this first: an owner with delayed formats renders them all.
void clipboardWindowDestroying(HWND hwnd);
}  // namespace px::user
