// ZFDFINDFILE: takes a call slot, prepares the call's state, runs dialog 102 between
// UIREGISTER and UIUNREGISTER, puts the start directory back and hands the chosen path over.
#include "filescan/boxes.h"
#include "filescan/browse_state.h"
#include "filescan/filescan.h"
#include "filescan/resources.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/strings.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/paint.h"
#include "zvui/zvui.h"

#include <cctype>
#include <cstring>

namespace filescan {

namespace {

constexpr std::size_t kPathBytes = 128;
constexpr BYTE kProofQuality = 2;

// The slot of one call, free again when the call returns.
class SlotClaim {
 public:
  SlotClaim(BrowseSlot& slot, HWND parent, BrowseState& state) : slot_(slot) {
    slot_.hwndParent = parent;
    slot_.state = &state;
  }
  ~SlotClaim() { slot_ = BrowseSlot{}; }
  SlotClaim(const SlotClaim&) = delete;
  SlotClaim& operator=(const SlotClaim&) = delete;

 private:
  BrowseSlot& slot_;
};

BrowseSlot* freeSlot() {
  for (BrowseSlot& slot : library().slots)
    if (!slot.state) return &slot;
  return nullptr;
}

// At most 127 characters of the caller's text, cut at its first blank; "*.*" when empty.
// The caller's buffer is only read.
std::string specFrom(LPCSTR path) {
  std::string spec = path ? std::string(path, strnlen(path, kPathBytes - 1)) : std::string();
  spec = spec.substr(0, spec.find(' '));
  return spec.empty() ? "*.*" : spec;
}

std::string currentDirectoryAnsi() {
  char oem[260] = {};
  if (!px::dos::getcwd(oem, sizeof oem)) return {};
  char ansi[260] = {};
  OemToAnsi(oem, ansi);
  return ansi;
}

void restoreDirectory(const std::string& directory) {
  if (directory.size() < 2 || directory[1] != ':') return;
  char oem[260] = {};
  AnsiToOem(directory.c_str(), oem);
  px::dos::_chdrive(std::toupper(static_cast<unsigned char>(directory[0])) - 'A' + 1);
  px::dos::chdir(oem);
}

// Helv at 8 points for the list; 0 leaves the list in the dialog's font.
HFONT makeListFont() {
  const HDC screen = GetDC(0);
  const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(0, screen);
  return CreateFont(-(pixelsPerInch * 8 / 72), 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, kProofQuality,
                    FF_SWISS | VARIABLE_PITCH, "Helv");
}

// The state and the first entry block; false after the box that says why.
bool allocateCall(BrowseState& state) {
  state.hState = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kStateBytes);
  if (!state.hState || !state.entries.reset()) {
    errorBox(0, state, IDS_NO_GLOBAL_MEMORY);
    return false;
  }
  if (!GlobalLock(state.hState)) {
    errorBox(0, state, IDS_NO_LOCK);
    return false;
  }
  GlobalUnlock(state.hState);
  return true;
}

// The dialog's result, or -2 when no procedure instance could be made.
int runDialog(HWND hwndParent) {
  const HINSTANCE instance = library().instance;
  const auto proc = reinterpret_cast<DLGPROC>(MakeProcInstance(reinterpret_cast<FARPROC>(&FFDLGPROC), instance));
  if (!proc) return -2;
  const bool registered = UIREGISTER(instance) != FALSE;
  const int result = DialogBox(instance, MAKEINTRESOURCE(kBrowseDialog), hwndParent, proc);
  FreeProcInstance(reinterpret_cast<FARPROC>(proc));
  if (registered) UIUNREGISTER(instance);
  return result;
}

}  // namespace

}  // namespace filescan

int ZFDFINDFILE(HINSTANCE hInstCaller, HWND hwndParent, LPSTR lpszPath, WORD idCaption) {
  using namespace filescan;
  BrowseSlot* slot = freeSlot();
  if (!slot) return 0;
  BrowseState state;
  state.hInstCaller = hInstCaller;
  state.idCaption = idCaption;
  const SlotClaim claim(*slot, hwndParent, state);
  if (!allocateCall(state)) return 0;

  state.spec = specFrom(lpszPath);
  state.startDir = currentDirectoryAnsi();
  library().intl = readIntlSettings();
  state.hFont = makeListFont();

  int result = runDialog(hwndParent);
  restoreDirectory(state.startDir);
  if (state.hFont) DeleteObject(state.hFont);

  if (result == -2) {
    errorBox(hwndParent, state, IDS_NO_PROC_INSTANCE);
    return 0;
  }
  if (result == -1) {
    errorBox(hwndParent, state, IDS_NO_DIALOG);
    return -1;
  }
  if (result == 1 && lpszPath) {
    const std::string& path = library().lastAccepted;
    const std::size_t n = std::min(path.size(), kPathBytes - 1);
    std::memcpy(lpszPath, path.data(), n);
    lpszPath[n] = '\0';
  }
  return result == 1 ? 1 : 0;
}
