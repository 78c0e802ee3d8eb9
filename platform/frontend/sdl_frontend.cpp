/*
 * Shows the emulated screen in an SDL window and feeds host mouse, key, file-drop and close events
 * into the session. `open` loads SDL, sizes the window to a whole multiple of the screen that fits
 * the desktop, and builds a renderer and a streaming texture. `run` installs `pump` as the
 * session's pump for the length of a scripted or interactive run. Each pump refreshes the title,
 * picks the text or graphics view, redraws only on change, then waits up to one frame for events
 * and passes them to `handle`. Closing the window becomes `requestEnd`, once the session is not
 * already ending.
 */
#include "platform/frontend/sdl_frontend.h"

#include "platform/core/clock.h"
#include "platform/dos/session.h"
#include "platform/frontend/disk_swap.h"
#include "platform/frontend/dos_input.h"
#include "platform/frontend/drop.h"
#include "platform/frontend/sdl_keys.h"
#include "platform/frontend/sdl_library.h"
#include "platform/frontend/text_surface.h"
#include "platform/gdi/screen.h"
#include "platform/user/input.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace px::frontend {

namespace {

// One frame at about 60 Hz; events are never waited on longer than this.
constexpr TimeMs kFrame_ms = 16;
// Room left around the window for the host's panels and the window frame.
constexpr int kDesktopMargin_px = 80;

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// For example, a 640 x 480 screen on 1920 x 1080 usable pixels gives min(1840/640, 1000/480) =
// min(2, 2) = 2.
int scaleFor(int usableWidth, int usableHeight) {
  const int byWidth = (usableWidth - kDesktopMargin_px) / gdi::kScreenWidth;
  const int byHeight = (usableHeight - kDesktopMargin_px) / gdi::kScreenHeight;
  // Never below 1, even on a display smaller than the screen.
  return std::max(1, std::min(byWidth, byHeight));
}

// Buttons other than left, right and middle are dropped.
std::optional<user::MouseButton> mouseButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return user::MouseButton::Left;
    case SDL_BUTTON_RIGHT: return user::MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return user::MouseButton::Middle;
    default: return std::nullopt;
  }
}

// The window events after which the window system expects the window drawn again.
bool windowNeedsRedraw(Uint8 windowEvent) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      return true;
    default:
      return false;
  }
}

// Pins points outside the screen to the nearest edge pixel, so (-3, 10) becomes (0, 10).
POINT onScreen(int x, int y) {
  return POINT{std::clamp(x, 0, gdi::kScreenWidth - 1), std::clamp(y, 0, gdi::kScreenHeight - 1)};
}

}  // namespace

// The variable must be set and not empty.
bool SdlFrontend::displayPresent() { return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY"); }

std::unique_ptr<SdlFrontend> SdlFrontend::open(std::string& why) {
  std::shared_ptr<const SdlLibrary> library = sdlLibrary(why);
  if (!library) return nullptr;
  const SdlLibrary& sdl = *library;
  // The frontend exists before any SDL step, so its destructor frees whatever was made on each
  // failure path.
  std::unique_ptr<SdlFrontend> fe(new SdlFrontend(std::move(library)));
  if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = sdl.GetError();
    return nullptr;
  }
  fe->videoStarted_ = true;
  // If the query fails, these defaults give a scale of 1.
  SDL_Rect usable{0, 0, gdi::kScreenWidth + kDesktopMargin_px, gdi::kScreenHeight + kDesktopMargin_px};
  sdl.GetDisplayUsableBounds(0, &usable);
  fe->scale_ = scaleFor(usable.w, usable.h);
  fe->window_ = sdl.CreateWindow("pxrun", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 gdi::kScreenWidth * fe->scale_, gdi::kScreenHeight * fe->scale_, 0);
  if (fe->window_) fe->renderer_ = sdl.CreateRenderer(fe->window_, -1, 0);
  if (fe->renderer_) {
    // The logical size plus integer scaling keep whole, square pixels at any window size.
    sdl.RenderSetLogicalSize(fe->renderer_, gdi::kScreenWidth, gdi::kScreenHeight);
    sdl.RenderSetIntegerScale(fe->renderer_, SDL_TRUE);
    fe->texture_ = sdl.CreateTexture(fe->renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     gdi::kScreenWidth, gdi::kScreenHeight);
  }
  // A failed window, renderer or texture all end here with SDL's error.
  if (!fe->texture_) {
    why = sdl.GetError();
    return nullptr;
  }
  sdl.EventState(SDL_DROPFILE, SDL_ENABLE);
  return fe;
}

