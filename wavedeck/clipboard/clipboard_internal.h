// What the clipboard commands share (inside the clipboard component).
#pragma once

#include "platform/core/types.h"
#include "platform/user/clipboard/clipboard.h"

namespace wavedeck::clipboard_detail {

// Opens the clipboard for the main window and closes it again however the command ends.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND window) : open_(OpenClipboard(window) != FALSE) {}
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool open() const { return open_; }

 private:
  bool open_;
};

// A box of this component: caption 1001, area 6013, exclamation.
void ShowClipboardBox(UINT place, UINT detail, UINT textId, UINT text2Id);

// The current document when a clipboard command can work on it (a wave document with a
// buffer in a format sample code takes, marks inside the buffer); its index or -1.
int ClipboardDocument();

}  // namespace wavedeck::clipboard_detail
