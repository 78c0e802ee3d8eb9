// The drawing library of the rack controls: bevelled edges and frames, tiled backgrounds,
// colour-keyed pictures, LED level bars and dot-matrix text, drawn with small pattern-copy
// rectangles of the skin's brushes so that the whole look follows the skin files. Every
// helper selects its own brushes or pens and puts back what was selected before; an empty
// brush (0) leaves the DC's brush in place.
//
// Coordinates are MM_TEXT pixels. In DrawFrame and DrawSpclFrame cx and cy are the right and
// bottom coordinates; in the other helpers width and height.
#pragma once

#include "platform/core/types.h"
#include "platform/gdi/gdi_types.h"

namespace rack {

// Every dot of a meter or a letter is 2 by 2 pixels.
inline constexpr int kDotSide_px = 2;

// Raised face edges of a button; run 1 = pressed.
void DrawKnob(HDC hdc, int px, int py, int cx, int cy, HBRUSH hFore, HBRUSH hShadow, int run);
// Four bands of width pix along (px, py)-(cx, cy) with hDk; the interior with hMed when given.
void DrawFrame(HDC hdc, int px, int py, int cx, int cy, int pix, HBRUSH hDk, HBRUSH hMed);
// DrawFrame without the bottom band.
void DrawSpclFrame(HDC hdc, int px, int py, int cx, int cy, int pix, HBRUSH hDk, HBRUSH hMed);
// A line from (sx, ey) to (ex, ey) with the pen.
void DrawSpclBottom(HDC hdc, int sx, int ex, int ey, HPEN pen);
// A button face picture: its pixels of red 0 with the skin's logo brush, centred
// horizontally, starting cy / 5 + 12 pixels above the bottom.
void DrawBitmap(HDC hdc, int px, int py, int cx, int cy, HBITMAP hBmp);
// Tiles the bitmap over the rectangle, anchored at its top-left.
void DrawBackgnd(HDC hdc, RECT gs, HBITMAP Backgnd);
// An LED bar of `value` out of `maxi` (0 counts as 1), dots from `alert` on with hAlert.
void DrawLevel(HDC hdc, int px, int py, int cx, int cy, int value, int alert, int maxi, HBRUSH hForeActive,
               HBRUSH hForeInActive, HBRUSH hAlert, int ramp);
// As DrawLevel; a vertical bar lights the rows between the centre row and the value row.
void DrawZerolineLevel(HDC hdc, int px, int py, int cx, int cy, int value, int alert, int maxi, HBRUSH hForeActive,
                       HBRUSH hForeInActive, HBRUSH hAlert, int ramp);
// Number characters of `letter` in 18-pixel cells (3-pixel dot pitch).
void DrawLetter(HDC hdc, int px, int py, int cx, int cy, const char* letter, int Number, HBRUSH hForeActive,
                HBRUSH hForeInactive);
// Number characters of `letter` in 12-pixel cells (2-pixel pitch: the dots touch).
void DrawSmallLetter(HDC hdc, int px, int py, int cx, int cy, const char* letter, int Number, HBRUSH hForeActive,
                     HBRUSH hForeInactive);
// A colour-keyed picture centred horizontally on px, top at py: red 255 with the skin's
// foreground, else green 255 with its shadow, else blue 255 with its logo brush.
void BitmapBlt(HDC hdc, int px, int py, HBITMAP hBmp);

}  // namespace rack
