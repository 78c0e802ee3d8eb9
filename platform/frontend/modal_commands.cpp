/*
 * Turns script lines into actions and checks on the modal UI that USER's scripting layer reports
 * on top: a dialog, a message box or a popup menu. Each command first asks topModalUi whether that
 * kind of UI is open. It then acts through the scripting layer, or reads the dialog's controls
 * with the ordinary window calls. Each failure becomes the text that a script failure shows.
 */
#include "platform/frontend/modal_commands.h"

#include "platform/frontend/script.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/scripting.h"
#include "platform/user/winuser.h"

namespace px::frontend {

namespace {

using user::scripting::ModalKind;

bool isOpen(ModalKind kind) { return user::scripting::topModalUi(kind) != nullptr; }

}  // namespace

std::string dialogSet(int id, const std::string& text) {
  if (!isOpen(ModalKind::Dialog)) return "no dialog is open";
  // The open check comes first, so a missing dialog and a missing control give different messages.
  if (!user::scripting::dialogSet(id, text)) return "the dialog on top has no control " + std::to_string(id);
  return "";
}

std::string dialogClick(int id) {
  if (!isOpen(ModalKind::Dialog)) return "no dialog is open";
  if (!user::scripting::dialogClick(id)) return "the dialog on top has no control " + std::to_string(id);
  return "";
}

std::string dialogSelect(int id, const std::string& items) {
  if (!isOpen(ModalKind::Dialog)) return "no dialog is open";
  if (!user::scripting::dialogSelect(id, items))
    return "the dialog on top has no list or combo " + std::to_string(id) + " holding \"" + items + "\"";
  return "";
}

std::string dialogDoubleClick(int id, const std::string& item) {
  if (!isOpen(ModalKind::Dialog)) return "no dialog is open";
  if (!user::scripting::dialogDoubleClick(id, item))
    return "the dialog on top has no list " + std::to_string(id) + " holding \"" + item + "\"";
  return "";
}

std::string expectControl(int id, const std::string& text) {
  const auto* dialog = user::scripting::topModalUi(ModalKind::Dialog);
  if (!dialog) return "no dialog is open";
  const HWND control = GetDlgItem(dialog->window, id);
  if (!control) return "the dialog on top has no control " + std::to_string(id);
  // controlShows decides the match; the window text is read only for the failure message.
  if (user::scripting::controlShows(control, text)) return "";
  char shown[512] = {};
  // The shown text is cut to the buffer, at most 511 characters.
  GetWindowText(control, shown, sizeof shown);
  return "control " + std::to_string(id) + " shows \"" + std::string(shown) + "\"";
}

std::string expectFocus(int id) {
  const auto* dialog = user::scripting::topModalUi(ModalKind::Dialog);
  if (!dialog) return "no dialog is open";
  const HWND control = GetDlgItem(dialog->window, id);
  if (!control) return "the dialog on top has no control " + std::to_string(id);
  const HWND focus = GetFocus();
  // Focus on a child of the control also counts, as in a combo box whose edit field holds it.
  if (focus == control || IsChild(control, focus)) return "";
  // Focus held by no window, or by a window outside the dialog, gets one message; otherwise the
  // control holding the focus is named by its id.
  if (focus == 0 || !IsChild(dialog->window, focus)) return "no control of the dialog on top has the focus";
  return "control " + std::to_string(GetDlgCtrlID(focus)) + " has the focus";
}

std::string expectButton(int id, const std::string& state) {
  const auto* dialog = user::scripting::topModalUi(ModalKind::Dialog);
  if (!dialog) return "no dialog is open";
  const HWND control = GetDlgItem(dialog->window, id);
  if (!control) return "the dialog on top has no control " + std::to_string(id);
  // The button's type is the low four bits of its style, so only a default push button counts as
  // framed.
  const bool framed = (GetWindowLong(control, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON;
  // Any nonzero check state counts as checked.
  const bool checked = SendMessage(control, BM_GETCHECK, 0, 0) != 0;
  std::string shown;
  if (state == "checked" || state == "unchecked")
    shown = checked ? "checked" : "unchecked";
  else if (state == "default" || state == "plain")
    shown = framed ? "default" : "plain";
  else
    return "expect-button takes checked, unchecked, default or plain, not \"" + state + "\"";
  // The state word is validated before the comparison, so a misspelt state is reported as such
  // rather than as a mismatch.
  return shown == state ? "" : "button " + std::to_string(id) + " is " + shown;
}

std::string answerBox(const std::string& answer) {
  if (!isOpen(ModalKind::MessageBox)) return "no message box is open";
  if (!user::scripting::answer(answerResult(answer))) return "the message box on top has no " + answer + " button";
  return "";
}

std::string chooseMenuItem(int id) {
  const auto* menu = user::scripting::topModalUi(ModalKind::Menu);
  if (!menu) return "no popup menu is open";
  if (!user::scripting::menuChoose(id)) return "the open popup menu has no item " + std::to_string(id);
  return "";
}

std::string expectBox(const std::string& text) {
  const auto* box = user::scripting::topModalUi(ModalKind::MessageBox);
  if (!box) return "no message box is open";
  // TEXT need only be part of the box's text.
  if (box->text.find(text) != std::string::npos) return "";
  return "the message box on top shows \"" + box->text + "\"";
}

}  // namespace px::frontend
