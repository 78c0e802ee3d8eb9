// SDL2, loaded when a window or the host's audio is first opened: a headless run never maps it
// (nor the display and sound-server libraries it brings along). The functions the front end
// calls, typed from SDL's own header.
#pragma once

#include "platform/core/shared_library.h"

#include <SDL.h>

#include <memory>
#include <string>

namespace px::frontend {

struct SdlLibrary {
  std::unique_ptr<SharedLibrary> library;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_Quit) Quit = nullptr;
  decltype(&SDL_GetError) GetError = nullptr;
  decltype(&SDL_free) free = nullptr;
  // The window.
  decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds = nullptr;
  decltype(&SDL_CreateWindow) CreateWindow = nullptr;
  decltype(&SDL_DestroyWindow) DestroyWindow = nullptr;
  decltype(&SDL_SetWindowTitle) SetWindowTitle = nullptr;
  decltype(&SDL_CreateRenderer) CreateRenderer = nullptr;
  decltype(&SDL_DestroyRenderer) DestroyRenderer = nullptr;
  decltype(&SDL_RenderSetLogicalSize) RenderSetLogicalSize = nullptr;
  decltype(&SDL_RenderSetIntegerScale) RenderSetIntegerScale = nullptr;
  decltype(&SDL_CreateTexture) CreateTexture = nullptr;
  decltype(&SDL_DestroyTexture) DestroyTexture = nullptr;
  decltype(&SDL_UpdateTexture) UpdateTexture = nullptr;
  decltype(&SDL_RenderClear) RenderClear = nullptr;
  decltype(&SDL_RenderCopy) RenderCopy = nullptr;
  decltype(&SDL_RenderPresent) RenderPresent = nullptr;
  // Host events.
  decltype(&SDL_EventState) EventState = nullptr;
  decltype(&SDL_WaitEventTimeout) WaitEventTimeout = nullptr;
  decltype(&SDL_PollEvent) PollEvent = nullptr;
  // Host audio.
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_QueueAudio) QueueAudio = nullptr;
  decltype(&SDL_DequeueAudio) DequeueAudio = nullptr;
  decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize = nullptr;
};

// The library, loaded on the first call and kept while anyone holds it; nullptr with the
// reason in `why` when the host has no usable SDL2.
std::shared_ptr<const SdlLibrary> sdlLibrary(std::string& why);

}  // namespace px::frontend
