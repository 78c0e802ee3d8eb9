// The mouse on the view: a press in the waveform sets the position, a drag selects, a click
// without a drag removes the selection, a double click selects all and a right click selects
// none; the eight buttons act on release (Mark on press). Also marking a range while the
// document plays and the position line following the device.
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/editview/view_internal.h"

#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"
#include "wavedeck/selection/selection.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/playback.h"

#include "platform/mmsystem/wave.h"
#include "platform/user/winuser.h"

#include <algorithm>

namespace wavedeck {

using namespace editview_detail;

namespace {

bool insideArea(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void releaseViewPointer() {
  ReleaseCapture();
  editView().dragging = FALSE;
}

// A press in the waveform: position and a one-frame selection at the frame under the pointer.
void pressWaveform(POINT point) {
  EditViewState& v = editView();
  Document* doc = currentWave();
  if (!doc || viewBusy() || currentFrames() == 0 || v.spp < 1) {
    releaseViewPointer();
    return;
  }
  const LONG frame = frameAt(point.x);
  if (frame > v.end) {
    releaseViewPointer();
    return;
  }
  ClientDc dc(v.pro);
  setBand(dc, 0, -1);
  EraseCursorColumn(dc, FALSE);
  doc->position = frame;
  SetDocumentSelection(currentDocumentIndex(), frame, frame);
  DrawPlayCursor(dc, frame);
  v.anchorX = point.x;
  redrawSelectionReadout();
}

// The pointer at x while dragging: the selection end and the band follow it.
void dragTo(int x) {
  EditViewState& v = editView();
  Document* doc = currentWave();
  if (!doc || v.spp < 1) return;
  const int lastColumnX = columnOf(v.end) + kColumnX;
  x = std::clamp(x, kColumnX, std::min(kLastColumnX, lastColumnX));
  SetDocumentSelection(currentDocumentIndex(), doc->selStart, frameAt(x));
  ClientDc dc(v.pro);
  EraseCursorColumn(dc, TRUE);
  if (x == v.anchorX) setBand(dc, 0, -1);
  else setBand(dc, std::min(x, v.anchorX), std::max(x, v.anchorX));
  DrawPlayCursor(dc, doc->position);
  DrawSelectionText();
}

// The end of a drag: the ends in order; a click leaves no selection.
void finishSelection() {
  Document* doc = currentWave();
  if (!doc) return;
  const int index = currentDocumentIndex();
  if (doc->selStart > doc->selEnd) SetDocumentSelection(index, doc->selEnd, doc->selStart);
  if (doc->selStart == doc->selEnd) {
    SetDocumentSelection(index, kNoSelection, doc->selEnd);
    DrawNoSelection();
  }
}

// A range that plays is a play like any other: every command that waits for the end of a
// play, or stops, pauses or marks one, sees it.
void playSelection() {
  const Document* doc = currentWave();
  if (!doc || doc->selStart == kNoSelection || viewBusy()) return;
  ProgramState& state = program();
  state.playing = PlayRange(state.mainWindow, doc->buffer);
}

void pressOnView(HWND window, POINT point) {
  EditViewState& v = editView();
  v.lastPoint = point;
  if (point.x < kColumnX || point.x >= kLastColumnX + 1) return;
  const int area = ViewHitTest(point);
  if (area == AREA_NONE_HIT) return;
  SetCapture(window);
  v.dragging = TRUE;
  v.pointerArea = area;
  if (area == AREA_WAVEFORM) {
    pressWaveform(point);
  } else if (area == AREA_MARK) {
    const ProgramState& state = program();
    if (currentDocument() && state.playing && !state.settings.disableAnimation && !state.paused) {
      const BOOL second = v.marking;
      MarkAtPlayPosition();
      if (second) redrawSelectionReadout();
    }
  }
}

void releaseOnView(POINT point) {
  EditViewState& v = editView();
  if (!v.dragging) return;
  releaseViewPointer();
  switch (v.pointerArea) {
    case AREA_WAVEFORM:
      if (viewBusy()) break;
      dragTo(point.x);
      finishSelection();
      break;
    case AREA_SCROLL_LEFT: ScrollLeft(); break;
    case AREA_SCROLL_RIGHT: ScrollRight(); break;
    case AREA_ZOOM_SELECTION: ZoomToSelection(); break;
    case AREA_PLAY_SELECTION: playSelection(); break;
    case AREA_ZOOM_OUT: ZoomOut(); break;
    case AREA_ZOOM_IN: ZoomIn(); break;
    case AREA_CLOSE: StartCloseAnimation(); break;
    default: break;
  }
}

void postViewCommand(UINT id) { PostMessage(program().mainWindow, WM_COMMAND, id, 0); }

// The play position in frames of the document.
LONG playPosition() {
  const PlaybackState& pb = playback();
  const Document* doc = currentWave();
  MMTIME time;
  time.wType = TIME_SAMPLES;
  if (!doc || waveOutGetPosition(pb.device, &time, sizeof time) != MMSYSERR_NOERROR) return doc ? doc->position : 0;
  long seconds = 0, samples = 0;
  ConvertMmTime(time, &seconds, &samples);
  return static_cast<LONG>(samples) + (pb.range ? pb.rangeStart : doc->position);
}

// The band from the selection start's column to `position`'s (to x 319 past the view).
void bandTo(HDC dc, const Document& doc, LONG position) {
  const EditViewState& v = editView();
  if (v.spp < 1 || doc.selStart > v.end) return;
  const int left = doc.selStart < v.start ? kColumnX : columnOf(doc.selStart) + kColumnX;
  const int right = position > v.end ? kLastColumnX : std::min(columnOf(position) + kColumnX, kLastColumnX);
  setBand(dc, left, right);
}

}  // namespace

int ViewHitTest(POINT point) {
  for (std::size_t i = 0; i < kViewHitAreas.size(); ++i)
    if (insideArea(kViewHitAreas[i], point)) return static_cast<int>(i);
  return AREA_NONE_HIT;
}

void OnEditPanelMouse(HWND window, UINT message, POINT point) {
  EditViewState& v = editView();
  if (v.animation != 0) return;
  switch (message) {
    case WM_LBUTTONDOWN: pressOnView(window, point); break;
    case WM_MOUSEMOVE:
      if (v.dragging && v.pointerArea == AREA_WAVEFORM && !viewBusy()) dragTo(point.x);
      break;
    case WM_LBUTTONUP: releaseOnView(point); break;
    case WM_LBUTTONDBLCLK:
      if (v.spp != 0 && insideArea(kWaveArea, point)) postViewCommand(CMD_SELECT_ALL);
      break;
    case WM_RBUTTONDOWN: {
      const Document* doc = currentWave();
      if (v.spp != 0 && !v.dragging && doc && doc->selStart != kNoSelection) postViewCommand(CMD_SELECT_NONE);
      break;
    }
    default: break;
  }
}

void MarkAtPlayPosition() {
  EditViewState& v = editView();
  Document* doc = currentWave();
  if (!doc) return;
  const int index = currentDocumentIndex();
  const LONG position = playPosition();
  ClientDc dc(v.pro);
  if (!v.marking) {
    if (v.bandRight >= v.bandLeft) setBand(dc, 0, -1);
    SetDocumentSelection(index, position, position);
    v.marking = TRUE;
    return;
  }
  const bool endInView = doc->selEnd >= v.start && doc->selEnd <= v.end;
  if (position >= doc->selEnd + v.spp && endInView) {
    bandTo(dc, *doc, position);
    SetDocumentSelection(index, doc->selStart, std::min(position, currentFrames() - 1));
  }
  v.marking = FALSE;
}

void ExtendMark(LONG position) {
  EditViewState& v = editView();
  Document* doc = currentWave();
  if (!doc || !v.marking) return;
  SetDocumentSelection(currentDocumentIndex(), doc->selStart, std::min(position, currentFrames() - 1));
  ClientDc dc(v.pro);
  EraseCursorColumn(dc, TRUE);
  bandTo(dc, *doc, position);
  DrawPlayCursor(dc, position);
}

void EndMarking() {
  EditViewState& v = editView();
  Document* doc = currentWave();
  if (v.marking && doc && doc->selEnd < doc->selStart) SetDocumentSelection(currentDocumentIndex(), kNoSelection, doc->selEnd);
  v.marking = FALSE;
  redrawSelectionReadout();
}

void MovePositionLine(LONG position) {
  if (!editView().open) return;
  EraseCursorColumn(0, TRUE);
  DrawPlayCursor(0, position);
}

void TrackPlayPosition() {
  if (!editView().open || !currentWave()) return;
  MovePositionLine(playPosition());
}

}  // namespace wavedeck
