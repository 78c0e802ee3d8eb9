// Which frames the view shows: the range for fit, scroll and zoom to selection, and the zoom
// and scroll operations of the buttons and keys.
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/editview/view_internal.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/store/wave_store.h"

#include "platform/user/winuser.h"

#include <algorithm>

namespace wavedeck {

using namespace editview_detail;

namespace {

LONG columnsFor(LONG n, LONG d) { return n <= 0 ? 0 : (n + d - 1) / d; }

// The frames the view shows and how many a column holds.
struct ViewRange {
  LONG spp;
  LONG fit;
  LONG start;
  LONG end;
};

ViewRange rangeOf(const EditViewState& v) { return {v.spp, v.fit, v.start, v.end}; }

// The table is built again for the new range and, when that worked, the waveform and the ruler
// are painted. When it cannot be built (the buffer is open for playback, or a read fails) the
// view goes back to `before`, so that the mouse keeps mapping to the frames of the picture.
void rebuildAndRepaint(const ViewRange& before) {
  if (BuildPeakTable()) {
    repaintWaveAndRuler();
    return;
  }
  EditViewState& v = editView();
  v.spp = before.spp;
  v.fit = before.fit;
  v.start = before.start;
  v.end = before.end;
}

}  // namespace

void SetViewRange(int mode) {
  EditViewState& v = editView();
  const LONG frames = currentFrames();
  v.fit = columnsFor(frames, kViewColumns);
  if (v.spp == 0 || v.spp > v.fit) v.spp = v.fit;
  const LONG width = v.spp * kViewColumns;
  switch (mode) {
    case VIEW_FIT:
      if (v.spp == v.fit) {
        v.start = 0;
        v.end = frames > 0 ? std::min(frames - 1, width - 1) : 0;
      } else {
        v.end = v.start + width - 1;
        if (v.end > frames - 1) {
          v.end = frames - 1;
          v.start = std::max<LONG>(0, v.end - width + 1);
        }
      }
      break;
    case VIEW_SCROLL_LEFT:
      v.start = std::max<LONG>(0, v.start - width / 3);
      v.end = std::min(v.start + width - 1, frames - 1);
      break;
    case VIEW_SCROLL_RIGHT:
      v.end = std::min(v.end + width / 3, frames - 1);
      v.start = std::max<LONG>(0, v.end - width + 1);
      break;
    case VIEW_ZOOM_SELECTION: {
      const Document* doc = currentWave();
      if (!doc) break;
      v.start = doc->selStart;
      v.spp = columnsFor(doc->selEnd - doc->selStart + 1, kViewColumns);
      const LONG zoomed = v.spp * kViewColumns;
      v.end = v.start + zoomed - 1;
      if (v.end > frames - 1) {
        v.end = frames - 1;
        v.start = std::max<LONG>(0, v.end - zoomed + 1);
      }
      break;
    }
    default: break;
  }
}

void ZoomIn() {
  EditViewState& v = editView();
  if (!currentWave() || v.spp <= 1) return;
  const ViewRange before = rangeOf(v);
  v.spp = std::max<LONG>(1, v.spp / 5);
  SetViewRange(VIEW_FIT);
  rebuildAndRepaint(before);
}

void ZoomOut() {
  EditViewState& v = editView();
  if (!currentWave() || v.spp == v.fit) return;
  const ViewRange before = rangeOf(v);
  v.spp *= 5;
  SetViewRange(VIEW_FIT);
  rebuildAndRepaint(before);
}

void ScrollLeft() {
  EditViewState& v = editView();
  if (!currentWave() || v.spp == v.fit || v.start == 0) return;
  const ViewRange before = rangeOf(v);
  SetViewRange(VIEW_SCROLL_LEFT);
  rebuildAndRepaint(before);
}

void ScrollRight() {
  EditViewState& v = editView();
  if (!currentWave() || v.spp == v.fit || v.end + 1 >= currentFrames()) return;
  const ViewRange before = rangeOf(v);
  SetViewRange(VIEW_SCROLL_RIGHT);
  rebuildAndRepaint(before);
}

void ZoomToSelection() {
  EditViewState& v = editView();
  const Document* doc = currentWave();
  if (!doc || v.spp < 2 || doc->selStart == -1 || doc->selStart == doc->selEnd) return;
  const ViewRange before = rangeOf(v);
  SetViewRange(VIEW_ZOOM_SELECTION);
  rebuildAndRepaint(before);
}

}  // namespace wavedeck
