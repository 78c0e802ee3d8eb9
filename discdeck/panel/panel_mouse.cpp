/*
 * Turns mouse and keyboard input on the panel window into player commands and button pictures.
 * OnPanelPress hit-tests the press against fixed client rectangles: first the drawer, then the
 * main transport, then the areas that are always active, and finally volume. A handler records the
 * pressed picture in PanelMouse, and OnPanelRelease draws the released picture and ends any seek
 * or volume repeat that timers keep running. Moving with the button held drags the window, either
 * as a focus outline or through messages to the host when Hosted.
 */
#include "discdeck/panel/panel_mouse.h"

#include "discdeck/app/disc_lookup.h"
#include "discdeck/app/messages.h"
#include "discdeck/app/window.h"
#include "discdeck/displays/displays.h"
#include "discdeck/drive/cd_device.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/player_state.h"
#include "discdeck/transport/transport.h"

#include "faderlib/faderlib.h"
#include "platform/gdi/gdi.h"
#include "platform/user/menus/menus.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <cstdlib>

namespace discdeck {

namespace {

constexpr DWORD kVolumeStep = 4681;
constexpr int kDoorWaitMs = 55;
constexpr int kDragThreshold = 5;

struct Area {
  int left, top, right, bottom;   // inclusive
  bool contains(POINT p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

// Drawer (open): close, keypad, mode keys.
constexpr Area kCloseDrawer = {272, 97, 300, 117};
constexpr Area kDrawerKeys = {84, 97, 300, 139};
constexpr Area kProgramPlay = {145, 97, 190, 117};
constexpr Area kShuffle = {193, 97, 238, 117};
constexpr Area kTime = {241, 97, 269, 117};
constexpr Area kProgramEntry = {145, 120, 190, 139};
constexpr Area kIntro = {193, 120, 238, 139};
constexpr Area kRepeatTrack = {241, 120, 269, 139};
constexpr Area kRepeatAll = {272, 120, 300, 139};

struct KeypadKey {
  Area area;
  WORD command;
};
// Each of the three upper rows sends 101 to 109. The bottom row sends 100 for its left key and 110
// for the wide key spanning x 103 to 136, the values OnKeypadCommand in keypad.cpp treats as digit
// 0 and +10.
constexpr KeypadKey kKeypad[] = {
    {{84, 97, 100, 106}, 101},   {{103, 97, 118, 106}, 102},  {{121, 97, 136, 106}, 103},
    {{84, 109, 100, 117}, 104},  {{103, 109, 118, 117}, 105}, {{121, 109, 136, 117}, 106},
    {{84, 120, 100, 128}, 107},  {{103, 120, 118, 128}, 108}, {{121, 120, 136, 128}, 109},
    {{84, 131, 100, 139}, 100},  {{103, 131, 136, 139}, 110},
};

// Main panel.
constexpr Area kPlay = {490, 95, 554, 122};
constexpr Area kStop = {417, 95, 452, 122};
constexpr Area kPause = {453, 95, 489, 122};
constexpr Area kNext = {367, 110, 403, 120};
constexpr Area kPrevious = {330, 110, 366, 120};
constexpr Area kEject = {509, 10, 551, 37};
constexpr Area kFastForward = {367, 93, 403, 104};
constexpr Area kRewind = {330, 93, 366, 104};
constexpr Area kOpenDrawer = {262, 88, 305, 115};
constexpr Area kMenu = {18, 12, 60, 35};
constexpr Area kPower = {19, 58 + 37, 58, 120};
constexpr Area kVolumeUp = {527, 60, 555, 70};     // right and bottom exclusive in the table
constexpr Area kVolumeDown = {475, 59, 503, 70};
constexpr Area kFastForwardRepeat = {368, 93, 406, 108};
constexpr Area kRewindRepeat = {331, 93, 369, 109};

// The words are cast to short so that points left of or above the client area come out negative.
POINT clientPoint(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// The point is packed with y in the low word and x in the high word, the opposite order from the
// one clientPoint reads.
LPARAM screenPointParam(POINT p) { return MAKELONG(static_cast<WORD>(p.y), static_cast<WORD>(p.x)); }

void draw(HWND window, int element) { DrawPanelElement(window, 0, element); }

// Draws a button's pressed picture and remembers it; the release draws the released picture,
// which is always the element just before the pressed one.
void pressed(HWND window, int element) {
  panelMouse().PressedElement = element;
  draw(window, element);
}

void clearRpSign(HWND window) {
  if (panelSigns().RpSignShown) BlackOut(window, 115, 48, 133, 56);
  panelSigns().RpSignShown = 0;
}

void playSign(HWND window) { ShowSign(window, ELEM_PLAY_SIGN); }

// Opening shows the door frames, then tray frames 11, 3 and 4; closing plays tray frames 4, 3, 11
// and 2, then the door frames backwards. A hosted player takes its door frames from the tray table
// (1, 2 and 1, 0), a standalone one from loaded elements 54 to 56. kDoorWaitMs pauses separate the
// frames, so a hosted opening draws five frames with four 55 ms pauses.
void doorFrames(HWND window, bool opening) {
  const bool hosted = player().Hosted;
  if (opening) {
    if (hosted) {
      DrawTrayFrame(window, 1);
    } else {
      draw(window, 54);
      WaitMilliseconds(kDoorWaitMs);
      draw(window, 55);
    }
    WaitMilliseconds(kDoorWaitMs);
    if (hosted) {
      DrawTrayFrame(window, 2);
    } else {
      draw(window, 56);
    }
    for (int frame : {11, 3, 4}) {
      WaitMilliseconds(kDoorWaitMs);
      DrawTrayFrame(window, frame);
    }
    return;
  }
  for (int frame : {4, 3, 11, 2}) {
    WaitMilliseconds(kDoorWaitMs);
    DrawTrayFrame(window, frame);
  }
  if (hosted) {
    for (int frame : {1, 0}) {
      WaitMilliseconds(kDoorWaitMs);
      DrawTrayFrame(window, frame);
    }
  } else {
    draw(window, 56);
    for (int element : {55, 54}) {
      WaitMilliseconds(kDoorWaitMs);
      draw(window, element);
    }
  }
}

bool entryActive() { return KeypadEntryActive() != FALSE; }
bool entriesMade() { return player().KeypadCount > 0; }

// The drawer's buttons; true when the press landed on one.
bool pressDrawer(HWND window, POINT p) {
  PlayerState& s = player();
  // The close key is checked first, so the drawer can be closed even without a disc. With NoDisc
  // every other drawer key is swallowed. Without a device or disc, the press falls through to the
  // main and always-active areas.
  if (kCloseDrawer.contains(p)) {
    // Closing during entry with tracks typed stores them as the program and shows the program and
    // play signs.
    if (entryActive() && entriesMade()) {
      FinishKeypadEntry(window, MODE_PROGRAM);
      ShowSign(window, ELEM_PROGRAM_SIGN);
      playSign(window);
    }
    s.DrawerOpen = 0;
    doorFrames(window, false);
    return true;
  }
  if (s.NoDisc && kDrawerKeys.contains(p)) return true;
  if (!s.DeviceId || !s.DiscPresent) return false;
  if (kProgramPlay.contains(p)) {
    // Program play is ignored while a program is already playing. With an empty program outside
    // entry, it only shows a message. During entry, the program mode is set even when nothing was
    // typed.
    if (s.Playing && s.PlayMode == MODE_PROGRAM) return true;
    if (s.ProgramLength == 0 && !entryActive()) {
      ShowPlayerMessage(window, 9003, 4, 3, 1049);
      return true;
    }
    s.PlayMode = MODE_PROGRAM;
    if (entryActive()) {
      if (entriesMade()) {
        FinishKeypadEntry(window, MODE_PROGRAM);
        ShowSign(window, ELEM_PROGRAM_SIGN);
        playSign(window);
      }
    }
    playSign(window);
    SendPlayerCommand(window, MODE_PROGRAM);
    clearRpSign(window);
    return true;
  }
  if (kShuffle.contains(p)) {
    if (entryActive()) return true;
    ShowSign(window, ELEM_SHUFFLE_SIGN);
    playSign(window);
    PostPlayerCommand(window, MODE_SHUFFLE);
    clearRpSign(window);
    return true;
  }
  if (kTime.contains(p)) {
    if (s.PlayMode == MODE_INTRO || entryActive()) return true;
    const WORD before = s.TimeMode;
    const WORD next = before >= TIME_LAST ? TIME_TRACK_ELAPSED : static_cast<WORD>(before + 1);
    SendPlayerCommand(window, next);
    // The label is left alone only when the mode was TIME_TRACK_ELAPSED and the command left it
    // unchanged; otherwise the cycle has moved on, wrapping from TIME_LAST.
    if (!(before == TIME_TRACK_ELAPSED && s.TimeMode == before)) RedrawTimeModeLabel(window);
    return true;
  }
  if (kProgramEntry.contains(p)) {
    ClearModeSigns(window, TRUE);
    if (entryActive()) {
      BlackOut(window, 92, 20, 134, 31);
      RedrawTimeModeLabel(window);
    } else {
      ShowSign(window, ELEM_ENTRY_SIGN);
      BlackOut(window, 169, 15, 300, 31);
    }
    // 111 is the value OnKeypadCommand in keypad.cpp handles as PGM. entryActive is read again
    // afterward, so the zeroed track time is shown only when the press left entry on.
    SendPlayerCommand(window, 111);
    if (entryActive()) ShowTrackTime(window, 0, 0, 0);
    return true;
  }
  if (kIntro.contains(p)) {
    if (entryActive() || s.PlayMode == MODE_INTRO) return true;
    ShowSign(window, ELEM_INTRO_SIGN);
    PostPlayerCommand(window, MODE_INTRO);
    clearRpSign(window);
    return true;
  }
  if (kRepeatTrack.contains(p)) {
    // The sign follows the flag as it stands after the command: element 27 is drawn and
    // RpSignShown set, or else its area is blacked out.
    SendPlayerCommand(window, CMD_REPEAT_TRACK);
    if (s.RepeatTrack) {
      draw(window, 27);
      panelSigns().RpSignShown = 1;
    } else {
      BlackOut(window, 115, 48, 133, 56);
    }
    return true;
  }
  if (kRepeatAll.contains(p)) {
    SendPlayerCommand(window, CMD_REPEAT_ALL);
    if (s.RepeatAll) {
      draw(window, 26);
    } else {
      BlackOut(window, 115, 35, 133, 46);
    }
    return true;
  }
  for (const KeypadKey& key : kKeypad) {
    if (key.area.contains(p)) {
      SendPlayerCommand(window, key.command);
      return true;
    }
  }
  return false;
}

// The first seek command is posted at once. OnSeekRepeat sends the rest on TIMER_SEEK, and the
// held flag tells it which direction to seek.
void startSeek(HWND window, bool forward) {
  PanelMouse& m = panelMouse();
  pressed(window, forward ? 8 : 10);
  SetTimer(window, TIMER_SEEK, kSeekRepeatMs, nullptr);
  m.SeekRepeatActive = 1;
  if (forward) {
    player().FastForwardHeld = 1;
  } else {
    player().RewindHeld = 1;
  }
  PostPlayerCommand(window, forward ? CMD_FAST_FORWARD : CMD_REWIND);
}

// The main panel's buttons (a disc is present); true when the press landed on one.
bool pressMain(HWND window, POINT p) {
  PlayerState& s = player();
  if (kPlay.contains(p)) {
    // A press on play while already playing does nothing, except in intro mode. During entry it
    // needs typed tracks, and it then switches to program mode before play is posted.
    if (s.Playing && s.PlayMode != MODE_INTRO) return true;
    if (entryActive()) {
      if (!entriesMade()) return true;
      ShowSign(window, ELEM_PROGRAM_SIGN);
      s.PlayMode = MODE_PROGRAM;
    }
    pressed(window, 2);
    if (s.DeviceId) playSign(window);
    PostPlayerCommand(window, CMD_PLAY);
    return true;
  }
  if (kStop.contains(p)) {
    // During entry with tracks typed, stop does not stop the disc: it stores the tracks as the
    // program and shows the program and play signs.
    if (entryActive()) {
      if (!entriesMade()) return true;
      pressed(window, 6);
      s.PlayMode = MODE_PROGRAM;
      FinishKeypadEntry(window, MODE_PROGRAM);
      ShowSign(window, ELEM_PROGRAM_SIGN);
      playSign(window);
      return true;
    }
    pressed(window, 6);
    PostPlayerCommand(window, CMD_STOP);
    ClearModeSigns(window, TRUE);
    return true;
  }
  if (kPause.contains(p)) {
    if (entryActive()) return true;
    pressed(window, 4);
    if (s.Paused) {
      PostPlayerCommand(window, CMD_PLAY);
      playSign(window);
    } else {
      PostPlayerCommand(window, CMD_PAUSE);
      if (s.Playing) ShowSign(window, ELEM_PAUSE_SIGN);
    }
    return true;
  }
  if (kNext.contains(p) || kPrevious.contains(p)) {
    if (entryActive()) return true;
    const bool next = kNext.contains(p);
    pressed(window, next ? 12 : 14);
    PostPlayerCommand(window, next ? CMD_NEXT : CMD_PREVIOUS);
    if (panelSigns().RpSignShown) {
      clearRpSign(window);
      s.RepeatTrack = 0;
    }
    return true;
  }
  if (kEject.contains(p)) {
    if (!s.DeviceId) {
      ShowPlayerMessage(window, 9003, 2, 1, 1046);
    } else {
      ClearModeSigns(window, FALSE);
      PostPlayerCommand(window, CMD_EJECT);
    }
    return true;
  }
  if (kFastForward.contains(p) || kRewind.contains(p)) {
    if (s.PlayMode == MODE_INTRO || entryActive()) return true;
    startSeek(window, kFastForward.contains(p));
    return true;
  }
  return false;
}

bool pressAlways(HWND window, POINT p) {
  PlayerState& s = player();
  // The open area works only while the drawer is closed. Menu and power presses only draw their
  // pressed pictures here, and their actions run on release. They bypass pressed(), so
  // PressedElement stays 0 and the generic release redraw skips them.
  if (!s.DrawerOpen && kOpenDrawer.contains(p)) {
    s.DrawerOpen = 1;
    doorFrames(window, true);
    return true;
  }
  if (kMenu.contains(p)) {
    draw(window, 51);
    POINT screen = p;
    ClientToScreen(window, &screen);
    panelMouse().MenuPoint = screen;
    return true;
  }
  if (!s.Hosted && kPower.contains(p)) {
    draw(window, 16);
    return true;
  }
  return false;
}

// Reached only when no other area took the press. ButtonDown is set here because OnPanelPress sets
// it only for handled presses; while it is set, it also blocks window dragging.
void pressVolume(HWND window, POINT p) {
  PanelMouse& m = panelMouse();
  const bool up = kVolumeUp.contains(p);
  if (!up && !kVolumeDown.contains(p)) return;
  if (player().NoVolumeControl) return;
  pressed(window, up ? 18 : 20);
  m.VolumeRepeatActive = 1;
  (up ? m.VolumeUpHeld : m.VolumeDownHeld) = 1;
  panelSigns().ButtonDown = 1;
  SetTimer(window, TIMER_VOLUME, kVolumeRepeatMs, nullptr);
}

void endVolumeRepeat(HWND window) {
  PanelMouse& m = panelMouse();
  KillTimer(window, TIMER_VOLUME);
  m.VolumeRepeatActive = 0;
  if (m.VolumeDownHeld) draw(window, 19);
  if (m.VolumeUpHeld) draw(window, 17);
  m.VolumeDownHeld = m.VolumeUpHeld = 0;
}

void endSeekRepeat(HWND window) {
  PanelMouse& m = panelMouse();
  PlayerState& s = player();
  KillTimer(window, TIMER_SEEK);
  m.SeekRepeatActive = 0;
  if (s.FastForwardHeld) draw(window, 7);
  if (s.RewindHeld) draw(window, 9);
  s.FastForwardHeld = s.RewindHeld = 0;
  if (s.Playing) SendPlayerCommand(window, CMD_PLAY);
  s.SeekStep = 3;
}

// Element 50 is the released menu picture. Any keypad entry is stored and ended before the menu
// opens. Disc items are grayed with no disc or no device, and the database item only without a
// device. TrackPopupMenu returns when the menu closes, so PopupMenuOpen is 1 for exactly that
// time, while the one-second TIMER_POLL keeps running.
void openPanelMenu(HWND window) {
  PlayerState& s = player();
  draw(window, 50);
  if (entryActive()) {
    BlackOut(window, 92, 20, 134, 31);
    StoreKeypadProgram(window);
    s.ProgramEntry = 0;
    DrawTitleLine(window, 0);
    ShowTimeDisplay(window);
  }
  const HMENU menu = PanelPopupMenu();
  if (!menu) return;
  const UINT discItems = (s.NoDisc || !s.DeviceId) ? MF_GRAYED : MF_ENABLED;
  EnableMenuItem(menu, CMD_EDIT_TITLES, MF_BYCOMMAND | discItems);
  EnableMenuItem(menu, CMD_EDIT_PROGRAM, MF_BYCOMMAND | discItems);
  EnableMenuItem(menu, CMD_EDIT_DATABASE, MF_BYCOMMAND | (s.DeviceId ? MF_ENABLED : MF_GRAYED));
  SetFocus(window);
  panelMouse().PopupMenuOpen = 1;
  s.MenuTimer = 1;
  SetTimer(window, TIMER_POLL, 1000, nullptr);
  TrackPopupMenu(menu, TPM_LEFTBUTTON, panelMouse().MenuPoint.x, panelMouse().MenuPoint.y, 0, window, nullptr);
  panelMouse().PopupMenuOpen = 0;
}

// DrawFocusRect inverts pixels, so drawing the same rectangle a second time erases it; dragging
// relies on this to remove the previous outline.
void drawFocusRectangle(POINT at) {
  const HDC screen = GetDC(0);
  const RECT r = {at.x, at.y, at.x + kPanelWidth, at.y + kPanelHeight};
  DrawFocusRect(screen, &r);
  ReleaseDC(0, screen);
}

}  // namespace

PanelMouse& panelMouse() {
  static PanelMouse state;
  return state;
}

// Left is the high word and right the low word, each from 0 to 65535. A step moves both channels
// only when both have room. Otherwise, each channel within one step of the limit is set to the
// limit and the other is left as it is. For example, a step up with left 62000 and right 10000
// sets left to 65535 and leaves right at 10000.
DWORD VolumeStep(DWORD lineVolume, bool up) {
  DWORD left = lineVolume >> 16;
  DWORD right = lineVolume & 0xFFFF;
  if (up) {
    if (left <= 65535 - kVolumeStep && right <= 65535 - kVolumeStep) {
      left += kVolumeStep;
      right += kVolumeStep;
    } else {
      if (left > 65535 - kVolumeStep) left = 65535;
      if (right > 65535 - kVolumeStep) right = 65535;
    }
  } else {
    if (left >= kVolumeStep && right >= kVolumeStep) {
      left -= kVolumeStep;
      right -= kVolumeStep;
    } else {
      if (left < kVolumeStep) left = 0;
      if (right < kVolumeStep) right = 0;
    }
  }
  return (left << 16) | right;
}

void OnPanelPress(HWND window, LPARAM lParam) {
  PlayerState& s = player();
  PanelMouse& m = panelMouse();
  m.LeftButtonDown = 1;
  if (s.KeyboardMove) {
    s.KeyboardMove = 0;
    POINT cursor{};
    GetCursorPos(&cursor);
    PostToHost(IAC_DRAGEND, screenPointParam(cursor));
  }
  const POINT p = clientPoint(lParam);
  m.PressPoint = p;
  // Read signed: the synthetic press at (0xFFF0, 0xFFF0) lies outside, left and above.
  if (p.x > kPanelWidth || p.y > kPanelHeight || p.x < 0 || p.y < 0) {
    m.LeftButtonDown = 0;
    return;
  }
  SetCapture(window);
  m.PressedElement = 0;
  bool handled = false;
  // The handlers are tried in priority order, and the first match stops the chain. Volume is tried
  // last and is not counted as handled here.
  if (s.DrawerOpen) handled = pressDrawer(window, p);
  if (!handled && !s.NoDisc) handled = pressMain(window, p);
  if (!handled) handled = pressAlways(window, p);
  if (handled) panelSigns().ButtonDown = 1;
  if (!handled) pressVolume(window, p);
}

void OnPanelRelease(HWND window, LPARAM lParam) {
  PlayerState& s = player();
  PanelMouse& m = panelMouse();
  m.MouseMoved = 0;
  if (!m.LeftButtonDown) return;
  m.LeftButtonDown = 0;
  // A drag ends here. A hosted drag is handed back to the host, and the press is not treated as a
  // click. A standalone drag erases the outline and moves the window so that the press point lands
  // under the cursor: a press at (100, 20) released with the cursor at (600, 400) moves the window
  // to (500, 380).
  if (s.Dragging) {
    POINT cursor{};
    GetCursorPos(&cursor);
    s.Dragging = 0;
    if (s.Hosted) {
      PostToHost(IAC_DRAGEND, screenPointParam(cursor));
      ReleaseCapture();
      return;
    }
    drawFocusRectangle(m.DragRect);
    MoveWindow(window, cursor.x - m.PressPoint.x, cursor.y - m.PressPoint.y, kPanelWidth, kPanelHeight, TRUE);
  }
  const POINT p = m.PressPoint;
  if (kMenu.contains(p)) {
    ReleaseCapture();
    panelSigns().ButtonDown = 0;
    openPanelMenu(window);
    return;
  }
  if (kPower.contains(p)) {
    ReleaseCapture();
    if (!s.Hosted) SendPlayerCommand(window, CMD_CLOSE);
    return;
  }
  // PressedElement - 1 is the released picture, so pressed element 6 redraws element 5. The volume
  // buttons also get element 58 redrawn.
  if (panelSigns().ButtonDown && m.PressedElement) {
    draw(window, m.PressedElement - 1);
    if (m.PressedElement == 18 || m.PressedElement == 20) draw(window, 58);
  }
  ReleaseCapture();
  panelSigns().ButtonDown = 0;
  m.PressedElement = 0;
  if (m.VolumeRepeatActive) {
    endVolumeRepeat(window);
  } else if (m.SeekRepeatActive) {
    endSeekRepeat(window);
  } else if (!s.NoDisc && IsWindow(window)) {
    draw(window, s.Playing ? ELEM_PLAY_LIT : ELEM_PLAY_UP);
  }
}

void OnSeekRepeat(HWND window) {
  PanelMouse& m = panelMouse();
  if (!m.SeekRepeatActive) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  const bool forward = player().FastForwardHeld != 0;
  // The repeat areas differ from the press areas: they reach further right and lower, so some
  // drift is allowed. Leaving them restores the released picture and ends the repeat.
  const Area& area = forward ? kFastForwardRepeat : kRewindRepeat;
  if (!area.contains(cursor)) {
    if (m.PressedElement) draw(window, m.PressedElement - 1);
    m.PressedElement = 0;
    endSeekRepeat(window);
    return;
  }
  SendPlayerCommand(window, forward ? CMD_FAST_FORWARD : CMD_REWIND);
}

void OnVolumeRepeat(HWND window) {
  PanelMouse& m = panelMouse();
  if (!m.VolumeRepeatActive) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  const Area& area = m.VolumeUpHeld ? kVolumeUp : kVolumeDown;
  if (!area.contains(cursor)) {
    endVolumeRepeat(window);
    return;
  }
  // Each tick reads the CD mixer volume, steps it through VolumeStep and writes it back. It then
  // posts WM_PAINT to a mixer window, if one exists, so that window shows the new level.
  DWORD volume = 0;
  MIXGETVOLUME(MIXCH_CD, &volume);
  MIXSETVOLUME(MIXCH_CD, VolumeStep(volume, m.VolumeUpHeld != 0));
  if (const HWND mixer = FindWindow(kMixerClass, nullptr)) PostMessage(mixer, WM_PAINT, 0, 0);
}

void OnPanelMove(HWND window, WPARAM keys, LPARAM lParam) {
  PlayerState& s = player();
  PanelMouse& m = panelMouse();
  POINT cursor{};
  GetCursorPos(&cursor);
  if (s.KeyboardMove) {
    PostToHost(IAC_DRAGMOVE, screenPointParam(cursor));
    return;
  }
  // Dragging needs the left button held on a press that no button claimed; StartupDragGuard also
  // blocks it.
  if (!(keys & MK_LBUTTON) || !m.LeftButtonDown || panelSigns().ButtonDown || m.StartupDragGuard) return;
  const POINT p = clientPoint(lParam);
  // Nothing happens until the cursor has moved kDragThreshold (5) pixels from the press point on
  // either axis. The first move past that only sets MouseMoved, and the drag starts on the next
  // move.
  if (!s.Dragging && std::abs(p.x - m.PressPoint.x) < kDragThreshold && std::abs(p.y - m.PressPoint.y) < kDragThreshold) return;
  if (!m.MouseMoved) {
    m.MouseMoved = 1;
    return;
  }
  if (!s.Hosted) {
    if (s.Dragging) drawFocusRectangle(m.DragRect);
    m.DragRect = POINT{cursor.x - m.PressPoint.x, cursor.y - m.PressPoint.y};
    drawFocusRectangle(m.DragRect);
    s.Dragging = 1;
    return;
  }
  if (!s.Dragging) {
    POINT press = m.PressPoint;
    ClientToScreen(window, &press);
    PostToHost(IAC_DRAGBEGIN, screenPointParam(press));
    s.Dragging = 1;
  } else {
    PostToHost(IAC_DRAGMOVE, screenPointParam(cursor));
  }
}

// The host drag starts from a point 10 pixels left of and 30 pixels below the last press point.
// Arrow keys then move it through OnKeyboardMoveKey until Enter is pressed.
void StartKeyboardMove(HWND window) {
  PlayerState& s = player();
  SetCapture(window);
  s.KeyboardMove = 1;
  POINT start{panelMouse().PressPoint.x - 10, panelMouse().PressPoint.y + 30};
  ClientToScreen(window, &start);
  PostToHost(IAC_DRAGBEGIN, screenPointParam(start));
}

void OnKeyboardMoveKey(HWND window, WPARAM key) {
  PlayerState& s = player();
  POINT cursor{};
  GetCursorPos(&cursor);
  switch (key) {
    case VK_LEFT: cursor.x -= 10; break;
    case VK_RIGHT: cursor.x += 10; break;
    case VK_UP: cursor.y -= 5; break;
    case VK_DOWN: cursor.y += 5; break;
    case VK_RETURN:
      s.KeyboardMove = 0;
      PostToHost(IAC_DRAGEND, screenPointParam(cursor));
      ReleaseCapture();
      return;
    default: return;
  }
  SetCursorPos(cursor.x, cursor.y);
  PostToHost(IAC_DRAGMOVE, screenPointParam(cursor));
}

// The main-panel rectangles here match pressMain and the menu, except that play and stop reach
// from y 90 to 127 and the stop rectangle also covers pause. With the drawer open, its whole area
// from (71, 89) to (311, 145) counts as a control.
BOOL IsPointOnControl(POINT p, BOOL drawerOpen) {
  constexpr Area kControls[] = {{490, 90, 554, 127}, {417, 90, 489, 127}, {367, 110, 403, 120}, {330, 110, 366, 120},
                                {509, 10, 551, 37},  {367, 93, 403, 104}, {330, 93, 366, 104},  {18, 12, 60, 35}};
  for (const Area& a : kControls)
    if (a.contains(p)) return TRUE;
  if (!drawerOpen && kOpenDrawer.contains(p)) return TRUE;
  if (!player().Hosted && kPower.contains(p)) return TRUE;
  if (drawerOpen && Area{71, 89, 311, 145}.contains(p)) return TRUE;
  return FALSE;
}

void OnPanelDoubleClick(HWND window, LPARAM lParam) {
  const POINT p = clientPoint(lParam);
  // A double click on a control is replayed as a press, so a fast second click still works the
  // button. Elsewhere it minimizes the panel, through the host when Hosted.
  if (IsPointOnControl(p, player().DrawerOpen)) {
    PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
    return;
  }
  if (player().Hosted) {
    PostToHost(IAC_MINIMIZE, 0);
  } else {
    player().Hidden = 1;
    ShowWindow(window, SW_MINIMIZE);
  }
}

// Drawer-only areas count only while the drawer is open, and the -1 area only while it is closed.
// Controls are checked before displays, the first match wins, and 0 means no help area was hit.
int GetPanelHelpContext(POINT p) {
  const bool open = player().DrawerOpen != 0;
  struct HelpArea {
    int context;
    Area area;
    int drawer;   // 0 any, 1 open, -1 closed
  };
  constexpr HelpArea kControls[] = {
      {1001, {18, 12, 60, 35}, 0},     {1002, {19, 95, 58, 120}, 0},    {1003, {509, 10, 551, 37}, 0},
      {1006, {490, 95, 554, 122}, 0},  {1007, {453, 95, 489, 122}, 0},  {1008, {417, 95, 452, 122}, 0},
      {1009, {367, 110, 403, 120}, 0}, {1010, {330, 110, 366, 120}, 0}, {1011, {330, 93, 366, 104}, 0},
      {1012, {367, 93, 403, 104}, 0},  {1013, {272, 98, 295, 115}, -1}, {1014, {84, 97, 136, 139}, 1},
      {1015, {145, 120, 190, 139}, 1}, {1016, {193, 120, 238, 139}, 1}, {1017, {241, 120, 269, 139}, 1},
      {1018, {272, 120, 300, 139}, 1}, {1019, {145, 97, 190, 117}, 1},  {1020, {193, 97, 238, 117}, 1},
      {1021, {241, 97, 269, 117}, 1},  {1022, {272, 97, 300, 117}, 1},
  };
  for (const HelpArea& h : kControls) {
    if (h.drawer == 1 && !open) continue;
    if (h.drawer == -1 && open) continue;
    if (h.area.contains(p)) return h.context;
  }
  constexpr HelpArea kDisplays[] = {
      {1023, {92, 20, 133, 30}, 0}, {1024, {115, 35, 132, 45}, 0}, {1025, {115, 48, 132, 55}, 0},
      {1026, {92, 38, 107, 53}, 0}, {1027, {92, 71, 289, 86}, 0},  {1041, {153, 16, 289, 58}, 0},
  };
  for (const HelpArea& h : kDisplays)
    if (h.area.contains(p)) return h.context;
  return 0;
}

}  // namespace discdeck
