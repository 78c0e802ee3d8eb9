// The window's picture (WM_PAINT): the panel, then the door or the open drawer, the tray, the
// LEDs, the title line, the label and the signs of the player's state.
#include "discdeck/displays/displays.h"
#include "discdeck/drive/track_table.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/player_state.h"

#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

namespace discdeck {

namespace {

// The volume buttons covered by a plain piece of the panel when the mixer has no CD line.
void coverVolume(HWND window, HDC dc) {
  DrawPanelElementPart(window, dc, ELEM_BACKGROUND, 350, 55, 84, 22, 474, 55);
}

void drawOpenLeds(HWND window, HDC dc) {
  for (int e = ELEM_LED_O; e < ELEM_LED_O + 4; ++e) DrawPanelElement(window, dc, e);
}

void drawModeSign(HWND window, HDC dc) {
  PlayerState& p = player();
  int sign = -1;
  if (p.PlayMode == MODE_SHUFFLE) sign = 39;
  if (p.PlayMode == MODE_INTRO) sign = 38;
  if (p.PlayMode == MODE_PROGRAM) sign = ELEM_PROGRAM_SIGN;
  if (sign >= 0) {
    DrawPanelElement(window, dc, sign);
  } else {
    BlackOut(window, 92, 20, 133, 30);
  }
  panelSigns().ModeSignShown = sign >= 0;
}

}  // namespace

void PaintPanel(HWND window) {
  PlayerState& p = player();
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window, &paint);
  DrawPanelElement(window, dc, ELEM_BACKGROUND);
  if (p.NoVolumeControl) coverVolume(window, dc);
  if (!p.Hosted) {
    DrawPanelElement(window, dc, 54);
    DrawPanelElement(window, dc, 53);
  } else {
    DrawPanelElement(window, dc, 52);
  }
  if (p.DrawerOpen) DrawPanelElement(window, dc, 22);
  EndPaint(window, &paint);

  const bool entry = p.ProgramEntry != 0;
  if (p.NoDisc) {
    DrawTrayFrame(window, 13);
    drawOpenLeds(window, 0);
  } else if (p.DeviceId && !p.DiscPresent) {
    drawOpenLeds(window, 0);   // an empty drive since the start
  } else if (p.DeviceId) {
    if (!entry) {
      ShowTimeDisplay(window);
      for (int e = ELEM_LED_LABEL_FIRST; e < ELEM_LED_LABEL_FIRST + 4; ++e) DrawPanelElement(window, 0, e);
    }
  } else {
    drawOpenLeds(window, 0);
  }
  if (p.TrackTable && !p.NoDisc) DrawTitleLine(window, p.Playing ? p.CurrentTrack : 0);
  if (!p.NoDisc && p.DeviceId && p.DiscPresent) {
    if (!entry) {
      DrawTimeModeLabel(window);
      drawModeSign(window, 0);
    } else {
      ShowSign(window, ELEM_ENTRY_SIGN);
      DrawEntryLabel(window);
      ShowTrackTime(window, p.KeypadCount, p.KeypadTotal & 0xFF, p.KeypadTotal >> 8);
      if (p.KeypadCount > 0) DrawProgramEntryList(window);
    }
  }
  if (p.Playing || p.Paused) {
    if (p.Playing) {
      DrawPanelElement(window, 0, ELEM_PLAY_LIT);
      DrawPanelElement(window, 0, ELEM_PLAY_SIGN);
    } else {
      DrawPanelElement(window, 0, 41);
    }
    panelSigns().PlaySignShown = 1;
  }
  if (p.RepeatAll) DrawPanelElement(window, 0, 26);
  if (p.RepeatTrack) {
    DrawPanelElement(window, 0, 27);
    panelSigns().RpSignShown = 1;
  }
}

}  // namespace discdeck
