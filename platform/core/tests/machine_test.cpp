#include "platform/core/machine.h"

#include <gtest/gtest.h>

namespace {

struct Registry {
  int open = 7;
};

// An area made before the registry whose destructor still reaches the registry: it is
// destroyed after the registry, as an area holding files outlives the file table.
struct Holder {
  static inline int seenAtTeardown = -1;
  ~Holder() { seenAtTeardown = px::machine().state<Registry>().open; }
};

TEST(MachineTest, AreaReachedAfterItWasDestroyedIsFreshNotFreed) {
  px::machine().reset({});
  px::machine().state<Holder>();
  px::machine().state<Registry>().open = 3;
  px::machine().reset({});
  // The registry went first; the holder's destructor got a new, empty one.
  EXPECT_EQ(Holder::seenAtTeardown, 7);
  EXPECT_EQ(px::machine().state<Registry>().open, 7);
  px::machine().shutdown();
}

struct Counter {
  int value = 0;
};

// An area is one object for the whole life of a machine, reached again and again, and a
// fresh one after each reset.
TEST(MachineTest, AnAreaLastsUntilTheMachineIsResetAndIsFreshAfter) {
  for (int run = 0; run < 3; ++run) {
    px::machine().reset({});
    Counter& first = px::machine().state<Counter>();
    EXPECT_EQ(first.value, 0) << "run " << run;
    for (int i = 0; i < 5; ++i) ++px::machine().state<Counter>().value;
    EXPECT_EQ(&px::machine().state<Counter>(), &first);
    EXPECT_EQ(first.value, 5);
  }
  px::machine().shutdown();
  EXPECT_EQ(px::machine().state<Counter>().value, 0);
  px::machine().shutdown();
}

}  // namespace
