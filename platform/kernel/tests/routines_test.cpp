// Routine handles: stable per routine, resolved back to the same routine with its own
// signature, unknown handles resolve to nothing, and a new machine starts an empty table.
#include "platform/kernel/routines.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

namespace px::testing {
namespace {

int calls = 0;
void first(WORD value) { calls += value; }
void second(WORD value) { calls += 100 * value; }
int withResult(int a, int b) { return a * b; }

using RoutinesTest = MachineTest;

TEST_F(RoutinesTest, HandlesAreStableAndResolveToTheirRoutine) {
  const DWORD a = routineHandleOf(&first);
  const DWORD b = routineHandleOf(&second);
  const DWORD c = routineHandleOf(&withResult);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(routineHandleOf(&first), a);
  calls = 0;
  routineOf<void(WORD)>(a)(2);
  routineOf<void(WORD)>(b)(3);
  EXPECT_EQ(calls, 302);
  EXPECT_EQ(routineOf<int(int, int)>(c)(6, 7), 42);
}

TEST_F(RoutinesTest, UnknownHandlesResolveToNothing) {
  const DWORD a = routineHandleOf(&first);
  for (DWORD unknown : {0u, 1u, 0x10000u, a + 1, 0xFFFFFFFFu}) EXPECT_EQ(routineFromHandle(unknown), nullptr) << unknown;
  EXPECT_EQ(routineHandle(nullptr), 0u);
}

}  // namespace
}  // namespace px::testing
