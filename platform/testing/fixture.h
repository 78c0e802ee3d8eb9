// The shared test fixture: a fresh machine in a temporary directory for every test, with the
// scheduler, the clock and the event log at hand.
#pragma once

#include "platform/core/clock.h"
#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

namespace px::testing {

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Override to change the machine before it starts (memory cap, clock mode...).
  virtual void configure(MachineConfig& config) {}

  std::filesystem::path machineDir() const { return dir_; }
  // The host path of a file below the machine directory ("C/WINDOWS/WIN.INI").
  std::filesystem::path hostPath(const std::string& relative) const { return dir_ / relative; }

  // Starts a task running `entry` (it runs once the driver runs the scheduler).
  Task& startTask(const std::string& name, std::function<int()> entry);
  // Runs `body` inside a fresh task and runs the machine until it is idle again.
  void runInTask(std::function<void()> body);

  // Runs ready tasks until all are idle; fails the test on a task that never idles.
  void runUntilIdle();
  // Moves the clock on by `ms`, running the tasks at each due event on the way.
  void advance(TimeMs ms);
  // Runs and moves time from event to event until `done` holds; fails the test when
  // nothing is left to happen (deadlock) or `maxMs` passes first.
  bool runUntil(const std::function<bool()>& done, TimeMs maxMs = 600'000);

  EventLog& log() { return eventLog(); }

  // Input at screen points, as a person gives it (then the tasks run until idle).
  void click(int x, int y);
  void doubleClick(int x, int y);
  void rightClick(int x, int y);
  void drag(int x1, int y1, int x2, int y2);
  // A key chord as scripts write it ("ctrl+o", "alt+f4", "enter"); fails the test when a key
  // name is unknown.
  void press(const std::string& chord);
  void type(const std::string& text);

  // Windows ending: WM_QUERYENDSESSION to every top-level window, then WM_ENDSESSION with
  // whether all agreed. True when every window agreed.
  bool endSession();

 private:
  std::filesystem::path dir_;
};

// Skips the test when an outside tool is missing; under CI=true a missing tool fails.
bool requireTool(const std::string& tool);
// Marks the test skipped for `why` (something the host lacks); under CI=true it fails instead,
// since CI's machine has everything. The caller returns at once.
void skipOrFailUnderCi(const std::string& why);

// A file or folder of the project's source tree (a peer script, a corpus), by its path from
// the source root: right wherever the test binary is run from.
std::filesystem::path sourcePath(const std::string& relative);

// One file of a fuzz entry's seed corpus.
struct CorpusFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};
// The files of a corpus folder of the source tree (by its path from the source root), sorted
// by name.
std::vector<CorpusFile> corpusFiles(const std::string& relative);

}  // namespace px::testing
