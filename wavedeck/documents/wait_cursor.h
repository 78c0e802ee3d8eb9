// The hourglass while a file is read or written (inside the documents component).
#pragma once

#include "platform/user/paint.h"

namespace wavedeck::documents_detail {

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

}  // namespace wavedeck::documents_detail
