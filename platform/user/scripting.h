// Driving modal UI without a person: dialogs, message boxes and popup menus announce
// themselves here while they run, handlers registered per dialog template, per message-box
// caption or text and per popup menu act on them at their start or when they first go idle,
// and pxrun's script commands (`answer`, `dialog-set`, `dialog-click`, `menu`) act on the one
// on top.
//
// An unscripted modal UI waits for a person by default; tests switch the policy to Fail, which
// reports the UI and ends it with its cancel result so no test can hang.
#pragma once

#include "platform/user/winuser.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace px::user::scripting {

enum class ModalKind { Dialog, MessageBox, Menu };

struct ModalUi {
  ModalKind kind = ModalKind::Dialog;
  HWND window = 0;      // the dialog or box; for a menu, the window that tracks it
  HWND owner = 0;
  std::string name;     // dialog: template name or "#id"; box: caption; menu: ""
  std::string text;     // box: its text
  HMENU menu = 0;       // menu: the popup being tracked
  std::function<void()> cancel;          // ends the UI with its cancel result
  std::function<bool(int)> choose;       // menu: choose the item with this id
};

// "dialog", "message box" or "popup menu", for reports.
const char* kindName(ModalKind kind);

using ModalAction = std::function<void(const ModalUi&)>;

struct ModalHandler {
  ModalKind kind = ModalKind::Dialog;
  std::function<bool(const ModalUi&)> matches;
  ModalAction onInit;                     // before the UI is first shown (may be empty)
  ModalAction onIdle;                     // the first time its loop finds nothing to do
  int uses = 1;                           // how many UIs it serves (-1: any number)
};

// Handlers are tried in registration order; the first match with uses left serves the UI.
int addModalHandler(ModalHandler handler);
void removeModalHandler(int id);
void clearModalHandlers();

// Convenience matchers: dialog template name or "#id" (case-insensitive); a message box
// whose caption or text contains `captionOrText`; any popup menu.
std::function<bool(const ModalUi&)> dialogNamed(std::string templateName);
std::function<bool(const ModalUi&)> boxShowing(std::string captionOrText);
std::function<bool(const ModalUi&)> anyMenu();

enum class UnscriptedPolicy { WaitForPerson, Fail };
// `report` is called for an unscripted UI under Fail, before it is cancelled.
void setUnscriptedPolicy(UnscriptedPolicy policy, std::function<void(const ModalUi&)> report = {});

// `shown` is called for every modal UI as it opens, scripted or not (a headless run prints
// its message boxes with it); an empty function stops it.
void setShownObserver(std::function<void(const ModalUi&)> shown);

// `painted` is called each time a window's painting ends (a DC given back), inside the task
// that painted: a script's stop-at-pixel looks at the screen there, also while a program
// works without waiting for a message. An empty function stops it.
void setPaintObserver(std::function<void()> painted);
// For the DC calls: a painting ended.
void notePainted();

// The innermost open modal UI (of a kind, when given); nullptr when none.
const ModalUi* topModalUi(std::optional<ModalKind> kind = std::nullopt);

// --- Actions (pxrun's script commands and tests) ---
// `answer ok|cancel|...`: presses the button with this id on the message box on top.
bool answer(int buttonId);
// `dialog-set ID TEXT`: sets a control's text in the dialog on top.
bool dialogSet(int controlId, const std::string& text);
// `dialog-click ID`: clicks a control of the dialog on top (BN_CLICKED as from the mouse).
bool dialogClick(int controlId);
// `dialog-select ID ITEMS`: selects items of a list box or combo box of the dialog on top as a
// click does (the selection notification goes to the dialog). ITEMS is one item's text, or
// for a multiple-selection list blank-separated item texts that replace the selection.
bool dialogSelect(int controlId, const std::string& items);
// `dialog-dblclick ID ITEM`: selects an item of a list box and double-clicks it (LBN_DBLCLK).
bool dialogDoubleClick(int controlId, const std::string& item);
// `expect-control ID TEXT` on a control: a list or combo box holds an item of that text, any
// other control has that text (case-insensitive both).
bool controlShows(HWND control, const std::string& text);
// dialog-select and dialog-dblclick on a given control (tests): false when the control or an
// item is missing.
bool selectListItems(HWND control, const std::vector<std::string>& items);
bool doubleClickListItem(HWND control, const std::string& item);
// The item texts of a list box or combo box (empty for other controls).
std::vector<std::string> listItems(HWND control);
// `menu ID`: chooses an item of the open popup menu; 0 cancels it.
bool menuChoose(int itemId);
// A button id from its script name ("ok", "cancel", "yes", "no", "retry", "abort", "ignore").
std::optional<int> buttonIdFromName(const std::string& name);

// --- For the modal loops ---
// RAII registration of a running modal UI: runs the init handler on entry and pops on exit.
class ModalScope {
 public:
  explicit ModalScope(ModalUi ui);
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
  // The loop found nothing to do: runs the handler's idle action the first time, or applies
  // the unscripted policy.
  void idle();

 private:
  ModalAction onIdle_;
  bool idled_ = false;
  bool scripted_ = false;
};

}  // namespace px::user::scripting
