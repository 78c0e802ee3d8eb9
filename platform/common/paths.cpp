// Path services: the parts of a path, the working directory, and centring a dialog.
#include "platform/common/common.h"
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/kernel/dospath.h"
#include "platform/user/winuser.h"

#include <cstring>
#include <string>

// Splits at the last backslash, colon or slash. Everything after it is the title, and everything
// up to and including it is the directory. For example, "C:\SOUNDS\DING.WAV" (18 characters, cut
// at index 9) gives title "DING.WAV" and directory "C:\SOUNDS\", and returns 8, the title's
// length. A null path counts as empty, and either output pointer may be null, in which case it is
// skipped.
int GetPathParts(LPCSTR path, LPSTR title, LPSTR directory) {
  const std::string full = path ? path : "";
  const std::size_t cut = full.find_last_of("\\:/");
  const std::size_t titleStart = cut == std::string::npos ? 0 : cut + 1;
  if (title) std::strcpy(title, full.substr(titleStart).c_str());
  if (directory) std::strcpy(directory, full.substr(0, titleStart).c_str());
  return static_cast<int>(full.size() - titleStart);
}

// Centres over the owner, else the parent, else the whole screen. Then clamps so the dialog stays
// on the screen, and logs `how` without using it. A handle that is not a window returns FALSE with
// nothing moved or logged.
BOOL PrepareDialog(HWND dialog, int how) {
  if (!IsWindow(dialog)) return FALSE;
  HWND owner = GetWindow(dialog, GW_OWNER);
  if (!owner) owner = GetParent(dialog);
  RECT area;
  if (owner && IsWindow(owner)) {
    GetWindowRect(owner, &area);
  } else {
    area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  RECT box;
  GetWindowRect(dialog, &box);
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  int x = area.left + (area.right - area.left - width) / 2;
  int y = area.top + (area.bottom - area.top - height) / 2;
  // Keep it on the screen.
  x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - width));
  y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - height));
  SetWindowPos(dialog, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  px::eventLog().add("common.dialog", {{"dialog", static_cast<int>(dialog)},
                                       {"owner", static_cast<int>(owner)},
                                       {"how", how},
                                       {"x", x},
                                       {"y", y}});
  return TRUE;
}

int GetWorkingDirectory(LPSTR buffer) {
  if (!buffer) return 0;
  std::string directory = px::currentDirectory();
  // A trailing backslash is dropped only when more than three characters remain. A drive root such
  // as "C:\" keeps its own backslash, while "C:\WINDOWS\SYSTEM\" loses it.
  if (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
  std::strcpy(buffer, directory.c_str());
  return static_cast<int>(directory.size());
}
