// The slide-out and slide-in of the view on timer 1001 of the main window: frames 1201-1206
// over the lower part of the panel, then a ring of growing outlines before the windows are
// made; closing restores the panel frame, draws shrinking rings and the frames backwards.
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/editview/view_internal.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"

#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

namespace wavedeck {

using namespace editview_detail;

namespace {

constexpr WORD kLastOpenFrameStep = 6;
constexpr WORD kFinalStep = 7;
constexpr int kOpenRings = 70;
constexpr int kCloseRings = 72;

// Strips of the panel background that the close animation puts back around the view:
// destination x, y, width, height, then the source point in bitmap 1023.
struct PanelStrip {
  int x, y, width, height, srcX, srcY;
};
constexpr PanelStrip kFrameStrips[] = {
    {70, 7, 3, 100, 70, 7},    {70, 47, 3, 102, 70, 10}, {70, 7, 324, 3, 70, 7},
    {390, 7, 4, 100, 390, 7}, {390, 47, 4, 102, 390, 11},
};
constexpr PanelStrip kOpeningStrip = {68, 118, 327, 8, 68, 110};
constexpr PanelStrip kSlideFrameRegion = {kSlideFrameAt.x, kSlideFrameAt.y, kSlideFrameWidth, kSlideFrameHeight,
                                kSlideFrameAt.x, kSlideFrameAt.y};

void blitStrip(HDC dc, HBITMAP bitmap, const PanelStrip& s) {
  HDC source = CreateCompatibleDC(dc);
  if (!source) return;
  const HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(dc, s.x, s.y, s.width, s.height, source, s.srcX, s.srcY, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

HBITMAP panelBackgroundBitmap() { return panel().bitmaps[BMP_BACKGROUND]; }

// Frame 1201-1206 at (62, 124).
void blitSlideFrame(HDC dc, int id) {
  const HBITMAP frame = LoadBitmap(program().instance, MAKEINTRESOURCE(id));
  if (!frame) return;
  blitStrip(dc, frame, PanelStrip{kSlideFrameAt.x, kSlideFrameAt.y, kSlideFrameWidth, kSlideFrameHeight, 0, 0});
  DeleteObject(frame);
}

// What the delay loop after each ring did: a short pause that only slows the rings down.
void ringPause() {
  const int ms = editView().ringPauseMs;
  if (ms <= 0) return;
  const DWORD begin = GetTickCount();
  while (GetTickCount() - begin < static_cast<DWORD>(ms)) {
  }
}

void growingRings(HDC dc) {
  const HPEN pen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
  const HGDIOBJ old = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(WHITE_PEN));
  MoveTo(dc, 144, 80);
  for (int i = 0; i < kOpenRings; ++i) {
    LineTo(dc, 320 + i, 80 - i);
    LineTo(dc, 320 + i, 80 + i);
    LineTo(dc, 144 - i, 80 + i);
    LineTo(dc, 144 - i, 79 - i);
    ringPause();
  }
  SelectObject(dc, old);
  if (pen) DeleteObject(pen);
}

void shrinkingRings(HDC dc) {
  const HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  MoveTo(dc, 73, 10);
  for (int i = 0; i < kCloseRings; ++i) {
    LineTo(dc, 390 - i, i + 10);
    LineTo(dc, 390 - i, 148 - i);
    LineTo(dc, i + 73, 148 - i);
    LineTo(dc, i + 73, i + 11);
    ringPause();
  }
  SelectObject(dc, old);
}

void stopAnimationTimer() { KillTimer(program().mainWindow, kAnimationTimerId); }

}  // namespace

void StartOpenAnimation() {
  EditViewState& v = editView();
  if (v.open || v.animation != 0) return;
  const Document* doc = currentDocument();
  if (doc && doc->kind == DOC_WAVE && !viewTakesFormat(WaveBufferFormat(doc->buffer))) return;
  v.openStep = 0;
  v.animation = 1;
  SetTimer(program().mainWindow, kAnimationTimerId, kAnimationStepMs, nullptr);
}

void StartCloseAnimation() {
  EditViewState& v = editView();
  if (!v.open || v.animation != 0) return;
  {
    ClientDc dc(program().mainWindow);
    for (const PanelStrip& strip : kFrameStrips) blitStrip(dc, panelBackgroundBitmap(), strip);
  }
  v.closeStep = 0;
  v.animation = -1;
  SetTimer(program().mainWindow, kAnimationTimerId, kAnimationStepMs, nullptr);
}

void StepOpenAnimation() {
  EditViewState& v = editView();
  const HWND main = program().mainWindow;
  ++v.openStep;
  if (v.openStep <= kLastOpenFrameStep) {
    ClientDc dc(main);
    if (v.openStep == 1) blitStrip(dc, panelBackgroundBitmap(), kOpeningStrip);
    blitSlideFrame(dc, kSlideFrameFirstId - 1 + v.openStep);
    return;
  }
  stopAnimationTimer();
  {
    ClientDc dc(main);
    growingRings(dc);
  }
  const BOOL made = CreateEditPanel();
  v.animation = 0;
  // A view that could not be made leaves the panel as it was.
  if (!made) InvalidateRect(main, nullptr, FALSE);
}

void StepCloseAnimation() {
  EditViewState& v = editView();
  const HWND main = program().mainWindow;
  ++v.closeStep;
  if (v.closeStep < kFinalStep) {
    ClientDc dc(main);
    if (v.closeStep == 1) shrinkingRings(dc);
    else blitSlideFrame(dc, kSlideFrameFirstId + kSlideFrameCount - v.closeStep);
    return;
  }
  {
    ClientDc dc(main);
    blitStrip(dc, panelBackgroundBitmap(), kSlideFrameRegion);
  }
  stopAnimationTimer();
  DestroyEditPanel();
  v.animation = 0;
}

void OnAnimationTimer() {
  const EditViewState& v = editView();
  if (v.animation == 1) StepOpenAnimation();
  else if (v.animation == -1) StepCloseAnimation();
}

}  // namespace wavedeck
