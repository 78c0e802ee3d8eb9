/*
 * Creates, hands out again and releases device contexts, and maps their coordinates. A Dc's pen,
 * brush and font are tracked as use counts. setState counts the new state in before counting the
 * old one out, SaveDC counts a copy in, and RestoreDC and releaseDc count saved copies out. An
 * object therefore stays counted while any current or saved state holds it. dcSurface picks the
 * screen, the memory DC's selected bitmap, or nothing for an information DC. dcClip meets the
 * owner's clip with the surface bounds and the program's clip. Points go from logical to surface
 * coordinates through window and viewport origins and extents, rounding in scaled.
 */
#include "platform/gdi/dc.h"

#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/screen.h"

#include <cmath>

namespace px::gdi {

namespace {

// Only the three object handles carry use counts; colours, modes and mapping do not.
void useState(const DcState& state, void (*use)(HGDIOBJ)) {
  use(state.pen);
  use(state.brush);
  use(state.font);
}

DcState defaultState() {
  DcState state;
  state.pen = GetStockObject(BLACK_PEN);
  state.brush = GetStockObject(WHITE_BRUSH);
  state.font = GetStockObject(SYSTEM_FONT);
  return state;
}

void setState(Dc& dc, DcState next) {
  // Adding before dropping means an object held by both the old and new state is never counted
  // down to zero in between.
  useState(next, addUse);
  useState(dc.state, dropUse);
  dc.state = std::move(next);
}

HDC allocateDc(DcKind kind, HWND window, POINT origin, Region clip) {
  auto dc = std::make_unique<Dc>();
  dc->kind = kind;
  dc->window = window;
  dc->origin = origin;
  dc->targetClip = std::move(clip);
  // The raw pointer is taken before the unique_ptr is moved into the handle table. State objects
  // are counted only if a handle was actually allocated.
  Dc* raw = dc.get();
  const HDC hdc = handles().allocate(HandleType::Dc, std::move(dc));
  if (hdc != 0) setState(*raw, defaultState());
  return hdc;
}

void releaseDc(HDC hdc, Dc& dc) {
  // An empty DcState holds no objects, so this drops the current pen, brush and font uses without
  // adding any.
  setState(dc, DcState{});
  for (const DcState& saved : dc.saved) useState(saved, dropUse);
  dc.saved.clear();
  // The selected bitmap's use was added when it was selected, so it is dropped here.
  if (dc.bitmap != 0) dropUse(dc.bitmap);
  handles().release(hdc, HandleType::Dc);
}

long long scaled(long long value, int numerator, int denominator) {
  // Rounds half away from zero. Example: 5 * 1 / 2 gives (5 + 1) / 2 = 3 and -5 gives (-5 - 1) / 2
  // = -3. A zero denominator leaves the value unscaled.
  if (denominator == 0) return value;
  const long long product = value * numerator;
  return product >= 0 ? (product + std::abs(denominator) / 2) / denominator
                      : (product - std::abs(denominator) / 2) / denominator;
}

Region screenRegion() { return Region(RECT{0, 0, kScreenWidth, kScreenHeight}); }

}  // namespace

HDC createDeviceContext(const DcTarget& target) {
  return allocateDc(DcKind::Screen, target.window, target.origin, target.clip);
}

bool updateDeviceContext(HDC hdc, const DcTarget& target) {
  Dc* dc = findDc(hdc, "updateDeviceContext");
  // Only screen DCs are retargeted; memory and information DCs are refused.
  if (dc == nullptr || dc->kind != DcKind::Screen) return false;
  dc->origin = target.origin;
  dc->targetClip = target.clip;
  dc->window = target.window;
  // The program's clip was in the old target's device units, so it is dropped.
  dc->state.clip.reset();
  return true;
}

bool resetDeviceContext(HDC hdc) {
  Dc* dc = findDc(hdc, "resetDeviceContext");
  if (dc == nullptr) return false;
  // Saved states go before the reset, so their uses are not left counted.
  for (const DcState& saved : dc->saved) useState(saved, dropUse);
  dc->saved.clear();
  setState(*dc, defaultState());
  return true;
}

bool destroyDeviceContext(HDC hdc) {
  Dc* dc = findDc(hdc, "destroyDeviceContext");
  if (dc == nullptr) return false;
  releaseDc(hdc, *dc);
  return true;
}

HWND deviceContextWindow(HDC hdc) {
  const Dc* dc = findDc(hdc);
  return dc ? dc->window : 0;
}

Surface* dcSurface(const Dc& dc) {
  switch (dc.kind) {
    case DcKind::Screen: return &screen();
    case DcKind::Memory: {
      // A memory DC whose bitmap handle no longer resolves has no surface.
      BitmapObject* bitmap = findBitmap(dc.bitmap);
      return bitmap ? &bitmap->surface : nullptr;
    }
    case DcKind::Info: return nullptr;
  }
  return nullptr;
}

namespace {

// Adds the program's clip, which lies in device coordinates: the clip so far is met there, so
// only the part of the program's clip that matters is copied.
Region withOwnClip(const Dc& dc, Region clip) {
  // The program's clip is stored relative to the DC origin. Shifting by -origin puts the clip in
  // that space for the intersection, and the shift back returns it to surface coordinates.
  // Example: with origin (100, 50), surface x 100..200 is met as 0..100.
  if (!dc.state.clip || clip.empty()) return clip;
  clip.offset(-dc.origin.x, -dc.origin.y);
  clip = clip.intersected(*dc.state.clip);
  clip.offset(dc.origin.x, dc.origin.y);
  return clip;
}

}  // namespace

Region dcClip(const Dc& dc) {
  const Surface* surface = dcSurface(dc);
  if (surface == nullptr) return {};
  return withOwnClip(dc, dc.targetClip.intersected(surface->bounds()));
}

Region dcClip(const Dc& dc, const RECT& within) {
  const Surface* surface = dcSurface(dc);
  if (surface == nullptr) return {};
  // `within` is cut to the surface bounds before the owner's clip, so only that part is kept.
  return withOwnClip(dc, dc.targetClip.intersected(intersectRects(within, surface->bounds())));
}

int scaleX(const Dc& dc, int logicalWidth) {
  // Scales by viewport extent over window extent. Example: viewport 2 and window 1 turn a width of
  // 10 into 20.
  return static_cast<int>(scaled(logicalWidth, dc.state.viewportExt.cx, dc.state.windowExt.cx));
}

int scaleY(const Dc& dc, int logicalHeight) {
  return static_cast<int>(scaled(logicalHeight, dc.state.viewportExt.cy, dc.state.windowExt.cy));
}

POINT toSurfaceScaled(const Dc& dc, int x, int y) {
  const DcState& s = dc.state;
  return POINT{scaleX(dc, x - s.windowOrg.x) + s.viewportOrg.x + dc.origin.x,
               scaleY(dc, y - s.windowOrg.y) + s.viewportOrg.y + dc.origin.y};
}

POINT toLogical(const Dc& dc, int x, int y) {
  const DcState& s = dc.state;
  // Differences are taken as long long so that multiplying by the window extent in scaled does not
  // overflow int.
  const long long dx = x - dc.origin.x - s.viewportOrg.x;
  const long long dy = y - dc.origin.y - s.viewportOrg.y;
  return POINT{static_cast<int>(scaled(dx, s.windowExt.cx, s.viewportExt.cx)) + s.windowOrg.x,
               static_cast<int>(scaled(dy, s.windowExt.cy, s.viewportExt.cy)) + s.windowOrg.y};
}

POINT brushOrigin(const Dc& dc) {
  return POINT{dc.origin.x + dc.state.brushOrg.x, dc.origin.y + dc.state.brushOrg.y};
}

void addUse(HGDIOBJ object) {
  if (GdiObject* o = findGdiObject(object)) ++o->selections;
}

void dropUse(HGDIOBJ object) {
  // Counts never go below zero, so extra drops have no effect.
  if (GdiObject* o = findGdiObject(object); o && o->selections > 0) --o->selections;
}

// x goes in the low word and y in the high word, each cut to 16 bits.
DWORD packPoint(int x, int y) { return static_cast<DWORD>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))); }

}  // namespace px::gdi

