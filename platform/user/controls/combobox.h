// The state of a combo box and the layout of its parts.
#pragma once

#include "platform/user/winuser.h"

namespace px::user::controls {

constexpr int kComboButtonWidth = 17;  // the drop button, as wide as a vertical scroll bar
constexpr int kComboButtonGap = 3;     // between the edit field and the button (drop-down)

struct ComboState {
  HWND edit = 0;          // the "Edit" child (simple and drop-down kinds)
  HWND list = 0;          // a "ListBox" child (simple) or a "ComboLBox" popup
  bool dropped = false;
  bool justDropped = false;    // the button press that dropped the list is still held
  bool buttonPressed = false;
  bool settingEditText = false;
  bool focus = false;
  bool extendedUi = false;
  int fieldHeight = 0;    // the edit field and button
  int droppedHeight = 0;  // the list's height when dropped
  HFONT font = 0;
};

struct ComboLayout {
  RECT field;    // framed area holding the edit or the selected text
  RECT button;   // empty for a simple combo box
};

DWORD comboKind(HWND combo);
// True for a window of the "ComboBox" class or a class built on its procedure.
bool isComboBox(HWND hwnd);
ComboLayout comboLayout(HWND combo, const ComboState& s);
void paintCombo(HWND combo, const ComboState& s);

}  // namespace px::user::controls
