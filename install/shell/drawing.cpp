// The dialogs' common look: placement, the etched help frame, the colour strip, the logo,
// the progress bar and the control colours.
#include "install/shell/dialogs.h"
#include "install/shell/shell.h"

#include "platform/gdi/gdi.h"
#include "platform/user/controls/controls.h"
#include "platform/user/paint.h"

#include <algorithm>
#include <array>

namespace install::shell {

namespace {

constexpr COLORREF kDarkGrey = RGB(112, 112, 112);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
// Width in pixels of each column of the colour strip.
constexpr int kStripColumn = 4;

// A pen of one colour selected for a scope.
class PenInUse {
 public:
  // Members are initialised in declaration order, so pen_ exists before it is selected; the
  // destructor puts the old object back first, because the pen must not be deleted while selected.
  PenInUse(HDC dc, COLORREF colour) : dc_(dc), pen_(CreatePen(PS_SOLID, 1, colour)), old_(SelectObject(dc, pen_)) {}
  ~PenInUse() {
    SelectObject(dc_, old_);
    DeleteObject(pen_);
  }
  PenInUse(const PenInUse&) = delete;
  PenInUse& operator=(const PenInUse&) = delete;
  void line(int x1, int y1, int x2, int y2) const {
    MoveTo(dc_, x1, y1);
    LineTo(dc_, x2, y2);
  }

