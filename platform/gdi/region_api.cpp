// Region handles and the DC's clip region.
#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/paint.h"

using namespace px;
using namespace px::gdi;

namespace {

// Hands a new RegionObject holding the region to the handle table, which owns it from then on, and
// returns the handle it allocates.
HRGN addRegion(Region region) {
  auto object = std::make_unique<RegionObject>();
  object->region = std::move(region);
  return handles().allocate(HandleType::Region, std::move(object));
}

// Unlisted modes become Copy, but CombineRgn range-checks the mode and handles RGN_COPY itself
// before it gets here.
RegionOp regionOp(int mode) {
  switch (mode) {
    case RGN_AND: return RegionOp::And;
    case RGN_OR: return RegionOp::Or;
    case RGN_XOR: return RegionOp::Xor;
    case RGN_DIFF: return RegionOp::Diff;
    default: return RegionOp::Copy;
  }
}

// The region in device units from the DC origin, through which the program clips.
Region currentClip(const Dc& dc) {
  // With no clip selected the target's clip, held in surface coordinates, is moved back by the DC
  // origin: an origin of (100, 50) turns a target clip of (100, 50, 300, 250) into (0, 0, 200,
  // 200).
  if (dc.state.clip) return *dc.state.clip;
  Region whole = dc.targetClip;
  whole.offset(-dc.origin.x, -dc.origin.y);
  return whole;
}

// The stored clip is origin-relative; the kind returned is that of dcClip, the clip as drawing
// meets it, not of the region just stored.
int setClip(Dc& dc, Region clip) {
  dc.state.clip = std::move(clip);
  return regionKind(dcClip(dc));
}

// Maps the logical rectangle through the DC's mapping to the surface, then takes off the DC origin
// so it matches the origin-relative clip it is combined with.
RECT deviceRect(const Dc& dc, int left, int top, int right, int bottom) {
  RECT r = toSurfaceRect(dc, RECT{left, top, right, bottom});
  return RECT{r.left - dc.origin.x, r.top - dc.origin.y, r.right - dc.origin.x, r.bottom - dc.origin.y};
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) { return addRegion(Region(RECT{left, top, right, bottom})); }
HRGN CreateRectRgnIndirect(const RECT* rect) { return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : 0; }
HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return addRegion(Region::ellipse(RECT{left, top, right, bottom}));
}
HRGN CreateEllipticRgnIndirect(const RECT* rect) {
  return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

// The result is built as a new region before it is assigned, so dest may be the same handle as
// src1 or src2. src2 is looked up only for the combining modes, so RGN_COPY accepts any src2.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  RegionObject* d = findRegion(dest, "CombineRgn");
  const RegionObject* a = findRegion(src1, "CombineRgn");
  if (d == nullptr || a == nullptr || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    d->region = a->region;
  } else {
    const RegionObject* b = findRegion(src2, "CombineRgn");
    if (b == nullptr) return ERROR;
    d->region = a->region.combined(b->region, regionOp(mode));
  }
  return regionKind(d->region);
}

int OffsetRgn(HRGN region, int dx, int dy) {
  RegionObject* r = findRegion(region, "OffsetRgn");
  if (r == nullptr) return ERROR;
  r->region.offset(dx, dy);
  return regionKind(r->region);
}

void SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  if (RegionObject* r = findRegion(region, "SetRectRgn")) r->region = Region(RECT{left, top, right, bottom});
}

BOOL PtInRegion(HRGN region, int x, int y) {
  const RegionObject* r = findRegion(region, "PtInRegion");
  return r && r->region.contains(x, y) ? TRUE : FALSE;
}

// True on any overlap, not only when the whole rectangle lies in the region.
BOOL RectInRegion(HRGN region, const RECT* rect) {
  const RegionObject* r = findRegion(region, "RectInRegion");
  return r && rect && r->region.intersects(*rect) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* rect) {
  const RegionObject* r = findRegion(region, "GetRgnBox");
  if (r == nullptr || rect == nullptr) return ERROR;
  *rect = r->region.bounds();
  return regionKind(r->region);
}

// Regions are kept in one canonical form, so member-wise equality of the bands is equality of the
// covered pixels.
BOOL EqualRgn(HRGN a, HRGN b) {
  const RegionObject* ra = findRegion(a, "EqualRgn");
  const RegionObject* rb = findRegion(b, "EqualRgn");
  if (ra == nullptr || rb == nullptr) return ERROR;
  return ra->region == rb->region ? TRUE : FALSE;
}

// Region coordinates are logical units of an MM_TEXT DC, i.e. device units from its origin.
static Region surfaceRegion(const Dc& dc, const Region& region) {
  // Only a shift by where logical (0, 0) lands on the surface; the region's size is never scaled.
  Region r = region;
  const POINT at = toSurface(dc, 0, 0);
  r.offset(at.x, at.y);
  return r;
}