SdlFrontend::~SdlFrontend() {
  // Freed in the reverse order of creation.
  if (texture_) sdl_->DestroyTexture(texture_);
  if (renderer_) sdl_->DestroyRenderer(renderer_);
  if (window_) sdl_->DestroyWindow(window_);
  if (videoStarted_) sdl_->Quit();  // all of SDL, its D-Bus connection included
}

// The screen goes to the window only when it shows something new: its pixels changed, the text
// screen came or went, or the window system asked for the window to be drawn again. An idle
// window then costs next to nothing.
void SdlFrontend::presentIfNeeded() {
  const std::uint64_t changes = gdi::screen().changes();
  // Nothing is drawn when no redraw is asked, the pixels' change count matches the last frame and
  // the view kind matches too.
  if (!redrawAsked_ && shown_ && shown_->changes == changes && shown_->textScreen == textScreen_) return;
  present();
  shown_ = Shown{changes, textScreen_};
  redrawAsked_ = false;
}

void SdlFrontend::present() {
  const gdi::Surface& s = gdi::screen();
  // Hands SDL row 0 with a pitch of one row's bytes, so all rows are read as one block.
  sdl_->UpdateTexture(texture_, nullptr, s.row(0).data(), s.width() * static_cast<int>(sizeof(gdi::Pixel)));
  sdl_->RenderClear(renderer_);
  // The 80 x 25 cells take the surface's top 400 rows; shown alone they fill the window, as
  // a text mode fills the monitor.
  const SDL_Rect cells{0, 0, dos::kScreenColumns * kCellWidth_px, dos::kScreenRows * kCellHeight_px};
  // The text view copies only the cell area; the graphics view copies the whole texture.
  sdl_->RenderCopy(renderer_, texture_, textScreen_ ? &cells : nullptr, nullptr);
  sdl_->RenderPresent(renderer_);
}

void SdlFrontend::pump(Session& session, TimeMs wait_ms) {
  // The title is rebuilt only when the swap-key note changes.
  if (session.swapKeyNote() != titleNote_) showTitle(session);
  // The text screen shows while a DOS program runs, and after it when no other program does.
  textScreen_ = dos::console().shown && (dos::dosProgramRunning() || !session.anyProgramRunning());
  presentIfNeeded();
  SDL_Event event;
  const int timeout_ms = static_cast<int>(std::min(wait_ms, kFrame_ms));
  // A timeout with no event ends the pump.
  if (!sdl_->WaitEventTimeout(&event, timeout_ms)) return;
  handle(session, event);
  while (sdl_->PollEvent(&event)) handle(session, event);
  // A redraw asked by these events is done within the same pump.
  if (redrawAsked_) presentIfNeeded();
}

