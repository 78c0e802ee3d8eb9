/*
 * Checks a manual clock: time moves only when advanced, reads after a noted retrieval step one
 * millisecond each, scheduled callbacks run in due order then scheduling order and may schedule
 * more, and the wall time starts at a fixed moment.
 */
#include "platform/core/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace px {
namespace {

TEST(ClockTest, ManualTimeMovesOnlyWhenAdvanced) {
  Clock clock(ClockMode::Manual);
  EXPECT_EQ(clock.now(), 0u);
  EXPECT_EQ(clock.now(), 0u);
  clock.advanceBy(250);
  EXPECT_EQ(clock.now(), 250u);
}

TEST(ClockTest, RepeatedReadsStepOneMillisecondSoBusyWaitsEnd) {
  Clock clock(ClockMode::Manual);
  clock.noteRetrieval();
  EXPECT_EQ(clock.read(), 0u);  // the first read after a retrieval is exact
  EXPECT_EQ(clock.read(), 1u);
  EXPECT_EQ(clock.read(), 2u);
  // A new retrieval makes the next read exact again, without taking back the 2 that the reads
  // above reached.
  clock.noteRetrieval();
  EXPECT_EQ(clock.read(), 2u);

  // start is the second read after the retrieval, so 3; the loop's reads give 4 to 102, which is
  // 99 spins, and the read of 103 ends it.
  const TimeMs start = clock.read();
  int spins = 0;
  while (clock.read() - start < 100) ++spins;
  EXPECT_EQ(spins, 99);
}

TEST(ClockTest, EventsFireInDueOrderThenInSchedulingOrder) {
  Clock clock(ClockMode::Manual);
  std::vector<int> order;
  clock.schedule(20, [&] { order.push_back(3); });
  clock.schedule(10, [&] { order.push_back(1); });
  clock.schedule(10, [&] { order.push_back(2); });
  EventId cancelled = clock.schedule(15, [&] { order.push_back(99); });
  clock.cancel(cancelled);
  ASSERT_EQ(clock.nextDue(), 10u);
  clock.advanceTo(30);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(clock.nextDue().has_value());
}

TEST(ClockTest, CallbackSeesItsDueTimeAndMayScheduleMore) {
  Clock clock(ClockMode::Manual);
  std::vector<TimeMs> seen;
  // Inside the callback now() is its due time, so each tick schedules the next one 100 ms on, and
  // advanceTo fires those too while they fall within its target.
  std::function<void()> tick = [&] {
    seen.push_back(clock.now());
    if (seen.size() < 3) clock.schedule(clock.now() + 100, tick);
  };
  clock.schedule(100, tick);
  clock.advanceTo(1000);
  EXPECT_EQ(seen, (std::vector<TimeMs>{100, 200, 300}));
  EXPECT_EQ(clock.now(), 1000u);
}

TEST(ClockTest, ReadStepsFireDueEvents) {
  Clock clock(ClockMode::Manual);
  bool fired = false;
  clock.schedule(5, [&] { fired = true; });
  clock.noteRetrieval();
  while (!fired) clock.read();
  EXPECT_EQ(clock.now(), 5u);
}

TEST(ClockTest, WallClockStartsOnFirstOfJune1995) {
  Clock clock(ClockMode::Manual);
  std::time_t t = clock.wallTime();
  std::tm tm = *std::localtime(&t);
  EXPECT_EQ(tm.tm_year, 95);
  EXPECT_EQ(tm.tm_mon, 5);
  EXPECT_EQ(tm.tm_mday, 1);
  EXPECT_EQ(tm.tm_hour, 12);
}

}  // namespace
}  // namespace px
