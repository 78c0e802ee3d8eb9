// Making and tearing down the view's windows and objects, "Pro"'s window procedure, and what
// other parts of the recorder ask of the view after edits, loads and changes of document.
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/editview/view_internal.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

namespace wavedeck {

using namespace editview_detail;

namespace {

// WS_CLIPCHILDREN keeps Pro's own painting out of the areas of its readout and menu children.
constexpr DWORD kViewChildStyle = WS_CHILD | WS_CLIPCHILDREN;

// Children with no title and no id, placed and sized by the ViewPlace.
HWND makeViewWindow(const char* className, const ViewPlace& place, HWND parent) {
  return CreateWindow(className, nullptr, kViewChildStyle, place.x, place.y, place.width, place.height, parent, 0,
                      program().instance, nullptr);
}

// The handle is zeroed after deletion so a second release of the same object does nothing.
template <typename Handle>
void deleteViewObject(Handle& object) {
  if (object) DeleteObject(object);
  object = 0;
}

// Everything CreateEditPanel makes, released in reverse order (whatever was made).
void releaseViewObjects() {
  // Every handle is zeroed after it goes, which is what CreateEditPanel's failure paths rely on:
  // they call this with only some objects made.
  EditViewState& v = editView();
  for (HWND* window : {&v.ruler, &v.selection, &v.info, &v.menuBar}) {
    if (*window) DestroyWindow(*window);
    *window = 0;
  }
  if (v.pro) DestroyWindow(v.pro);
  v.pro = 0;
  deleteViewObject(v.greyPen);
  deleteViewObject(v.bluePen);
  deleteViewObject(v.redPen);
  deleteViewObject(v.background);
  if (v.peakRead) GlobalFree(v.peakRead);
  v.peakRead = 0;
  if (v.peakTable) GlobalFree(v.peakTable);
  v.peakTable = 0;
  v.peakEntries = 0;
  // These values mean no position line (cursorColumn -1) and no inverted band (bandRight below
  // bandLeft), matching a view with nothing drawn.
  v.cursorColumn = -1;
  v.bandLeft = 0;
  v.bandRight = -1;
  v.dragging = FALSE;
  v.marking = FALSE;
}

// Only the three readouts; Pro and its menu bar are left as they are.
void showReadouts(int show) {
  EditViewState& v = editView();
  for (HWND window : {v.info, v.selection, v.ruler})
    if (window) ShowWindow(window, show);
}

// The front panel's minutes and seconds as the view leaves them.
void keepPanelTime() {
  // The position in whole seconds split into minutes and seconds: 3,087,000 frames at 44100 per
  // second is 70 s, shown 1:10. A non-wave document, a zero rate or a position of 0 or less gives
  // 0:00; with no document the panel is left unchanged.
  EditViewState& v = editView();
  const Document* doc = currentDocument();
  if (!doc) return;
  long seconds = 0;
  const DWORD rate = WaveBufferFormat(doc->buffer).wf.nSamplesPerSec;
  if (doc->kind == DOC_WAVE && rate != 0 && doc->position > 0) seconds = doc->position / static_cast<LONG>(rate);
  v.panelMinutes = static_cast<std::int16_t>(seconds / 60);
  v.panelSeconds = static_cast<std::int16_t>(seconds % 60);
  panel().shownMinutes = v.panelMinutes;
  panel().shownSeconds = v.panelSeconds;
}

// The position cut to its whole second when the front panel shows another second.
void alignPositionToPanelTime(Document& doc) {
  // With 44100 frames per second a position of 100000 lies in second 2; if the panel shows 0:03
  // the position becomes 88200, else it stays. A zero rate returns before any division.
  const DWORD rate = WaveBufferFormat(doc.buffer).wf.nSamplesPerSec;
  if (rate == 0) return;
  const LONG perSecond = static_cast<LONG>(rate);
  const long panelSeconds = panel().shownMinutes * 60L + panel().shownSeconds;
  if (panelSeconds != doc.position / perSecond) doc.position = doc.position / perSecond * perSecond;
}

// FALSE skips erasing the background, which WM_PAINT covers with the bitmap anyway.
void invalidateView() {
  const EditViewState& v = editView();
  for (HWND window : {v.pro, v.info, v.selection, v.ruler})
    if (window) InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

namespace editview_detail {

// Only the wave area and the ruler strip are invalidated, and UpdateWindow paints them at once
// instead of waiting for the message queue.
void repaintWaveAndRuler() {
  const EditViewState& v = editView();
  if (v.pro) {
    InvalidateRect(v.pro, &kWaveArea, FALSE);
    UpdateWindow(v.pro);
  }
  if (v.ruler) {
    InvalidateRect(v.ruler, &kRulerStrip, FALSE);
    UpdateWindow(v.ruler);
  }
}

}  // namespace editview_detail

// Each object is made only when the one before it was, so after the first failure the rest stay 0
// and releaseViewObjects frees just what exists. An already open view answers 1 without making
// anything.
BOOL CreateEditPanel() {
  EditViewState& v = editView();
  if (v.open) return 1;
  const HINSTANCE instance = program().instance;
  // One zeroed peak entry for each column of the view.
  v.peakTable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kViewColumns * sizeof(PeakEntry));
  if (v.peakTable) v.peakRead = GlobalAlloc(GMEM_MOVEABLE, kPeakReadBytes);
  if (v.peakRead) v.background = LoadBitmap(instance, MAKEINTRESOURCE(kEditBackgroundBitmapId));
  if (v.background) v.redPen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  if (v.redPen) v.bluePen = CreatePen(PS_SOLID, 1, RGB(0, 0, 128));
  if (v.bluePen) v.greyPen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
  if (v.greyPen) v.pro = makeViewWindow("Pro", kProPlace, program().mainWindow);
  if (v.pro) v.menuBar = makeViewWindow("ProMenu", kProMenuPlace, v.pro);
  if (!v.menuBar) {
    releaseViewObjects();
    return 0;
  }
  // The scale is cleared before the fit; if it stays 0 no peak table is built and the view opens
  // without a waveform, while a failed build closes everything.
  if (Document* doc = currentWave()) {
    v.spp = 0;
    SetViewRange(VIEW_FIT);
    if (v.spp != 0 && !BuildPeakTable()) {
      releaseViewObjects();
      return 0;
    }
    alignPositionToPanelTime(*doc);
  }
  // If a readout cannot be made, open is cleared again below before the release, so the view is
  // never left marked open with missing windows.
  v.open = TRUE;
  ShowWindow(v.pro, SW_SHOW);
  UpdateWindow(v.pro);
  ShowWindow(v.menuBar, SW_SHOW);
  UpdateWindow(v.menuBar);
  v.info = makeViewWindow("ProInfo", kProInfoPlace, v.pro);
  if (v.info) v.selection = makeViewWindow("ProSel", kProSelPlace, v.pro);
  if (v.selection) v.ruler = makeViewWindow("ProHInd", kProHIndPlace, v.pro);
  if (!v.ruler) {
    v.open = FALSE;
    releaseViewObjects();
    return 0;
  }
  // The readouts are made hidden and shown only when there is a document.
  if (currentDocument()) showReadouts(SW_SHOW);
  return 1;
}

void DestroyEditPanel() {
  EditViewState& v = editView();
  // A running slide is stopped even when the view is not open, which is why this comes before the
  // open check.
  if (v.animation != 0) {
    KillTimer(program().mainWindow, kAnimationTimerId);
    v.animation = 0;
    InvalidateRect(program().mainWindow, nullptr, FALSE);
  }
  if (!v.open) return;
  v.open = FALSE;
  releaseViewObjects();
  // The panel time is taken after the release so the panel shows the position the view leaves
  // behind.
  keepPanelTime();
  v.stale = TRUE;
}

// The fit and peak rebuild of CreateEditPanel for an open view; a failed BuildPeakTable is not
// acted on here, and every window is repainted either way.
void RefreshEditView() {
  EditViewState& v = editView();
  if (!v.open || !currentWave()) return;
  v.spp = 0;
  SetViewRange(VIEW_FIT);
  if (v.spp != 0) BuildPeakTable();
  invalidateView();
}

void RedrawEditViewSelection() {
  if (editView().open) invalidateView();
}

// With no document the view stays open with its readouts hidden; a non-wave document or a format
// EffectTakesFormat refuses (it shows an error box) closes the view; otherwise the view is
// refitted.
void EditViewFollowDocument() {
  if (!editView().open) return;
  const Document* doc = currentDocument();
  if (!doc) {
    showReadouts(SW_HIDE);
    invalidateView();
    return;
  }
  if (doc->kind != DOC_WAVE || !viewTakesFormat(WaveBufferFormat(doc->buffer))) {
    DestroyEditPanel();
    return;
  }
  showReadouts(SW_SHOW);
  RefreshEditView();
}

LRESULT OnProMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The coordinates are taken as signed shorts so a mouse point left of or above the window stays
  // negative.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_PAINT: PaintEditPanel(hwnd); return 0;
    case WM_TIMER:
      // Any timer other than the step-forward one steps back.
      if (wParam == kStepForwardTimerId) StepPositionForward();
      else StepPositionBack();
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: OnEditPanelMouse(hwnd, message, point); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace wavedeck
