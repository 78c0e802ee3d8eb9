/*
 * Implements the per-test machine fixture and a few host helpers. SetUp creates a fresh temporary
 * directory, lets the subclass adjust the config, resets the shared machine into that directory
 * and sets up its drives. TearDown shuts the machine down and deletes the directory. Every input
 * and time helper ends by running the scheduler until idle, so each step's effects are settled
 * before the test's next line. The free functions probe host tools, build paths from the
 * compiled-in source root and load corpus folders.
 */
#include "platform/testing/fixture.h"

#include "platform/kernel/drives.h"

#include "platform/user/input.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace px::testing {

namespace {

std::filesystem::path makeTempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    // Each attempt uses a new random suffix. create_directory returns false when the name already
    // exists, so the loop retries until it creates a directory of its own.
    auto dir = base / ("pxmachine-" + std::to_string(rd()));
    if (std::filesystem::create_directory(dir)) return dir;
  }
}

}  // namespace

void MachineTest::SetUp() {
  dir_ = makeTempDir();
  MachineConfig config;
  config.directory = dir_;
  // configure runs after the directory is set and before reset, so overrides see the directory and
  // the machine starts with their changes.
  configure(config);
  machine().reset(config);
  px::setupMachineDrives();
}

void MachineTest::TearDown() {
  machine().shutdown();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing during teardown.
  std::filesystem::remove_all(dir_, ec);
}

Task& MachineTest::startTask(const std::string& name, std::function<int()> entry) {
  return scheduler().createTask(name, std::move(entry));
}

void MachineTest::runInTask(std::function<void()> body) {
  startTask("test", [body = std::move(body)] {
    body();
    return 0;
  });
  runUntilIdle();
}

void MachineTest::runUntilIdle() {
  if (!scheduler().runUntilIdle()) ADD_FAILURE() << "a task never went idle";
}

void MachineTest::advance(TimeMs ms) {
  Clock& c = clock();
  // The clock steps to each due event up to the target so tasks run at their own times. For
  // example, from 100 with ms 50 and events due at 120 and 170, it runs at 120, stops before 170
  // and ends with the clock at 150.
  const TimeMs target = c.now() + ms;
  for (;;) {
    runUntilIdle();
    auto next = c.nextDue();
    if (!next || *next > target) break;
    c.advanceTo(*next);
  }
  c.advanceTo(target);
  runUntilIdle();
}

bool MachineTest::runUntil(const std::function<bool()>& done, TimeMs maxMs) {
  Clock& c = clock();
  const TimeMs limit = c.now() + maxMs;
  for (;;) {
    runUntilIdle();
    // done is checked only after the tasks have settled and before any time passes, so a condition
    // that already holds costs no clock time.
    if (done()) return true;
    auto next = c.nextDue();
    if (!next) {
      ADD_FAILURE() << "deadlock: every task is blocked and nothing is due";
      return false;
    }
    // The limit is inclusive: an event due exactly at now + maxMs still runs.
    if (*next > limit) {
      ADD_FAILURE() << "time limit passed";
      return false;
    }
    c.advanceTo(*next);
  }
}

void MachineTest::click(int x, int y) {
  user::click(POINT{x, y});
  runUntilIdle();
}

void MachineTest::doubleClick(int x, int y) {
  // Both clicks are injected before the tasks run, so neither is handled before the second
  // arrives.
  user::click(POINT{x, y});
  user::click(POINT{x, y});
  runUntilIdle();
}

void MachineTest::rightClick(int x, int y) {
  user::click(POINT{x, y}, user::MouseButton::Right);
  runUntilIdle();
}

void MachineTest::drag(int x1, int y1, int x2, int y2) {
  user::injectMouseButton(user::MouseButton::Left, true, POINT{x1, y1});
  // Running until idle after the press and after the move lets the tasks handle each step before
  // the next one comes.
  runUntilIdle();
  user::injectMouseMove(POINT{x2, y2});
  runUntilIdle();
  user::injectMouseButton(user::MouseButton::Left, false, POINT{x2, y2});
  runUntilIdle();
}

void MachineTest::press(const std::string& chord) {
  if (!user::pressChord(chord)) ADD_FAILURE() << "unknown key in \"" << chord << "\"";
  runUntilIdle();
}

void MachineTest::type(const std::string& text) {
  user::typeText(text);
  runUntilIdle();
}

bool MachineTest::endSession() {
  std::vector<HWND> windows;
  // The windows are collected first and then checked with IsWindow, so a window destroyed while an
  // earlier one handles the message is skipped.
  EnumWindows([](HWND h, LPARAM p) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&windows));
  bool agreed = true;
  // Every window is asked even after one refuses, and a single zero answer makes the session not
  // agreed.
  for (HWND h : windows)
    if (IsWindow(h) && SendMessage(h, WM_QUERYENDSESSION, 0, 0) == 0) agreed = false;
  for (HWND h : windows)
    if (IsWindow(h)) SendMessage(h, WM_ENDSESSION, agreed ? 1 : 0, 0);
  runUntilIdle();
  return agreed;
}

void skipOrFailUnderCi(const std::string& why) {
  const char* ci = std::getenv("CI");
  if (ci && std::string(ci) == "true") {
    ADD_FAILURE() << "missing under CI: " << why;
  } else {
    ::testing::internal::AssertHelper(::testing::TestPartResult::kSkip, __FILE__, __LINE__, why.c_str()) =
        ::testing::Message();
  }
}

bool requireTool(const std::string& tool) {
  // command -v exits with 0 only when the shell finds the tool, and its output is discarded.
  const std::string probe = "command -v " + tool + " >/dev/null 2>&1";
  if (std::system(probe.c_str()) == 0) return true;
  skipOrFailUnderCi("tool missing: " + tool);
  return false;
}

std::filesystem::path sourcePath(const std::string& relative) { return std::filesystem::path(PX_SOURCE_ROOT) / relative; }

std::vector<CorpusFile> corpusFiles(const std::string& relative) {
  std::vector<CorpusFile> files;
  for (const auto& entry : std::filesystem::directory_iterator(sourcePath(relative))) {
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({entry.path().filename().string(),
                     std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  // directory_iterator order is unspecified, so sorting by name gives tests a stable order.
  std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.name < b.name; });
  return files;
}

}  // namespace px::testing
