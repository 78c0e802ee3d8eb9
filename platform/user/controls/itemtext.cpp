/*
 * Reads one item's text by asking the control for the length, making a buffer one byte larger, and
 * asking for the text. The result is cut at the first zero, and a negative length answer gives an
 * empty string.
 */
#include "platform/user/controls/itemtext.h"

#include "platform/user/controls/controls.h"

namespace px::user {

namespace {

std::string itemTextBy(HWND control, UINT getLength, UINT getText, int index) {
  const LRESULT length = SendMessage(control, getLength, static_cast<WPARAM>(index), 0);
  if (length < 0) return "";
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessage(control, getText, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

}  // namespace

std::string listBoxItemText(HWND list, int index) { return itemTextBy(list, LB_GETTEXTLEN, LB_GETTEXT, index); }

std::string comboBoxItemText(HWND combo, int index) {
  return itemTextBy(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
}

}  // namespace px::user
