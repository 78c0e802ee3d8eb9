// Files dropped on the front end's window: a CUE sheet goes into the CD-ROM drive; other
// files (which must lie on a virtual drive) reach the window under the point, or its nearest
// ancestor that accepts files, as WM_DROPFILES.
#pragma once

#include "platform/core/types.h"

#include <filesystem>
#include <string>
#include <vector>

namespace px::frontend {

// Handles one drop; returns what a person should be told (empty when all went well).
std::string dropFiles(POINT screen, const std::vector<std::filesystem::path>& files);

}  // namespace px::frontend
