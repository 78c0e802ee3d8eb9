#include "platform/core/scheduler.h"
#include "platform/core/clock.h"
#include "platform/core/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace px {
namespace {

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { machine().reset({}); }
  void TearDown() override { machine().shutdown(); }
  Scheduler& s() { return scheduler(); }
};

TEST_F(SchedulerTest, TasksRunOneAtATimeInCreationOrderRoundRobin) {
  std::vector<std::string> trace;
  for (const char* name : {"A", "B", "C"}) {
    s().createTask(name, [&, name] {
      for (int i = 0; i < 2; ++i) {
        trace.push_back(std::string(name) + std::to_string(i));
        s().yield();
      }
      return 7;
    });
  }
  ASSERT_TRUE(s().runUntilIdle());
  EXPECT_EQ(trace, (std::vector<std::string>{"A0", "B0", "C0", "A1", "B1", "C1"}));
  for (Task* t : s().tasks()) {
    EXPECT_EQ(t->state, Task::State::Ended);
    EXPECT_EQ(t->exitCode, 7);
  }
}

struct Tally {
  int count = 0;
};
struct Label {
  std::string text = "unset";
};

// Each task has its own data of each kind, made on first use and the same object after.
TEST_F(SchedulerTest, EachTaskKeepsItsOwnDataOfEachKind) {
  std::vector<std::string> seen;
  for (const char* name : {"A", "B"}) {
    s().createTask(name, [&, name] {
      Task& self = *s().currentTask();
      EXPECT_EQ(self.findData<Tally>(), nullptr);
      for (int i = 0; i < 3; ++i) {
        ++self.data<Tally>().count;
        s().yield();
      }
      self.data<Label>().text = name;
      EXPECT_EQ(self.findData<Tally>(), &self.data<Tally>());
      seen.push_back(self.data<Label>().text + std::to_string(self.data<Tally>().count));
      return 0;
    });
  }
  ASSERT_TRUE(s().runUntilIdle());
  EXPECT_EQ(seen, (std::vector<std::string>{"A3", "B3"}));
}

TEST_F(SchedulerTest, BlockedTaskResumesWhenReadyAndServesSendsMeanwhile) {
  bool go = false;
  int served = 0;
  Task& waiter = s().createTask("waiter", [&] {
    s().block([&] { return go; });
    return served;
  });
  Task* target = &waiter;
  s().createTask("sender", [&] {
    for (int i = 0; i < 3; ++i) {
      LRESULT r = s().sendTo(target, [&] {
        ++served;
        EXPECT_EQ(s().currentTask(), target);  // the target is current for the call
        EXPECT_TRUE(s().inSendMessage());
        return LRESULT(40 + served);
      });
      EXPECT_EQ(r, 40 + served);
    }
    go = true;
    return 0;
  });
  ASSERT_TRUE(s().runUntilIdle());
  EXPECT_EQ(waiter.state, Task::State::Ended);
  EXPECT_EQ(waiter.exitCode, 3);
}

TEST_F(SchedulerTest, NestedSendsBetweenTwoTasksUnwindInOrder) {
  Task* a = nullptr;
  Task* b = nullptr;
  std::vector<std::string> trace;
  bool done = false;
  a = &s().createTask("A", [&] {
    trace.push_back("A sends");
    LRESULT r = s().sendTo(b, [&] {
      trace.push_back("B serves, sends back");
      LRESULT inner = s().sendTo(a, [&] {
        trace.push_back("A serves inner");
        return LRESULT(1);
      });
      return inner + 10;
    });
    trace.push_back("A got " + std::to_string(r));
    done = true;
    return 0;
  });
  b = &s().createTask("B", [&] {
    s().block([&] { return done; });
    return 0;
  });
  // B must be parked before A sends: run B first by giving A a yield.
  ASSERT_TRUE(s().runUntilIdle());
  EXPECT_EQ(trace, (std::vector<std::string>{"A sends", "B serves, sends back", "A serves inner", "A got 11"}));
}

