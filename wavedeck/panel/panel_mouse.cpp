// The mouse on the panel: presses on the twelve buttons become commands, a press on the
// background drags the captionless window (or tells the host about the drag), and a double
// click on the background minimises.
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/panel/panel_internal.h"

#include "wavedeck/editview/edit_view.h"

#include "wavedeck/app/iac.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/midi.h"
#include "wavedeck/transport/playback.h"

#include "platform/user/paint.h"

#include <algorithm>

namespace wavedeck {

using namespace panel_detail;

namespace {

// SendMessage runs the command handler before it returns. The Play case relies on this: it checks
// currentDocument after CMD_OPEN.
void command(HWND window, WPARAM id) { SendMessage(window, WM_COMMAND, id, 0); }

bool busy() { return program().playing || program().recording; }

// Returns the current document only when it has the given kind. It returns null when there is none
// or the kind differs.
const Document* currentOfKind(WORD kind) {
  const Document* doc = currentDocument();
  return doc && doc->kind == kind ? doc : nullptr;
}

// A wave position step can run: nothing plays or records and the open view shows a buffer.
bool positionStepAllowed() {
  const Document* doc = currentOfKind(DOC_WAVE);
  return doc && !busy() && EditViewIsOpen() && EditViewHasPicture() && WaveBufferFrames(doc->buffer) >= 1;
}

// The step timers belong to the edit view's window, not the panel. Nothing is set or killed while
// that window does not exist.
void startStepTimer(UINT id) {
  if (HWND view = EditViewWindow()) SetTimer(view, id, kStepRepeatMs, nullptr);
}

void stopStepTimer(UINT id) {
  if (HWND view = EditViewWindow()) KillTimer(view, id);
}

// --- Press -------------------------------------------------------------------------------

void pressButton(HWND window, int button, POINT point) {
  const ProgramState& state = program();
  // Buttons act on press. Exit, Edit View and the popups act on release in onButtonUp.
  switch (button) {
    case BTN_STOP: command(window, state.recording ? CMD_STOP_RECORDING : CMD_STOP); break;
    case BTN_PLAY:
      // Play with no document first sends Open. currentDocument is then asked again, so Play
      // follows only an open that succeeded.
      if (!currentDocument()) command(window, CMD_OPEN);
      if (currentDocument()) command(window, CMD_PLAY);
      // Released even when a dialog took the real button release.
      PostMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
      break;
    case BTN_PAUSE:
      if (state.playing) command(window, CMD_PAUSE);
      break;
    case BTN_FORWARD:
      // For a wave document, Forward and Back take one step at once, then repeat every
      // kStepRepeatMs until releaseButton kills the timer. For an unpaused MIDI document, they
      // start fast forward or rewind, held until release.
      if (positionStepAllowed()) {
        StepPositionForward();
        startStepTimer(kStepForwardTimerId);
      } else if (currentOfKind(DOC_MIDI) && !state.paused) {
        MidiFastForwardOn();
      }
      break;
    case BTN_BACK:
      if (positionStepAllowed()) {
        StepPositionBack();
        startStepTimer(kStepBackTimerId);
      } else if (currentOfKind(DOC_MIDI) && !state.paused) {
        MidiRewindStep(TRUE);
      }
      break;
    case BTN_VOLUME_UP:
    case BTN_VOLUME_DOWN:
      // The direction is stored for OnPanelVolumeTimer, and one step is taken immediately. The
      // display timer then repeats the step unless a display timer already runs. The flag records
      // whether SetTimer succeeded.
      panel().volumeDirection = button == BTN_VOLUME_UP ? 1 : -1;
      OnPanelVolumeTimer(window);
      if (!program().displayTimer) program().displayTimer = SetTimer(window, kDisplayTimerId, kVolumeRepeatMs, nullptr) != 0;
      break;
    case BTN_RECORD:
      command(window, CMD_RECORD);
      // If recording did not start, a release is posted so onButtonUp draws the button released
      // again.
      if (!program().recording) PostMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
      break;
    default: break;  // Exit and the two popups act on release
  }
}

// Records the press and captures the mouse so the release arrives even outside the window. When
// hosted, the hidden system button counts as background. Background and Edit View are not drawn
// pressed.
void onButtonDown(HWND window, POINT point) {
  PanelState& p = panel();
  p.pressPoint = point;
  p.pressed = PanelHitTest(point);
  if (program().hosted && p.pressed == BTN_SYSTEM_POPUP) p.pressed = PANEL_BACKGROUND;
  p.buttonDown = TRUE;
  p.dragging = FALSE;
  p.hostDragBegun = FALSE;
  SetCapture(window);
  if (p.pressed == BTN_EDIT_VIEW || p.pressed == PANEL_BACKGROUND) return;
  DrawPanelButton(window, p.pressed, BUTTON_PRESSED);
  pressButton(window, p.pressed, point);
}

// --- Drag --------------------------------------------------------------------------------

// The focus rectangle on the screen; drawing it twice erases it.
void toggleFocusRect(const RECT& r) {
  // The rectangle comes from GetWindowRect in screen coordinates, so it is drawn on the screen DC.
  HDC screen = GetDC(0);
  if (!screen) return;
  DrawFocusRect(screen, &r);
  ReleaseDC(0, screen);
}

// No drag while the edit view slides, or while playback runs with a range set or a marking in
// progress.
bool dragBlocked() {
  if (EditViewIsSliding()) return true;
  const bool rangeMarked = program().playing && (playback().range || EditViewIsMarking());
  return rangeMarked;
}

void onMouseMove(HWND window, WPARAM keys, POINT point) {
  PanelState& p = panel();
  if (!p.buttonDown || p.pressed != PANEL_BACKGROUND || !(keys & MK_LBUTTON) || dragBlocked()) return;
  const int dx = point.x - p.pressPoint.x;
  const int dy = point.y - p.pressPoint.y;
  // The squared distance from the press point is compared with kDragThreshold. A move of (3, 4)
  // gives 25. Once dragging, every move counts.
  if (!p.dragging && dx * dx + dy * dy < kDragThreshold) return;
  p.dragging = TRUE;
  // When hosted, no focus rectangle is drawn. The first move posts IAC_DRAGBEGIN and later moves
  // post IAC_DRAGMOVE, each with the client point.
  if (program().hosted) {
    PostToHost(p.hostDragBegun ? IAC_DRAGMOVE : IAC_DRAGBEGIN, PackIacPoint(point.x, point.y));
    p.hostDragBegun = TRUE;
    return;
  }
  // The previous rectangle is erased by drawing it again. The new one is the window rectangle
  // offset by the total movement since the press, not since the last move.
  if (p.focusShown) toggleFocusRect(p.focusRect);
  RECT r;
  GetWindowRect(window, &r);
  OffsetRect(&r, dx, dy);
  p.focusRect = r;
  toggleFocusRect(r);
  p.focusShown = TRUE;
}

// Ends a drag: the host is told, or the window moves to the focus rectangle.
void endDrag(HWND window, POINT point) {
  PanelState& p = panel();
  if (!p.dragging) return;
  p.dragging = FALSE;
  if (program().hosted) {
    PostToHost(IAC_DRAGEND, PackIacPoint(point.x, point.y));
    return;
  }
  if (!p.focusShown) return;
  toggleFocusRect(p.focusRect);
  p.focusShown = FALSE;
  RECT now;
  GetWindowRect(window, &now);
  // The window moves to the rectangle's top-left and keeps its current size.
  MoveWindow(window, p.focusRect.left, p.focusRect.top, now.right - now.left, now.bottom - now.top, TRUE);
}

// --- Release -----------------------------------------------------------------------------

void openEditView() {
  // Opening is refused while the view slides, while busy, or when the current document is not
  // wave. With no document the animation still starts.
  if (EditViewIsSliding()) return;
  const Document* doc = currentDocument();
  if (doc && doc->kind != DOC_WAVE) return;
  if (busy()) return;
  StartOpenAnimation();
}

void releaseButton(HWND window, int button) {
  PanelState& p = panel();
  const ProgramState& state = program();
  // The button is always redrawn released before its release action.
  DrawPanelButton(window, button, BUTTON_RELEASED);
  switch (button) {
    case BTN_FORWARD:
      // MIDI fast forward is turned off only if it is on. For other documents, the step timer is
      // killed and the flag cleared.
      if (currentOfKind(DOC_MIDI)) {
        if (midi().fastForward) MidiFastForwardOff();
      } else {
        stopStepTimer(kStepForwardTimerId);
        midi().fastForward = 0;
      }
      break;
    case BTN_BACK:
      if (currentOfKind(DOC_MIDI)) midi().rewindHeld = 0;
      else stopStepTimer(kStepBackTimerId);
      break;
    case BTN_VOLUME_UP:
    case BTN_VOLUME_DOWN:
      p.volumeDirection = 0;
      if (!busy()) StopDisplayTimer(window);
      break;
    case BTN_FILE_POPUP:
      // Popups open at the press point's x, and only when nothing plays or records.
      if (!busy()) TrackPanelPopup(window, p.pressPoint, BTN_FILE_POPUP);
      break;
    case BTN_SYSTEM_POPUP: {
      const bool rangeBusy = playback().range || EditViewIsMarking();
      if (!state.hosted && !rangeBusy && !busy()) TrackPanelPopup(window, p.pressPoint, BTN_SYSTEM_POPUP);
      break;
    }
    default: break;
  }
}

// The drag ends and capture is released first. A release with no press recorded is ignored, except
// for Play and Record. Their posted WM_LBUTTONUP can arrive after the real release has already
// cleared buttonDown, for example when a dialog took it.
void onButtonUp(HWND window, POINT point) {
  PanelState& p = panel();
  endDrag(window, point);
  ReleaseCapture();
  const bool wasDown = p.buttonDown;
  p.buttonDown = FALSE;
  const int pressed = p.pressed;
  if (!wasDown && pressed != BTN_PLAY && pressed != BTN_RECORD) return;
  switch (pressed) {
    case PANEL_BACKGROUND: break;
    case BTN_EXIT:
      // The button stays down while the exit questions run; a refused exit releases it.
      command(window, CMD_EXIT);
      break;
    case BTN_EDIT_VIEW: openEditView(); break;
    default:
      // A late release redraws Play or Record only if it is still drawn pressed.
      if (p.buttonState[pressed] == BUTTON_PRESSED || wasDown) releaseButton(window, pressed);
      break;
  }
}

// A double click on the background minimises: the host is asked when hosted, otherwise SC_MINIMIZE
// is sent. When hosted, the hidden system button counts as background.
void onDoubleClick(HWND window, POINT point) {
  int hit = PanelHitTest(point);
  if (program().hosted && hit == BTN_SYSTEM_POPUP) hit = PANEL_BACKGROUND;
  if (hit != PANEL_BACKGROUND) return;
  if (program().hosted) PostToHost(IAC_MINIMIZE, 0);
  else SendMessage(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

// One position step of two view columns, within 0 .. frames - 1.
void stepPosition(int direction) {
  Document* doc = currentDocument();
  if (!doc || doc->kind != DOC_WAVE || !EditViewIsOpen()) return;
  const LONG frames = static_cast<LONG>(WaveBufferFrames(doc->buffer));
  if (frames <= 0) return;
  const LONG step = 2 * editView().spp;
  LONG position = doc->position;
  if (direction > 0) {
    if (position >= frames - 1) return;
    position = std::min<LONG>(position + step, frames - 1);
  } else {
    if (position <= 0) return;
    position = std::max<LONG>(position - step, 0);
  }
  doc->position = position;
  MovePositionLine(position);
}

}  // namespace

void OnPanelMouse(HWND window, UINT message, WPARAM keys, POINT point) {
  switch (message) {
    case WM_LBUTTONDOWN: onButtonDown(window, point); break;
    case WM_MOUSEMOVE: onMouseMove(window, keys, point); break;
    case WM_LBUTTONUP: onButtonUp(window, point); break;
    case WM_LBUTTONDBLCLK: onDoubleClick(window, point); break;
    default: break;
  }
}

void StepPositionForward() { stepPosition(1); }
void StepPositionBack() { stepPosition(-1); }

}  // namespace wavedeck