// Paints with PATCOPY whatever the DC's ROP2 mode.
BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  Drawable d = drawable(hdc, "FillRgn");
  const RegionObject* r = findRegion(region, "FillRgn");
  if (!d || r == nullptr || findBrush(brush, "FillRgn") == nullptr) return FALSE;
  fillArea(*d.surface, d.clip, surfaceRegion(*d.dc, r->region), brushInk(*d.dc, brush, *d.surface), kPatCopy);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN region) {
  const Dc* dc = findDc(hdc, "PaintRgn");
  // The DC's selected brush goes in as a handle, so FillRgn checks it like any other brush.
  return dc ? FillRgn(hdc, region, dc->state.brush) : FALSE;
}

BOOL InvertRgn(HDC hdc, HRGN region) {
  Drawable d = drawable(hdc, "InvertRgn");
  const RegionObject* r = findRegion(region, "InvertRgn");
  if (!d || r == nullptr) return FALSE;
  // DSTINVERT reads only the destination, so the ink given has no effect on the result.
  fillArea(*d.surface, d.clip, surfaceRegion(*d.dc, r->region), solidInk(0), ropTable(DSTINVERT));
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
  Drawable d = drawable(hdc, "FrameRgn");
  const RegionObject* r = findRegion(region, "FrameRgn");
  // A copy moved by each offset on the border of a box reaching width - 1 columns and height - 1
  // rows each way is intersected in, so inner keeps pixels whose neighbours at all those offsets
  // lie in the region. With width 2 and height 2 those are the eight pixels around each one.
  if (!d || r == nullptr || findBrush(brush, "FrameRgn") == nullptr || width < 1 || height < 1) return FALSE;
  Region inner = r->region;
  for (int dx = -width + 1; dx < width; ++dx) {
    for (const int dy : {-height + 1, height - 1}) {
      Region shifted = r->region;
      shifted.offset(dx, dy);
      inner = inner.intersected(shifted);
    }
  }
  for (int dy = -height + 1; dy < height; ++dy) {
    for (const int dx : {-width + 1, width - 1}) {
      Region shifted = r->region;
      shifted.offset(dx, dy);
      inner = inner.intersected(shifted);
    }
  }
  fillArea(*d.surface, d.clip, surfaceRegion(*d.dc, r->region.subtracted(inner)), brushInk(*d.dc, brush, *d.surface), kPatCopy);
  return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN region) {
  Dc* dc = findDc(hdc, "SelectClipRgn");
  if (dc == nullptr) return ERROR;
  // A null handle drops the selected clip, so the target's clip applies again.
  if (region == 0) {
    dc->state.clip.reset();
    return regionKind(dcClip(*dc));
  }
  const RegionObject* r = findRegion(region, "SelectClipRgn");
  if (r == nullptr) return ERROR;
  // The region is copied into the DC, so later changes to the handle, or deleting it, leave the
  // clip as it was.
  return setClip(*dc, r->region);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = findDc(hdc, "IntersectClipRect");
  if (dc == nullptr) return ERROR;
  // Starts from the current clip, which is the target's whole clip when none is selected, so the
  // result never reaches past it.
  return setClip(*dc, currentClip(*dc).intersected(deviceRect(*dc, left, top, right, bottom)));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = findDc(hdc, "ExcludeClipRect");
  if (dc == nullptr) return ERROR;
  return setClip(*dc, currentClip(*dc).subtracted(Region(deviceRect(*dc, left, top, right, bottom))));
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  Dc* dc = findDc(hdc, "OffsetClipRgn");
  if (dc == nullptr) return ERROR;
  Region clip = currentClip(*dc);
  // The offset is given in logical units and scaled to device units before the shift.
  clip.offset(scaleX(*dc, dx), scaleY(*dc, dy));
  return setClip(*dc, std::move(clip));
}

int GetClipBox(HDC hdc, RECT* rect) {
  const Dc* dc = findDc(hdc, "GetClipBox");
  if (dc == nullptr || rect == nullptr) return ERROR;
  const Region clip = dcClip(*dc);
  const RECT box = clip.bounds();
  const POINT a = toLogical(*dc, box.left, box.top);
  const POINT b = toLogical(*dc, box.right, box.bottom);
  *rect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return regionKind(clip);
}

BOOL PtVisible(HDC hdc, int x, int y) {
  const Dc* dc = findDc(hdc, "PtVisible");
  if (dc == nullptr) return FALSE;
  const POINT p = toSurface(*dc, x, y);
  return dcClip(*dc).contains(p.x, p.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
  const Dc* dc = findDc(hdc, "RectVisible");
  if (dc == nullptr || rect == nullptr) return FALSE;
  return dcClip(*dc).intersects(toSurfaceRect(*dc, *rect)) ? TRUE : FALSE;
}
