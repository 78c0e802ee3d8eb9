/*
 * Hands files dropped at a screen point to a window. dropFiles finds the window under the point,
 * or its nearest ancestor marked by DragAcceptFiles. It stores the file list and the
 * client-relative point in a handle object and posts WM_DROPFILES carrying that handle. The
 * receiver reads the handle with DragQueryFile and DragQueryPoint and releases it with DragFinish.
 * If the post fails, dropFiles releases the handle itself, and dropHostFiles first drops host
 * paths that have no DOS path.
 */
#include "platform/user/dragdrop/dragdrop.h"

#include "platform/core/eventlog.h"
#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/kernel/dospath.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cstring>

namespace px::user {

namespace {

// DragQueryFile index asking for the file count rather than a name.
constexpr UINT kCountQuery = 0xFFFF;

struct DropObject : HandleObject {
  std::vector<std::string> files;
  POINT client;
  bool inClient = true;
};

DropObject* dropObject(HDROP drop, const char* api) {
  return px::handles().get<DropObject>(drop, HandleType::Drop, api);
}

// Climbs from the window under the point until one carries WS_EX_ACCEPTFILES. Reaching the
// desktop, or running out of parents, means there is no target.
Window* acceptingWindowAt(POINT screen) {
  Window* w = window(WindowFromPoint(screen));
  while (w && w != desktop() && !(w->exStyle & WS_EX_ACCEPTFILES)) w = w->parent;
  return w && w != desktop() ? w : nullptr;
}

}  // namespace

bool dropFiles(POINT screen, const std::vector<std::string>& dosPaths) {
  Window* target = acceptingWindowAt(screen);
  // An empty file list posts nothing, even over an accepting window.
  if (!target || dosPaths.empty()) return false;
  auto object = std::make_unique<DropObject>();
  object->files = dosPaths;
  const RECT client = clientRectOnScreen(target);
  // A drop on the frame or caption gives inClient false, while the point is still taken from the
  // client origin and can be negative. For example, a client origin of (10,40) and a drop at
  // (15,30) store (5,-10).
  object->inClient = PtInRect(&client, screen) != FALSE;
  object->client = POINT{screen.x - client.left, screen.y - client.top};
  const HDROP drop = px::handles().allocate(HandleType::Drop, std::move(object));
  if (!drop) return false;
  px::eventLog().add("drop", {{"window", static_cast<int>(target->handle)},
                              {"files", static_cast<int>(dosPaths.size())},
                              {"first", dosPaths.front()}});
  // No receiver will call DragFinish for a message that was never posted, so the handle is
  // released here.
  if (!PostMessage(target->handle, WM_DROPFILES, drop, 0)) {
    px::handles().release(drop, HandleType::Drop);
    return false;
  }
  return true;
}

bool dropHostFiles(POINT screen, const std::vector<std::filesystem::path>& hostPaths) {
  std::vector<std::string> dosPaths;
  for (const auto& host : hostPaths)
    if (auto dos = hostToDosPath(host)) dosPaths.push_back(*dos);
  return dropFiles(screen, dosPaths);
}

}  // namespace px::user

using namespace px;
using namespace px::user;

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  Window* w = window(hwnd, "DragAcceptFiles");
  if (!w) return;
  if (accept)
    w->exStyle |= WS_EX_ACCEPTFILES;
  else
    w->exStyle &= ~WS_EX_ACCEPTFILES;
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  const DropObject* object = dropObject(drop, "DragQueryFile");
  if (!object) return 0;
  if (index == kCountQuery) return static_cast<UINT>(object->files.size());
  // An index out of range gives 0, and so does a zero size with a buffer.
  if (index >= object->files.size()) return 0;
  const std::string& name = object->files[index];
  if (!buffer) return static_cast<UINT>(name.size());
  if (size == 0) return 0;
  // For example, "C:\A.TXT" (8 characters) with size 5 copies "C:\A" plus a NUL and returns 4.
  const std::size_t n = std::min<std::size_t>(name.size(), size - 1u);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
  const DropObject* object = dropObject(drop, "DragQueryPoint");
  if (!object || !point) return FALSE;
  *point = object->client;
  return object->inClient ? TRUE : FALSE;
}

void DragFinish(HDROP drop) { px::handles().release(drop, HandleType::Drop); }
