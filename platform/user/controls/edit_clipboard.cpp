// The clipboard is USER's own component; the edit control uses it through the Win16 calls
// when the machine's USER provides them (declared weak here, so the controls stand alone).
#include "platform/user/controls/edit_clipboard.h"

#include "platform/kernel/memory.h"

#include <cstring>

__attribute__((weak)) BOOL OpenClipboard(HWND hwnd);
__attribute__((weak)) BOOL CloseClipboard();
__attribute__((weak)) BOOL EmptyClipboard();
__attribute__((weak)) HANDLE SetClipboardData(UINT format, HANDLE data);
__attribute__((weak)) HANDLE GetClipboardData(UINT format);

namespace px::user::controls {

namespace {

constexpr UINT kTextFormat = 1;  // CF_TEXT

bool clipboardPresent() { return OpenClipboard && CloseClipboard && EmptyClipboard && SetClipboardData && GetClipboardData; }

}  // namespace

bool copySelection(HWND hwnd, const EditText& model) {
  if (!clipboardPresent() || !model.hasSelection()) return false;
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
  SetClipboardData(kTextFormat, block);
  CloseClipboard();
  return true;
}

bool clipboardText(HWND hwnd, std::string* text) {
  if (!clipboardPresent() || !OpenClipboard(hwnd)) return false;
  const HANDLE block = GetClipboardData(kTextFormat);
  const auto* bytes = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
  if (bytes) {
    *text = std::string(bytes, strnlen(bytes, GlobalSize(block)));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return bytes != nullptr;
}

}  // namespace px::user::controls
