/*
 * Keeps one clipboard per machine in machine state. A window opens it, EmptyClipboard frees the
 * previous data and makes the opener the owner, and SetClipboardData stores handles or null
 * placeholders for delayed rendering. GetClipboardData asks the owner to fill a placeholder with
 * WM_RENDERFORMAT. While the owner is being asked, a rendering counter lets SetClipboardData work
 * even though the clipboard is not open. When the owner is destroyed it is asked once for all
 * formats, and entries still empty are dropped; an exit hook closes a clipboard left open by a
 * task that ends.
 */
#include "platform/user/clipboard/clipboard.h"

#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/memory.h"

#include <algorithm>
#include <vector>

namespace px::user {

namespace {

struct ClipFormat {
  UINT format = 0;
  HANDLE data = 0;       // 0: the owner renders it when asked
};

struct ClipboardState {
  ClipboardState() {
    // A task that ends with the clipboard open leaves it closed for the others.
    px::scheduler().addExitHook(20, [this](px::Task& task) {
      if (open && openedByTask == &task) {
        open = false;
        openedBy = 0;
        openedByTask = nullptr;
      }
    });
  }

  bool open = false;
  HWND openedBy = 0;
  // Read only by the exit hook, which matches the ending task against it.
  px::Task* openedByTask = nullptr;
  HWND owner = 0;
  // A counter rather than a flag, so a render request made from inside another keeps the clipboard
  // writable until the outer one returns.
  int rendering = 0;     // inside WM_RENDERFORMAT / WM_RENDERALLFORMATS
  std::vector<ClipFormat> formats;
};

ClipboardState& clip() { return px::machine().state<ClipboardState>(); }

void logCall(const char* call, UINT format = 0, long result = 0) {
  px::eventLog().add("clipboard", {{"call", call},
                                   {"format", static_cast<int>(format)},
                                   {"owner", static_cast<int>(clip().owner)},
                                   {"result", result}});
}

// Returns a pointer into the vector. A later push_back can move the entries, which is why
// GetClipboardData looks the format up again after asking the owner.
ClipFormat* find(UINT format) {
  auto& formats = clip().formats;
  auto it = std::find_if(formats.begin(), formats.end(), [format](const ClipFormat& f) { return f.format == format; });
  return it == formats.end() ? nullptr : &*it;
}

// Handles in these formats are GDI objects, released with DeleteObject rather than GlobalFree.
bool isGdiFormat(UINT format) {
  return format == CF_BITMAP || format == CF_PALETTE || format == CF_DSPBITMAP ||
         (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST);
}

// A METAFILEPICT block names its metafile in its last word (mm, xExt, yExt, hMF).
void freeMetafileOf(HGLOBAL picture) {
  // Four 16-bit words make 8 bytes. hMF is the last word, assembled little-endian from bytes 6 and
  // 7.
  constexpr DWORD kPictureBytes = 8;
  if (GlobalSize(picture) < kPictureBytes) return;
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(picture));
  if (!bytes) return;
  const auto metafile = static_cast<HMETAFILE>(bytes[6] | bytes[7] << 8);
  GlobalUnlock(picture);
  // The metafile is deleted only if it is non-null and its block still has a size.
  if (metafile && GlobalSize(metafile) > 0) DeleteMetaFile(metafile);
}

// The clipboard owns what it was given, except private formats (their owner frees those on
// WM_DESTROYCLIPBOARD); a picture goes with its metafile.
void freeData(const ClipFormat& f) {
  if (!f.data) return;
  // Private formats are left untouched here.
  if (f.format >= CF_PRIVATEFIRST && f.format <= CF_PRIVATELAST) return;
  if (isGdiFormat(f.format)) {
    DeleteObject(f.data);
    return;
  }
  if (f.format == CF_METAFILEPICT || f.format == CF_DSPMETAFILEPICT) freeMetafileOf(f.data);
  GlobalFree(f.data);
}

bool mayChange() {
  const ClipboardState& s = clip();
  return s.open || s.rendering > 0;
}

// Calls the owner with the clipboard writable meanwhile.
void askOwner(UINT msg, WPARAM format) {
  ClipboardState& s = clip();
  // The owner is fixed before the message, so SetClipboardData calls made from its handler go into
  // this same format list.
  const HWND owner = s.owner;
  if (!IsWindow(owner)) return;
  ++s.rendering;
  SendMessage(owner, msg, format, 0);
  --clip().rendering;
}

}  // namespace

