// The entry point: a second start hands its command line to the running copy (or the host);
// a first start registers the message, starts up and runs the message loop.
#include "wavedeck/app/app.h"
#include "wavedeck/app/iac.h"
#include "wavedeck/app/resources.h"
#include "wavedeck/app/startup.h"
#include "wavedeck/commands/command_table.h"
#include "wavedeck/ole/ole_start.h"
#include "wavedeck/program.h"

#include "platform/kernel/accelerators.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"
#include "platform/user/menus/menus.h"
#include "platform/user/winuser.h"

#include <cstring>
#include <string>

namespace wavedeck {

namespace {

// The copy's own variables can be read by a later copy at the same place (GetInstanceData).
void registerCopyData(HINSTANCE instance) {
  ProgramState& state = program();
  state = ProgramState{};  // a fresh data segment, whatever an earlier task left here
  startupRecord() = StartupRecord{};
  state.instance = instance;
  px::registerInstanceData(instance, &state, sizeof(ProgramState));
}

// Brings the host forward (restored first, then told 12), or else the running copy.
// Answers FALSE when there is nothing to hand the command line to.
bool bringForward(HWND previousWindow) {
  const HWND host = FindWindow(kHostWindowClass, nullptr);
  if (host) {
    if (IsIconic(host)) ShowWindow(host, SW_RESTORE);
    PostMessage(host, program().iacMessage, IAC_BRINGTOFRONT, 0);
    return true;
  }
  if (!previousWindow) return false;
  if (IsIconic(previousWindow)) {
    ShowWindow(previousWindow, SW_SHOWNORMAL);
  } else {
    SetFocus(previousWindow);
  }
  return true;
}

// The command line goes to the running copy in a shareable block, sent and waited for. Its
// file names are made absolute first: the running copy reads them against its own directory.
void handOverCommandLine(HWND previousWindow, LPCSTR line) {
  if (!previousWindow || !line || !*line) return;
  const std::string absolute = AbsoluteCommandLine(line);
  LPCSTR commandLine = absolute.c_str();
  const std::size_t bytes = std::strlen(commandLine) + 1;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, static_cast<DWORD>(bytes));
  if (!block) return;
  if (void* text = GlobalLock(block)) {
    std::memcpy(text, commandLine, bytes);
    GlobalUnlock(block);
    SendMessage(previousWindow, WM_COMMAND, CMD_OPEN_COMMAND_LINE, MAKELONG(block, 0));
  }
  GlobalFree(block);
}

int secondStart(HINSTANCE previous, LPCSTR commandLine) {
  ProgramState& state = program();
  GetInstanceData(previous, reinterpret_cast<BYTE*>(&state.mainWindow), sizeof(state.mainWindow));
  RegisterIacMessage();
  const HWND previousWindow = state.mainWindow;
  if (!bringForward(previousWindow)) return 0;
  handOverCommandLine(previousWindow, commandLine);
  return 0;
}

int messageLoop(HACCEL accelerators) {
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    if (TranslateAccelerator(program().mainWindow, accelerators, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}

// Every window is told that the recorder did not start.
int startFailed() {
  BroadcastIac(IAC_STARTFAILED, IAC_PROGRAM_RECORDER);
  return 0;
}

int firstStart(LPSTR commandLine, int show) {
  TraceStartStep("message");
  RegisterIacMessage();
  TraceStartStep("oleclass");
  RegisterOleClass();
  if (!InitApplication(commandLine, show)) return startFailed();
  const HACCEL accelerators = LoadAccelerators(program().instance, MAKEINTRESOURCE(IDR_ACCELERATORS));
  if (!accelerators) {
    // The window's end undoes the start.
    DestroyWindow(program().mainWindow);
    return startFailed();
  }
  return messageLoop(accelerators);
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  registerCopyData(instance);
  if (previous) return secondStart(previous, commandLine);
  return firstStart(commandLine, show);
}

}  // namespace wavedeck
