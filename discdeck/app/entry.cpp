// The entry point: a second start brings the host or the first player forward; a first start
// registers the class, runs the start-up steps and the message loop with its one-second poll.
#include "discdeck/app/disc_lookup.h"
#include "discdeck/app/messages.h"
#include "discdeck/app/resources.h"
#include "discdeck/app/window.h"
#include "discdeck/database/disc_db.h"
#include "discdeck/drive/drive.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/player_state.h"

#include "platform/common/common.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/accelerators.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/strings.h"
#include "platform/shell/shellapi.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/menus/menus.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"
#include "zvui/zvui.h"

#include <cstring>
#include <string>

namespace discdeck {

namespace {

constexpr UINT IDS_CANNOT_EXECUTE = 1002;
constexpr char kFallbackCannotExecute[] =
    "Cannot execute. Possibly because there is not enough memory, please close other applications.";
constexpr char kFallbackCaption[] = "PX-4100 CD Player";
constexpr UINT kPollIntervalMs = 1000;
// The loop's wake-up: the window timer that ends a wait at the next poll time.
constexpr UINT TIMER_LOOP_WAKE = 1005;

struct TextSlot {
  UINT id;
  char* buffer;
  int size;
};

template <std::size_t N>
TextSlot slot(UINT id, char (&buffer)[N]) {
  return {id, buffer, static_cast<int>(N)};
}

// The eleven fixed text buffers, in table order.
BOOL LoadStringTable(HINSTANCE instance) {
  PlayerTexts& t = texts();
  const TextSlot slots[] = {
      slot(1000, t.className), slot(1032, t.caption), slot(1001, t.unknownMciError), slot(1007, t.dbPath),
      slot(1008, t.untitled),  slot(1009, t.tmpPath), slot(1010, t.bakPath),         slot(1013, t.programName),
      slot(1019, t.oldName),   slot(1034, t.noDisc),  slot(1035, t.helpPath),
  };
  for (const TextSlot& s : slots)
    if (LoadString(instance, s.id, s.buffer, s.size) == 0) return FALSE;
  return TRUE;
}

// Windows directory + "\" + the file name, in place.
void prefixWindowsDirectory(char* buffer, std::size_t size) {
  char directory[128] = {};
  GetWindowsDirectory(directory, sizeof directory);
  const std::string full = std::string(directory) + "\\" + buffer;
  std::strncpy(buffer, full.c_str(), size - 1);
  buffer[size - 1] = '\0';
}

void buildPaths() {
  PlayerTexts& t = texts();
  prefixWindowsDirectory(t.dbPath, sizeof t.dbPath);
  prefixWindowsDirectory(t.bakPath, sizeof t.bakPath);
  prefixWindowsDirectory(t.tmpPath, sizeof t.tmpPath);
}

void buildSettingsPath(HINSTANCE instance) {
  char name[32] = {};
  LoadString(instance, 1040, name, sizeof name);
  char directory[128] = {};
  GetWindowsDirectory(directory, sizeof directory);
  std::snprintf(texts().settingsPath, sizeof texts().settingsPath, "%s\\%s", directory, name);
}

// The program's directory (with its backslash), ANSI, then the help file's name.
void buildHelpPath(HINSTANCE instance) {
  char module[144] = {};
  GetModuleFileName(instance, module, sizeof module);
  char title[144] = {};
  char directory[144] = {};
  GetPathParts(module, title, directory);
  OemToAnsi(directory, directory);
  const std::string help = std::string(directory) + texts().helpPath;
  std::strncpy(texts().helpPath, help.c_str(), sizeof texts().helpPath - 1);
}

void writeAutoPlay(HINSTANCE instance) {
  char module[144] = {};
  GetModuleFileName(instance, module, sizeof module);
  RegSetValue(HKEY_CLASSES_ROOT, "AudioCD\\shell\\play\\command", REG_SZ, module,
              static_cast<DWORD>(std::strlen(module) + 1));
}

HBRUSH& classBrush() {
  static HBRUSH brush = 0;
  return brush;
}

BOOL registerPlayerClass(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ZVCDWNDPROC;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, kAppIconName);
  wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
  classBrush() = CreateSolidBrush(RGB(64, 64, 64));
  wc.hbrBackground = classBrush();
  wc.lpszClassName = kPlayerClass;
  return RegisterClass(&wc) != 0;
}

// What a start acquired, undone in reverse order when a later step fails.
struct StartAcquired {
  bool common = false;
  bool bitmaps = false;
  bool device = false;
};

// A damaged database was set aside and replaced at start: the user is told once, with the
// place of the damaged file.
void tellRepair(const db::RepairResult& repair) {
  if (repair.outcome == db::RepairOutcome::NotAFile) TellDbIsFolder(0);
  if (repair.emptyNotMade) {
    player().DbNotMadeTold = 1;
    ShowPlayerMessageWith(0, AREA_LOOKUP, 2, 4, IDS_DB_NOT_MADE, dbPaths().db.c_str());
  }
  if (repair.outcome == db::RepairOutcome::BackupLeftAlone) {
    player().DbNotMadeTold = 1;
    ShowPlayerMessageWith(0, AREA_LOOKUP, 2, 6, IDS_DB_NOT_MADE_FROM_BACKUP, dbPaths().bak.c_str());
    return;
  }
  if (!repair.damaged) return;
  if (repair.outcome == db::RepairOutcome::LeftDamaged) {
    ShowPlayerMessageWith(0, AREA_LOOKUP, 2, 5, IDS_DB_KEPT_IN_PLACE, dbPaths().db.c_str());
  } else if (repair.damagedKept) {
    ShowPlayerMessageWith(0, AREA_LOOKUP, 2, 1, IDS_DB_REPAIRED, repair.keptAs.c_str());
  } else {
    ShowPlayerMessage(0, AREA_LOOKUP, 2, 2, IDS_DB_REPLACED);
  }
}

void undoStart(const StartAcquired& acquired) {
  if (acquired.device) CloseCdDevice(0);
  if (acquired.bitmaps) FreePanelBitmaps();
  if (acquired.common) UnregisterCommonClient(player().Instance);
}

BOOL InitApplication(int show, HACCEL& accelerators) {
  PlayerState& p = player();
  StartAcquired acquired;
  if (!LoadStringTable(p.Instance)) return FALSE;
  if (!RegisterCommonClient(p.Instance, 0, 0, nullptr)) return FALSE;
  acquired.common = true;
  buildPaths();
  const db::RepairResult repair = db::repairDiscDbAtStart(dbPaths());
  p.DbLeftDamaged = repair.outcome == db::RepairOutcome::LeftDamaged ? 1 : 0;
  tellRepair(repair);
  if (!LoadPanelBitmaps(p.Instance)) {
    undoStart(acquired);
    return FALSE;
  }
  acquired.bitmaps = true;
  buildSettingsPath(p.Instance);
  ReadIniSettings();
  buildHelpPath(p.Instance);
  acquired.device = OpenCdDevice(0) != FALSE;
  if (!CreatePlayerWindow(show)) {
    undoStart(acquired);
    return FALSE;
  }
  accelerators = LoadAccelerators(p.Instance, texts().className);
  return TRUE;
}

// The control library made its shared drawing objects when this program loaded it, and its
// exit keeps them; a registration given back at once lets the last release delete them, so a
// start that never reached its window leaves the GDI as it found it.
void handBackLibraryObjects(HINSTANCE instance) {
  if (UIREGISTER(instance)) UIUNREGISTER(instance);
}

// Start-up failed: the box (with built-in texts when the table could not be read), and
// every window hears that the player did not start.
int startFailed(HINSTANCE instance) {
  char text[128] = {};
  if (LoadString(instance, IDS_CANNOT_EXECUTE, text, sizeof text) == 0) std::strcpy(text, kFallbackCannotExecute);
  const char* caption = texts().caption[0] ? texts().caption : kFallbackCaption;
  MessageBox(0, text, caption, MB_OK | MB_ICONHAND);
  PostMessage(HWND_BROADCAST, player().IacMessage, IAC_STARTFAILED, IAC_PROGRAM_CDPLAYER);
  UnregisterClass(kPlayerClass, instance);
  if (classBrush()) DeleteObject(classBrush());
  classBrush() = 0;
  handBackLibraryObjects(instance);
  return 0;
}

int secondStart() {
  if (const HWND host = FindWindow(kHostClass, nullptr)) {
    if (IsIconic(host)) ShowWindow(host, SW_RESTORE);
    PostMessage(host, player().IacMessage, IAC_BRINGTOFRONT, 0);
    return 0;
  }
  if (const HWND first = FindWindow(kPlayerClass, nullptr)) {
    if (IsIconic(first)) {
      ShowWindow(first, SW_RESTORE);
    } else {
      SetFocus(first);
    }
  }
  return 0;
}

// The loop: messages first; otherwise the poll when its second is up; otherwise the loop
// sleeps until a message comes or the next poll is due. It is the outermost loop, so a close
// the window was asked for inside a dialog or box is carried out here.
int messageLoop(HACCEL accelerators) {
  PlayerState& p = player();
  p.LastPollTick = GetTickCount();
  MSG msg;
  for (;;) {
    CarryOutRequestedClose();
    if (PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
      if (!GetMessage(&msg, 0, 0, 0)) return static_cast<int>(msg.wParam);
      if (!p.MainWindow || !TranslateAccelerator(p.MainWindow, accelerators, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      continue;
    }
    const DWORD elapsed = GetTickCount() - p.LastPollTick;
    if (p.PollEnabled && p.MainWindow && elapsed > kPollIntervalMs) {
      p.LastPollTick = GetTickCount();
      PollDrive(p.MainWindow);
      continue;
    }
    if (p.PollEnabled && p.MainWindow) SetTimer(p.MainWindow, TIMER_LOOP_WAKE, kPollIntervalMs + 1 - elapsed, nullptr);
    WaitMessage();
    if (p.MainWindow) KillTimer(p.MainWindow, TIMER_LOOP_WAKE);
  }
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
  PlayerState& p = player();
  p = PlayerState{};
  texts() = PlayerTexts{};
  panelSigns() = PanelSigns{};
  p.Instance = instance;
  px::registerInstanceData(instance, &p, sizeof p);
  p.IacMessage = RegisterWindowMessage("WAVD_IAC");
  if (previous) return secondStart();
  writeAutoPlay(instance);
  HACCEL accelerators = 0;
  if (!registerPlayerClass(instance) || !InitApplication(show, accelerators)) return startFailed(instance);
  return messageLoop(accelerators);
}

}  // namespace discdeck
