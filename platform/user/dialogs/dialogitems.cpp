// Reaching a dialog's controls by id: texts, numbers and button checks, each through the
// messages the control's own class answers (so custom classes work as well as Button).
#include "platform/kernel/strings.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogstate.h"

#include <cstdio>
#include <string>

namespace px::user {

UINT parseDialogInt(const char* text, bool isSigned, bool* ok) {
  *ok = false;
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' && isSigned) {
    negative = true;
    ++p;
  }
  long value = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
    value = value * 10 + (*p - '0');
    // Stopping above 65536 keeps long digit strings from overflowing value.
    if (value > 65536) return 0;
  }
  if (digits == 0 || *p != '\0') return 0;
  if (negative) value = -value;
  const long low = isSigned ? -32768 : 0;
  const long high = isSigned ? 32767 : 65535;
  if (value < low || value > high) return 0;
  *ok = true;
  // The range-checked value is kept to 16 bits, so -1 returns 0xFFFF.
  return static_cast<UINT>(static_cast<WORD>(value));
}

void clickControl(HWND control) {
  if (!IsWindow(control)) return;
  // The click lands at client point (1, 1). The button-up is sent only if the press left the
  // control alive.
  const LPARAM inside = MAKELONG(1, 1);
  SendMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, inside);
  if (IsWindow(control)) SendMessage(control, WM_LBUTTONUP, 0, inside);
}

}  // namespace px::user

using namespace px::user;

HWND GetDlgItem(HWND dialog, int id) {
  if (!IsWindow(dialog)) return 0;
  for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (GetDlgCtrlID(h) == static_cast<WORD>(id)) return h;
  return 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND control = GetDlgItem(dialog, id);
  return control ? SendMessage(control, msg, wParam, lParam) : 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  if (const HWND control = GetDlgItem(dialog, id)) SetWindowText(control, text);
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  const HWND control = GetDlgItem(dialog, id);
  if (!control) {
    // A missing control still leaves the buffer empty when one is given.
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return GetWindowText(control, buffer, size);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char text[8];
  if (isSigned)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<std::int16_t>(value)));
  else
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
  SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // At most 31 characters are read. A missing control returns 0 with translated FALSE.
  char text[32] = {};
  bool ok = false;
  UINT value = 0;
  if (GetDlgItem(dialog, id)) {
    GetDlgItemText(dialog, id, text, sizeof text);
    value = parseDialogInt(text, isSigned != FALSE, &ok);
  }
  if (translated) *translated = ok ? TRUE : FALSE;
  return value;
}

void CheckDlgButton(HWND dialog, int id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  // Every id in the range is sent a check state; ids with no control are skipped by
  // SendDlgItemMessage.
  for (int id = firstId; id <= lastId; ++id)
    SendDlgItemMessage(dialog, id, BM_SETCHECK, id == checkId ? 1 : 0, 0);
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}
