// Ending a session as Windows does when it exits: every top-level window is asked with
// WM_QUERYENDSESSION; when all agree each gets WM_ENDSESSION(TRUE), and when one refuses the
// windows already asked get WM_ENDSESSION(FALSE) and the session goes on.
//
// The asking runs in a task of its own, so a program may open a message box or a dialog in
// its answer while the front end keeps driving the machine (a person, or the next script line,
// answers the box).
#pragma once

#include <memory>

namespace px::frontend {

enum class EndSessionState { NotAsked, Asking, Refused, Agreed };

class EndSession {
 public:
  // Starts the asking task (again after a refusal); it runs when the driver runs tasks.
  void begin();
  EndSessionState state() const;

 private:
  std::shared_ptr<EndSessionState> state_;
};

}  // namespace px::frontend
