// The recorder's side of the WAVD_IAC message: the sub-commands the host sends it, and the
// calls through which every component talks to the host or to all top-level windows.
//
// lParam packs coordinates with x in the HIGH word and y in the low word.
#pragma once

#include "platform/core/types.h"

namespace wavedeck {

enum IacCommand : WPARAM {
  IAC_CONNECT = 0,
  IAC_CONNECTED = 1,
  IAC_CLOSE = 2,
  IAC_MOVE = 3,
  IAC_DRAGBEGIN = 4,
  IAC_DRAGMOVE = 5,
  IAC_DRAGEND = 6,
  IAC_HIDE = 7,
  IAC_MINIMIZE = 8,
  IAC_SHOW = 9,
  IAC_STARTFAILED = 10,
  IAC_ACTIVATED = 11,
  IAC_BRINGTOFRONT = 12,
  IAC_ENABLE = 13,
  IAC_DISABLE = 14,
  IAC_DIALOGOPEN = 15,
  IAC_DIALOGCLOSED = 16,
  IAC_QUERYCLOSE = 17,
  IAC_CLOSEREPLY = 18,
  IAC_RESUMEACTIVITY = 19,
  IAC_SUSPENDACTIVITY = 20,
  IAC_BUSY = 21,
  IAC_HOSTED = 22,
  IAC_SYSMENU = 23,
};

inline constexpr char kIacMessageName[] = "WAVD_IAC";
inline constexpr char kHostWindowClass[] = "zvAsmWClass";

// Registers the message (first thing at start); its number is kept in the program state.
UINT RegisterIacMessage();

// The host's window: the one it named in its connect request while that window lives, else
// the window of class zvAsmWClass, else 0.
HWND HostWindow();

// While hosted, whether the host is still there. A host that is gone is forgotten: hosted
// mode ends and the caption comes back, so that the recorder closes by itself again.
BOOL StillHosted(HWND window);

// Sends (and waits) / posts a sub-command to the host; nothing happens without a host.
LRESULT SendToHost(WPARAM command, LPARAM lParam);
BOOL PostToHost(WPARAM command, LPARAM lParam);
// Broadcasts a sub-command to every top-level window: sent and waited for, or posted.
void BroadcastIac(WPARAM command, LPARAM lParam);
void PostBroadcastIac(WPARAM command, LPARAM lParam);

// x in the high word, y in the low word.
constexpr LPARAM PackIacPoint(int x, int y) {
  return static_cast<LPARAM>((static_cast<DWORD>(static_cast<WORD>(x)) << 16) | static_cast<WORD>(y));
}

// The recorder's handling of a sub-command sent to its main window; answers 0.
LRESULT OnIacMessage(HWND window, WPARAM command, LPARAM lParam);

// The host's close request (sub-command 2) carried out: devices stopped, every document
// closed without questions, the undo data cleared and the main window destroyed. While a
// modal dialog of the program runs, only the request is recorded (program().closeRequested)
// and the dialog's caller carries it out when the dialog returns; while a box or anything
// else runs below the current message, it is carried out once that message has been handled.
void CloseForHost(HWND window);

}  // namespace wavedeck
