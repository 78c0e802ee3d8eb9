#include "platform/testing/fixture.h"

#include "platform/kernel/drives.h"

#include <cstdlib>
#include <random>

namespace px::testing {

namespace {

std::filesystem::path makeTempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto dir = base / ("pxmachine-" + std::to_string(rd()));
    if (std::filesystem::create_directory(dir)) return dir;
  }
}

}  // namespace

void MachineTest::SetUp() {
  dir_ = makeTempDir();
  MachineConfig config;
  config.directory = dir_;
  configure(config);
  machine().reset(config);
  px::setupMachineDrives();
}

void MachineTest::TearDown() {
  machine().shutdown();
  std::error_code ec;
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
    if (done()) return true;
    auto next = c.nextDue();
    if (!next) {
      ADD_FAILURE() << "deadlock: every task is blocked and nothing is due";
      return false;
    }
    if (*next > limit) {
      ADD_FAILURE() << "time limit passed";
      return false;
    }
    c.advanceTo(*next);
  }
}

bool requireTool(const std::string& tool) {
  const std::string probe = "command -v " + tool + " >/dev/null 2>&1";
  if (std::system(probe.c_str()) == 0) return true;
  const char* ci = std::getenv("CI");
  if (ci && std::string(ci) == "true") {
    ADD_FAILURE() << "required tool missing under CI: " << tool;
  } else {
    ::testing::internal::AssertHelper(::testing::TestPartResult::kSkip, __FILE__, __LINE__,
                                      ("tool missing: " + tool).c_str()) = ::testing::Message();
  }
  return false;
}

}  // namespace px::testing
