// The session in process: machine set-up, program start, the manual clock and the end of the
// session, with small test programs.
#include "platform/frontend/programs.h"
#include "platform/frontend/script_runner.h"
#include "platform/frontend/session.h"

#include "platform/core/clock.h"
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/kernel/modules.h"
#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace px::frontend {
namespace {

namespace fs = std::filesystem;

// What the test programs saw, on this machine.
struct Seen {
  std::vector<std::pair<std::string, WPARAM>> endSessions;  // program, wParam
  int ticks = 0;
  int heldSteps = -1;   // HOLDS: steps made while its button was held
  int paintedTo = -1;   // PAINTS: the last shade it painted before Escape stopped it
};
Seen& seen() { return machine().state<Seen>(); }

template <LRESULT QueryAnswer>
LRESULT EndingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  char title[64] = {};
  switch (msg) {
    case WM_QUERYENDSESSION: return QueryAnswer;
    case WM_ENDSESSION:
      GetWindowText(hwnd, title, sizeof title);
      seen().endSessions.emplace_back(title, wParam);
      return 0;
    case WM_TIMER: ++seen().ticks; return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// A program with one window titled after it; `timer_ms` > 0 starts a timer.
WinMainProc program(const char* className, WNDPROC proc, UINT timer_ms) {
  return [className, proc, timer_ms](HINSTANCE instance, HINSTANCE prev, LPSTR, int show) {
    WNDCLASS wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    if (!prev) RegisterClass(&wc);
    HWND hwnd = CreateWindow(className, className, WS_OVERLAPPED | WS_CAPTION, 10, 10, 200, 100, 0, 0, instance, nullptr);
    ShowWindow(hwnd, show);
    if (timer_ms) SetTimer(hwnd, 1, timer_ms, nullptr);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    return 0;
  };
}

void registerTestPrograms() {
  registerPrograms();
  for (auto [name, proc, timer] : {std::tuple{"AGREES", &EndingProc<1>, 0u}, std::tuple{"REFUSES", &EndingProc<0>, 0u},
                                   std::tuple{"TICKS", &EndingProc<1>, 100u}}) {
    ModuleDescription d;
    d.name = name;
    d.fileName = std::string(name) + ".EXE";
    d.winMain = program(name, proc, timer);
    registerModule(std::move(d));
  }
  // A program that never waits for a message: it only yields.
  ModuleDescription spinner;
  spinner.name = "SPINS";
  spinner.fileName = "SPINS.EXE";
  spinner.winMain = [](HINSTANCE, HINSTANCE, LPSTR, int) {
    for (;;) Yield();
    return 0;
  };
  registerModule(std::move(spinner));
}

// HOLDS steps every 100 ms while the mouse button is held on it, as a spin button does: it
// peeks for the release and reads the clock, never waiting for a message.
LRESULT HoldsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_LBUTTONDOWN) return EndingProc<1>(hwnd, msg, wParam, lParam);
  SetCapture(hwnd);
  int steps = 0;
  DWORD last = GetTickCount();
  MSG pending;
  while (!PeekMessage(&pending, hwnd, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE)) {
    const DWORD now = GetTickCount();
    if (now - last >= 100) {
      ++steps;
      last = now;
    }
  }
  ReleaseCapture();
  seen().heldSteps = steps;
  return 0;
}

// PAINTS, on any command, paints its client in 100 shades of red, one after the other,
// through GetDC without ever yielding, and stops early once Escape waits in its queue.
LRESULT PaintsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_COMMAND) return EndingProc<1>(hwnd, msg, wParam, lParam);
  RECT client;
  GetClientRect(hwnd, &client);
  for (int shade = 0; shade < 100; ++shade) {
    const HDC dc = GetDC(hwnd);
    const HBRUSH brush = CreateSolidBrush(RGB(shade, 0, 0));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);
    seen().paintedTo = shade;
    MSG key;
    if (PeekMessage(&key, 0, WM_KEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE | PM_NOYIELD) && key.wParam == VK_ESCAPE) break;
  }
  return 0;
}

void registerBusyPrograms() {
  for (auto [name, proc] : {std::pair{"HOLDS", &HoldsProc}, std::pair{"PAINTS", &PaintsProc}}) {
    ModuleDescription d;
    d.name = name;
    d.fileName = std::string(name) + ".EXE";
    d.winMain = program(name, proc, 0);
    registerModule(std::move(d));
  }
}

// A point in the middle of a window's client area, as "X Y" screen coordinates.
std::string clientMiddle(const char* className) {
  const HWND hwnd = FindWindow(className, nullptr);
  RECT client;
  GetClientRect(hwnd, &client);
  POINT p{client.right / 2, client.bottom / 2};
  ClientToScreen(hwnd, &p);
  return std::to_string(p.x) + " " + std::to_string(p.y);
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestPrograms();
    registerBusyPrograms();
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("pxsession-" + std::to_string(rd()));
    SessionConfig config;
    config.machineDir = dir_ / "machine";
    session_ = std::make_unique<Session>(config);
  }
  void TearDown() override {
    session_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void start(const std::string& program) {
    ASSERT_GT(session_->start(program, ""), 32u) << program;
    ASSERT_TRUE(session_->runUntilIdle());
  }

  fs::path dir_;
  std::unique_ptr<Session> session_;
};

