// The hourglass while the recorder works through a file or a long buffer.
#pragma once

#include "platform/user/paint.h"

namespace wavedeck {

// Shows the wait cursor for its lifetime and puts the previous cursor back.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_WAIT)))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

}  // namespace wavedeck
