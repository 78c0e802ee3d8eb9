// The registry of modal-UI handlers and the stack of modal UIs open now.
#include "platform/user/scripting.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/kernel/strings.h"
#include "platform/user/dialogs/dialogs.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace px::user::scripting {

namespace {

// Per-machine scripting state; the handlers sit in a map keyed by increasing ids, so iterating it
// tries them in registration order.
struct ScriptRegistry {
  std::map<int, ModalHandler> handlers;   // by id: registration order
  // Ids start at 1 and are never reused, not even after removeModalHandler or clearModalHandlers.
  int nextId = 1;
  std::vector<ModalUi> open;              // innermost last
  UnscriptedPolicy policy = UnscriptedPolicy::WaitForPerson;
  std::function<void(const ModalUi&)> report;
  std::function<void(const ModalUi&)> shown;
  std::function<void()> painted;
};

ScriptRegistry& registry() { return px::machine().state<ScriptRegistry>(); }

// Each char is converted through unsigned char, because std::tolower is undefined for negative
// values other than EOF.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Takes the first matching handler with uses left; empty when none.
std::optional<ModalHandler> takeHandler(const ModalUi& ui) {
  // Handlers are visited by reference so that the decrement is stored; a handler left with 0 uses
  // stays registered but is skipped, and a negative count is never decremented, so -1 serves every
  // UI.
  for (auto& [id, handler] : registry().handlers) {
    if (handler.kind != ui.kind || handler.uses == 0) continue;
    if (handler.matches && !handler.matches(ui)) continue;
    if (handler.uses > 0) --handler.uses;
    // A copy of the handler is returned, so it is not affected if the registry changes while its
    // actions run.
    return handler;
  }
  return std::nullopt;
}

}  // namespace

const char* kindName(ModalKind kind) {
  switch (kind) {
    case ModalKind::Dialog: return "dialog";
    case ModalKind::MessageBox: return "message box";
    case ModalKind::Menu: return "popup menu";
  }
  // This is reached only for a value outside the enum.
  return "";
}

int addModalHandler(ModalHandler handler) {
  ScriptRegistry& r = registry();
  const int id = r.nextId++;
  r.handlers.emplace(id, std::move(handler));
  return id;
}

void removeModalHandler(int id) { registry().handlers.erase(id); }

void clearModalHandlers() { registry().handlers.clear(); }

std::function<bool(const ModalUi&)> dialogNamed(std::string templateName) {
  // Both sides are lowered, so "#100" and an ordinary template name compare without regard to
  // case.
  return [name = lower(std::move(templateName))](const ModalUi& ui) { return lower(ui.name) == name; };
}

std::function<bool(const ModalUi&)> boxShowing(std::string captionOrText) {
  // The match is a case-sensitive substring of the caption or the text, so an empty needle matches
  // every box.
  return [needle = std::move(captionOrText)](const ModalUi& ui) {
    return ui.name.find(needle) != std::string::npos || ui.text.find(needle) != std::string::npos;
  };
}

std::function<bool(const ModalUi&)> anyMenu() {
  return [](const ModalUi&) { return true; };
}

void setUnscriptedPolicy(UnscriptedPolicy policy, std::function<void(const ModalUi&)> report) {
  ScriptRegistry& r = registry();
  r.policy = policy;
  r.report = std::move(report);
}

const ModalUi* topModalUi(std::optional<ModalKind> kind) {
  const auto& open = registry().open;
  // The search starts with the innermost UI; the returned pointer points into the vector and lasts
  // only until a scope opens or closes.
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if (!kind || it->kind == *kind) return &*it;
  return nullptr;
}

// The box's button is pressed through clickControl; false when no box is open or the box has no
// button with that id.
bool answer(int buttonId) {
  const ModalUi* box = topModalUi(ModalKind::MessageBox);
  if (!box) return false;
  const HWND button = GetDlgItem(box->window, buttonId);
  if (!button) return false;
  clickControl(button);
  return true;
}

bool dialogSet(int controlId, const std::string& text) {
  const ModalUi* dialog = topModalUi(ModalKind::Dialog);
  if (!dialog || !GetDlgItem(dialog->window, controlId)) return false;
  SetDlgItemText(dialog->window, controlId, text.c_str());
  return true;
}

bool dialogClick(int controlId) {
  const ModalUi* dialog = topModalUi(ModalKind::Dialog);
  if (!dialog) return false;
  const HWND control = GetDlgItem(dialog->window, controlId);
  if (!control) return false;
  clickControl(control);
  return true;
}

bool menuChoose(int itemId) {
  const ModalUi* menu = topModalUi(ModalKind::Menu);
  if (!menu) return false;
  // The menu's loop may be asleep waiting for a message: a WM_NULL wakes it to see the choice.
  const HWND loopWindow = IsWindow(menu->window) ? menu->window : menu->owner;
  bool done = true;
  // Item 0 counts as done even when the menu has no cancel function, so the loop is still woken.
  if (itemId == 0) {
    if (menu->cancel) menu->cancel();
  } else {
    // A menu without a choose function, or one that refuses the id, gives false and nothing is
    // posted.
    done = menu->choose && menu->choose(itemId);
  }
  if (done) PostMessage(loopWindow, WM_NULL, 0, 0);
  return done;
}

std::optional<int> buttonIdFromName(const std::string& name) {
  static const std::pair<const char*, int> kButtons[] = {
      {"ok", IDOK}, {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
      {"ignore", IDIGNORE}, {"yes", IDYES}, {"no", IDNO},
  };
  // Names are matched without regard to case, so "Yes" and "YES" both give IDYES.
  const std::string key = lower(name);
  for (const auto& [text, id] : kButtons)
    if (key == text) return id;
  return std::nullopt;
}

void setPaintObserver(std::function<void()> painted) { registry().painted = std::move(painted); }

void notePainted() {
  // A copy: the observer may remove itself.
  if (const auto painted = registry().painted) painted();
}

void setShownObserver(std::function<void(const ModalUi&)> shown) { registry().shown = std::move(shown); }

ModalScope::ModalScope(ModalUi ui) {
  // The UI is pushed before the shown observer and the init handler run, so topModalUi already
  // finds it from inside them.
  registry().open.push_back(ui);
  if (registry().shown) registry().shown(ui);
  if (auto handler = takeHandler(ui)) {
    scripted_ = true;
    onIdle_ = handler->onIdle;
    if (handler->onInit) handler->onInit(ui);
  }
}

ModalScope::~ModalScope() {
  auto& open = registry().open;
  // The innermost entry is popped, which relies on scopes closing in the reverse order of their
  // opening.
  if (!open.empty()) open.pop_back();
}

void ModalScope::idle() {
  // Only the first idle does anything; later calls return at once whether the UI is scripted or
  // not.
  if (idled_) return;
  idled_ = true;
  ScriptRegistry& r = registry();
  if (r.open.empty()) return;
  // A copy is taken, because report or cancel may open or close scopes and so change the vector.
  const ModalUi ui = r.open.back();
  if (scripted_) {
    if (onIdle_) onIdle_(ui);
    return;
  }
  // Under WaitForPerson an unscripted UI is left as it is, so its loop keeps waiting for input.
  if (r.policy != UnscriptedPolicy::Fail) return;
  px::eventLog().add("unscripted", {{"kind", kindName(ui.kind)}, {"name", ui.name}, {"text", ui.text}});
  if (r.report) r.report(ui);
  // After the event log entry and the report, the UI is ended with its cancel result.
  if (ui.cancel) ui.cancel();
}

}  // namespace px::user::scripting
