#include "wavedeck/app/held_requests.h"

#include "wavedeck/app/app.h"
#include "wavedeck/app/iac.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"

#include "platform/user/winuser.h"

#include <deque>

namespace wavedeck {

namespace {

struct HeldRequests {
  int messagesInHand = 0;             // main window messages being handled, nested
  BOOL destroyHeld = FALSE;           // a confirmed close waits
  std::deque<std::string> handedOver;  // command lines of second starts, in order
};

HeldRequests& held() { return perCopy<HeldRequests>(); }

// Nothing runs below any more: one held request is carried out, the host's close first (it
// ends everything), then a confirmed close, then one handed-over command line. The request
// runs as a message in hand, so what it opens holds the next one back in turn. False when
// nothing can be carried out now.
bool carryOutOne() {
  HeldRequests& h = held();
  ProgramState& p = program();
  const HWND window = p.mainWindow;
  if (!window || !IsWindow(window)) {
    h.destroyHeld = FALSE;
    h.handedOver.clear();
    return false;
  }
  ++h.messagesInHand;
  bool done = true;
  if (p.closeRequested && !p.dialogOpen) {
    CloseForHost(window);
  } else if (h.destroyHeld) {
    h.destroyHeld = FALSE;
    DestroyWindow(window);
  } else if (!p.dialogOpen && !h.handedOver.empty()) {
    const std::string commandLine = h.handedOver.front();
    h.handedOver.pop_front();
    OpenCommandLineFiles(commandLine.c_str());
  } else {
    done = false;
  }
  --h.messagesInHand;
  return done;
}

}  // namespace

void EnterMainWindowMessage() { ++held().messagesInHand; }

void LeaveMainWindowMessage() {
  HeldRequests& h = held();
  if (h.messagesInHand > 0) --h.messagesInHand;
  if (h.messagesInHand != 0) return;
  while (carryOutOne()) {
  }
}

BOOL HandlingBelow() { return held().messagesInHand > 1; }

void HoldMainWindowDestroy() { held().destroyHeld = TRUE; }

void HoldHandedOverFiles(const std::string& commandLine) { held().handedOver.push_back(commandLine); }

}  // namespace wavedeck
