// ZVCDWNDPROC: the player's window procedure. The WAVD_IAC link comes first; the panel's
// mouse and painting, the transport and the dialogs are handled by their own parts.
#include "discdeck/app/window.h"

#include "discdeck/app/disc_lookup.h"
#include "discdeck/app/messages.h"
#include "discdeck/app/resources.h"
#include "discdeck/dialogs/dialogs.h"
#include "discdeck/displays/displays.h"
#include "discdeck/drive/cd_device.h"
#include "discdeck/drive/drive.h"
#include "discdeck/drive/track_table.h"
#include "discdeck/keypad/keypad.h"
#include "discdeck/panel/panel_mouse.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/player_state.h"
#include "discdeck/transport/positions.h"
#include "discdeck/transport/transport.h"

#include "faderlib/faderlib.h"
#include "platform/common/common.h"
#include "platform/kernel/modules.h"
#include "platform/mmsystem/mci.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/help/winhelp.h"
#include "platform/user/menus/menus.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"
#include "zvui/zvui.h"

#include <cstring>
#include <string>

namespace discdeck {

namespace {

constexpr UINT IDS_CANNOT_EXECUTE_FILE = 1038;
// Where the panel first appears on screen; IAC_MOVE and the move commands place it afterwards.
constexpr int kPanelX = 30;
constexpr int kPanelY = 142;

// The loaded panel menu and its first popup, owned by this file: each new load destroys the old
// menu, and onDestroy frees it and resets the state.
struct MenuState {
  HMENU menu = 0;
  HMENU popup = 0;
  bool helpKeyServed = false;   // F1 in the menu answered for this press
};

MenuState& menus() {
  static MenuState state;
  return state;
}

// Loads "cdSysMenu" (or the hosted "cdSysMenu1") with item 309 greyed.
void loadPanelMenu(const char* name) {
  // Needed because IAC_HOSTED loads over the normal menu; without it the first menu would leak.
  if (menus().menu) DestroyMenu(menus().menu);
  menus().menu = LoadMenu(player().Instance, name);
  menus().popup = menus().menu ? GetSubMenu(menus().menu, 0) : 0;
  if (menus().popup) EnableMenuItem(menus().popup, CMD_RESTORE, MF_BYCOMMAND | MF_GRAYED);
}

// --- WAVD_IAC ---

// Every close (the host's IAC_CLOSE, SC_CLOSE from the panel menu or command 307, WM_CLOSE)
// is only remembered here, once: it may arrive inside a dialog's or a message box's loop, and
// the code after that loop still uses the window and the track table. The open dialogs are
// cancelled and the menu ended so their loops return; a message box waits for its answer. The
// message loop carries the close out (CarryOutRequestedClose) once every nested loop has returned.
void requestClose(HWND window) {
  PlayerState& p = player();
  // Later closes return here, so the dialogs are cancelled and the loop woken once per close.
  if (p.CloseRequested) return;
  p.CloseRequested = 1;
  // Keeps PollDrive from running on timer ticks while the nested loops unwind.
  p.PollEnabled = 0;
  CancelOpenDialogs(window);
  // Ends any menu tracking or mouse capture the window holds, so a menu loop returns.
  SendMessage(window, WM_CANCELMODE, 0, 0);
  PostMessage(window, WM_NULL, 0, 0);   // wakes the message loop when it waits
}

// Opens the panel popup with its top-left at client point (18, 12) turned into screen coordinates;
// nothing happens while the window is hidden or has no popup.
void openSystemPopup(HWND window) {
  if (!IsWindowVisible(window) || !menus().popup) return;
  SetFocus(window);
  POINT at{18, 12};
  ClientToScreen(window, &at);
  TrackPopupMenu(menus().popup, TPM_LEFTBUTTON, at.x, at.y, 0, window, nullptr);
}

LRESULT onIac(HWND window, WPARAM code, LPARAM lParam) {
  PlayerState& p = player();
  switch (code) {
    case IAC_CONNECT:
      // The host's window handle comes in the high word; it replaces any window MayShowUnderHost
      // remembered.
      p.HostWindow = static_cast<HWND>(HIWORD(lParam));
      // While a modal dialog is open the host is told the player is busy rather than connected.
      if (p.ModalOpen) {
        PostToHost(IAC_BUSY, 0);
      } else {
        PostToHost(IAC_CONNECTED, IAC_PROGRAM_CDPLAYER);
      }
      break;
    case IAC_CLOSE: requestClose(window); break;
    case IAC_MOVE:
      // x comes in the high word and y in the low, each read as signed 16 bits: lParam 0xFFF60014
      // gives x -10, y 20; the size stays the panel's.
      MoveWindow(window, static_cast<short>(HIWORD(lParam)), static_cast<short>(LOWORD(lParam)), kPanelWidth,
                 kPanelHeight, TRUE);
      SetActiveWindow(window);
      break;
    case IAC_HIDE:
      ShowWindow(window, SW_HIDE);
      p.Hidden = 1;
      break;
    case IAC_SHOW:
      ShowWindow(window, SW_SHOW);
      p.Hidden = 0;
      break;
    case IAC_BRINGTOFRONT: {
      BringWindowToTop(window);
      const HWND popup = GetLastActivePopup(window);
      if (popup && popup != window) SetFocus(popup);
      break;
    }
    case IAC_ENABLE: EnableWindow(window, TRUE); break;
    case IAC_DISABLE: EnableWindow(window, FALSE); break;
    // The answer is always yes (1); the close itself starts only through requestClose.
    case IAC_QUERYCLOSE: PostToHost(IAC_CLOSEREPLY, 1); break;
    case IAC_RESUMEACTIVITY:
      // The two activity states set how the drive poll runs; PollShowsTime and PollDivisor are
      // read by the polling code.
      p.PollShowsTime = 1;
      p.PollDivisor = 2;
      break;
    case IAC_SUSPENDACTIVITY:
      p.PollShowsTime = 0;
      p.PollDivisor = 5;
      break;
    case IAC_HOSTED:
      // The caption is emptied and the hosted menu replaces the normal one; the whole panel is
      // repainted.
      p.Hosted = 1;
      InvalidateRect(window, nullptr, TRUE);
      SetWindowText(window, "");
      loadPanelMenu(kHostedMenuName);
      break;
    case IAC_SYSMENU: openSystemPopup(window); break;
    default: break;
  }
  return 0;
}

// --- Commands ---

void startProgram(HWND window, UINT nameId, UINT detail) {
  // Runs a program lying beside this module: the directory GetPathParts takes from the module
  // path, a backslash if missing, then string nameId; directory C:\PX and string 1036 give
  // C:\PX\wavedeck.
  PlayerState& p = player();
  const HCURSOR old = SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_WAIT)));
  char module[144] = {};
  GetModuleFileName(p.Instance, module, sizeof module);
  char title[144] = {};
  char directory[144] = {};
  GetPathParts(module, title, directory);
  std::string command = directory;
  if (command.empty() || command.back() != '\\') command += '\\';
  char name[32] = {};
  LoadString(p.Instance, nameId, name, sizeof name);
  command += name;
  // WinExec returns a value below 32 on failure; the cursor is put back before the box appears.
  const UINT result = WinExec(command.c_str(), SW_SHOWNORMAL);
  SetCursor(old ? old : LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW)));
  if (result < 32) ShowPlayerMessage(window, AREA_PLAYER, 2, detail, IDS_CANNOT_EXECUTE_FILE);
}