TEST_F(SessionTest, TheMachineIsMadeWithItsDrivesAndModuleFiles) {
  EXPECT_TRUE(fs::is_regular_file(dir_ / "machine/C/WINDOWS/SYSTEM.INI"));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "machine/C/PX4100/DEMO.EXE"));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "machine/C/PX4100/AGREES.EXE"));
  EXPECT_EQ(session_->clockMode(), ClockMode::Manual);
}

TEST_F(SessionTest, ProgramsStartThroughWinExecByNameOrByPath) {
  start("AGREES");
  EXPECT_TRUE(FindWindow("AGREES", nullptr));
  start("C:\\PX4100\\TICKS.EXE");
  EXPECT_TRUE(FindWindow("TICKS", nullptr));
  EXPECT_EQ(eventLog().count("winexec"), 2u);
  EXPECT_LE(session_->start("NOSUCH", ""), 32u);
}

TEST_F(SessionTest, AllAgreeingWindowsGetEndSessionTrue) {
  start("AGREES");
  start("TICKS");
  session_->requestEnd();
  EXPECT_EQ(session_->endState(), EndSessionState::Agreed);
  const std::vector<std::pair<std::string, WPARAM>> expected{{"TICKS", TRUE}, {"AGREES", TRUE}};
  EXPECT_EQ(seen().endSessions, expected) << "topmost first";
}

TEST_F(SessionTest, ARefusalTellsTheWindowsAskedBeforeAndTheSessionGoesOn) {
  start("REFUSES");
  start("AGREES");  // on top: asked first
  session_->requestEnd();
  EXPECT_EQ(session_->endState(), EndSessionState::Refused);
  const std::vector<std::pair<std::string, WPARAM>> expected{{"AGREES", FALSE}, {"REFUSES", FALSE}};
  EXPECT_EQ(seen().endSessions, expected);
  EXPECT_TRUE(session_->anyProgramRunning());
}

// The run towards a condition that never holds, with a program that never waits, ends at the
// idle limit (the next test).
TEST_F(SessionTest, ARunTowardsAConditionEndsWhenItHoldsOrWhenAllWait) {
  ASSERT_GT(session_->start("TICKS", ""), 32u);
  EXPECT_EQ(session_->runUntil([] { return FindWindow("TICKS", nullptr) != 0; }), Session::StopResult::Reached);
  EXPECT_EQ(session_->runUntil([] { return false; }), Session::StopResult::EveryTaskWaits);
}

// However few switches a program makes, a run gives up once it has taken the idle limit on the
// host's clock, naming the programs still running; a later run that reaches idle clears it.
TEST_F(SessionTest, ARunTowardsIdleGivesUpAtTheIdleLimitNamingTheProgramStillRunning) {
  session_.reset();
  SessionConfig config;
  config.machineDir = dir_ / "machine";
  config.idleLimit = std::chrono::milliseconds(300);
  session_ = std::make_unique<Session>(config);
  start("TICKS");
  EXPECT_EQ(session_->neverIdleReason(), "");
  ASSERT_GT(session_->start("SPINS", ""), 32u);
  EXPECT_FALSE(session_->runUntilIdle());
  EXPECT_EQ(session_->neverIdleReason(),
            "SPINS did not go idle within 300 ms (a loop that does not wait for messages? --idle-limit SECONDS gives it "
            "longer)");
  EXPECT_EQ(session_->runUntil([] { return false; }), Session::StopResult::NeverIdle);
  EXPECT_NE(session_->neverIdleReason().find("SPINS did not go idle within 300 ms"), std::string::npos);
  EXPECT_EQ(session_->runUntil([] { return FindWindow("TICKS", nullptr) != 0; }), Session::StopResult::Reached);
  EXPECT_EQ(session_->neverIdleReason(), "");
}

TEST_F(SessionTest, ManualAdvanceRunsEveryTimerTickOnTheWay) {
  start("TICKS");
  const std::uint64_t stepsBefore = scheduler().stepsInPlace();
  ASSERT_TRUE(session_->advance(1000));
  EXPECT_EQ(seen().ticks, 10);
  EXPECT_GT(scheduler().stepsInPlace(), stepsBefore) << "the waiting program took the timer's steps itself";
  ASSERT_TRUE(session_->advanceToNextEvent());
  EXPECT_EQ(seen().ticks, 11);
}

