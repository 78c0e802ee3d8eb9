// The edit view's state and the small helpers its files share.
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/editview/view_internal.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"

#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cctype>

namespace wavedeck {

// Every helper of the view reads and writes the same EditViewState through this accessor, so a
// change made by one file is seen by the others.
EditViewState& editView() { return perCopy<EditViewState>(); }

BOOL EditViewIsOpen() { return editView().open; }
BOOL EditViewIsSliding() { return editView().animation != 0; }
BOOL EditViewIsMarking() { return editView().marking; }
BOOL EditViewIsDragging() { return editView().open && editView().dragging; }
// A picture needs all three: the view open, a scale of frames per column set, and the stale flag
// clear.
BOOL EditViewHasPicture() {
  const EditViewState& v = editView();
  return v.open && v.spp != 0 && !v.stale;
}
// Answers 0 while the view is closed, so callers never get the handle that releaseViewObjects has
// destroyed.
HWND EditViewWindow() { return editView().open ? editView().pro : 0; }

// A negative pause is stored as zero.
void SetAnimationRingPause(int milliseconds) { editView().ringPauseMs = std::max(0, milliseconds); }

}  // namespace wavedeck

namespace wavedeck::editview_detail {

// Answers null for a document of any other kind, so the two helpers below give 0 frames and a
// zeroed format then.
Document* currentWave() {
  Document* doc = currentDocument();
  return doc && doc->kind == DOC_WAVE ? doc : nullptr;
}

LONG currentFrames() {
  const Document* doc = currentWave();
  return doc ? static_cast<LONG>(WaveBufferFrames(doc->buffer)) : 0;
}

PCMWAVEFORMAT currentFormat() {
  const Document* doc = currentWave();
  return doc ? WaveBufferFormat(doc->buffer) : PCMWAVEFORMAT{};
}

bool viewTakesFormat(const PCMWAVEFORMAT& format) { return EffectTakesFormat(format, AREA_NONE); }

HBRUSH viewGreyBrush() { return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)); }

// Each char goes through unsigned char, because passing a negative char value to std::tolower is
// undefined.
std::string lowerCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool viewBusy() { return program().playing || program().recording; }

// Frames from the view's first frame divided by frames per column, truncated; with start 1000 and
// spp 50, frame 1149 gives column 2. The result is relative to the wave area (add kColumnX for an
// x), and a scale of zero or less answers 0 instead of dividing.
int columnOf(LONG frame) {
  const EditViewState& v = editView();
  if (v.spp <= 0) return 0;
  return static_cast<int>((frame - v.start) / v.spp);
}

// The inverse of columnOf: with start 1000 and spp 50, x = kColumnX + 2 gives frame 1100, the
// first frame of column 2; with spp 0 every x gives start.
LONG frameAt(int x) { return editView().start + static_cast<LONG>(x - kColumnX) * editView().spp; }

// A null window gets no DC, and the destructor then releases nothing.
ClientDc::ClientDc(HWND window) : window_(window), dc_(window ? GetDC(window) : 0) {}
ClientDc::~ClientDc() {
  if (dc_) ReleaseDC(window_, dc_);
}

// A given DC is used as it is; only when none is given is Pro's DC borrowed, and owned_ makes the
// destructor release just that borrowed one.
ProDc::ProDc(HDC given) : dc_(given), owned_(false) {
  if (!dc_ && editView().pro) {
    dc_ = GetDC(editView().pro);
    owned_ = dc_ != 0;
  }
}
ProDc::~ProDc() {
  if (owned_) ReleaseDC(editView().pro, dc_);
}

}  // namespace wavedeck::editview_detail
