// Device contexts: what a DC draws on, its clip and its state, and the hook through which the
// window manager hands out window, client, class and own DCs.
#pragma once

#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace px::gdi {

// Where a window DC draws: its origin and clip in screen coordinates and the window it
// belongs to (0 for the whole screen).
struct DcTarget {
  POINT origin;
  Region clip;
  HWND window = 0;
};

// A DC on the screen with default state. The window manager keeps it for class and own DCs
// (state then persists between uses) or deletes it when a common DC is released.
HDC createDeviceContext(const DcTarget& target);
// New origin and clip for a DC handed out again; the clip set by the program is dropped.
bool updateDeviceContext(HDC hdc, const DcTarget& target);
// Default objects, colours, modes and mapping again (a common DC at each GetDC).
bool resetDeviceContext(HDC hdc);
bool destroyDeviceContext(HDC hdc);
// The window a DC belongs to; 0 for screen and memory DCs.
HWND deviceContextWindow(HDC hdc);

enum class DcKind { Screen, Memory, Info };

// What SaveDC keeps.
struct DcState {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int polyFillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int mapMode = MM_TEXT;
  POINT windowOrg;
  SIZE windowExt{1, 1};
  POINT viewportOrg;
  SIZE viewportExt{1, 1};
  POINT brushOrg;
  POINT position;
  std::optional<Region> clip;  // set by the program, in device units from the DC origin
};

struct Dc : HandleObject {
  DcKind kind = DcKind::Screen;
  HWND window = 0;
  POINT origin;        // screen position of device (0, 0)
  Region targetClip;   // where the owner lets the DC draw, in surface coordinates
  HBITMAP bitmap = 0;         // memory DCs: the selected bitmap
  HBITMAP defaultBitmap = 0;  // memory DCs: the 1 x 1 monochrome bitmap they start with
  DcState state;
  std::vector<DcState> saved;
};

inline Dc* findDc(HDC hdc, std::string_view api = {}) { return handles().get<Dc>(hdc, HandleType::Dc, api); }

// The surface a DC draws on (nullptr for an information DC).
Surface* dcSurface(const Dc& dc);
// Where drawing lands, in surface coordinates: the owner's clip, the program's clip and the
// surface itself.
Region dcClip(const Dc& dc);
// The part of it inside `within` (surface coordinates), for a call that draws only there.
Region dcClip(const Dc& dc, const RECT& within);

// The same through the extents' scaling whatever they are: the general form.
POINT toSurfaceScaled(const Dc& dc, int x, int y);
// Logical to surface coordinates and back; sizes scale without the origin.
inline POINT toSurface(const Dc& dc, int x, int y) {
  const DcState& s = dc.state;
  // Equal extents (MM_TEXT and every mode left at one to one) scale nothing: the point only moves.
  if (s.windowExt.cx == s.viewportExt.cx && s.windowExt.cy == s.viewportExt.cy)
    return POINT{x - s.windowOrg.x + s.viewportOrg.x + dc.origin.x, y - s.windowOrg.y + s.viewportOrg.y + dc.origin.y};
  return toSurfaceScaled(dc, x, y);
}
POINT toLogical(const Dc& dc, int x, int y);
inline RECT toSurfaceRect(const Dc& dc, const RECT& logical) {
  const POINT a = toSurface(dc, logical.left, logical.top);
  const POINT b = toSurface(dc, logical.right, logical.bottom);
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}
int scaleX(const Dc& dc, int logicalWidth);
int scaleY(const Dc& dc, int logicalHeight);

// The brush origin in surface coordinates.
POINT brushOrigin(const Dc& dc);

// Counts object uses for DeleteObject's rule; stock objects are never counted out.
void addUse(HGDIOBJ object);
void dropUse(HGDIOBJ object);

DWORD packPoint(int x, int y);

}  // namespace px::gdi