void help(HWND window, UINT command, LPARAM data, const char* file = nullptr) {
  // Marks help as used so onDestroy closes the help window with HELP_QUIT; with no file given, the
  // player's help path is used.
  player().HelpUsed = 1;
  WinHelp(window, file ? file : texts().helpPath, command, data);
}

void repeatTrack(HWND window) {
  PlayerState& p = player();
  // In intro mode, or with neither keypad entry nor play under way, repeat is switched off; during
  // keypad entry the command adds the current track to the program instead.
  if (p.PlayMode == MODE_INTRO || (!KeypadEntryActive() && !p.Playing)) {
    p.RepeatTrack = 0;
  } else if (KeypadEntryActive()) {
    AddProgramTrack(window, p.CurrentTrack);
  } else {
    p.RepeatTrack = !p.RepeatTrack;
  }
}

void onCommand(HWND window, WORD id) {
  PlayerState& p = player();
  if (p.CloseRequested) return;   // nothing new starts under a close: no dialog it would wait for
  // Also set by WM_MENUSELECT; onEnterIdle reads it to choose the F1 topic.
  p.LastMenuCommand = id;
  if (id >= 100 && id <= 111) {
    OnKeypadCommand(window, id);
    return;
  }
  switch (id) {
    case MODE_SHUFFLE:
    case MODE_INTRO:
    case MODE_PROGRAM:
    case MODE_NORMAL:
      if (SetPlayMode(window, id)) p.PlayMode = id;
      return;
    case CMD_REPEAT_TRACK: repeatTrack(window); return;
    case CMD_REPEAT_ALL: p.RepeatAll = !p.RepeatAll; return;
    case CMD_ABOUT: ShowAboutBox(window); return;
    case CMD_EDIT_TITLES: EditTitles(window); return;
    case CMD_EDIT_PROGRAM: EditProgram(window); return;
    case CMD_EDIT_DATABASE: EditDatabase(window); return;
    case CMD_MOVE:
      if (p.Hosted) {
        // A hosted window gets a keyboard move of its own, started only if one is not already
        // running.
        if (!p.KeyboardMove) StartKeyboardMove(window);
      } else {
        SendMessage(window, WM_SYSCOMMAND, SC_MOVE, 0);
      }
      return;
    case CMD_MINIMIZE:
      // Hosted, minimise and close go to the host as IAC codes instead of being carried out as
      // system commands.
      if (p.Hosted) {
        PostToHost(IAC_MINIMIZE, 0);
      } else {
        SendMessage(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      }
      return;
    case CMD_CLOSE:
      if (p.Hosted) {
        PostToHost(IAC_CLOSE, 0);
      } else {
        SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return;
    case CMD_TASK_LIST: PostMessage(window, WM_SYSCOMMAND, SC_TASKLIST, 0); return;
    // 1036 and 1037 name the programs to run; 4 and 5 are the detail numbers shown if they fail.
    case CMD_RECORDER: startProgram(window, 1036, 4); return;
    case CMD_MIXER: startProgram(window, 1037, 5); return;
    case CMD_HELP_CONTENTS: help(window, HELP_INDEX, 0); return;
    case CMD_HELP_SEARCH: help(window, HELP_PARTIALKEY, reinterpret_cast<LPARAM>("")); return;
    case CMD_HELP_ON_HELP: help(window, HELP_INDEX, 0, "WINHELP.HLP"); return;
    case CMD_PANEL_MENU:
      // Iconic, the system menu opens as with Alt+Space; otherwise a press and release at client
      // (38, 23) are posted, so the panel's mouse code handles them like a click.
      if (IsIconic(window)) {
        PostMessage(window, WM_SYSCOMMAND, SC_KEYMENU, ' ');
      } else {
        PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(38, 23));
        PostMessage(window, WM_LBUTTONUP, 0, MAKELONG(38, 23));
      }
      return;
    default: break;
  }
  if (id >= TIME_TRACK_ELAPSED && id <= TIME_LAST) {
    if (p.PlayMode == MODE_INTRO || KeypadEntryActive()) return;
    p.TimeMode = id;
    ShowTimeDisplay(window);
    return;
  }
  // Transport commands need a disc; fast-forward and rewind are also refused during keypad entry.
  if (id >= CMD_EJECT && id <= CMD_STOP) {
    if (!p.DiscPresent) return;
    if ((id == CMD_FAST_FORWARD || id == CMD_REWIND) && KeypadEntryActive()) return;
    DoTransportCommand(window, id);
  }
}

// --- Creation, minimising and the end ---

void onCreate(HWND window) {
  PlayerState& p = player();
  p.MainWindow = window;
  UIREGISTER(p.Instance);
  SetWindowText(window, texts().caption);
  menus() = MenuState{};
  loadPanelMenu(kMenuName);
  panelMouse() = PanelMouse{};
  // Cleared by the TIMER_START_GUARD tick two seconds later, which also kills that timer.
  panelMouse().StartupDragGuard = 1;
  CreateDisplayFonts(window);
  // Without an open device nothing is read from the drive and Playing is 0.
  if (p.DeviceId) {
    ShowEmptyDrive(window);
    p.Playing = IsDrivePlaying(window);
    FindDiscRecord(window);
    ShowTimeDisplay(window);
  } else {
    p.Playing = 0;
  }
  if (MIXLINEINFO(MIXCH_CD) == 0) p.NoVolumeControl = 1;
  SetTimer(window, TIMER_START_GUARD, 2000, nullptr);
}

void onMinimised(HWND window) {
  PlayerState& p = player();
  if (p.DeviceId && p.DiscPresent) ShowTimeDisplay(window);
  // The icon gets a caption and system menu; WM_QUERYOPEN strips both again when it is restored.
  SetWindowLong(window, GWL_STYLE, GetWindowLong(window, GWL_STYLE) | WS_CAPTION | WS_SYSMENU);
  if (!p.SystemMenuTrimmed) {
    const HMENU system = GetSystemMenu(window, FALSE);
    DeleteMenu(system, SC_SIZE, MF_BYCOMMAND);
    DeleteMenu(system, SC_MAXIMIZE, MF_BYCOMMAND);
    p.SystemMenuTrimmed = 1;
  }
}

// The disc plays on to two seconds before the end of its last track.
void letDiscPlayOn(HWND window) {
  PlayerState& p = player();
  LockedTracks tracks;
  // The track table could not be locked: the low-memory box is shown and nothing is sent to the
  // drive.
  if (!tracks) {
    ShowPlayerMessage(window, AREA_PLAYER, 2, 6, IDS_MEMORY_LOW);
    return;
  }
  // Needs at least one track; onDestroy checks TrackCount > 0 before calling.
  const DWORD length = tracks.entries().back().Length;
  const DWORD to = MsfSubSeconds(p.TrackCount, length, 2);
  if (tmsfMinutes(to) == 0 && tmsfSeconds(to) == 0) return;  // nothing left to play
  // An MCI failure is shown with detail 2; the device is closed afterwards in any case.
  if (const MciResult error = PlayNotify(0, to)) ShowPlayerMciError(window, AREA_PLAYER, 2, 2, error);
}

void onDestroy(HWND window) {
  PlayerState& p = player();
  // A damaged CD.DB the start could not set aside is not tidied: the tidying keeps only the
  // records before the damage.
  if (p.DbDirty && !p.DbLeftDamaged) CompactPlayerDb(window);
  // A failed write is reported with the settings path, and the shutdown goes on.
  if (!WriteIniSettings()) ShowPlayerMessageWith(window, AREA_PLAYER, 2, 7, IDS_SETTINGS_NOT_SAVED, texts().settingsPath);
  if (p.HelpUsed) WinHelp(window, texts().helpPath, HELP_QUIT, 0);
  // Polling stops before the device closes, so no tick reaches a closed drive.
  p.PollEnabled = 0;
  // A disc still playing is left playing towards its end.
  if (p.Playing && p.DeviceId && p.TrackCount > 0) letDiscPlayOn(window);
  CloseCdDevice(window);
  FreePanelBitmaps();
  FreeTrackTable();
  if (menus().menu) DestroyMenu(menus().menu);
  menus() = MenuState{};
  DeleteDisplayFonts();
  UIUNREGISTER(p.Instance);
  UnregisterCommonClient(p.Instance);
  p.MainWindow = 0;
  PostQuitMessage(0);
}

// F1 in the open panel menu: the topic of the highlighted command (its table as the help file
// numbers them); the three Edit commands' topics lie in the ">d" window.
struct MenuHelp {
  // An inclusive range of command ids and its topic; only the Help entry spans more than one id.
  WORD first, last;
  int context;
};
constexpr MenuHelp kMenuHelp[] = {
    {CMD_EDIT_TITLES, CMD_EDIT_TITLES, 1035}, {CMD_EDIT_PROGRAM, CMD_EDIT_PROGRAM, 1036},
    {CMD_EDIT_DATABASE, CMD_EDIT_DATABASE, 1037}, {CMD_ABOUT, CMD_ABOUT, 1039},
    {CMD_MOVE, CMD_MOVE, 1029}, {CMD_CLOSE, CMD_CLOSE, 1031},
    {CMD_MINIMIZE, CMD_MINIMIZE, 1030}, {CMD_RESTORE, CMD_RESTORE, 1028},
    {CMD_TASK_LIST, CMD_TASK_LIST, 1032}, {CMD_RECORDER, CMD_RECORDER, 1033},
    {CMD_MIXER, CMD_MIXER, 1034}, {CMD_HELP_POPUP, CMD_HELP_ON_HELP, 1038},
};
constexpr int kHostedAboutContext = 1040;

int menuHelpContext(WORD command) {
  // Returns 0 when no entry matches, which the caller turns into the index.
  if (command == CMD_ABOUT && player().Hosted) return kHostedAboutContext;
  for (const MenuHelp& h : kMenuHelp)
    if (command >= h.first && command <= h.last) return h.context;
  return 0;
}

// The menu's loop idles again and again while F1 is held: one answer per press.
void onEnterIdle(HWND window, WPARAM source) {
  if (source != MSGF_MENU) return;
  if ((GetKeyState(VK_F1) & 0x8000) == 0) {
    menus().helpKeyServed = false;
    return;
  }
  if (menus().helpKeyServed) return;
  menus().helpKeyServed = true;
  const int context = menuHelpContext(player().LastMenuCommand);
  if (context == 0) {
    help(window, HELP_INDEX, 0);
    return;
  }
  std::string file = texts().helpPath;
  if (context >= 1035 && context <= 1037) file += ">d";
  help(window, HELP_CONTEXT, context, file.c_str());
}

// F1 over the panel: the context of the area under the cursor, or the index.
void onHelpKey(HWND window) {
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  // Topics of panel areas lie in the ">hp" window; 0 means the area under the cursor has none.
  const int context = GetPanelHelpContext(cursor);
  if (context == 0) {
    help(window, HELP_INDEX, 0);
    return;
  }
  const std::string file = std::string(texts().helpPath) + ">hp";
  help(window, HELP_CONTEXT, context, file.c_str());
}

}  // namespace

