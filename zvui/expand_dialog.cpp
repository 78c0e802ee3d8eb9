// Expandable dialogs: the full size kept as text in a marker static, the options area right of
// and below the marker disabled while collapsed, and the options button's arrows.
#include "zvui/library_state.h"
#include "zvui/zvui.h"

#include "platform/user/dialogs/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace zvui {

namespace {

// Longest marker or button text read. The marker text itself is 11 characters.
constexpr int kTextLimit = 100;
constexpr DWORD kRectangleStyleBit = 0x0004;
constexpr WORD kEnableBit = 0x8000;

std::string textOf(HWND hwnd) {
  char buffer[kTextLimit + 1] = {};
  GetWindowText(hwnd, buffer, kTextLimit + 1);
  return buffer;
}

// Stores the dialog's outer width and height in the marker, each masked to 16 bits and zero-padded
// to five digits: 600x400 becomes "00600 00400". Style bit 0x0004 is cleared from the marker
// before its text is set.
void saveSize(HWND dialog, HWND marker) {
  RECT r;
  GetWindowRect(dialog, &r);
  char text[24] = {};
  std::snprintf(text, sizeof text, "%05u %05u", static_cast<unsigned>(r.right - r.left) & 0xFFFFu,
                static_cast<unsigned>(r.bottom - r.top) & 0xFFFFu);
  SetWindowLong(marker, GWL_STYLE, GetWindowLong(marker, GWL_STYLE) & ~static_cast<LONG>(kRectangleStyleBit));
  SetWindowText(marker, text);
}

// Five digits from `at`; none when the text does not hold them there.
std::optional<int> fiveDigits(const std::string& text, std::size_t at) {
  // Guards the reads below, so a short text gives no value instead of reading past its end.
  if (text.size() < at + 5) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + 5; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The full size from a marker text laid out as "%05u %05u".
std::optional<SIZE> savedSize(const std::string& text) {
  // Anything but exactly "ddddd ddddd" yields no size, and expandTo then leaves the dialog as it
  // is.
  if (text.size() != 11 || text[5] != ' ') return std::nullopt;
  const std::optional<int> width = fiveDigits(text, 0);
  const std::optional<int> height = fiveDigits(text, 6);
  if (!width || !height) return std::nullopt;
  return SIZE{*width, *height};
}

// Keeps a dialog of `size` at `at` on the screen as expanding does.
int placeOnScreen(int at, int size, int screen) {
  // Positions that already fit stay unchanged. Otherwise the dialog is centred, but never placed
  // right of its old position or below 0. At 100 with size 600 on a 640 screen: min(20, 100) gives
  // 20. At -20: min(20, 0) gives 0.
  if (at < 0 || at + size > screen) at = std::max(0, std::min((screen - size) / 2, std::max(at, 0)));
  return at;
}

void expandTo(HWND dialog, HWND marker) {
  const std::optional<SIZE> size = savedSize(textOf(marker));
  if (!size) return;
  const LibraryState& lib = library();
  RECT r;
  GetWindowRect(dialog, &r);
  const int x = placeOnScreen(r.left, size->cx, lib.screenWidth_pixels);
  int y = placeOnScreen(r.top, size->cy, lib.screenHeight_pixels);
  // The dialog's bottom is also kept a caption height above the screen's bottom, without the top
  // going above 0.
  if (y + size->cy > lib.screenHeight_pixels - lib.captionHeight_pixels)
    y = std::max(0, lib.screenHeight_pixels - size->cy - lib.captionHeight_pixels);
  SetWindowPos(dialog, 0, x, y, size->cx, size->cy, SWP_NOZORDER);
}

void collapse(HWND dialog, HWND marker) {
  saveSize(dialog, marker);
  RECT d;
  RECT m;
  GetWindowRect(dialog, &d);
  GetWindowRect(marker, &m);
  // Keeps the top-left corner and resizes so the dialog ends at the marker's right edge and 5
  // pixels below its bottom, both measured from the dialog's screen corner.
  SetWindowPos(dialog, 0, 0, 0, m.right - d.left, m.bottom - d.top + 5, SWP_NOMOVE | SWP_NOZORDER);
  ShowWindow(marker, SW_HIDE);
}

// Strips every '<' and '>' first, so repeated toggles do not pile up arrows.
void turnArrows(HWND button, bool expand) {
  std::string rest;
  for (char c : textOf(button))
    if (c != '<' && c != '>') rest += c;
  const std::string caption = expand ? "<<" + rest : rest + ">>";
  SetWindowText(button, caption.c_str());
}

}  // namespace

}  // namespace zvui

void SAVEWINDOWSIZETOSTATICTEXT(HWND dialog, HWND marker) { zvui::saveSize(dialog, marker); }

void EXPANDDIALOGBOX(BOOL expand, HWND dialog, HWND marker, HWND button) {
  using namespace zvui;
  RECT m;
  GetWindowRect(marker, &m);
  // Packs the marker's bottom into 15 bits and the enable flag into the top bit. The right edge
  // takes the low word, so screen coordinates must fit in 15 and 16 bits.
  const WORD bottom = static_cast<WORD>(m.bottom & 0x7FFF) | (expand ? kEnableBit : 0);
  // Enables or disables children before resizing, using the marker's screen rectangle as it is
  // now.
  EnumChildWindows(dialog, ENABLECHILDRENINOPTIONAREA, MAKELONG(static_cast<WORD>(m.right), bottom));
  if (expand)
    expandTo(dialog, marker);
  else
    collapse(dialog, marker);
  // The arrows are only turned when a button is given.
  if (button) turnArrows(button, expand != FALSE);
}

BOOL ENABLECHILDRENINOPTIONAREA(HWND child, LPARAM lParam) {
  // The right edge is sign-extended back from its 16-bit form.
  const int markerRight = static_cast<short>(LOWORD(lParam));
  const WORD bottomWord = HIWORD(lParam);
  const bool enable = (bottomWord & zvui::kEnableBit) != 0;
  const int markerBottom = bottomWord & 0x7FFF;
  RECT r;
  GetWindowRect(child, &r);
  // A child counts as part of the options area if it reaches the marker's right or bottom edge.
  // The marker itself matches too. Children entirely above and left are left as they are.
  if (r.right >= markerRight || r.bottom >= markerBottom) EnableWindow(child, enable ? TRUE : FALSE);
  return TRUE;
}

void MOVEEXPANDEDDIALOGBOX(HWND dialog) {
  const zvui::LibraryState& lib = zvui::library();
  RECT r;
  GetWindowRect(dialog, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  // A dialog already fully on the screen is not moved.
  if (r.left >= 0 && r.top >= 0 && r.right <= lib.screenWidth_pixels && r.bottom <= lib.screenHeight_pixels) return;
  // Clamps each edge onto the screen. A dialog wider or taller than the screen ends with a
  // negative left or top.
  const int x = std::min(std::max(r.left, 0), lib.screenWidth_pixels - width);
  const int y = std::min(std::max(r.top, 0), lib.screenHeight_pixels - height);
  MoveWindow(dialog, x, y, width, height, TRUE);
}
