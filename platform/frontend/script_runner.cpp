/*
 * Drives a parsed script through a Session one command at a time and turns the first failure into
 * a message naming its line. `run` labels each line, passes it to `execute`, pumps the frontend,
 * and stops early when a line fails or the session agrees to end. `execute` sorts commands into
 * input, expectation, modal, card and machine groups, and most groups finish with `settle`.
 * `settle` normally runs until idle, but a preceding stop-at-pixel leaves a condition in `stopAt_`
 * that the next settle alone consumes. A mousedown sets `buttonHeld_`, which makes a later advance
 * keep the button down until the mouseup.
 */
#include "platform/frontend/script_runner.h"

#include "platform/core/clock.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/dos/session.h"
#include "platform/frontend/card_commands.h"
#include "platform/frontend/disk_swap.h"
#include "platform/frontend/dos_input.h"
#include "platform/frontend/expectations.h"
#include "platform/frontend/modal_commands.h"
#include "platform/frontend/window_query.h"
#include "platform/gdi/screen.h"
#include "platform/hw/cdrom.h"
#include "platform/user/input.h"
#include "platform/user/scripting.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>
#include <utility>
#include <cstdlib>
#include <fstream>

namespace px::frontend {

namespace {

// Drags move at most about this many pixels per step along the longer axis.
constexpr int kDragStep_px = 8;

// Indexes `numbers` without a check, so the command must carry at least first + 2 numbers.
POINT point(const ScriptCommand& c, std::size_t first) {
  return POINT{static_cast<int>(c.numbers[first]), static_cast<int>(c.numbers[first + 1])};
}

// Returns "" on success or the failure text; the stream state is read after close, so a failed
// open or a failed write both give the same message.
std::string writeFile(const std::string& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return "cannot write " + file;
  return "";
}

// An empty class means the whole screen; otherwise only the window's rectangle is captured, and an
// empty PNG means that rectangle lies off the screen.
std::string screenshot(const std::string& file, const std::string& className) {
  if (className.empty()) return writeFile(file, gdi::screenPng());
  HWND hwnd = FindWindow(className.c_str(), nullptr);
  if (!hwnd) return "no top-level window of class " + className;
  RECT r;
  GetWindowRect(hwnd, &r);
  const auto bytes = gdi::screenPng(r);
  if (bytes.empty()) return "the window of class " + className + " is off the screen";
  return writeFile(file, bytes);
}

// The id goes in wParam with an lParam of 0; the message is posted, so the window handles it only
// when the following settle runs the program.
std::string postCommand(const std::string& className, long id) {
  HWND hwnd = FindWindow(className.c_str(), nullptr);
  if (!hwnd) return "no top-level window of class " + className;
  if (!PostMessage(hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0)) return "the window refused the message";
  return "";
}

// Any exception from the drive becomes this line's failure text.
std::string insertDisc(const std::string& file) {
  try {
    hw::cdromDrive().insert(std::filesystem::path(file));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// Only the whole text counts: empty text, overflow or trailing characters give nullopt, so "12x"
// fails because the parse stops at 'x'.
std::optional<std::uint64_t> parseUnsigned(std::string_view text, int base) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The drive comes from `word` and the byte count from `rest`, in decimal.
std::string setFreeSpace(Session& session, const ScriptCommand& c) {
  const auto bytes = parseUnsigned(c.rest, 10);
  if (!bytes) return "drive-free needs a drive and a number of bytes";
  return session.setFreeSpace(c.word, *bytes);
}

// The disk-swap key, when the CD tray is open or a drive has a disk set, closes the tray or
// changes the disk instead of reaching the program.
bool swapsDisk(Session& session, const std::string& chord) {
  // `pressSwapKey` is called only for the swap chord, because the && stops before it otherwise.
  return isSwapDiskChord(chord) && session.pressSwapKey();
}

// A result above 32 means the program started; 32 or below is an error code that `startFailure`
// turns into text.
std::string startProgram(Session& session, const ScriptCommand& c) {
  const UINT result = session.start(c.word, c.rest);
  return result > 32 ? "" : startFailure(c.word, result);
}

}  // namespace

RunResult ScriptRunner::run(const Script& script) {
  RunResult result;
  // Holds the last quit line seen, for the message after the loop; it stays 0 when the script has
  // no quit.
  int quitLine = 0;
  const auto& commands = script.commands;
  for (auto c = commands.begin(); c != commands.end(); ++c) {
    if (c->kind == CommandKind::Quit) quitLine = c->line;
    session_.setActivity("line " + std::to_string(c->line) + ": " + c->source);
    const std::string why = execute(*c);
    // The frontend is pumped even after a failing line, so it shows the state at the failure.
    session_.pumpNow();
    if (!why.empty()) {
      result.ok = false;
      result.failure = describeLine(c->line, c->source, why);
      return result;
    }
    // Checked after every line, because the session can end through a quit or through a program.
    if (session_.endState() == EndSessionState::Agreed) {
      result.sessionEnded = true;
      // What the script says after the end never runs: the run did not do all it was asked.
      if (const auto next = c + 1; next != commands.end()) {
        result.ok = false;
        result.failure = describeLine(next->line, next->source,
                                      "not run: the session ended at line " + std::to_string(c->line) + " (" +
                                          c->source + ")");
      }
      return result;
    }
  }
  // The loop ended without agreement; Asking means a program never answered the end request.
  if (session_.endState() == EndSessionState::Asking) {
    result.ok = false;
    result.failure = "line " + std::to_string(quitLine) +
                     ": quit: the session end still waits for a program (a box or dialog is open?)";
  }
  return result;
}

std::string ScriptRunner::execute(const ScriptCommand& c) {
  switch (c.kind) {
    case CommandKind::Key:
    case CommandKind::Type:
    case CommandKind::Click:
    case CommandKind::MouseDown:
    case CommandKind::MouseUp:
    case CommandKind::DoubleClick:
    case CommandKind::RightClick:
    case CommandKind::Drag:
      return runInput(c);
    case CommandKind::ExpectWindow:
    case CommandKind::ExpectNoWindow:
    case CommandKind::ExpectText:
    case CommandKind::ExpectBox:
    case CommandKind::ExpectControl:
    case CommandKind::ExpectFocus:
    case CommandKind::ExpectButton:
    case CommandKind::ExpectFile:
    case CommandKind::ExpectLog:
      return runExpect(c);
    case CommandKind::DialogSet:
    case CommandKind::DialogClick:
    case CommandKind::DialogSelect:
    case CommandKind::DialogDblClick:
    case CommandKind::Answer:
    case CommandKind::Menu:
      return runModal(c);
    case CommandKind::CardChip:
    case CommandKind::BootDrivers:
    case CommandKind::Vm:
    case CommandKind::In:
    case CommandKind::Out:
    case CommandKind::EndApp:
    case CommandKind::EndVm:
    case CommandKind::Config:
    case CommandKind::Api:
    case CommandKind::Mem:
    case CommandKind::ExpectMem: {
      const std::string why = runCardCommand(c);
      // Card commands settle only when they succeed.
      return why.empty() ? settle() : why;
    }
    default:
      // Start, advance, command, disc and disk changes, stop-at-pixel, screenshot, quit and
      // wait-idle are handled here.
      return runMachine(c);
  }
}

std::string ScriptRunner::settle() {
  // With no stop armed, the line runs until every program is idle.
  if (!stopAt_) return session_.runUntilIdle() ? "" : session_.neverIdleReason();
  // Taking the condition out of `stopAt_` means the stop applies to this settle alone.
  const auto reached = std::exchange(stopAt_, nullptr);
  // The pixel is looked at after every painting too, so a program that paints while it
  // works without waiting for a message stops there.
  user::scripting::setPaintObserver([reached] {
    // Calls on the driver side do nothing; on a task, once the pixel matches, the observer removes
    // itself and yields so `runUntil` can see the match.
    if (!reached() || scheduler().isDriver()) return;
    user::scripting::setPaintObserver(nullptr);
    scheduler().yield();
  });
  const Session::StopResult result = session_.runUntil(reached);
  // Cleared on every outcome, so the observer never fires during later lines.
  user::scripting::setPaintObserver(nullptr);
  switch (result) {
    case Session::StopResult::Reached: return "";
    case Session::StopResult::EveryTaskWaits: return "every program waits and " + stopWhat_ + " never showed";
    case Session::StopResult::NeverIdle: return session_.neverIdleReason();
  }
  return session_.neverIdleReason();
}

std::string ScriptRunner::settleHolding() {
  // An armed stop takes precedence over holding.
  if (stopAt_) return settle();
  const TimeMs pressed = clock().now();
  // Runs until time moves past the press; every task waiting is not a failure here, only never
  // going idle is.
  const Session::StopResult result = session_.runUntil([pressed] { return clock().now() > pressed; });
  return result == Session::StopResult::NeverIdle ? session_.neverIdleReason() : "";
}

// stop-at-pixel X Y RRGGBB: the next line's run stops once the pixel has the colour, so the
// line after it (a key, say) lands while a long operation is still under way.
std::string ScriptRunner::armStop(const std::string& args) {
  std::istringstream in(args);
  int x = 0;
  int y = 0;
  std::string hex;
  // The colour must be exactly six hex digits: "FF8000" parses to 0xFF8000.
  const auto rgb = (in >> x >> y >> hex) && hex.size() == 6 ? parseUnsigned(hex, 16) : std::nullopt;
  // Extra words after the colour are rejected.
  if (!rgb || !(in >> std::ws).eof()) return "usage: stop-at-pixel X Y RRGGBB";
  // A pixel off the screen never takes a colour: the stop would wait for nothing.
  if (x < 0 || x >= gdi::kScreenWidth || y < 0 || y >= gdi::kScreenHeight)
    return std::to_string(x) + " " + std::to_string(y) + " is off the " + std::to_string(gdi::kScreenWidth) + "x" +
           std::to_string(gdi::kScreenHeight) + " screen";
  // 0xFF8000 gives red 255, green 128 and blue 0.
  const COLORREF wanted = RGB((*rgb >> 16) & 0xFF, (*rgb >> 8) & 0xFF, *rgb & 0xFF);
  stopAt_ = [x, y, wanted] { return gdi::screenPixel(x, y) == wanted; };
  // Names the stop in the message given when every program waits without it appearing.
  stopWhat_ = "the colour " + hex + " at " + std::to_string(x) + " " + std::to_string(y);
  return "";
}

std::string ScriptRunner::runInput(const ScriptCommand& c) {
  using user::MouseButton;
  switch (c.kind) {
    case CommandKind::Key:
      // A swap key that was consumed skips the program and goes straight to settle.
      if (swapsDisk(session_, c.word)) break;
      // A running DOS program takes keys through its own queue and not through window messages.
      if (dos::dosProgramRunning()) {
        const auto key = dosKeyForChord(c.word);
        if (!key) return "no DOS key is named \"" + c.word + "\"";
        pushDosKeys({*key});
      } else if (!user::pressChord(c.word)) {
        return "unknown key name in \"" + c.word + "\"";
      }
      break;
    case CommandKind::Type:
      if (dos::dosProgramRunning()) {
        typeDosText(c.word);
      } else {
        user::typeText(c.word);
      }
      break;
    case CommandKind::Click:
      user::click(point(c, 0), MouseButton::Left);
      break;
    case CommandKind::RightClick:
      user::click(point(c, 0), MouseButton::Right);
      break;
    case CommandKind::MouseDown:
    case CommandKind::MouseUp:
      // The cursor moves first, so the button event lands at the point.
      user::injectMouseMove(point(c, 0));
      user::injectMouseButton(MouseButton::Left, c.kind == CommandKind::MouseDown, point(c, 0));
      // Mousedown settles while holding so the next line arrives with the button still down;
      // mouseup falls through to a normal settle.
      buttonHeld_ = c.kind == CommandKind::MouseDown;
      if (buttonHeld_) return settleHolding();
      break;
    case CommandKind::DoubleClick:
      user::click(point(c, 0), MouseButton::Left);
      // The first click is handled before the second is sent.
      if (auto why = settle(); !why.empty()) return why;
      user::click(point(c, 0), MouseButton::Left);
      break;
    case CommandKind::Drag: {
      const POINT from = point(c, 0);
      const POINT to = point(c, 2);
      user::injectMouseButton(MouseButton::Left, true, from);
      // From (10,10) to (50,30) the longer span is 40, so there are 5 steps; any drag shorter than
      // 8 px still takes 1 step.
      const int steps = std::max(1, std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) / kDragStep_px);
      for (int i = 1; i <= steps; ++i) {
        // Settling before each move lets the program handle the previous event first.
        if (auto why = settle(); !why.empty()) return why;
        // Step 1 of the example moves to (10+40*1/5, 10+20*1/5) = (18,14); the last step lands
        // exactly on the destination.
        user::injectMouseMove(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
      }
      // The button is released at the destination.
      user::injectMouseButton(MouseButton::Left, false, to);
      break;
    }
    default:
      break;
  }
  return settle();
}

std::string ScriptRunner::runMachine(const ScriptCommand& c) {
  std::string why;
  switch (c.kind) {
    case CommandKind::Start:
      why = startProgram(session_, c);
      break;
    case CommandKind::Advance:
      // While a mousedown is unmatched, advancing time keeps the button held.
      if (buttonHeld_) return session_.advanceHolding(static_cast<TimeMs>(c.numbers[0])) ? "" : session_.neverIdleReason();
      if (!session_.advance(static_cast<TimeMs>(c.numbers[0]))) return session_.neverIdleReason();
      break;
    case CommandKind::Command:
      why = postCommand(c.word, c.numbers[0]);
      break;
    case CommandKind::InsertDisc:
      why = insertDisc(c.word);
      break;
    case CommandKind::Eject:
      hw::cdromDrive().eject();
      break;
    case CommandKind::ChangeDisk:
      // Both the drive and the folder are required.
      why = c.rest.empty() ? "change-disk needs a drive and a folder" : session_.changeDisk(c.word, c.rest);
      break;
    case CommandKind::DriveFree:
      why = setFreeSpace(session_, c);
      break;
    case CommandKind::StopAtPixel:
      // Returns without settling, so the stop is left for the next line's settle.
      return armStop(c.word);
    case CommandKind::Screenshot:
      // Settles first, so the capture shows the finished state.
      if (auto idle = settle(); !idle.empty()) return idle;
      return screenshot(c.word, c.rest);
    case CommandKind::Quit:
      // Quit does not settle; `run` reads the end state after the line.
      session_.requestEnd();
      if (session_.endState() == EndSessionState::Refused) return "a program refused to end the session";
      return "";
    default:  // wait idle
      break;
  }
  // A failed action skips the settle.
  if (!why.empty()) return why;
  return settle();
}

std::string ScriptRunner::runExpect(const ScriptCommand& c) {
  switch (c.kind) {
    case CommandKind::ExpectWindow: return expectWindow(c.word, c.rest);
    case CommandKind::ExpectNoWindow: return expectNoWindow(c.word);
    // While the DOS text screen shows, its cells are searched; otherwise the text entries after
    // `textMark_` are searched.
    case CommandKind::ExpectText: return dos::console().shown ? expectScreenText(c.word) : expectText(c.word, textMark_);
    case CommandKind::ExpectBox: return expectBox(c.word);
    case CommandKind::ExpectControl: return expectControl(static_cast<int>(c.numbers[0]), c.rest);
    case CommandKind::ExpectFocus: return expectFocus(static_cast<int>(c.numbers[0]));
    case CommandKind::ExpectButton: return expectButton(static_cast<int>(c.numbers[0]), c.rest);
    case CommandKind::ExpectFile: return expectFile(c.word);
    // ExpectLog is the only kind left.
    default: return expectLog(c.word);
  }
}

std::string ScriptRunner::runModal(const ScriptCommand& c) {
  std::string why;
  // A click or a choice is sent to the dialog, box or menu: its procedure runs before the
  // line settles.
  const Session::RunTimer sending(session_);
  switch (c.kind) {
    case CommandKind::DialogSet: why = dialogSet(static_cast<int>(c.numbers[0]), c.rest); break;
    case CommandKind::DialogClick: why = dialogClick(static_cast<int>(c.numbers[0])); break;
    case CommandKind::DialogSelect: why = dialogSelect(static_cast<int>(c.numbers[0]), c.rest); break;
    case CommandKind::DialogDblClick: why = dialogDoubleClick(static_cast<int>(c.numbers[0]), c.rest); break;
    case CommandKind::Answer: why = answerBox(c.word); break;
    // Menu is the only kind left.
    default: why = chooseMenuItem(static_cast<int>(c.numbers[0])); break;
  }
  if (!why.empty()) return why;
  return settle();
}

}  // namespace px::frontend
