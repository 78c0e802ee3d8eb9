// ERRMSGDLGPROC: lays the message box out round its texts at WM_INITDIALOG, paints the icon
// and the texts, and ends with the value of the button pressed.
#include "zvui/message_box.h"

#include "zvui/library_state.h"
#include "zvui/window_dc.h"
#include "zvui/zvui.h"

#include "platform/kernel/resources.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/menus/menus.h"

#include <array>
#include <cstring>
#include <string>

namespace zvui {

namespace {

// Height in pixels reserved for the icon's row: with an icon, a first text no taller than this
// still ends 36 pixels below the origin.
constexpr int kIconBand = 36;
// With an icon, text 1 starts this many pixels right of the origin, leaving room for the icon.
constexpr int kIconTextGap = 48;
// Vertical gap between text 1 and text 2, and between the last text and the button row.
constexpr int kTextGap = 12;
// The button row is centred between origin x plus this indent and the text placeholder's right
// edge.
constexpr int kButtonRowIndent = 36;
// Shared by measuring and drawing, so the heights worked out at WM_INITDIALOG match what paint
// draws: no & prefix handling and tabs expanded.
constexpr UINT kTextFormat = DT_NOPREFIX | DT_EXPANDTABS;

// Caption string index (0 "&Abort" ... 6 "&No") and result of each button of a set.
struct ButtonChoice {
  int caption;
  WORD result;
};
// Only the first `count` entries are read; the rest stay zeroed.
struct ButtonSet {
  int count;
  std::array<ButtonChoice, 3> buttons;
};

// Indices into LibraryState::buttonCaptions, which LibMain fills from strings 7001 to 7007 in this
// same order.
constexpr int kAbort = 0, kRetry = 1, kIgnore = 2, kOk = 3, kCancel = 4, kYes = 5, kNo = 6;

// The sets as the MB_ type values number them; any other value gives OK.
constexpr std::array<ButtonSet, 6> kButtonSets = {{
    {1, {{{kOk, IDOK}, {}, {}}}},
    {2, {{{kOk, IDOK}, {kCancel, IDCANCEL}, {}}}},
    {3, {{{kAbort, IDABORT}, {kRetry, IDRETRY}, {kIgnore, IDIGNORE}}}},
    {3, {{{kYes, IDYES}, {kNo, IDNO}, {kCancel, IDCANCEL}}}},
    {2, {{{kYes, IDYES}, {kNo, IDNO}, {}}}},
    {2, {{{kRetry, IDRETRY}, {kCancel, IDCANCEL}, {}}}},
}};

// The record is read byte by byte in little-endian order, so its fields need no alignment.
WORD readWord(const BYTE* bytes, std::size_t at) { return static_cast<WORD>(bytes[at] | (bytes[at + 1] << 8)); }
// copyRecord zeroes the last byte of the caption and both texts, so each of these fields ends
// inside itself.
char* textField(MessageBlock& block, std::size_t at) { return reinterpret_cast<char*>(block.params + at); }

// A child's window rectangle in the dialog's client coordinates; an empty rectangle when no child
// has that id.
RECT childRect(HWND dialog, int id) {
  RECT r{};
  const HWND child = GetDlgItem(dialog, id);
  if (!child) return r;
  GetWindowRect(child, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ScreenToClient(dialog, &corners[0]);
  ScreenToClient(dialog, &corners[1]);
  return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// 16, 32, 48 and 64 are the MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION and MB_ICONASTERISK
// values; any other value gives no icon, and text 1 then starts at the origin.
HICON systemIcon(WORD icon) {
  switch (icon) {
    case 16: return LoadIcon(0, MAKEINTRESOURCE(IDI_HAND));
    case 32: return LoadIcon(0, MAKEINTRESOURCE(IDI_QUESTION));
    case 48: return LoadIcon(0, MAKEINTRESOURCE(IDI_EXCLAMATION));
    case 64: return LoadIcon(0, MAKEINTRESOURCE(IDI_ASTERISK));
    default: return 0;
  }
}

// A text of the record: from its instance's string table when its id asks for one.
bool loadText(MessageBlock& block, std::size_t instanceAt, std::size_t idAt, std::size_t textAt) {
  const WORD id = readWord(block.params, idAt);
  // Id 0 keeps the text the caller wrote into the record.
  if (id == 0) return true;
  char* text = textField(block, textAt);
  // The record's instance word is used directly as the module to load from; a string that loads as
  // empty counts as a failure and closes the box.
  return LoadString(readWord(block.params, instanceAt), id, text, static_cast<int>(kTextBytes)) > 0;
}

// Height of a text wrapped to `width`, and of one unwrapped line.
struct Measure {
  int wrapped;
  int oneLine;
};
// Both heights are taken at the same width: when the one-line height reaches the wrapped height,
// the text fits on a single line.
Measure measure(HDC hdc, const char* text, int width) {
  RECT wrapped{0, 0, width, 0};
  DrawText(hdc, text, -1, &wrapped, DT_CALCRECT | DT_WORDBREAK | kTextFormat);
  RECT single{0, 0, width, 0};
  DrawText(hdc, text, -1, &single, DT_CALCRECT | DT_SINGLELINE | kTextFormat);
  return {wrapped.bottom - wrapped.top, single.bottom - single.top};
}

int buttonCount(const MessageBlock& block) {
  // Only the low four bits choose the set. For example, 0x23 & 0x0F = 3 gives Yes, No and Cancel,
  // while 6 to 15 count as a single button.
  const WORD set = readWord(block.params, kButtonSetAt) & 0x0F;
  return set < kButtonSets.size() ? kButtonSets[set].count : 1;
}

// Captions and results of the set's buttons; the others are destroyed. Gives the size of
// button 105 and the gap to button 106.
void setUpButtons(HWND dialog, MessageBlock& block, SIZE* size, int* gap) {
  const WORD setIndex = readWord(block.params, kButtonSetAt) & 0x0F;
  // An out-of-range set falls back to set 0, the lone OK, which agrees with buttonCount.
  const ButtonSet& set = kButtonSets[setIndex < kButtonSets.size() ? setIndex : 0];
  for (int i = 0; i < set.count; ++i) {
    const ButtonChoice& choice = set.buttons[static_cast<std::size_t>(i)];
    // Button 105+i gets caption i of the set and keeps result i; WM_COMMAND later maps the id back
    // to results[i].
    SetDlgItemText(dialog, kFirstButtonId + i, library().buttonCaptions[static_cast<std::size_t>(choice.caption)].data());
    block.results[i] = choice.result;
  }
  // Both rectangles are read before the unused buttons are destroyed, because the gap needs button
  // 106. In the template, 105 at x 12 and 106 at x 62, both 40 wide, leave a 10-unit gap.
  const RECT first = childRect(dialog, kFirstButtonId);
  const RECT second = childRect(dialog, kFirstButtonId + 1);
  *size = SIZE{first.right - first.left, first.bottom - first.top};
  *gap = second.left - first.right;
  for (int i = set.count; i < 3; ++i)
    if (const HWND extra = GetDlgItem(dialog, kFirstButtonId + i)) DestroyWindow(extra);
}

// Works out and applies the layout; FALSE when a text does not load.
bool layOut(HWND dialog, MessageBlock& block) {
  SIZE button{};
  int gap = 0;
  // This has to run first, while button 106 still exists to measure the gap.
  setUpButtons(dialog, block, &button, &gap);
  const HICON icon = systemIcon(readWord(block.params, kIconAt));
  block.icon = icon;

  const RECT group = childRect(dialog, kGroupId);
  const RECT iconPlace = childRect(dialog, kIconPlaceId);
  const RECT textPlace = childRect(dialog, kTextPlaceId);
  // The icon placeholder's top-left corner becomes the origin for the icon, text 1 and text 2.
  const int ox = iconPlace.left;
  const int oy = iconPlace.top;
  block.groupLeft = static_cast<WORD>(group.left);
  block.groupTop = static_cast<WORD>(group.top);
  block.groupRight = static_cast<WORD>(group.right);
  block.groupBottom = static_cast<WORD>(group.bottom);
  block.originX = static_cast<WORD>(ox);
  block.originY = static_cast<WORD>(oy);
  const int textLeft = icon ? ox + kIconTextGap : ox;
  const int textRight = textPlace.right;
  block.text1Left = static_cast<WORD>(textLeft);
  block.text1Right = static_cast<WORD>(textRight);

  // A failed load makes initDialog end the box with 0.
  if (!loadText(block, kText1InstanceAt, kText1IdAt, kText1At)) return false;
  const WORD text2Id = readWord(block.params, kText2IdAt);
  // A text 2 id of 0xFFFF means there is no second text: it is not loaded, measured or painted.
  if (text2Id != kNoSecondText && !loadText(block, kText2InstanceAt, kText2IdAt, kText2At)) return false;

  const HDC screen = GetDC(0);
  // Measured on the screen with the buttons' font, the same font paint selects, so the heights
  // hold when drawn.
  Selected font(screen, static_cast<HGDIOBJ>(SendDlgItemMessage(dialog, kFirstButtonId, WM_GETFONT, 0, 0)));
  const char* text1 = textField(block, kText1At);
  const Measure m1 = measure(screen, text1, textRight - textLeft);
  // A one-line text is drawn centred; any other text is wrapped from the top left.
  block.text1SingleLine = m1.oneLine >= m1.wrapped;
  block.text1Length = static_cast<WORD>(std::strlen(text1));
  // With an icon, a short text 1 still reserves the full band. A 13-pixel line ends at oy+36,
  // while a 52-pixel text ends at oy+52.
  const int text1Bottom = (icon && m1.wrapped <= kIconBand) ? oy + kIconBand : oy + m1.wrapped;
  block.text1Bottom = static_cast<WORD>(text1Bottom);
  int text2Bottom = text1Bottom;
  block.text2Top = static_cast<WORD>(text1Bottom);
  if (text2Id != kNoSecondText) {
    const char* text2 = textField(block, kText2At);
    // Text 2 runs from the origin, under the icon, so it is measured at the wider width from ox to
    // textRight.
    const Measure m2 = measure(screen, text2, textRight - ox);
    block.text2Top = static_cast<WORD>(text1Bottom + kTextGap);
    text2Bottom = text1Bottom + kTextGap + m2.wrapped;
    // Text 1's one-line height stands for one line in this font: text 2 counts as single-line when
    // its wrapped height is no more than that.
    block.text2SingleLine = m1.oneLine >= m2.wrapped;
    block.text2Length = static_cast<WORD>(std::strlen(text2));
  }
  ReleaseDC(0, screen);
  block.text2Bottom = static_cast<WORD>(text2Bottom);

  const int n = buttonCount(block);
  const int buttonsTop = text2Bottom + kTextGap;
  block.buttonsTop = static_cast<WORD>(buttonsTop);
  const int rowWidth = n * button.cx + (n - 1) * gap;
  const int rowLeft = ox + kButtonRowIndent;
  // Example: three 60-pixel buttons with a 15-pixel gap make a 210-pixel row. With rowLeft 60 and
  // textRight 330, the first button goes at (330-210-60)/2+60 = 90.
  int x = (textRight - rowWidth - rowLeft) / 2 + rowLeft;
  for (int i = 0; i < n; ++i, x += button.cx + gap)
    if (const HWND b = GetDlgItem(dialog, kFirstButtonId + i)) MoveWindow(b, x, buttonsTop, button.cx, button.cy, FALSE);

  // The frame's new bottom works out to buttonsTop + button.cy + (oy - group.top), so the margin
  // under the buttons equals the frame's top margin above the origin. The dialog shrinks by the
  // same amount.
  const int shrink = group.top + group.bottom - oy - buttonsTop - button.cy;
  if (const HWND frame = GetDlgItem(dialog, kGroupId))
    MoveWindow(frame, group.left, group.top, group.right - group.left, group.bottom - group.top - shrink, FALSE);
  RECT d;
  GetWindowRect(dialog, &d);
  SetWindowPos(dialog, 0, 0, 0, d.right - d.left, d.bottom - d.top - shrink, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
  // The placeholders only supplied positions; removing them keeps them from covering the icon and
  // texts that paint draws.
  for (int id : {kIconPlaceId, kTextPlaceId})
    if (const HWND place = GetDlgItem(dialog, id)) DestroyWindow(place);
  DeleteMenu(GetSystemMenu(dialog, FALSE), 1, MF_BYPOSITION);
  return true;
}

// Centred on the owner (on the screen without one), kept on the screen.
int centredOn(int centre, int size, int screen) {
  // A box wider than its centre allows is pinned to 0. For example, a 200-wide box centred at 80
  // goes to 0, and one centred at 600 on a 640-wide screen goes to 640-200 = 440 rather than 500.
  if (centre < size / 2) return 0;
  return std::min(centre - size / 2, screen - size);
}

void centre(HWND dialog) {
  const LibraryState& lib = library();
  RECT d;
  GetWindowRect(dialog, &d);
  const int width = d.right - d.left;
  const int height = d.bottom - d.top;
  RECT o{0, 0, lib.screenWidth_pixels, lib.screenHeight_pixels};
  // Without an owner, the rectangle stays the whole screen, so the box centres on the screen.
  if (const HWND owner = GetWindow(dialog, GW_OWNER)) GetWindowRect(owner, &o);
  const int x = centredOn((o.left + o.right) / 2, width, lib.screenWidth_pixels);
  const int y = centredOn((o.top + o.bottom) / 2, height, lib.screenHeight_pixels);
  SetWindowPos(dialog, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
}

BOOL initDialog(HWND dialog, MessageBlock& block) {
  // Set first, so that blockOfDialog finds this block for every later message.
  block.dialog = dialog;
  if (readWord(block.params, kSystemModalAt)) SetSysModalWindow(dialog);
  SetWindowText(dialog, textField(block, kCaptionAt));
  if (!layOut(dialog, block)) {
    // When a text fails to load, the box closes at once and ZV_SHOWMESSAGE returns 0.
    EndDialog(dialog, 0);
    return TRUE;
  }
  centre(dialog);
  return TRUE;
}

void drawText(HDC hdc, const char* text, RECT r, bool singleLine) {
  const UINT format = singleLine ? DT_CENTER | DT_VCENTER | DT_SINGLELINE : DT_LEFT | DT_TOP | DT_WORDBREAK;
  DrawText(hdc, text, -1, &r, format | kTextFormat);
}

void paint(HWND dialog, MessageBlockEntry& entry) {
  MessageBlock& block = *entry.block;
  {
    PaintDC paintDc(dialog);
    const HDC hdc = paintDc.get();
    SetBkMode(hdc, TRANSPARENT);
    Selected font(hdc, static_cast<HGDIOBJ>(SendDlgItemMessage(dialog, kFirstButtonId, WM_GETFONT, 0, 0)));
    const int ox = block.originX;
    const int oy = block.originY;
    if (block.icon) DrawIcon(hdc, ox, oy, block.icon);
    drawText(hdc, textField(block, kText1At), RECT{block.text1Left, oy, block.text1Right, block.text1Bottom},
             block.text1SingleLine != 0);
    if (readWord(block.params, kText2IdAt) != kNoSecondText)
      drawText(hdc, textField(block, kText2At), RECT{ox, block.text2Top, block.text1Right, block.text2Bottom},
               block.text2SingleLine != 0);
  }
  if (entry.painted) return;
  entry.painted = true;
  // Only the first paint reaches the caller's routine; the painted flag lives in the table entry,
  // not in the block.
  callRoutine(block, 1);
}

}  // namespace

}  // namespace zvui

BOOL ERRMSGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvui;
  // At WM_INITDIALOG the block is not yet findable by dialog, so it arrives through the lParam
  // that ZV_SHOWMESSAGE passed to DialogBoxParam.
  if (message == WM_INITDIALOG) return initDialog(dialog, *reinterpret_cast<MessageBlock*>(lParam));
  MessageBlockEntry* entry = blockOfDialog(dialog);
  // Messages that come before WM_INITDIALOG find no block and return FALSE.
  if (!entry) return FALSE;
  switch (message) {
    case WM_PAINT: paint(dialog, *entry); return TRUE;
    case WM_CTLCOLOR:
      // Children draw on the box's light grey, with a matching text background and the stock light
      // grey brush.
      SetBkColor(static_cast<HDC>(wParam), RGB(192, 192, 192));
      return static_cast<BOOL>(library().stock.lightGreyBrush);
    case WM_COMMAND:
      // IDCANCEL ends the box with IDCANCEL even when the set has no Cancel button.
      if (wParam == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      // Buttons 105 to 107 end the box with the result setUpButtons stored for them.
      if (wParam >= kFirstButtonId && wParam < kFirstButtonId + 3) {
        EndDialog(dialog, entry->block->results[wParam - kFirstButtonId]);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}
