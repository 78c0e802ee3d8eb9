// The outside programs: the host that adopts the suite's panels (window class zvAsmWClass,
// speaking WAVD_IAC), the mixer PXMIXER.EXE (zvMixerWClass, showing the mixer lines' levels)
// the task list TASKMAN.EXE and Program Manager PROGMAN.EXE (DDE groups). Each is a registered module whose file lies in the machine's
// Windows directory, so WinExec and FindWindow find them.
#pragma once

#include "platform/core/types.h"

#include <string_view>
#include <vector>

namespace px::outside {

inline constexpr char kHostClass[] = "zvAsmWClass";
inline constexpr char kMixerClass[] = "zvMixerWClass";
inline constexpr char kIacMessageName[] = "WAVD_IAC";

// WAVD_IAC sub-commands.
enum class Iac : WPARAM {
  Connect = 0,
  Connected = 1,
  Close = 2,
  Move = 3,
  DragBegin = 4,
  DragMove = 5,
  DragEnd = 6,
  Hide = 7,
  Minimize = 8,
  Show = 9,
  StartFailed = 10,
  Activated = 11,
  BringToFront = 12,
  Enable = 13,
  Disable = 14,
  DialogOpen = 15,
  DialogClosed = 16,
  QueryClose = 17,
  CloseReply = 18,
  ResumeActivity = 19,
  SuspendActivity = 20,
  Busy = 21,
  Hosted = 22,
  SysMenu = 23,
};

// Registers the three modules (idempotent) and, when a machine runs, their module files.
void registerOutsidePrograms();

// --- The host ---
// The host's window (0 when it does not run).
HWND hostWindow();
// Sends a sub-command from the host to a program's window; its answer.
LRESULT hostSend(HWND program, Iac command, LPARAM lParam = 0);
// Asks `program` to be adopted (sub-command 0 with the host in the high word). When the
// program answers with 1, the host turns hosted mode on (22) and lays the window out (3).
LRESULT hostAdopt(HWND program);
// The windows the host has adopted, in order.
std::vector<HWND> hostAdopted();
// Where the host places its n-th adopted window: stacked down its client area.
POINT hostSlot(std::size_t index);

// --- The mixer ---
// How many WM_PAINTs the mixer window has served.
int mixerPaints();

// --- The rack client RACKDEMO ---
// Its window (0 when it does not run).
HWND rackDemoWindow();

// --- Program Manager ---
// Its window (0 when it does not run).
HWND progmanWindow();

}  // namespace px::outside
