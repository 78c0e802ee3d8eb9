/*
 * Keeps one Skin per machine and builds skin file paths from StylePath.
 */
#include "rack/server/skin.h"

#include "platform/core/machine.h"

namespace rack {

Skin& skin() { return px::machine().state<Skin>(); }

std::string skinFile(const char* name) { return skin().StylePath + name; }

}  // namespace rack