using namespace px;
using namespace px::gdi;

HDC CreateCompatibleDC(HDC hdc) {
  if (hdc != 0 && findDc(hdc, "CreateCompatibleDC") == nullptr) return 0;
  // The 0x7FFF square only bounds the owner's clip; dcClip meets it with the selected bitmap's
  // bounds.
  const HDC memory = allocateDc(DcKind::Memory, 0, POINT{}, Region(RECT{0, 0, 0x7FFF, 0x7FFF}));
  Dc* dc = findDc(memory);
  if (dc == nullptr) return 0;
  // A fresh memory DC holds a 1 x 1 monochrome bitmap of its own.
  dc->bitmap = makeBitmap(Surface(1, 1, true, kWhitePixel));
  // Kept apart from bitmap so that DeleteDC can release this bitmap even after another has been
  // selected.
  dc->defaultBitmap = dc->bitmap;
  BitmapObject* bitmap = findBitmap(dc->bitmap);
  if (bitmap == nullptr) {
    // If the default bitmap cannot be found, the half-made DC is released so that no handle is
    // left behind.
    releaseDc(memory, *dc);
    return 0;
  }
  // Marked stock, and counted as in use by the DC that selects it.
  bitmap->stock = true;
  addUse(dc->bitmap);
  return memory;
}

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
  return allocateDc(DcKind::Screen, 0, POINT{}, screenRegion());
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
  return allocateDc(DcKind::Info, 0, POINT{}, screenRegion());
}

