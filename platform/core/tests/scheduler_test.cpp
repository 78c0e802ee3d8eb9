#include "platform/core/scheduler.h"
#include "platform/core/machine.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace px