TEST_F(SchedulerTest, DriverCanSendAndShutdownEndsBlockedTasks) {
  Task& t = s().createTask("server", [&] {
    s().block([] { return false; });
    return 0;
  });
  ASSERT_TRUE(s().runUntilIdle());
  EXPECT_EQ(t.state, Task::State::Blocked);
  EXPECT_EQ(s().sendTo(&t, [] { return LRESULT(5); }), 5);
  s().killAll();
  EXPECT_EQ(t.state, Task::State::Ended);
}

TEST_F(SchedulerTest, DriverGivesUpOnASendWhoseHandlerWaitsAndTheLateAnswerGoesNowhere) {
  bool release = false;
  bool handlerDone = false;
  Task& t = s().createTask("server", [&] {
    s().block([] { return false; });
    return 0;
  });
  ASSERT_TRUE(s().runUntilIdle());
  // The handler runs a loop of its own (a modal dialog waiting for the script).
  const LRESULT r = s().sendTo(&t, [&] {
    s().block([&] { return release; });
    handlerDone = true;
    return LRESULT(9);
  });
  EXPECT_EQ(r, 0);
  EXPECT_FALSE(handlerDone);
  release = true;
  ASSERT_TRUE(s().runUntilIdle());
  EXPECT_TRUE(handlerDone);
  EXPECT_EQ(t.state, Task::State::Blocked);
}

TEST_F(SchedulerTest, TaskThatNeverIdlesIsReportedByTheSwitchLimitAndNamedAsReady) {
  s().createTask("spinner", [&] {
    for (;;) s().yield();
    return 0;
  });
  std::string heldBy;
  s().createTask("sleeper", [&] {
    heldBy = s().batonHolderName();
    s().block([] { return false; });
    return 0;
  });
  EXPECT_FALSE(s().runUntilIdle(1000));
  const std::vector<Task*> ready = s().readyTasks();
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready.front()->name, "spinner");
  EXPECT_EQ(heldBy, "sleeper");
  EXPECT_EQ(s().batonHolderName(), "") << "the driver holds the baton between runs";
}

TEST_F(SchedulerTest, AnExitHookMayAddAnotherHook) {
  int added = 0;
  s().addExitHook(10, [&](Task&) {
    // As an area's state made for the first time while a task ends registers its hook.
    for (int i = 0; i < 32; ++i) s().addExitHook(20 + i, [&](Task&) { ++added; });
  });
  s().createTask("first", [] { return 0; });
  ASSERT_TRUE(s().runUntilIdle());
  EXPECT_EQ(added, 0);  // hooks added while a task ends serve the tasks after it
  s().createTask("second", [] { return 0; });
  ASSERT_TRUE(s().runUntilIdle());
  EXPECT_GE(added, 32);
}

TEST_F(SchedulerTest, ExitHooksRunInsideTheEndingTask) {
  HTASK seen = 0;
  s().addExitHook(50, [&](Task& t) { seen = s().currentTaskHandle(); EXPECT_EQ(seen, t.handle); });
  Task& t = s().createTask("short", [] { return 0; });
  HTASK h = t.handle;
  ASSERT_TRUE(s().runUntilIdle());
  EXPECT_EQ(seen, h);
}

// A manual clock moved on to `target` as the front end's advance does: runs towards idle, each
// followed by a move to the next due event. With `inPlace`, a task that blocks with nothing
// else ready takes the steps whose events switch no task.
bool advanceTo(TimeMs target, bool inPlace) {
  Clock& c = clock();
  std::function<bool()> step;
  if (inPlace) {
    step = [&c, target] { return c.stepQuietlyToward(target); };
  }
  const IdleStepScope steps(scheduler(), std::move(step));
  for (;;) {
    if (!scheduler().runUntilIdle()) return false;
    if (c.now() >= target) return true;
    const auto next = c.nextDue();
    if (!next || *next > target) break;
    c.advanceTo(*next);
  }
  c.advanceTo(target);
  return scheduler().runUntilIdle();
}