BOOL DeleteDC(HDC hdc) {
  Dc* dc = findDc(hdc, "DeleteDC");
  if (dc == nullptr) return FALSE;
  // A DC tied to a window is refused here and left as it is.
  if (dc->window != 0) return FALSE;  // window DCs go back through ReleaseDC
  const HBITMAP defaultBitmap = dc->defaultBitmap;
  releaseDc(hdc, *dc);
  // releaseDc has already dropped the DC's use of its selected bitmap; the default bitmap's handle
  // is freed after that.
  if (defaultBitmap != 0) handles().release(defaultBitmap, HandleType::Bitmap);
  return TRUE;
}

int SaveDC(HDC hdc) {
  Dc* dc = findDc(hdc, "SaveDC");
  if (dc == nullptr) return 0;
  useState(dc->state, addUse);
  // The state copy adds one use per object. The return is the new depth, starting at 1.
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDc) {
  Dc* dc = findDc(hdc, "RestoreDC");
  if (dc == nullptr) return FALSE;
  const int depth = static_cast<int>(dc->saved.size());
  // A negative value counts back from the newest state: with depth 3, -1 is level 3 and -3 is
  // level 1. Zero or an out-of-range level fails.
  const int level = savedDc < 0 ? depth + 1 + savedDc : savedDc;
  if (level < 1 || level > depth) return FALSE;
  // States saved above the chosen level are discarded, and their uses dropped.
  while (static_cast<int>(dc->saved.size()) > level) {
    useState(dc->saved.back(), dropUse);
    dc->saved.pop_back();
  }
  DcState restored = std::move(dc->saved.back());
  dc->saved.pop_back();
  // setState counts the restored objects in and the current ones out. The use that SaveDC added
  // for the saved copy is then dropped, leaving one use per object for the live state.
  setState(*dc, restored);
  useState(restored, dropUse);
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  const Dc* dc = findDc(hdc, "GetDeviceCaps");
  if (dc == nullptr) return 0;
  const Surface* surface = dcSurface(*dc);
  const bool mono = surface != nullptr && surface->monochrome();
  switch (index) {
    // Fixed values independent of the DC.
    case HORZSIZE: return 208;
    case VERTSIZE: return 156;
    case HORZRES: return kScreenWidth;
    case VERTRES: return kScreenHeight;
    case BITSPIXEL: return mono ? 1 : 24;
    case PLANES: return 1;
    // A colour DC reports -1 colours.
    case NUMCOLORS: return mono ? 2 : -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
  }
}