void clipboardWindowDestroying(HWND hwnd) {
  ClipboardState& s = clip();
  // If the opener is destroyed, the clipboard closes whether or not that window also owns it.
  if (s.openedBy == hwnd && s.open) {
    s.open = false;
    s.openedBy = 0;
  }
  if (s.owner != hwnd) return;
  const bool delayed = std::any_of(s.formats.begin(), s.formats.end(), [](const ClipFormat& f) { return !f.data; });
  if (delayed) {
    logCall("WM_RENDERALLFORMATS");
    askOwner(WM_RENDERALLFORMATS, 0);
  }
  // What is still not rendered cannot be any more.
  auto& formats = clip().formats;
  // Placeholders the owner did not fill are removed. GetClipboardData then returns 0 and
  // IsClipboardFormatAvailable reports the format as gone, instead of asking a window that no
  // longer exists.
  formats.erase(std::remove_if(formats.begin(), formats.end(), [](const ClipFormat& f) { return !f.data; }),
                formats.end());
  clip().owner = 0;
}

}  // namespace px::user

using namespace px::user;

BOOL OpenClipboard(HWND hwnd) {
  ClipboardState& s = clip();
  // The window that already holds the clipboard may open it again; any other window fails while it
  // is open.
  if (px::failures().shouldFail("user.clipboard.open") || (s.open && s.openedBy != hwnd)) {
    logCall("OpenClipboard", 0, FALSE);
    return FALSE;
  }
  s.open = true;
  s.openedBy = hwnd;
  s.openedByTask = px::scheduler().currentTask();
  logCall("OpenClipboard", 0, TRUE);
  return TRUE;
}

BOOL CloseClipboard() {
  ClipboardState& s = clip();
  if (!s.open) return FALSE;
  s.open = false;
  s.openedBy = 0;
  logCall("CloseClipboard", 0, TRUE);
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipboardState& s = clip();
  if (!s.open) return FALSE;
  // The old owner is told before anything is freed, so it can release its private formats, which
  // freeData skips.
  if (IsWindow(s.owner)) SendMessage(s.owner, WM_DESTROYCLIPBOARD, 0, 0);
  ClipboardState& after = clip();
  for (const ClipFormat& f : after.formats) freeData(f);
  after.formats.clear();
  // The opener becomes the owner even when it is 0, as after OpenClipboard(0).
  after.owner = after.openedBy;
  logCall("EmptyClipboard", 0, TRUE);
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  // Format 0 is rejected. Data may be set while the clipboard is open or while an owner is
  // rendering.
  if (!mayChange() || format == 0) {
    logCall("SetClipboardData", format, 0);
    return 0;
  }
  if (ClipFormat* existing = find(format)) {
    // Replacing a format frees the old handle unless it is the same one. Filling a placeholder
    // frees nothing, because freeData returns at once on a null handle.
    if (existing->data != data) freeData(*existing);
    existing->data = data;
  } else {
    clip().formats.push_back(ClipFormat{format, data});
  }
  logCall("SetClipboardData", format, data);
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (!clip().open) return 0;
  ClipFormat* f = find(format);
  // If the owner does not call SetClipboardData for this format, the placeholder stays and 0 is
  // returned.
  if (f && !f->data) {
    askOwner(WM_RENDERFORMAT, static_cast<WPARAM>(format));
    f = find(format);
  }
  const HANDLE data = f ? f->data : 0;
  logCall("GetClipboardData", format, data);
  return data;
}

// Works without opening the clipboard, and a placeholder counts as available.
BOOL IsClipboardFormatAvailable(UINT format) { return find(format) ? TRUE : FALSE; }

UINT EnumClipboardFormats(UINT format) {
  const ClipboardState& s = clip();
  if (!s.open) return 0;
  // Formats come in the order they were first set. 0 starts the walk, and the last format or an
  // unknown one ends it with 0.
  if (format == 0) return s.formats.empty() ? 0 : s.formats.front().format;
  for (std::size_t i = 0; i + 1 < s.formats.size(); ++i)
    if (s.formats[i].format == format) return s.formats[i + 1].format;
  return 0;
}

int CountClipboardFormats() { return static_cast<int>(clip().formats.size()); }

HWND GetClipboardOwner() { return IsWindow(clip().owner) ? clip().owner : 0; }

HWND GetOpenClipboardWindow() { return clip().open ? clip().openedBy : 0; }

int GetClipboardFormatName(UINT format, LPSTR buffer, int size) {
  // Formats below kFirstStringAtom have no name, so the buffer gets an empty string. Registered
  // formats take their names from the global atom table.
  if (format < kFirstStringAtom) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<int>(GlobalGetAtomName(static_cast<ATOM>(format), buffer, size));
}
