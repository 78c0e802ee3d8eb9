// A DOS program's last text screen in the SDL2 window (SDL's dummy video driver, no display
// needed): the window keeps showing it after the program ended, until a key or the close.
#include "platform/dos/session.h"
#include "platform/frontend/programs.h"
#include "platform/frontend/sdl_frontend.h"
#include "platform/frontend/session.h"

#include "platform/testing/fixture.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace px::frontend {
namespace {

namespace fs = std::filesystem;

int saysDone(dos::DosSession& session) {
  session.screen().cputs("CDROM-DATA WRITTEN");
  return 0;
}

std::atomic<bool> pushed{false};

// Pushes the event (a key, or the window's close) a while after the run began.
Uint32 pushLater(Uint32, void* type) {
  SDL_Event event{};
  event.type = static_cast<Uint32>(reinterpret_cast<std::intptr_t>(type));
  if (event.type == SDL_KEYDOWN) event.key.keysym.sym = SDLK_SPACE;
  pushed = true;
  SDL_PushEvent(&event);
  return 0;
}

TEST(SdlTextScreen, TheLastScreenStaysUntilAKeyOrTheClose) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  registerPrograms();
  dos::registerDosProgram("SAYSDONE", "SAYSDONE.EXE", &saysDone);
  for (Uint32 ends : {static_cast<Uint32>(SDL_KEYDOWN), static_cast<Uint32>(SDL_QUIT)}) {
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("pxtextscreen-" + std::to_string(rd()));
    SessionConfig config;
    config.machineDir = dir / "machine";
    {
      Session session(config);
      std::string why;
      auto window = SdlFrontend::open(why);
      if (!window) return px::testing::skipOrFailUnderCi("no SDL window here: " + why);
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
      RunPlan plan;
      plan.program = "SAYSDONE";
      ASSERT_EQ(startPlannedProgram(session, plan), "");
      pushed = false;
      const SDL_TimerID timer = SDL_AddTimer(200, pushLater, reinterpret_cast<void*>(static_cast<std::intptr_t>(ends)));
      EXPECT_EQ(window->run(session, plan), kExitOk);
      EXPECT_TRUE(pushed) << "the window went before the " << (ends == SDL_QUIT ? "close" : "key");
      EXPECT_FALSE(session.anyProgramRunning());
      SDL_RemoveTimer(timer);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
}

}  // namespace
}  // namespace px::frontend