void SdlFrontend::handle(Session& session, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closing_ = true;
      // `closing_` is consumed once the end is requested; `quitAsked_` stays set and ends the
      // text-screen hold.
      quitAsked_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (windowNeedsRedraw(event.window.event)) redrawAsked_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      redrawAsked_ = true;
      break;
    case SDL_MOUSEMOTION:
      user::injectMouseMove(onScreen(event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (auto button = mouseButton(event.button.button))
        user::injectMouseButton(*button, event.type == SDL_MOUSEBUTTONDOWN, onScreen(event.button.x, event.button.y));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // The swap key is handled before either program type sees it.
      if (takeSwapDiskKey(session, event)) break;
      // Any key down ends the hold on the last text screen.
      if (event.type == SDL_KEYDOWN) keyPressed_ = true;
      if (dos::dosProgramRunning()) {
        // DOS programs get only key downs.
        if (event.type == SDL_KEYDOWN) {
          if (auto key = dosKeyForSdlKey(event.key.keysym)) pushDosKeys({*key});
        }
        break;
      }
      if (int vk = virtualKeyForSdlKey(event.key.keysym.sym)) user::injectKey(vk, event.type == SDL_KEYDOWN);
      break;
    case SDL_DROPFILE: {
      const std::filesystem::path file = event.drop.file;
      // SDL's string is freed once it has been copied into the path.
      sdl_->free(event.drop.file);
      POINT cursor;
      // Files are dropped wherever the emulated cursor is.
      GetCursorPos(&cursor);
      if (auto report = dropFiles(cursor, {file}); !report.empty()) std::cerr << "pxrun: " << report;
      break;
    }
    default:
      break;
  }
  // While the session is asking or has agreed, `closing_` stays set, and the request is tried on a
  // later event.
  if (closing_ && session.endState() != EndSessionState::Asking && session.endState() != EndSessionState::Agreed) {
    closing_ = false;
    session.requestEnd();
  }
}

bool SdlFrontend::takeSwapDiskKey(Session& session, const SDL_Event& event) {
  // With a note present, both the down and the up are consumed, so the program never sees half of
  // the key.
  if (!isSwapDiskKey(event.key.keysym) || session.swapKeyNote().empty()) return false;
  if (event.type == SDL_KEYDOWN) session.pressSwapKey();
  return true;
}

void SdlFrontend::showTitle(const Session& session) {
  titleNote_ = session.swapKeyNote();
  std::string title = program_.empty() ? "pxrun" : "pxrun " + program_;
  if (!titleNote_.empty()) title += " - " + titleNote_;
  sdl_->SetWindowTitle(window_, title.c_str());
}

int SdlFrontend::run(Session& session, const RunPlan& plan) {
  program_ = plan.program;
  showTitle(session);
  // The pump holds the session by reference and is removed before `run` returns.
  session.setPump([this, &session](TimeMs wait_ms) { pump(session, wait_ms); });
  const int code = plan.script ? runPlan(session, plan) : runInteractive(session, plan);
  session.setPump(nullptr);
  return code;
}

int SdlFrontend::runInteractive(Session& session, const RunPlan& plan) {
  int code = kExitOk;
  // The first settle comes before the screenshot, so the capture shows the started program.
  bool idle = session.runUntilIdle();
  if (plan.screenshot && !writeScreenshot(*plan.screenshot)) code = kExitFailed;
  // Continues while the programs reach idle, the session has not agreed to end and a program is
  // running.
  while (idle && session.endState() != EndSessionState::Agreed && session.anyProgramRunning()) {
    TimeMs wait_ms = kFrame_ms;
    if (session.clockMode() == ClockMode::Manual) {
      // On a manual clock, time jumps to the next event and the host is polled for only 1 ms.
      session.advanceToNextEvent();
      wait_ms = 1;
    } else if (auto next = clock().nextDue()) {
      // Waits until the next due timer, or 0 when it is overdue: due at 1050 with now at 1000
      // gives 50, which `pump` caps at 16.
      wait_ms = *next > clock().now() ? *next - clock().now() : 0;
    }
    pump(session, wait_ms);
    idle = session.runUntilIdle();
  }
  // As headless: a program that never goes idle ends the run, which fails.
  if (!idle) {
    std::cerr << "pxrun: " << session.neverIdleReason() << '\n';
    code = kExitFailed;
  }
  holdLastTextScreen(session);
  endSession(session);
  return code;
}

void SdlFrontend::holdLastTextScreen(Session& session) {
  // Holds only a text screen left after every program ended, unless the window was already closed.
  if (!dos::console().shown || quitAsked_ || session.anyProgramRunning()) return;
  // Cleared so that only a key pressed from now on ends the hold.
  keyPressed_ = false;
  while (!keyPressed_ && !quitAsked_) pump(session, kFrame_ms);
}

}  // namespace px::frontend