TEST_F(SessionTest, AMouseDownThenAdvanceHoldsTheButtonForThatTime) {
  start("HOLDS");
  const std::string at = clientMiddle("HOLDS");
  const struct {
    int hold_ms;
    int steps;
  } cases[] = {{1000, 10}, {250, 2}};
  for (const auto& c : cases) {
    ScriptRunner runner(*session_);
    const TimeMs before = clock().now();
    const RunResult r = runner.run(parseScript("mousedown " + at + "\nadvance " + std::to_string(c.hold_ms) +
                                               "\nmouseup " + at + "\n"));
    ASSERT_TRUE(r.ok) << r.failure;
    EXPECT_EQ(seen().heldSteps, c.steps) << c.hold_ms;
    EXPECT_GE(clock().now() - before, static_cast<TimeMs>(c.hold_ms));
    EXPECT_LE(clock().now() - before, static_cast<TimeMs>(c.hold_ms + 5));
  }
}

TEST_F(SessionTest, StopAtPixelStopsAProgramThatPaintsWithoutWaiting) {
  start("PAINTS");
  const std::string at = clientMiddle("PAINTS");
  ScriptRunner runner(*session_);
  // Shade 40 is 280000: Escape goes in there, and the program sees it after that painting.
  const RunResult r = runner.run(parseScript("stop-at-pixel " + at + " 280000\ncommand PAINTS 1\nkey escape\nwait idle\n"));
  ASSERT_TRUE(r.ok) << r.failure;
  EXPECT_EQ(seen().paintedTo, 40);
}

TEST_F(SessionTest, ScriptQuitThatIsRefusedFailsItsLine) {
  start("REFUSES");
  ScriptRunner runner(*session_);
  const RunResult r = runner.run(parseScript("expect-window REFUSES\nquit\nexpect-window REFUSES\n"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, "line 2: quit: a program refused to end the session");
}

// A line after the quit the programs agreed to never runs, and the run fails naming it; a quit
// on the last line passes.
TEST_F(SessionTest, ScriptStopsAfterAnAgreedQuit) {
  start("AGREES");
  ScriptRunner runner(*session_);
  const RunResult r = runner.run(parseScript("quit\n# nothing after this runs\nexpect-window NOSUCH\n"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, "line 3: expect-window NOSUCH: not run: the session ended at line 1 (quit)");
  EXPECT_TRUE(r.sessionEnded);
  EXPECT_EQ(seen().endSessions.size(), 1u) << "the quit itself ran";
}

TEST_F(SessionTest, AScriptEndingInAnAgreedQuitPasses) {
  start("AGREES");
  ScriptRunner runner(*session_);
  const RunResult r = runner.run(parseScript("expect-window AGREES\nquit\n"));
  EXPECT_TRUE(r.ok) << r.failure;
  EXPECT_TRUE(r.sessionEnded);
}

TEST_F(SessionTest, ModalCommandsSayWhyWhenNothingModalIsOpen) {
  start("AGREES");
  ScriptRunner runner(*session_);
  const std::pair<const char*, const char*> cases[] = {
      {"answer ok", "line 1: answer ok: no message box is open"},
      {"dialog-click 1", "line 1: dialog-click 1: no dialog is open"},
      {"dialog-set 100 x", "line 1: dialog-set 100 x: no dialog is open"},
      {"menu 5", "line 1: menu 5: no popup menu is open"},
      {"expect-box Saved", "line 1: expect-box Saved: no message box is open"},
  };
  for (const auto& [line, failure] : cases) EXPECT_EQ(runner.run(parseScript(line)).failure, failure);
}

// The --log file holds each entry as its JSON line, byte for byte, the escaped ones and the
// long ones alike, also the entries the session's memory no longer keeps.
TEST_F(SessionTest, TheLogFileHoldsEveryEntryAsItsJsonLine) {
  session_.reset();
  SessionConfig config;
  config.machineDir = dir_ / "machine";
  config.log = dir_ / "log.jsonl";
  session_ = std::make_unique<Session>(config);
  std::string expected;
  for (const LogEntry& entry : eventLog().entries()) expected += entry.json() + '\n';
  const std::string texts[] = {"plain", "quote\" and back\\slash", "new\nline\ttab\rreturn", "\x01\x7f\xe9 caf\xe9", "",
                               std::string(300, 'x') + "\"", "short"};
  for (std::size_t i = 0; i < kSessionLogWindow + 500; ++i) {
    const std::string& text = texts[i % std::size(texts)];
    eventLog().add(i % 5 == 0 ? "te\"xt" : "text", {{"text", text}, {"i", static_cast<unsigned long long>(i)}, {"even", i % 2 == 0}});
    expected += eventLog().entries().back().json() + '\n';
  }
  session_.reset();  // ends the session: the log is flushed
  std::ifstream in(dir_ / "log.jsonl", std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected) << "the log file differs from the entries' lines";
}

}  // namespace
}  // namespace px::frontend
