/*
 * Puts up the library's message boxes. The text is one of the library's own string resources,
 * sometimes with one "%s" filled in. The caption is string idCaption of the caller's module.
 * show() shows the box with the cursor forced visible while it is up. The public functions differ
 * only in text, icon and buttons.
 */
#include "filescan/boxes.h"

#include "filescan/resources.h"

#include "platform/kernel/resources.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

namespace filescan {

namespace {

// LoadString cuts a longer string to 255 characters plus the terminator.
constexpr int kLongestString = 256;

std::string stringOf(HINSTANCE instance, WORD id) {
  // The buffer is zero-filled, so a string that fails to load comes back empty.
  char text[kLongestString] = {};
  LoadString(instance, id, text, sizeof text);
  return text;
}

// The string's one "%s" filled in with the argument at its full length.
std::string filledIn(const std::string& text, const std::string& argument) {
  // Only the first "%s" is replaced. For example, "No path %s." with "C:\X" gives "No path C:\X.".
  // Text without "%s" is returned unchanged and the argument is dropped.
  const std::size_t at = text.find("%s");
  return at == std::string::npos ? text : text.substr(0, at) + argument + text.substr(at + 2);
}

int show(HWND owner, const BrowseState& state, const std::string& text, UINT style) {
  const std::string caption = stringOf(state.hInstCaller, state.idCaption);
  // ShowCursor changes a display count, so TRUE before and FALSE after keep that count balanced.
  ShowCursor(TRUE);
  const int answer = MessageBox(owner ? owner : GetActiveWindow(), text.c_str(), caption.c_str(), style);
  ShowCursor(FALSE);
  return answer;
}

}  // namespace

std::string libraryString(WORD id) { return stringOf(library().instance, id); }

void errorBox(HWND owner, const BrowseState& state, WORD textId) {
  show(owner, state, libraryString(textId), MB_OK | MB_ICONHAND);
}

void warningBox(HWND owner, const BrowseState& state, WORD textId, const std::string& argument) {
  show(owner, state, filledIn(libraryString(textId), argument), MB_OK | MB_ICONEXCLAMATION);
}

void errorBoxWith(HWND owner, const BrowseState& state, WORD textId, const std::string& argument) {
  show(owner, state, filledIn(libraryString(textId), argument), MB_OK | MB_ICONHAND);
}

bool askToContinueScanning(HWND owner, const BrowseState& state, const std::string& path) {
  const std::string text = filledIn(libraryString(IDS_SCAN_PATH_TOO_LONG), path);
  // Only Yes gives true. No gives false.
  return show(owner, state, text, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

}  // namespace filescan