 private:
  HDC dc_;
  HPEN pen_;
  HGDIOBJ old_;
};

// Dark lines on the top and left inside the control and white ones on the bottom and right give
// the etched look. The dark pen's scope ends before the white pen is made, so only one of the two
// is selected at a time; bottom_inset raises the bottom line.
void DrawFrameLines(HWND dialog, int control, HDC dc, int bottom_inset, bool with_top) {
  const RECT r = ControlRect(dialog, control);
  const int bottom = r.bottom - bottom_inset;
  {
    PenInUse dark(dc, kDarkGrey);
    dark.line(r.left + 8, r.top + 3, r.right - 7, r.top + 3);
    dark.line(r.left + 7, r.top + 4, r.left + 7, bottom);
  }
  PenInUse white(dc, kWhite);
  if (with_top) white.line(r.left, r.top, r.right, r.top);
  white.line(r.left + 8, bottom, r.right - 7, bottom);
  white.line(r.right - 7, r.top + 4, r.right - 7, bottom);
}

// Linear blend of each channel, with the position clamped to [start, end]; an empty or reversed
// range yields the end colour. Blue to cyan halfway through 0..100 gives green 255 * 50 / 100 =
// 127.
COLORREF Blend(COLORREF from, COLORREF to, int position, int start, int end) {
  if (end <= start) return to;
  const int span = end - start;
  const int at = std::clamp(position - start, 0, span);
  const auto channel = [&](int shift) {
    const int a = static_cast<int>((from >> shift) & 0xFF);
    const int b = static_cast<int>((to >> shift) & 0xFF);
    return static_cast<COLORREF>(a + (b - a) * at / span) << shift;
  };
  return channel(0) | channel(8) | channel(16);
}

}  // namespace

// The control's screen rectangle mapped into the dialog's client area; a missing control gives an
// all-zero rectangle.
RECT ControlRect(HWND dialog, int control) {
  RECT r{};
  const HWND item = GetDlgItem(dialog, control);
  if (!item) return r;
  GetWindowRect(item, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  MapWindowPoints(0, dialog, corners, 2);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

std::string PathText(HWND dialog, int control) {
  constexpr int kPathChars = 255;
  std::array<char, kPathChars + 1> text{};
  // Longer text is cut at 255 characters; the zeroed buffer keeps it terminated.
  GetDlgItemText(dialog, control, text.data(), static_cast<int>(text.size()));
  return text.data();
}

// Left wins over right and top over bottom. Only when a flag is set is the origin kept at least 5
// from the screen's left and top, and pulled 5 inside a right or bottom edge it would pass. A 200
// x 100 window over a 640 x 480 parent at 0,0 with flags 1 | 4 gets centre 160,80 and origin
// 60,30.
POINT PlacedOrigin(const RECT& parent, int width, int height, UINT flags) {
  const int parent_width = parent.right - parent.left;
  const int parent_height = parent.bottom - parent.top;
  int centre_x = parent.left + parent_width / 2;
  if (flags & 1) centre_x = parent.left + parent_width / 4;
  else if (flags & 2) centre_x = parent.left + 3 * parent_width / 4;
  int centre_y = parent.top + parent_height / 2;
  if (flags & 4) centre_y = parent.top + parent_height / 6;
  else if (flags & 8) centre_y = parent.top + 5 * parent_height / 6;
  POINT origin{centre_x - width / 2, centre_y - height / 2};
  if (flags != 0) {
    origin.x = std::max<int>(origin.x, 5);
    if (origin.x > parent.right - width) origin.x = parent.right - width - 5;
    origin.y = std::max<int>(origin.y, 5);
    if (origin.y > parent.bottom - height) origin.y = parent.bottom - height - 5;
  }
  return origin;
}

void PlaceWindow(HWND parent, HWND window, UINT flags) {
  RECT parent_rect{};
  if (parent) GetWindowRect(parent, &parent_rect);
  else parent_rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT own{};
  GetWindowRect(window, &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  const POINT origin = PlacedOrigin(parent_rect, width, height, flags);
  MoveWindow(window, origin.x, origin.y, width, height, TRUE);
}

void DrawEtchedFrame(HWND dialog, int control, HDC dc) { DrawFrameLines(dialog, control, dc, 2, true); }

void DrawEtchedFrameNoTop(HWND dialog, int control, HDC dc) { DrawFrameLines(dialog, control, dc, 4, false); }

// Since width_sum is left plus right, w / 2 is the control's centre. The strip runs blue, cyan,
// green and yellow, stays yellow up to just past the centre, then turns to red by strip_right - 4;
// with w = 400 cyan ends at 66, green at 116, and yellow spans 158 to 204.
COLORREF ColorBarColumn(int x, int width_sum, int strip_right) {
  constexpr COLORREF kBlue = RGB(0, 0, 255), kCyan = RGB(0, 255, 255), kGreen = RGB(0, 255, 0),
                     kYellow = RGB(255, 255, 0);
  const int w = width_sum;
  const int cyan_end = w / 8 + 16;
  const int green_end = w / 4 + 16;
  const int yellow_start = w / 2 - w / 8 + 8;
  const int yellow_end = w / 2 + 4;
  const int strip_start = 16;
  if (x < cyan_end) return Blend(kBlue, kCyan, x, strip_start, cyan_end);
  if (x < green_end) return Blend(kCyan, kGreen, x, cyan_end, green_end);
  if (x < yellow_start) return Blend(kGreen, kYellow, x, green_end, yellow_start);
  if (x < yellow_end) return kYellow;
  return Blend(kYellow, kRed, x, yellow_end, strip_right - 4);
}

void DrawColorBar(HWND dialog, int control, HDC dc) {
  const RECT r = ControlRect(dialog, control);
  // A strip 4 pixels high, 10 above the control's bottom and 16 in from each side.
  const int left = r.left + 16;
  const int right = r.right - 16;
  const int bottom = r.bottom - 10;
  const int top = bottom - 4;
  const int width_sum = r.left + r.right;
  {
    PenInUse black(dc, kBlack);
    // The null brush leaves the outline's inside unfilled for the columns that follow.
    const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, left - 1, top - 1, right + 1, bottom + 1);
    SelectObject(dc, old_brush);
  }
  for (int x = left; x < right; x += kStripColumn) {
    const HBRUSH brush = CreateSolidBrush(ColorBarColumn(x, width_sum, right));
    const RECT column{x, top, std::min(x + kStripColumn, right), bottom};
    FillRect(dc, &column, brush);
    DeleteObject(brush);
  }
}

void DrawBitmapCentred(HDC dc, const RECT& area, HBITMAP bitmap, HDC memory) {
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  // A caller's memory DC is reused and left alive; otherwise one is made here and deleted. The
  // bitmap keeps its own size, so one larger than the area spills past it.
  const HDC source = memory ? memory : CreateCompatibleDC(dc);
  const HGDIOBJ old = SelectObject(source, bitmap);
  const int x = area.left + (area.right - area.left - info.bmWidth) / 2;
  const int y = area.top + (area.bottom - area.top - info.bmHeight) / 2;
  BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  if (!memory) DeleteDC(source);
}

void DrawLogoIn(HDC dc, const RECT& area, HDC memory) {
  // Loaded on each call and freed after; without the resource nothing is drawn.
  const HBITMAP logo = LoadBitmap(Installer().instance, kLogoBitmap);
  if (!logo) return;
  DrawBitmapCentred(dc, area, logo, memory);
  DeleteObject(logo);
}

void DrawLogo(HWND dialog, int control, HDC dc, HDC memory) { DrawLogoIn(dc, ControlRect(dialog, control), memory); }

void DrawProgressBar(HWND dialog, HDC dc, int percent) {
  const RECT r = ControlRect(dialog, kProgressBar);
  {
    PenInUse dark(dc, kDarkGrey);
    dark.line(r.left + 1, r.top, r.right - 1, r.top);
    dark.line(r.left, r.top + 1, r.left, r.bottom - 1);
  }
  {
    PenInUse white(dc, kWhite);
    white.line(r.left + 1, r.bottom, r.right, r.bottom);
    white.line(r.right, r.top + 1, r.right, r.bottom);
  }
  if (percent <= 0) return;
  // For a width of 200 at 50 % the fill ends at left + 99; the red pen outlines the polygon in the
  // fill colour.
  const int x = r.left + (r.right - r.left) * percent / 100 - 1;
  const POINT corners[4] = {{r.left + 1, r.top + 1}, {x, r.top + 1}, {x, r.bottom - 1}, {r.left + 1, r.bottom - 1}};
  PenInUse red(dc, kRed);
  const HBRUSH brush = CreateSolidBrush(kRed);
  const HGDIOBJ old_brush = SelectObject(dc, brush);
  Polygon(dc, corners, 4);
  SelectObject(dc, old_brush);
  DeleteObject(brush);
}

void DrawDialogDecor(HWND dialog, int help_frame, HDC dc) {
  DrawEtchedFrame(dialog, help_frame, dc);
  DrawColorBar(dialog, kColorStrip, dc);
  DrawLogo(dialog, kLogo, dc);
}

void PaintDialogDecor(HWND dialog, int help_frame) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(dialog, &paint);
  DrawDialogDecor(dialog, help_frame, dc);
  EndPaint(dialog, &paint);
}

// List boxes get 0 and keep their default colours, and the dialog face gets the light grey stock
// brush. Every other control gets a transparent background and the same brush, and each type up to
// static, message boxes excepted, also gets black text.
LRESULT ControlColor(HDC dc, LPARAM lParam) {
  const int type = HIWORD(lParam);
  if (type == CTLCOLOR_LISTBOX) return 0;
  if (type == CTLCOLOR_DLG) return static_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
  SetBkMode(dc, TRANSPARENT);
  if (type != CTLCOLOR_MSGBOX && type <= CTLCOLOR_STATIC) SetTextColor(dc, kBlack);
  return static_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
}

std::string HelpKeyAt(HWND dialog, POINT cursor, std::span<const HelpArea> areas) {
  std::string key;
  for (const HelpArea& area : areas) {
    // Later areas win over earlier ones, so the whole dialog (0) belongs first and its controls
    // after; missing and hidden windows are skipped. Cursor and rectangles are both in screen
    // coordinates.
    const HWND window = area.control == 0 ? dialog : GetDlgItem(dialog, area.control);
    if (!window || !IsWindowVisible(window)) continue;
    RECT r{};
    GetWindowRect(window, &r);
    if (PtInRect(&r, cursor)) key = area.key;
  }
  return key;
}

void ShowHelpLine(HWND dialog, int help_line, std::span<const HelpArea> areas) {
  // Only the active dialog updates its help line.
  if (GetActiveWindow() != dialog) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  const std::string key = HelpKeyAt(dialog, cursor, areas);
  const std::string text = key.empty() ? " " : Installer().translate(key);
  SetDlgItemText(dialog, help_line, text.c_str());
}

}  // namespace install::shell
