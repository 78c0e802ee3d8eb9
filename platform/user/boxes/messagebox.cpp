// MessageBox as a dialog built in code: an icon drawn beside the text, the buttons of the
// MB_* type in a row under it, centred on the screen.
#include "platform/user/boxes/messagebox.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/kernel/dialogtemplate.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/draw.h"
#include "platform/user/dialogs/dialogcreate.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace px::user {

namespace {

struct ButtonSpec {
  int id;
  const char* text;
};

// The buttons of each MB_* type, left to right.
const std::vector<ButtonSpec>& buttonsOf(UINT type) {
  static const std::vector<ButtonSpec> kTypes[] = {
      {{IDOK, "OK"}},
      {{IDOK, "OK"}, {IDCANCEL, "Cancel"}},
      {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}},
      {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}},
      {{IDYES, "&Yes"}, {IDNO, "&No"}},
      {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}},
  };
  return type < std::size(kTypes) ? kTypes[type] : kTypes[0];
}

// What Escape, the Close command and an unscripted box in a test answer.
int cancelAnswer(UINT type) {
  switch (type) {
    case MB_OK: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
  }
}

bool hasButton(UINT type, int id) {
  const auto& buttons = buttonsOf(type);
  return std::any_of(buttons.begin(), buttons.end(), [id](const ButtonSpec& b) { return b.id == id; });
}

WORD iconFor(UINT style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return 0;
  }
}

// Dialog units of the system font: 4 per average character across, 8 per line down.
constexpr short kCharUnits = 4;
constexpr short kLineUnits = 8;
constexpr short kMargin = 8;
constexpr short kIconUnits = 20;  // 32 pixels and a gap
constexpr short kButtonWidth = 40;
constexpr short kButtonHeight = 14;
constexpr short kButtonGap = 6;
constexpr WORD kTextId = 0xFFFF;
constexpr int kScreenWidth_px = 640;
constexpr int kScreenHeight_px = 480;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.empty()) lines.push_back("");
  return lines;
}

// Pixels per dialog unit of the system font, across and down.
constexpr int kPixelsPerUnit = 2;
// What the box keeps around its text: margins, the button row and the caption.
constexpr int kAroundText_px = (3 * kMargin + kButtonHeight) * kPixelsPerUnit + 24;

// The text's height in dialog units: every line it breaks into at `width` units (as the
// static shows it), at least two beside an icon, at most what leaves the box on the screen.
short textHeightFor(const std::string& text, short width, bool icon) {
  controls::FontMeasure measure(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  const int lines_px = measure.wrappedHeight(text, width * kPixelsPerUnit);
  const int least_px = (icon ? 2 : 1) * kLineUnits * kPixelsPerUnit;
  const int most_px = kScreenHeight_px - kAroundText_px;
  const int height_px = std::min(std::max(lines_px, least_px), most_px);
  return static_cast<short>((height_px + kPixelsPerUnit - 1) / kPixelsPerUnit);
}

DialogDescription boxTemplate(const std::string& text, const std::string& caption, UINT style) {
  const UINT type = style & MB_TYPEMASK;
  const auto& buttons = buttonsOf(type);
  const auto lines = linesOf(text);
  std::size_t widest = 0;
  for (const auto& line : lines) widest = std::max(widest, line.size());
  const bool icon = iconFor(style) != 0;
  const short textX = static_cast<short>(kMargin + (icon ? kIconUnits : 0));
  const short textWidth = static_cast<short>(std::min<std::size_t>(widest, 70) * kCharUnits + kCharUnits);
  const short textHeight = textHeightFor(text, textWidth, icon);
  const short rowWidth = static_cast<short>(buttons.size() * kButtonWidth + (buttons.size() - 1) * kButtonGap);
  const short width = static_cast<short>(std::max<int>(textX + textWidth + kMargin, rowWidth + 2 * kMargin));
  const short buttonsY = static_cast<short>(kMargin + textHeight + kMargin);
  const short height = static_cast<short>(buttonsY + kButtonHeight + kMargin);

  DialogDescription d;
  d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_ABSALIGN | ((style & MB_SYSTEMMODAL) ? DS_SYSMODAL : 0);
  // Centred on the screen (system base units 8 x 16 pixels per 4 x 8 dialog units).
  d.cx = width;
  d.cy = height;
  d.x = static_cast<short>(std::max(0, (kScreenWidth_px - width * 2) / 2) / 2);
  d.y = static_cast<short>(std::max(0, (kScreenHeight_px - height * 2) / 2) / 2);
  d.caption = caption;
  const DWORD textStyle = WS_VISIBLE | WS_GROUP | 0x80 /* SS_NOPREFIX */ | (icon ? 0 : 1 /* SS_CENTER */);
  d.items.push_back({textX, kMargin, textWidth, textHeight, kTextId, textStyle, "Static", text});
  const std::size_t defaultIndex = std::min<std::size_t>((style & MB_DEFMASK) >> 8, buttons.size() - 1);
  short x = static_cast<short>((width - rowWidth) / 2);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    DWORD buttonStyle = WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == defaultIndex ? 1 : 0);
    d.items.push_back({x, buttonsY, kButtonWidth, kButtonHeight, static_cast<WORD>(buttons[i].id), buttonStyle,
                       "Button", buttons[i].text});
    x = static_cast<short>(x + kButtonWidth + kButtonGap);
  }
  return d;
}

