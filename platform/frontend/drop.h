// Files dropped on the front end's window: a CUE sheet goes into the CD-ROM drive; other
// files go to the drop handler, which the drag-and-drop piece sets to post WM_DROPFILES to
// the window under the point.
#pragma once

#include "platform/core/types.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace px::frontend {

using DropHandler = std::function<void(POINT screen, const std::vector<std::filesystem::path>& files)>;

void setDropHandler(DropHandler handler);

// Handles one drop; returns what a person should be told (empty when all went well).
std::string dropFiles(POINT screen, const std::vector<std::filesystem::path>& files);

}  // namespace px::frontend
