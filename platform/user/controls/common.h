// What every standard control shares: per-window state kept for the life of the window,
// notifications to the parent, WM_CTLCOLOR, the font a control draws with.
#pragma once

#include "platform/core/machine.h"
#include "platform/user/controls/controls.h"

#include <map>
#include <memory>
#include <string>

namespace px::user::controls {

// The state of each window of one control kind, made at WM_NCCREATE, dropped at WM_NCDESTROY.
template <typename State>
class PerWindow {
 public:
  static PerWindow& get() { return px::machine().state<PerWindow<State>>(); }

  State* find(HWND hwnd) {
    auto it = states_.find(hwnd);
    return it == states_.end() ? nullptr : it->second.get();
  }
  State& make(HWND hwnd) {
    auto& slot = states_[hwnd];
    slot = std::make_unique<State>();
    return *slot;
  }
  void drop(HWND hwnd) { states_.erase(hwnd); }

 private:
  std::map<HWND, std::unique_ptr<State>> states_;
};

// WM_COMMAND(id, MAKELONG(control, code)) sent to the control's parent.
void notifyParent(HWND control, WORD code);
// Asks the parent for the brush and colours (WM_CTLCOLOR, Win16 packing); without an answer
// the system colours of the kind are set and a system brush returned.
HBRUSH askCtlColor(HWND control, HDC hdc, WORD type);
// The font set by WM_SETFONT, or the system font.
HFONT fontOrSystem(HFONT font);
DWORD styleOf(HWND hwnd);
// The low four bits of a button style, the low two of a combo style.
DWORD kindOf(HWND hwnd, DWORD mask);
// The window's text, through WM_GETTEXT.
std::string windowText(HWND hwnd);
// Text of a window's WM_NCCREATE / WM_SETTEXT parameter.
std::string textParam(LPARAM lParam);
// Signed coordinates of a mouse message.
POINT mousePoint(LPARAM lParam);
// Copies `text` into a caller's buffer of `size` bytes (NUL included); the length copied.
LRESULT copyOut(const std::string& text, WPARAM size, LPARAM buffer);

// Class registration, one function per kind (registered by registerStandardControls).
void registerButton();
void registerStatic();
void registerEdit();
void registerListBox();
void registerComboBox();
void registerScrollBar();

}  // namespace px::user::controls
