// Dialogs from Win16 DLGTEMPLATE bytes: the dialog window, its font and dialog units, the
// controls in template order, WM_SETFONT to each and WM_INITDIALOG with its focus rule.
#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/dialogtemplate.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/resources.h"
#include "platform/user/dialogs/dialogcreate.h"
#include "platform/user/dialogs/dialogstate.h"
#include "platform/user/menus/menus.h"
#include "platform/user/window.h"

#include <algorithm>
#include <string>

namespace px::user {

namespace {

// Fallback units used when a dialog has no font or measuring fails; also what GetDialogBaseUnits
// reports.
constexpr SIZE kSystemBaseUnits{8, 16};
constexpr int kScreenDpi = 96;

int scaled(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  // Rounds half away from zero: scaled(5, 6, 4) is (30+2)/4 = 8 and scaled(-5, 6, 4) is -8. The
  // denominator must not be zero.
  return static_cast<int>(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

// Dialog fonts are bold, as in Windows 3.1.
HFONT makeDialogFont(const DialogDescription& d, int weight = FW_BOLD) {
  // Points become pixels at 96 dpi, negated so the size is matched against character height: 8
  // points is 8*96/72 = 10.67, rounded to 11, giving -11.
  const int height = -scaled(d.pointSize, kScreenDpi, 72);
  return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, d.faceName.c_str());
}

// Average character width and height of a font, as Windows measures dialog base units. The
// regular weight of the dialog's face is measured: the bitmap faces of Windows 3.1 were no
// wider in bold, so an 8-point "MS Sans Serif" dialog keeps its 6 x 13 units here too.
SIZE measureBaseUnits(HFONT font) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const HDC dc = CreateCompatibleDC(0);
  if (!dc) return kSystemBaseUnits;
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE units = kSystemBaseUnits;
  if (const TEXTMETRIC* tm = gdi::layoutMetricsOf(dc)) {
    // The extent of 52 letters divided by 26 is twice the average width, then halved with
    // rounding: 312 pixels gives 12, then (12+1)/2 = 6.
    const int width = LOWORD(static_cast<LPARAM>(GetTextExtent(dc, kAlphabet, 52)));
    units.cx = (width / 26 + 1) / 2;
    units.cy = tm->tmHeight;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  // A zero or negative measurement falls back to the system units.
  if (units.cx <= 0 || units.cy <= 0) return kSystemBaseUnits;
  return units;
}

RECT dialogUnitsToPixels(short x, short y, short cx, short cy, SIZE units) {
  const int left = scaled(x, units.cx, 4);
  const int top = scaled(y, units.cy, 8);
  // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
  // base height. With 6 x 13 units, x = 10 becomes 15 and y = 8 becomes 13. Width and height are
  // scaled separately from the origin, so each is rounded by itself.
  return RECT{left, top, left + scaled(cx, units.cx, 4), top + scaled(cy, units.cy, 8)};
}

std::string itemText(const NameOrOrdinal& text) {
  // An ordinal text becomes "#" and its number.
  if (text.ordinal) return "#" + std::to_string(*text.ordinal);
  return text.name;
}

// A top-level dialog that would pass an edge of the screen is moved in by as little as it
// takes to lie wholly on it; one that fits stays where its template put it, and so does one
// larger than the screen along that axis (no place would show it whole).
int keptAlong(int from, int size, int screen) {
  // On a 640-pixel screen a 200-pixel dialog at 500 moves to 440, one at -20 moves to 0, and one
  // 700 pixels wide stays at its position.
  if (size > screen) return from;
  return std::max(0, std::min(from, screen - size));
}

RECT keptOnScreen(const RECT& r) {
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  const int left = keptAlong(r.left, width, GetSystemMetrics(SM_CXSCREEN));
  const int top = keptAlong(r.top, height, GetSystemMetrics(SM_CYSCREEN));
  return RECT{left, top, left + width, top + height};
}

struct Placement {
  RECT window;
  HWND parent = 0;
};

Placement placeDialog(const DialogDescription& d, DWORD style, DWORD exStyle, SIZE units, HWND owner, bool hasMenu) {
  // The template gives the client rectangle; the non-client insets (frame, caption, menu) grow it
  // into the window rectangle. Child dialogs keep parent coordinates and are not clamped to the
  // screen, and DS_ABSALIGN leaves popup coordinates as screen coordinates.
  const RECT client = dialogUnitsToPixels(d.x, d.y, d.cx, d.cy, units);
  const RECT insets = nonClientInsetsFor(style, exStyle, hasMenu);
  RECT r{client.left - insets.left, client.top - insets.top, client.right + insets.right,
         client.bottom + insets.bottom};
  // A popup dialog's position is relative to its owner's client area.
  if (!(style & WS_CHILD) && !(style & DS_ABSALIGN) && owner) {
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    OffsetRect(&r, origin.x, origin.y);
  }
  if (!(style & WS_CHILD)) r = keptOnScreen(r);
  return Placement{r, owner};
}

void logCreationFailure(const std::string& name, const std::string& why) {
  px::eventLog().add("dialog.error", {{"template", name}, {"error", why}});
}

HWND createControls(HWND dialog, HINSTANCE instance, const DialogDescription& d, DialogData& data) {
  for (const DialogItemDescription& item : d.items) {
    const RECT r = dialogUnitsToPixels(item.x, item.y, item.cx, item.cy, data.baseUnits);
    const std::string text = itemText(item.text);
    void* creation = item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data());
    // WS_CHILD is forced and WS_POPUP removed whatever the template says; the item id goes in as
    // the child id.
    const HWND control = CreateWindowEx(WS_EX_NOPARENTNOTIFY, item.className.c_str(), text.c_str(),
                                        (item.style | WS_CHILD) & ~WS_POPUP, r.left, r.top, r.right - r.left,
                                        r.bottom - r.top, dialog, item.id, instance, creation);
    if (!control) {
      logCreationFailure(data.templateName, "control class " + item.className + " id " + std::to_string(item.id));
      // The first failure stops the loop. The caller's DestroyWindow on the dialog takes away the
      // controls already made.
      return 0;
    }
    // Every control gets the dialog's bold font, without a redraw.
    if (data.font) SendMessage(control, WM_SETFONT, data.font, FALSE);
    // The first control reporting DLGC_DEFPUSHBUTTON becomes the default, unless a default id is
    // already recorded.
    if (!data.hasDefaultId && (dialogCode(control) & DLGC_DEFPUSHBUTTON)) {
      data.defaultId = item.id;
      data.hasDefaultId = true;
    }
  }
  return dialog;
}

}  // namespace

SIZE systemDialogBaseUnits() { return kSystemBaseUnits; }

HWND createDialogFromTemplate(const DialogRequest& request) {
  // Order matters: the font is made first because the base units size the window. The registry
  // entry and procedure token exist only after CreateWindowEx, so messages during window creation
  // get just DefWindowProc.
  if (px::failures().shouldFail("user.dialog")) return 0;
  std::string error;
  const auto parsed = parseDialogTemplate(request.bytes, &error);
  if (!parsed) {
    logCreationFailure(request.name, error);
    return 0;
  }
  const DialogDescription& d = *parsed;
  ensureDialogClass();

  DialogData data;
  data.templateName = request.name;
  data.owner = request.owner;
  data.modal = request.modal;
  if ((d.style & DS_SETFONT) && !d.faceName.empty()) {
    data.font = makeDialogFont(d);
    // The bold font is kept for the dialog and its controls. A regular-weight copy is measured for
    // the units and then deleted.
    if (const HFONT regular = makeDialogFont(d, FW_NORMAL)) {
      data.baseUnits = measureBaseUnits(regular);
      DeleteObject(regular);
    }
  }
  // WS_VISIBLE is removed so the dialog stays hidden through control creation and WM_INITDIALOG;
  // only a modeless template asking for it is shown at the end.
  const DWORD style = d.style & ~WS_VISIBLE;
  const DWORD exStyle = (d.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
  HMENU menu = 0;
  // A menu is loaded only for a non-child dialog whose template names one, by ordinal or by name.
  if (!(style & WS_CHILD) && (d.menu.ordinal || !d.menu.name.empty()))
    menu = d.menu.ordinal ? LoadMenu(request.instance, MAKEINTRESOURCE(*d.menu.ordinal))
                          : LoadMenu(request.instance, d.menu.name.c_str());
  const Placement place = placeDialog(d, style, exStyle, data.baseUnits, request.owner, menu != 0);
  const std::string className = d.className.empty() ? kDialogClassName : d.className;
  const HWND dialog = CreateWindowEx(exStyle, className.c_str(), d.caption.c_str(), style, place.window.left,
                                     place.window.top, place.window.right - place.window.left,
                                     place.window.bottom - place.window.top, place.parent,
                                     (style & WS_CHILD) ? 0 : menu, request.instance, nullptr);
  if (!dialog) {
    logCreationFailure(request.name, "dialog class " + className);
    if (data.font) DeleteObject(data.font);
    if (menu) DestroyMenu(menu);
    return 0;
  }
  DialogData& kept = dialogRegistry().dialogs[dialog] = data;
  SetWindowLong(dialog, DWL_DLGPROC, dialogProcToken(request.proc));
  if (kept.font) SendMessage(dialog, WM_SETFONT, kept.font, FALSE);
  if (!createControls(dialog, request.instance, d, kept)) {
    // DestroyWindow reaches WM_NCDESTROY, where onDestroyed deletes the font and erases the
    // registry entry.
    DestroyWindow(dialog);
    return 0;
  }
  const HWND first = GetNextDlgTabItem(dialog, 0, FALSE);
  // wParam is the first tab stop. A nonzero answer asks for it to get the focus; when it was 0, it
  // is looked up again. A zero answer leaves the focus wherever the dialog procedure put it.
  if (SendMessage(dialog, WM_INITDIALOG, first, request.param) && IsWindow(dialog)) {
    const HWND target = first ? first : GetNextDlgTabItem(dialog, 0, FALSE);
    if (target && IsWindow(target)) focusDialogControl(dialog, target);
  }
  // The dialog procedure may have destroyed the dialog while handling WM_INITDIALOG.
  if (!IsWindow(dialog)) return 0;
  // The focus the dialog starts with comes back when it is activated (shown).
  if (DialogData* made = dialogData(dialog); made && GetFocus() && IsChild(dialog, GetFocus()))
    made->savedFocus = GetFocus();
  if ((d.style & WS_VISIBLE) && !request.modal) ShowWindow(dialog, SW_SHOWNORMAL);
  return dialog;
}

std::string templateLabel(LPCSTR name) {
  // A null name gives an empty label, and an integer id gives "#" and its number.
  if (!name) return "";
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(RESOURCE_ID(name));
  return name;
}

}  // namespace px::user

using namespace px::user;

void MapDialogRect(HWND dialog, RECT* rect) {
  if (!rect || !IsWindow(dialog)) return;
  // Uses the same formula as creation, with the dialog's own units, so rectangles match its
  // controls.
  const SIZE units = dialogBaseUnits(dialog);
  rect->left = scaled(rect->left, units.cx, 4);
  rect->right = scaled(rect->right, units.cx, 4);
  rect->top = scaled(rect->top, units.cy, 8);
  rect->bottom = scaled(rect->bottom, units.cy, 8);
}

DWORD GetDialogBaseUnits() {
  // Always the system units, never those of a dialog's font.
  const SIZE units = systemDialogBaseUnits();
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(units.cx), static_cast<WORD>(units.cy)));
}

namespace px::user {

SIZE dialogBaseUnits(HWND dialog) {
  const DialogData* data = dialogData(dialog);
  // A window with no registry entry gets the system units.
  return data ? data->baseUnits : systemDialogBaseUnits();
}

}  // namespace px::user
