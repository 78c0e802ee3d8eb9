// Colours, modes and the mapping from logical to device units.
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"

#include <utility>

using namespace px::gdi;

namespace {

// Looks up the DC, stores the new value and returns the previous one. For an unknown handle it
// returns `failed` and changes nothing. Every setter below that stores a single field goes through
// it.
template <typename T>
T exchangeField(HDC hdc, const char* api, T DcState::*field, T value, T failed) {
  Dc* dc = findDc(hdc, api);
  if (dc == nullptr) return failed;
  return std::exchange(dc->state.*field, value);
}

// Returns the field of a known DC, or `failed` when the handle is unknown.
template <typename T>
T readField(HDC hdc, const char* api, T DcState::*field, T failed) {
  const Dc* dc = findDc(hdc, api);
  return dc ? dc->state.*field : failed;
}

// Returns the previous point packed into a DWORD, or 0 for an unknown DC.
DWORD exchangePoint(HDC hdc, const char* api, POINT DcState::*field, int x, int y) {
  Dc* dc = findDc(hdc, api);
  if (dc == nullptr) return 0;
  const POINT old = std::exchange(dc->state.*field, POINT{x, y});
  return packPoint(old.x, old.y);
}

// A zero extent is refused with 0. In the fixed modes nothing is stored, but the current extent is
// still returned.
DWORD exchangeSize(HDC hdc, const char* api, SIZE DcState::*field, int cx, int cy) {
  Dc* dc = findDc(hdc, api);
  if (dc == nullptr || cx == 0 || cy == 0) return 0;
  const SIZE old = dc->state.*field;
  // Only the scalable modes take extents.
  if (dc->state.mapMode == MM_ISOTROPIC || dc->state.mapMode == MM_ANISOTROPIC) dc->state.*field = SIZE{cx, cy};
  return packPoint(old.cx, old.cy);
}

// Extents of the fixed metric modes for a 640 x 480 screen of 208 x 156 mm.
void setModeExtents(DcState& s, int mode) {
  // The two programmable modes keep the extents they find (a metafile played into a box the
  // container has set up relies on it).
  if (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC) return;
  // With 208 x 156 mm mapped onto 640 x 480 pixels, MM_LOMETRIC gets 2080 x 1560. MM_LOENGLISH
  // gets 208000 / 254 = 818 wide, and MM_TWIPS gets 2995200 / 254 = 11792 wide, truncated by
  // integer division.
  const int mmX = 208;
  const int mmY = 156;
  switch (mode) {
    case MM_LOMETRIC: s.windowExt = {mmX * 10, mmY * 10}; break;
    case MM_HIMETRIC: s.windowExt = {mmX * 100, mmY * 100}; break;
    case MM_LOENGLISH: s.windowExt = {mmX * 1000 / 254, mmY * 1000 / 254}; break;
    case MM_HIENGLISH: s.windowExt = {mmX * 10000 / 254, mmY * 10000 / 254}; break;
    case MM_TWIPS: s.windowExt = {mmX * 14400 / 254, mmY * 14400 / 254}; break;
    // MM_TEXT lands here, as does any other mode reaching this switch.
    default: s.windowExt = {1, 1}; break;
  }
  if (mode == MM_TEXT) {
    s.viewportExt = {1, 1};
  } else {
    // The negative height makes logical y grow upward in the metric modes.
    s.viewportExt = {640, -480};
  }
}

}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  // Only the low 24 bits of the colour are kept. An unknown DC gives CLR_INVALID.
  return exchangeField(hdc, "SetTextColor", &DcState::textColor, color & 0xFFFFFF, CLR_INVALID);
}
COLORREF GetTextColor(HDC hdc) { return readField(hdc, "GetTextColor", &DcState::textColor, COLORREF{0}); }
COLORREF SetBkColor(HDC hdc, COLORREF color) {
  return exchangeField(hdc, "SetBkColor", &DcState::bkColor, color & 0xFFFFFF, CLR_INVALID);
}
COLORREF GetBkColor(HDC hdc) { return readField(hdc, "GetBkColor", &DcState::bkColor, COLORREF{0}); }

int SetBkMode(HDC hdc, int mode) {
  // An invalid mode returns 0 without looking up the DC, the same result an unknown DC gives.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return exchangeField(hdc, "SetBkMode", &DcState::bkMode, mode, 0);
}
int GetBkMode(HDC hdc) { return readField(hdc, "GetBkMode", &DcState::bkMode, 0); }

int SetROP2(HDC hdc, int mode) {
  // Only modes from R2_BLACK to R2_WHITE are accepted.
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  return exchangeField(hdc, "SetROP2", &DcState::rop2, mode, 0);
}
int GetROP2(HDC hdc) { return readField(hdc, "GetROP2", &DcState::rop2, 0); }

int SetPolyFillMode(HDC hdc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return exchangeField(hdc, "SetPolyFillMode", &DcState::polyFillMode, mode, 0);
}

