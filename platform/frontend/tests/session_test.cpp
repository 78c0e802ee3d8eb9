// The session in process: machine set-up, program start, the manual clock and the end of the
// session, with small test programs.
#include "platform/frontend/programs.h"
#include "platform/frontend/script_runner.h"
#include "platform/frontend/session.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/kernel/modules.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

namespace px::frontend {
namespace {

namespace fs = std::filesystem;

// What the test programs saw, on this machine.
struct Seen {
  std::vector<std::pair<std::string, WPARAM>> endSessions;  // program, wParam
  int ticks = 0;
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

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestPrograms();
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

TEST_F(SessionTest, ARunTowardsAConditionEndsWhenItHoldsWhenAllWaitOrAtTheSwitchLimit) {
  ASSERT_GT(session_->start("TICKS", ""), 32u);
  EXPECT_EQ(session_->runUntil([] { return FindWindow("TICKS", nullptr) != 0; }), Session::StopResult::Reached);
  EXPECT_EQ(session_->runUntil([] { return false; }), Session::StopResult::EveryTaskWaits);
  ASSERT_GT(session_->start("SPINS", ""), 32u);
  EXPECT_EQ(session_->runUntil([] { return false; }, 1000), Session::StopResult::NeverIdle);
}

TEST_F(SessionTest, ManualAdvanceRunsEveryTimerTickOnTheWay) {
  start("TICKS");
  ASSERT_TRUE(session_->advance(1000));
  EXPECT_EQ(seen().ticks, 10);
  ASSERT_TRUE(session_->advanceToNextEvent());
  EXPECT_EQ(seen().ticks, 11);
}

TEST_F(SessionTest, ScriptQuitThatIsRefusedFailsItsLine) {
  start("REFUSES");
  ScriptRunner runner(*session_);
  const RunResult r = runner.run(parseScript("expect-window REFUSES\nquit\nexpect-window REFUSES\n"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, "line 2: quit: a program refused to end the session");
}

TEST_F(SessionTest, ScriptStopsAfterAnAgreedQuit) {
  start("AGREES");
  ScriptRunner runner(*session_);
  const RunResult r = runner.run(parseScript("quit\nexpect-window NOSUCH\n"));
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

}  // namespace
}  // namespace px::frontend
