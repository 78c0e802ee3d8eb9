/*
 * Looks up, at run time, the SDL2 entry points the front end calls and keeps them in one shared,
 * read-only table. The first call to sdlLibrary opens the library and resolves each listed symbol.
 * Either every symbol resolves or the caller gets nullptr with a reason. The result, success or
 * failure, is kept in function-local statics, so later calls get the same pointer or the same
 * reason without trying again.
 */
#include "platform/frontend/sdl_library.h"

namespace px::frontend {

namespace {

// The library's run-time name, of the version whose header the suite is built with.
constexpr const char* kSdlFile = "libSDL2-2.0.so.0";

// The && chain stops at the first symbol that does not resolve, leaving take's reason for it in
// `why` and the later members null; loadSdl then drops the whole table.
bool takeSdlFunctions(SdlLibrary& s, std::string& why) {
  const SharedLibrary& l = *s.library;
  return l.take(s.InitSubSystem, "SDL_InitSubSystem", why) && l.take(s.QuitSubSystem, "SDL_QuitSubSystem", why) &&
         l.take(s.Quit, "SDL_Quit", why) && l.take(s.GetError, "SDL_GetError", why) &&
         l.take(s.free, "SDL_free", why) &&
         l.take(s.GetDisplayUsableBounds, "SDL_GetDisplayUsableBounds", why) &&
         l.take(s.CreateWindow, "SDL_CreateWindow", why) && l.take(s.DestroyWindow, "SDL_DestroyWindow", why) &&
         l.take(s.SetWindowTitle, "SDL_SetWindowTitle", why) &&
         l.take(s.CreateRenderer, "SDL_CreateRenderer", why) &&
         l.take(s.DestroyRenderer, "SDL_DestroyRenderer", why) &&
         l.take(s.RenderSetLogicalSize, "SDL_RenderSetLogicalSize", why) &&
         l.take(s.RenderSetIntegerScale, "SDL_RenderSetIntegerScale", why) &&
         l.take(s.CreateTexture, "SDL_CreateTexture", why) && l.take(s.DestroyTexture, "SDL_DestroyTexture", why) &&
         l.take(s.UpdateTexture, "SDL_UpdateTexture", why) && l.take(s.RenderClear, "SDL_RenderClear", why) &&
         l.take(s.RenderCopy, "SDL_RenderCopy", why) && l.take(s.RenderPresent, "SDL_RenderPresent", why) &&
         l.take(s.EventState, "SDL_EventState", why) && l.take(s.WaitEventTimeout, "SDL_WaitEventTimeout", why) &&
         l.take(s.PollEvent, "SDL_PollEvent", why) && l.take(s.OpenAudioDevice, "SDL_OpenAudioDevice", why) &&
         l.take(s.CloseAudioDevice, "SDL_CloseAudioDevice", why) &&
         l.take(s.PauseAudioDevice, "SDL_PauseAudioDevice", why) && l.take(s.QueueAudio, "SDL_QueueAudio", why) &&
         l.take(s.DequeueAudio, "SDL_DequeueAudio", why) &&
         l.take(s.GetQueuedAudioSize, "SDL_GetQueuedAudioSize", why);
}

std::shared_ptr<const SdlLibrary> loadSdl(std::string& why) {
  auto s = std::make_shared<SdlLibrary>();
  s->library = SharedLibrary::open(kSdlFile, why);
  // Either failure, opening or resolving, is wrapped the same way: "SDL2 cannot be loaded
  // (reason)".
  if (!s->library || !takeSdlFunctions(*s, why)) {
    why = "SDL2 cannot be loaded (" + why + ")";
    return nullptr;
  }
  return s;
}

}  // namespace

std::shared_ptr<const SdlLibrary> sdlLibrary(std::string& why) {
  static std::string failure;
  // The language runs this initialiser once, even with concurrent first callers, so a failed load
  // is never retried.
  static const std::shared_ptr<const SdlLibrary> library = loadSdl(failure);
  // On success `why` is left as the caller passed it; on failure each call copies in the
  // remembered reason.
  if (!library) why = failure;
  return library;
}

}  // namespace px::frontend