HMENU PanelPopupMenu() { return menus().popup; }

void CarryOutRequestedClose() {
  PlayerState& p = player();
  const HWND window = p.MainWindow;
  // Called from the message loop once the nested loops have returned; IsWindow guards against a
  // window already gone.
  if (!p.CloseRequested || !window || !IsWindow(window)) return;
  // An unfinished keypad entry is ended with command 304 before the window goes.
  if (KeypadEntryActive()) FinishKeypadEntry(window, 304);
  DestroyWindow(window);
}

HWND CreatePlayerWindow(int show) {
  PlayerState& p = player();
  // WM_CREATE, and so onCreate, runs inside this call; a failed creation returns 0 without showing
  // anything.
  const HWND window = CreateWindow(kPlayerClass, nullptr, WS_POPUP, kPanelX, kPanelY, kPanelWidth, kPanelHeight, 0, 0,
                                   p.Instance, nullptr);
  if (!window) return 0;
  ShowWindow(window, show);
  UpdateWindow(window);
  return window;
}

LRESULT ZVCDWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PlayerState& p = player();
  // The IAC message has no fixed number, so it is matched before the switch; while IacMessage is 0
  // nothing matches.
  if (p.IacMessage != 0 && message == p.IacMessage) return onIac(window, wParam, lParam);
  switch (message) {
    case WM_CREATE: onCreate(window); return 0;
    case WM_PAINT: PaintPanel(window); return 0;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) onMinimised(window);
      return 0;
    case WM_QUERYOPEN:
      // Undoes onMinimised: the caption text is reset and the caption and system-menu styles
      // removed; returning 1 lets the icon open.
      p.Hidden = 0;
      SetWindowText(window, texts().caption);
      SetWindowLong(window, GWL_STYLE, GetWindowLong(window, GWL_STYLE) & ~(WS_CAPTION | WS_SYSMENU));
      return 1;
    case WM_INITMENUPOPUP:
      if (IsIconic(window)) EnableMenuItem(GetSystemMenu(window, FALSE), 0, MF_BYPOSITION | MF_ENABLED);
      return 0;
    case WM_SETFOCUS:
      if (p.Hosted) PostToHost(IAC_ACTIVATED, IAC_PROGRAM_CDPLAYER);
      return 0;
    case WM_CLOSE: requestClose(window); return 0;
    case WM_TIMER:
      // The poll runs only while PollEnabled, which requestClose and onDestroy clear.
      if (wParam == TIMER_POLL && p.PollEnabled) PollDrive(window);
      if (wParam == TIMER_VOLUME) OnVolumeRepeat(window);
      if (wParam == TIMER_SEEK) OnSeekRepeat(window);
      if (wParam == TIMER_START_GUARD) {
        KillTimer(window, TIMER_START_GUARD);
        panelMouse().StartupDragGuard = 0;
      }
      return 0;
    case MM_MCINOTIFY:
      if (wParam == MCI_NOTIFY_SUCCESSFUL) {
        // One successful notify is swallowed when flagged; other notify results do nothing.
        if (p.IgnoreNextNotify) {
          p.IgnoreNextNotify = 0;
        } else {
          OnPlayEnded(window);
        }
      }
      return 0;
    case WM_MENUSELECT:
      // A popup records CMD_HELP_POPUP, whose range in the F1 table covers the Help items.
      p.LastMenuCommand = (LOWORD(lParam) & MF_POPUP) ? CMD_HELP_POPUP : static_cast<WORD>(wParam);
      if (wParam == 0 && p.MenuTimer) {
        KillTimer(window, TIMER_POLL);
        p.MenuTimer = 0;
      }
      return 0;
    case WM_ENTERIDLE: onEnterIdle(window, wParam); return 0;
    case WM_KEYDOWN:
      // F1 always asks for help; other keys go to a keyboard move only while one runs.
      if (wParam == VK_F1) {
        onHelpKey(window);
      } else if (p.KeyboardMove) {
        OnKeyboardMoveKey(window, wParam);
      }
      return 0;
    case WM_LBUTTONDOWN: OnPanelPress(window, lParam); return 0;
    case WM_LBUTTONUP: OnPanelRelease(window, lParam); return 0;
    case WM_LBUTTONDBLCLK: OnPanelDoubleClick(window, lParam); return 0;
    case WM_MOUSEMOVE: OnPanelMove(window, wParam, lParam); return 0;
    case WM_COMMAND: onCommand(window, wParam); return 0;
    case WM_DESTROY: onDestroy(window); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace discdeck
