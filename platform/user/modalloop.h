// The message loop of modal UI (dialogs, message boxes, menus): it pumps the task's own
// queue, tells the owner when it goes idle (WM_ENTERIDLE) and gives modal scripting its turn.
#pragma once

#include "platform/user/scripting.h"
#include "platform/user/winuser.h"

#include <functional>

namespace px::user {

struct ModalLoop {
  WPARAM idleCode = 0;                          // MSGF_DIALOGBOX or MSGF_MENU
  HWND idleTarget = 0;                          // receives WM_ENTERIDLE (0: none)
  HWND ui = 0;                                  // lParam of WM_ENTERIDLE
  bool sendIdle = true;
  std::function<bool()> done;                   // the loop ends when this holds
  std::function<bool(MSG&)> preprocess;         // true: the message was handled
};

// Runs until `done` holds; false when WM_QUIT arrived (it is posted again for the outer loop).
bool runModalLoop(const ModalLoop& loop, scripting::ModalScope& scope);

}  // namespace px::user