struct BoxState {
  UINT style = 0;
  WORD icon = 0;
};

using BoxStates = std::map<HWND, BoxState>;

BoxState& boxOf(HWND box) { return px::machine().state<BoxStates>()[box]; }

void paintIcon(HWND box) {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(box, &ps);
  const WORD icon = boxOf(box).icon;
  if (dc && icon) DrawIcon(dc, kMargin * 2, kMargin * 2, LoadIcon(0, MAKEINTRESOURCE(icon)));
  EndPaint(box, &ps);
}

BOOL boxProc(HWND box, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      const UINT style = static_cast<UINT>(lParam);
      boxOf(box) = BoxState{style, iconFor(style)};
      const LRESULT defId = SendMessage(box, DM_GETDEFID, 0, 0);
      if (HIWORD(defId) == DC_HASDEFID) SetFocus(GetDlgItem(box, LOWORD(defId)));
      return FALSE;
    }
    case WM_ERASEBKGND: {
      // The box's background is asked of its owner as CTLCOLOR_MSGBOX, so a program that
      // colours its dialogs colours its message boxes too.
      const HDC hdc = static_cast<HDC>(wParam);
      const HWND owner = GetParent(box);
      HBRUSH brush = owner ? static_cast<HBRUSH>(SendMessage(owner, WM_CTLCOLOR, hdc, MAKELONG(box, CTLCOLOR_MSGBOX))) : 0;
      if (!brush) brush = static_cast<HBRUSH>(DefWindowProc(box, WM_CTLCOLOR, hdc, MAKELONG(box, CTLCOLOR_MSGBOX)));
      RECT client;
      GetClientRect(box, &client);
      FillRect(hdc, &client, brush);
      SetWindowLong(box, DWL_MSGRESULT, 1);
      return TRUE;
    }
    case WM_PAINT:
      paintIcon(box);
      return TRUE;
    case WM_COMMAND: {
      const UINT type = boxOf(box).style & MB_TYPEMASK;
      int id = wParam;
      if (id == IDCANCEL && !hasButton(type, IDCANCEL)) {
        if (type != MB_OK) return TRUE;  // no Cancel: Escape and Close do nothing
        id = IDOK;
      }
      if (hasButton(type, id)) EndDialog(box, id);
      return TRUE;
    }
    case WM_NCDESTROY:
      px::machine().state<BoxStates>().erase(box);
      return FALSE;
    default:
      return FALSE;
  }
}

// MB_TASKMODAL without an owner: every top-level window of the task is disabled meanwhile.
std::vector<HWND> disableTaskWindows() {
  std::vector<HWND> disabled;
  Task* task = px::scheduler().currentTask();
  for (HWND h : topLevelWindows()) {
    Window* w = window(h);
    if (w && w->task == task && w->enabled() && w->visible()) {
      EnableWindow(h, FALSE);
      disabled.push_back(h);
    }
  }
  return disabled;
}

}  // namespace

}  // namespace px::user

using namespace px::user;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  const std::string body = text ? text : "";
  const std::string title = caption ? caption : "Error";
  if (style & MB_ICONMASK) MessageBeep(style & MB_ICONMASK);
  const auto bytes = px::buildDialogTemplate(boxTemplate(body, title, style));
  const std::vector<HWND> disabled = (!owner && (style & MB_TASKMODAL)) ? disableTaskWindows() : std::vector<HWND>{};

  DialogRequest request;
  request.bytes = bytes;
  request.name = title;
  request.owner = IsWindow(owner) ? owner : 0;
  request.proc = boxProc;
  request.param = style;
  scripting::ModalUi ui;
  ui.kind = scripting::ModalKind::MessageBox;
  ui.name = title;
  ui.text = body;
  const int answer = runModalDialog(request, ui, cancelAnswer(style & MB_TYPEMASK));
  for (HWND h : disabled)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  const int result = answer < 0 ? 0 : answer;
  px::eventLog().add("msgbox", {{"owner", static_cast<int>(owner)},
                                {"caption", title},
                                {"text", body},
                                {"style", static_cast<int>(style)},
                                {"answer", result}});
  return result;
}
