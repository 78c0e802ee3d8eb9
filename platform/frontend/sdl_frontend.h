// The SDL2 front end: a real window showing the 640 x 480 screen scaled by a whole factor,
// the host's mouse and keyboard as injected input, files dropped on the window, and closing
// the window as the end of the session. SDL stays inside these files.
#pragma once

#include "platform/frontend/run.h"
#include "platform/frontend/session.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace px::frontend {

struct SdlLibrary;

class SdlFrontend {
 public:
  // A display to open a window on (DISPLAY or WAYLAND_DISPLAY set).
  static bool displayPresent();
  // Loads SDL and opens the window; nullptr with the reason when SDL cannot.
  static std::unique_ptr<SdlFrontend> open(std::string& why);
  ~SdlFrontend();
  SdlFrontend(const SdlFrontend&) = delete;
  SdlFrontend& operator=(const SdlFrontend&) = delete;

  // Runs the plan in the window: the script then the end, or until the programs end or the
  // window is closed. The exit code.
  int run(Session& session, const RunPlan& plan);

  int scale() const { return scale_; }

 private:
  explicit SdlFrontend(std::shared_ptr<const SdlLibrary> sdl) : sdl_(std::move(sdl)) {}
  // Shows the screen, then handles host events, waiting at most `wait_ms` for the first.
  void pump(Session& session, TimeMs wait_ms);
  void handle(Session& session, const SDL_Event& event);
  void present();
  // Presents the screen when it changed since it was last shown, or the window system asked.
  void presentIfNeeded();
  int runInteractive(Session& session, const RunPlan& plan);
  // The disk-swap key with a disk set: the next disk goes in (the next pump's title says so).
  // True when the event was that key (its release too), which then goes no further.
  bool takeSwapDiskKey(Session& session, const SDL_Event& event);
  // "pxrun PROGRAM", with a disk set the disk in the drive and the swap key; refreshed by the
  // pump whenever the disk changes (by the key or a script).
  void showTitle(const Session& session);
  // A DOS program that ended left its last text screen: it stays shown until a key or the
  // window's close.
  void holdLastTextScreen(Session& session);

  std::shared_ptr<const SdlLibrary> sdl_;
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int scale_ = 1;
  bool closing_ = false;
  std::string program_;
  std::string titleNote_;   // the disk-set note the title shows
  bool quitAsked_ = false;    // the window's close was pressed
  bool keyPressed_ = false;   // a key went down since the hold began
  bool textScreen_ = false;   // the text screen is what shows: its 400 rows fill the window
  struct Shown {
    std::uint64_t changes = 0;  // the screen's change count when it was last presented
    bool textScreen = false;
  };
  std::optional<Shown> shown_;  // nothing presented yet
  bool redrawAsked_ = false;    // the window system asked for the window to be drawn again
};

}  // namespace px::frontend