int SetStretchBltMode(HDC hdc, int mode) {
  if (mode < BLACKONWHITE || mode > COLORONCOLOR) return 0;
  return exchangeField(hdc, "SetStretchBltMode", &DcState::stretchMode, mode, 0);
}

UINT SetTextAlign(HDC hdc, UINT align) { return exchangeField(hdc, "SetTextAlign", &DcState::textAlign, align, UINT{0}); }
UINT GetTextAlign(HDC hdc) { return readField(hdc, "GetTextAlign", &DcState::textAlign, UINT{0}); }

int SetMapMode(HDC hdc, int mode) {
  // The record is written before the DC is looked up or the mode checked.
  recordWords(hdc, MetaRecord::SetMapMode, {static_cast<std::int16_t>(mode)});
  Dc* dc = findDc(hdc, "SetMapMode");
  if (dc == nullptr || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  const int old = std::exchange(dc->state.mapMode, mode);
  // Switching resets the extents for the fixed modes, while the two programmable modes keep the
  // ones already set.
  setModeExtents(dc->state, mode);
  return old;
}
int GetMapMode(HDC hdc) { return readField(hdc, "GetMapMode", &DcState::mapMode, 0); }

namespace {

// A metafile DC records its mapping calls (y first, as the format stores them).
void recordPoint(HDC hdc, MetaRecord function, int x, int y) {
  // Both values are cut to 16 bits when recorded.
  recordWords(hdc, function, {static_cast<std::int16_t>(y), static_cast<std::int16_t>(x)});
}

}  // namespace

DWORD SetWindowOrg(HDC hdc, int x, int y) {
  recordPoint(hdc, MetaRecord::SetWindowOrg, x, y);
  return exchangePoint(hdc, "SetWindowOrg", &DcState::windowOrg, x, y);
}
DWORD SetViewportOrg(HDC hdc, int x, int y) {
  recordPoint(hdc, MetaRecord::SetViewportOrg, x, y);
  return exchangePoint(hdc, "SetViewportOrg", &DcState::viewportOrg, x, y);
}
// The brush origin is applied without being recorded.
DWORD SetBrushOrg(HDC hdc, int x, int y) { return exchangePoint(hdc, "SetBrushOrg", &DcState::brushOrg, x, y); }
DWORD SetWindowExt(HDC hdc, int x, int y) {
  recordPoint(hdc, MetaRecord::SetWindowExt, x, y);
  return exchangeSize(hdc, "SetWindowExt", &DcState::windowExt, x, y);
}
DWORD SetViewportExt(HDC hdc, int x, int y) {
  recordPoint(hdc, MetaRecord::SetViewportExt, x, y);
  return exchangeSize(hdc, "SetViewportExt", &DcState::viewportExt, x, y);
}

DWORD GetWindowOrg(HDC hdc) {
  const POINT p = readField(hdc, "GetWindowOrg", &DcState::windowOrg, POINT{});
  return packPoint(p.x, p.y);
}
DWORD GetViewportOrg(HDC hdc) {
  const POINT p = readField(hdc, "GetViewportOrg", &DcState::viewportOrg, POINT{});
  return packPoint(p.x, p.y);
}
DWORD GetBrushOrg(HDC hdc) {
  const POINT p = readField(hdc, "GetBrushOrg", &DcState::brushOrg, POINT{});
  return packPoint(p.x, p.y);
}
// Returns the DC's device origin packed into a DWORD, or 0 for an unknown DC.
DWORD GetDCOrg(HDC hdc) {
  const Dc* dc = findDc(hdc, "GetDCOrg");
  return dc ? packPoint(dc->origin.x, dc->origin.y) : 0;
}

// Device points are relative to the DC's origin, so the origin is added before converting from
// surface coordinates; LPtoDP subtracts it again. A count of zero or less changes nothing and
// still returns TRUE.
BOOL DPtoLP(HDC hdc, POINT* points, int count) {
  const Dc* dc = findDc(hdc, "DPtoLP");
  if (dc == nullptr || points == nullptr) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = toLogical(*dc, points[i].x + dc->origin.x, points[i].y + dc->origin.y);
  return TRUE;
}

BOOL LPtoDP(HDC hdc, POINT* points, int count) {
  const Dc* dc = findDc(hdc, "LPtoDP");
  if (dc == nullptr || points == nullptr) return FALSE;
  for (int i = 0; i < count; ++i) {
    const POINT p = toSurface(*dc, points[i].x, points[i].y);
    points[i] = POINT{p.x - dc->origin.x, p.y - dc->origin.y};
  }
  return TRUE;
}

// When the DC has no surface, the colour only makes the round trip through a pixel value.
COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  const Dc* dc = findDc(hdc, "GetNearestColor");
  if (dc == nullptr) return CLR_INVALID;
  const Surface* surface = dcSurface(*dc);
  const Pixel p = pixelFromColor(color);
  return colorFromPixel(surface ? surface->deviceColor(p) : p);
}
