/*
 * Turns a test's expectations about modal UI into handlers registered with the scripting layer.
 * Each builder fills a ModalHandler with a kind, a matcher, a callback and a use count, then adds
 * it. The constructor installs a Fail policy whose callback counts and reports modal UI that no
 * handler took. The destructor calls clearModalHandlers and sets the policy back to WaitForPerson,
 * so a script governs only its own scope.
 */
#include "platform/testing/modal.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace px::testing {

namespace {

using namespace px::user::scripting;

std::string logText() {
  std::ostringstream out;
  px::eventLog().writeJsonLines(out);
  return out.str();
}

}  // namespace

ModalScript::ModalScript() {
  setUnscriptedPolicy(UnscriptedPolicy::Fail, [this](const ModalUi& ui) {
    // The count rises even when unscripted UI is allowed; only the failure is suppressed.
    ++unscripted_;
    if (allowUnscripted_) return;
    // The whole event log is attached so the failure shows what led to the unexpected UI.
    ADD_FAILURE() << "unscripted " << kindName(ui.kind) << " \"" << ui.name << "\" " << ui.text
                  << "\nevent log:\n" << logText();
  });
}

ModalScript::~ModalScript() {
  clearModalHandlers();
  setUnscriptedPolicy(UnscriptedPolicy::WaitForPerson);
}

ModalScript& ModalScript::onDialog(const std::string& templateName, std::function<void(HWND)> onIdle,
                                   std::function<void(HWND)> onInit, int uses) {
  ModalHandler handler;
  handler.kind = ModalKind::Dialog;
  handler.matches = dialogNamed(templateName);
  // Callbacks are wrapped only when given, so an empty onInit leaves the handler's onInit unset.
  if (onIdle) handler.onIdle = [onIdle](const ModalUi& ui) { onIdle(ui.window); };
  if (onInit) handler.onInit = [onInit](const ModalUi& ui) { onInit(ui.window); };
  handler.uses = uses;
  addModalHandler(std::move(handler));
  return *this;
}

ModalScript& ModalScript::answerBox(const std::string& captionOrText, int answerId, int uses) {
  ModalHandler handler;
  handler.kind = ModalKind::MessageBox;
  handler.matches = boxShowing(captionOrText);
  handler.onIdle = [answerId](const ModalUi&) {
    // A wrong id is reported as a failure instead of leaving the box open.
    if (!answer(answerId)) ADD_FAILURE() << "the message box has no button " << answerId;
  };
  handler.uses = uses;
  addModalHandler(std::move(handler));
  return *this;
}

ModalScript& ModalScript::chooseMenuItem(int id, std::function<void(HMENU)> inspect, int uses) {
  ModalHandler handler;
  handler.kind = ModalKind::Menu;
  handler.matches = anyMenu();
  handler.onIdle = [id, inspect](const ModalUi& ui) {
    if (inspect) inspect(ui.menu);
    if (!menuChoose(id)) ADD_FAILURE() << "the popup menu has no enabled item " << id;
  };
  handler.uses = uses;
  addModalHandler(std::move(handler));
  return *this;
}

}  // namespace px::testing
