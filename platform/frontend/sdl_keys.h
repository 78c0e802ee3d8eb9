// The US keyboard as SDL2 reports it, mapped to Windows virtual keys (the scan codes follow
// from the virtual key when the key is injected).
#pragma once

#include "platform/frontend/terminal.h"

#include <SDL.h>

#include <optional>

namespace px::frontend {

// The virtual key of an SDL key, 0 for a key Windows 3.1 programs never see.
int virtualKeyForSdlKey(SDL_Keycode key);

// The BIOS key a DOS program reads for an SDL key press; nullopt for keys it never sees.
std::optional<DosKey> dosKeyForSdlKey(const SDL_Keysym& key);

// Whether an SDL key is the disk-swap key of disk_swap.h (Ctrl+F4).
bool isSwapDiskKey(const SDL_Keysym& key);

}  // namespace px::frontend
