/*
 * Keeps the shared capture record in library state: takeCapture sets it, dropCapture clears it,
 * forgetStaleCapture clears it when it stops matching the real capture, and the two queries read
 * it.
 */
#include "zvui/capture.h"

#include "zvui/library_state.h"

namespace zvui {

void forgetStaleCapture(HWND hwnd, UINT message) {
  CaptureRecord& c = library().capture;
  if (!c.captured) return;
  const bool ownerGoing = c.owner == hwnd && (message == WM_DESTROY || message == WM_CANCELMODE);
  if (ownerGoing || !IsWindow(c.owner) || GetCapture() != c.owner) dropCapture(c.owner);
}

void takeCapture(HWND owner) {
  SetCapture(owner);
  CaptureRecord& c = library().capture;
  c.captured = TRUE;
  c.owner = owner;
}

void dropCapture(HWND owner) {
  CaptureRecord& c = library().capture;
  c.captured = FALSE;
  c.owner = 0;
  // Releasing only when the owner still holds the mouse means that forgetting a stale record never
  // takes the capture from its new holder.
  if (owner && GetCapture() == owner) ReleaseCapture();
}

bool anyCaptured() { return library().capture.captured != FALSE; }

bool holdsCapture(HWND hwnd) {
  const CaptureRecord& c = library().capture;
  return c.captured && c.owner == hwnd;
}

}  // namespace zvui