// Three tasks that wait for events on the clock: A wakes every 10 ms, B and C every 15 ms (all
// three at 30, the same time), and at 25 an event that sends to B from the driver. Every wake and event
// goes into the trace with its time and who held the baton.
std::vector<std::string> tracePlay(bool inPlace, std::uint64_t& steps) {
  machine().reset({});
  Scheduler& s = scheduler();
  std::vector<std::string> trace;
  auto holder = [&s] { return s.isDriver() ? std::string("driver") : s.currentTask()->name; };
  int aWakes = 0;
  int bWakes = 0;
  std::function<void(TimeMs, int&, const char*)> every = [&](TimeMs period_ms, int& wakes, const char* name) {
    clock().schedule(
        clock().now() + period_ms,
        [&, period_ms, name] {
          trace.push_back(std::string(name) + " tick " + std::to_string(clock().now()) + " by " + holder());
          ++wakes;
          every(period_ms, wakes, name);
        },
        EventKind::SwitchesNoTask);
  };
  every(10, aWakes, "A");
  every(15, bWakes, "B");
  Task* b = nullptr;
  clock().schedule(25, [&] {
    trace.push_back("send at " + std::to_string(clock().now()) + " by " + holder());
    s.sendTo(b, [&] {
      trace.push_back("B serves at " + std::to_string(clock().now()));
      return LRESULT(0);
    });
  });
  const auto waiter = [&](const char* name, int& wakes) {
    return [&, name] {
      for (int seen = 0; seen < 4;) {
        s.block([&] { return wakes > seen; });
        seen = wakes;
        trace.push_back(std::string(name) + " runs at " + std::to_string(clock().now()));
      }
      return 0;
    };
  };
  s.createTask("A", waiter("A", aWakes));
  b = &s.createTask("B", waiter("B", bWakes));
  s.createTask("C", waiter("C", bWakes));
  EXPECT_TRUE(advanceTo(100, inPlace));
  trace.push_back("end at " + std::to_string(clock().now()));
  steps = s.stepsInPlace();
  machine().shutdown();
  return trace;
}

TEST_F(SchedulerTest, ATaskTakingTheDriversIdleStepsLeavesTheRunAsTheDriverMakesIt) {
  std::uint64_t driverSteps = 0;
  std::uint64_t taskSteps = 0;
  const auto byDriver = tracePlay(false, driverSteps);
  const auto byTasks = tracePlay(true, taskSteps);
  EXPECT_EQ(byTasks, byDriver);
  EXPECT_EQ(driverSteps, 0u);
  EXPECT_GT(taskSteps, 5u) << "the tasks took the quiet steps themselves";
  // The events fired as the driver's wherever they fired, and the one that sends fired on the
  // driver itself.
  for (const std::string& line : byTasks) {
    if (line.find(" by ") == std::string::npos) continue;
    EXPECT_NE(line.find(" by driver"), std::string::npos) << line;
  }
  EXPECT_NE(std::find(byTasks.begin(), byTasks.end(), "B serves at 25"), byTasks.end());
}

TEST_F(SchedulerTest, AnEventFailingInATasksPlaceFailsTheDriverAndLeavesTheTaskWaiting) {
  int wakes = 0;
  for (TimeMs at : {10, 20, 30}) {
    clock().schedule(
        at,
        [&, at] {
          if (at == 20) throw std::runtime_error("the sink is full");
          ++wakes;
        },
        EventKind::SwitchesNoTask);
  }
  Task& t = s().createTask("player", [&] {
    for (int seen = 0;; seen = wakes) s().block([&] { return wakes > seen; });
    return 0;
  });
  EXPECT_THROW(advanceTo(100, true), std::runtime_error);
  EXPECT_EQ(clock().now(), 20u);
  EXPECT_EQ(t.state, Task::State::Blocked);
  EXPECT_TRUE(t.failure.empty());
  EXPECT_TRUE(advanceTo(100, true));
  EXPECT_EQ(wakes, 2);
}

}  // namespace
}  // namespace px
