// Drawing a list box: the WM_CTLCOLOR background, each visible item (selected ones in the
// highlight colours, tabs expanded to the tab stops), the focus rectangle on the caret item;
// owner-drawn lists get WM_DRAWITEM per item instead.
#include "platform/gdi/font.h"
#include "platform/user/controls/common.h"
#include "platform/user/controls/draw.h"
#include "platform/user/controls/listbox.h"

#include <algorithm>

namespace px::user::controls {

namespace {

constexpr int kTextIndent = 2;
constexpr int kDefaultTabDialogUnits = 32;

// Tab stops in pixels: dialog units are quarters of the font's average character width.
int nextTabStop(HDC hdc, const ListState& s, int x) {
  const TEXTMETRIC* tm = gdi::layoutMetricsOf(hdc);
  const int quarter = std::max(1, tm == nullptr ? 0 : static_cast<int>(tm->tmAveCharWidth));
  auto pixels = [&](int units) { return units * quarter / 4; };
  for (int stop : s.tabStops)
    if (pixels(stop) > x) return pixels(stop);
  const int every = pixels(s.tabStops.size() == 1 ? s.tabStops[0] : kDefaultTabDialogUnits);
  return every > 0 ? (x / every + 1) * every : x;
}

void drawItemText(HDC hdc, HWND hwnd, const ListState& s, const std::string& text, int x, int y) {
  const bool tabs = (styleOf(hwnd) & LBS_USETABSTOPS) != 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t tab = tabs ? text.find('\t', start) : std::string::npos;
    const std::string part = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    if (!part.empty()) TextOut(hdc, x, y, part.c_str(), static_cast<int>(part.size()));
    if (tab == std::string::npos) break;
    x = kTextIndent - s.scrollX + nextTabStop(hdc, s, x + textWidth(hdc, part) - kTextIndent + s.scrollX);
    start = tab + 1;
  }
}

// The item that shows the focus: the caret item, or with no caret (nothing selected yet) the
// top one shown, where a key would start.
int focusItem(const ListState& s) { return s.caret >= 0 ? s.caret : s.top; }

void ownerDrawItem(HDC hdc, HWND hwnd, const ListState& s, int index, const RECT& r) {
  DRAWITEMSTRUCT dis;
  dis.CtlType = s.combo ? ODT_COMBOBOX : ODT_LISTBOX;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(s.combo ? s.combo : hwnd));
  dis.itemID = static_cast<UINT>(index);
  dis.itemAction = ODA_DRAWENTIRE;
  const ListItem& item = s.items[static_cast<std::size_t>(index)];
  dis.itemState = (item.selected ? ODS_SELECTED : 0) | (s.focus && index == focusItem(s) ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
  dis.hwndItem = hwnd;
  dis.hDC = hdc;
  dis.rcItem = r;
  dis.itemData = item.data;
  SendMessage(GetParent(s.combo ? s.combo : hwnd), WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

void drawItem(HDC hdc, HWND hwnd, const ListState& s, int index, const RECT& r, HBRUSH background) {
  const ListItem& item = s.items[static_cast<std::size_t>(index)];
  const COLORREF text = GetTextColor(hdc), back = GetBkColor(hdc);
  if (item.selected) {
    fillSolid(hdc, r, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
  } else {
    FillRect(hdc, &r, background);
  }
  drawItemText(hdc, hwnd, s, item.text, r.left + kTextIndent - s.scrollX, r.top);
  SetTextColor(hdc, text);
  SetBkColor(hdc, back);
  if (s.focus && index == focusItem(s)) DrawFocusRect(hdc, &r);
}

}  // namespace

void paintList(HWND list, const ListState& s) {
  Painting paint(list);
  const HDC hdc = paint.dc();
  RECT client;
  GetClientRect(list, &client);
  const HBRUSH background = askCtlColor(s.combo ? s.combo : list, hdc, CTLCOLOR_LISTBOX);
  if (!IsWindowEnabled(list)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  Selected font(hdc, fontOrSystem(s.font));
  SetBkMode(hdc, TRANSPARENT);
  const bool owner = (styleOf(list) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  int y = 0;
  for (int i = s.top; i < static_cast<int>(s.items.size()) && y < client.bottom; ++i, y += s.itemHeight) {
    const RECT r{0, y, client.right, y + s.itemHeight};
    if (owner) {
      FillRect(hdc, &r, background);
      ownerDrawItem(hdc, list, s, i, r);
    } else {
      drawItem(hdc, list, s, i, r, background);
    }
  }
  const RECT rest{0, y, client.right, client.bottom};
  if (rest.bottom > rest.top) FillRect(hdc, &rest, background);
}

}  // namespace px::user::controls
