// Dropping files on windows: DragAcceptFiles marks a target (WS_EX_ACCEPTFILES), a drop posts
// WM_DROPFILES with an HDROP that lists the files as full DOS paths and the drop point.
#pragma once

#include "platform/user/winuser.h"

#include <filesystem>
#include <string>
#include <vector>

using HDROP = HANDLE;

void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFF: the number of files. A null buffer: the length of the name. Otherwise copies
// at most size-1 characters and a NUL and returns the characters copied.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
// The drop point in the client coordinates of the target; TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);

namespace px::user {
// What the front end (or a test) calls when files are dropped at a screen point: the window
// there or its nearest ancestor that accepts files gets WM_DROPFILES posted. False when no
// window there accepts files.
bool dropFiles(POINT screen, const std::vector<std::string>& dosPaths);
// The same for files of the host (the SDL2 window's drops): each must lie on a virtual drive;
// the others are left out. Set as the front end's drop handler.
bool dropHostFiles(POINT screen, const std::vector<std::filesystem::path>& hostPaths);
}  // namespace px::user
