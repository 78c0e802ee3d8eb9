// Rectangle helpers.
#include "platform/user/winuser.h"

#include <algorithm>

void SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (rect) *rect = RECT{left, top, right, bottom};
}

void SetRectEmpty(RECT* rect) {
  if (rect) *rect = RECT{};
}

// A null pointer counts as empty, and so does a zero or negative width or height: {5,5,5,10} is
// empty because its right edge equals its left edge.
BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

BOOL PtInRect(const RECT* rect, POINT p) {
  // The left and top edges are inside and the right and bottom edges are not, so {0,0,10,10} holds
  // (0,0) and (9,9) but not (10,5); a null rect holds no point.
  return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

// Positive dx and dy grow the rect on both sides, so the width grows by 2*dx; negative values
// shrink it and can leave it empty.
void InflateRect(RECT* rect, int dx, int dy) {
  if (!rect) return;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
}

void OffsetRect(RECT* rect, int dx, int dy) {
  if (!rect) return;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
}

BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  // The overlap takes the larger left and top and the smaller right and bottom: {0,0,10,10} and
  // {5,5,20,20} give {5,5,10,10}.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
  if (r.left >= r.right || r.top >= r.bottom) {
    *dest = RECT{};
    return FALSE;
  }
  *dest = r;
  return TRUE;
}

BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  // An empty input is left out, so that it does not stretch the union towards its corner; two
  // empty inputs give a zeroed dest and FALSE.
  if (IsRectEmpty(a)) {
    *dest = IsRectEmpty(b) ? RECT{} : *b;
  } else if (IsRectEmpty(b)) {
    *dest = *a;
  } else {
    *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(dest);
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

void CopyRect(RECT* dest, const RECT* src) {
  if (dest && src) *dest = *src;
}
