// The edit control's side of the clipboard: CF_TEXT in a moveable global block.
#include "platform/user/controls/edit_clipboard.h"

#include "platform/kernel/memory.h"
#include "platform/user/clipboard/clipboard.h"

#include <cstring>

namespace px::user::controls {

// Copies the selection with its terminating zero into a moveable block. Once SetClipboardData
// takes the block, the clipboard owns it, so it is freed here only when the clipboard cannot be
// opened.
bool copySelection(HWND hwnd, const EditText& model) {
  if (!model.hasSelection()) return false;
  const std::string text = model.selectedText();
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text.size() + 1));
  if (!block) return false;
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  if (!OpenClipboard(hwnd)) {
    GlobalFree(block);
    return false;
  }
  EmptyClipboard();
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
  return true;
}

bool clipboardText(HWND hwnd, std::string* text) {
  if (!OpenClipboard(hwnd)) return false;
  const HANDLE block = GetClipboardData(CF_TEXT);
  const auto* bytes = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
  if (bytes) {
    *text = std::string(bytes, strnlen(bytes, GlobalSize(block)));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return bytes != nullptr;
}

}  // namespace px::user::controls
