// Drawing steps with the shared objects, for the controls. After the last UIUNREGISTER the
// shared handles are 0; a step that finds its object 0 is skipped instead of drawing with a
// deleted handle.
#pragma once

#include "platform/core/types.h"

namespace zvui {

// Copies a width x height face of a shared bitmap, from (sourceX, 0), to (x, y) of `hdc`.
// FALSE (nothing drawn) when the bitmap is 0 or the copy fails.
BOOL drawSharedBitmap(HDC hdc, HBITMAP bitmap, int x, int y, int sourceX, int width, int height);

// Selects a shared pen, font or brush into `hdc`: the previous object, or 0 (nothing
// selected) when the shared object is 0.
HGDIOBJ selectSharedObject(HDC hdc, HGDIOBJ object);

// Fills a rectangle with a shared brush; FALSE (nothing drawn) when the brush is 0.
BOOL fillWithSharedBrush(HDC hdc, const RECT& rect, HBRUSH brush);

}  // namespace zvui
