// Scripted choices in list boxes and combo boxes of a dialog: an item selected (or several in
// a multiple-selection list) with the notification a click gives, a double click on an item,
// and what a control shows.
#include "platform/user/scripting.h"

#include "platform/kernel/words.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/itemtext.h"
#include "platform/user/dialogs/dialogs.h"

#include <algorithm>
#include <cctype>

namespace px::user::scripting {

namespace {

enum class ListKind { None, List, Combo };

bool endsWithNoCase(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

bool sameNoCase(const std::string& a, const std::string& b) { return a.size() == b.size() && endsWithNoCase(a, b); }

// By class name, so superclasses such as "ZV_ListBox" count.
ListKind listKindOf(HWND control) {
  char name[64] = {};
  GetClassName(control, name, sizeof name);
  if (endsWithNoCase(name, "ListBox")) return ListKind::List;
  if (endsWithNoCase(name, "ComboBox")) return ListKind::Combo;
  return ListKind::None;
}

std::string itemAt(HWND control, ListKind kind, int index) {
  return kind == ListKind::List ? listBoxItemText(control, index) : comboBoxItemText(control, index);
}

// The index of the item of that text (any case); -1 when there is none or no list.
// Each run of blanks and tabs as one blank, without blanks at the ends.
std::string blanksAsOne(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t';
    if (!blank) out += c;
    else if (!out.empty() && out.back() != ' ') out += ' ';
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A script names an item as it stands, or one whose columns a tab separates with blanks in
// their place ("big.wav 244 KB" for "big.wav\t244 KB").
bool namesItem(const std::string& item, const std::string& named) {
  if (sameNoCase(item, named)) return true;
  return item.find('\t') != std::string::npos && sameNoCase(blanksAsOne(item), blanksAsOne(named));
}

int findItem(HWND control, const std::string& item) {
  const std::vector<std::string> items = listItems(control);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (namesItem(items[i], item)) return static_cast<int>(i);
  return -1;
}

void notifyParent(HWND control, WORD code) {
  SendMessage(GetParent(control), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)), MAKELONG(control, code));
}

bool listNotifies(HWND control) { return (GetWindowLong(control, GWL_STYLE) & LBS_NOTIFY) != 0; }

bool isMultipleSelection(HWND control) {
  return (GetWindowLong(control, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

HWND controlOfTopDialog(int controlId) {
  const ModalUi* dialog = topModalUi(ModalKind::Dialog);
  return dialog ? GetDlgItem(dialog->window, controlId) : 0;
}

}  // namespace

std::vector<std::string> listItems(HWND control) {
  std::vector<std::string> out;
  const ListKind kind = listKindOf(control);
  if (kind == ListKind::None) return out;
  const LRESULT count = SendMessage(control, kind == ListKind::List ? UINT{LB_GETCOUNT} : UINT{CB_GETCOUNT}, 0, 0);
  for (int i = 0; i < count; ++i) out.push_back(itemAt(control, kind, i));
  return out;
}

bool selectListItems(HWND control, const std::vector<std::string>& items) {
  const ListKind kind = listKindOf(control);
  if (kind == ListKind::None || items.empty()) return false;
  std::vector<int> indexes;
  for (const std::string& item : items) {
    const int index = findItem(control, item);
    if (index < 0) return false;
    indexes.push_back(index);
  }
  if (kind == ListKind::Combo) {
    if (indexes.size() != 1) return false;
    SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(indexes[0]), 0);
    notifyParent(control, CBN_SELCHANGE);
    return true;
  }
  if (isMultipleSelection(control)) {
    SendMessage(control, LB_SETSEL, FALSE, -1);
    for (int index : indexes) SendMessage(control, LB_SETSEL, TRUE, index);
    SendMessage(control, LB_SETCARETINDEX, static_cast<WPARAM>(indexes.back()), 0);
  } else {
    if (indexes.size() != 1) return false;
    SendMessage(control, LB_SETCURSEL, static_cast<WPARAM>(indexes[0]), 0);
  }
  if (listNotifies(control)) notifyParent(control, LBN_SELCHANGE);
  return true;
}

bool doubleClickListItem(HWND control, const std::string& item) {
  if (listKindOf(control) != ListKind::List) return false;
  if (!selectListItems(control, {item})) return false;
  if (listNotifies(control)) notifyParent(control, LBN_DBLCLK);
  return true;
}

bool controlShows(HWND control, const std::string& text) {
  if (!control) return false;
  if (findItem(control, text) >= 0) return true;
  char shown[512] = {};
  GetWindowText(control, shown, sizeof shown);
  return sameNoCase(shown, text);
}

bool dialogSelect(int controlId, const std::string& items) {
  const HWND control = controlOfTopDialog(controlId);
  if (!control) return false;
  if (listKindOf(control) == ListKind::List && isMultipleSelection(control))
    return selectListItems(control, blankSeparatedWords(items));
  return selectListItems(control, {items});
}

bool dialogDoubleClick(int controlId, const std::string& item) {
  return doubleClickListItem(controlOfTopDialog(controlId), item);
}

}  // namespace px::user::scripting
