// Finding windows the way scripts and the end of a session need them.
#pragma once

#include "platform/core/types.h"

#include <string>
#include <vector>

namespace px::frontend {

// Every top-level window, topmost first.
std::vector<HWND> topLevelWindows();
std::string windowText(HWND hwnd);

}  // namespace px::frontend
