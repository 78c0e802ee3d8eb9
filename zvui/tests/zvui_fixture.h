// A machine with the ZVUI module installed, and the live GDI object counts tests compare.
#pragma once

#include "zvui/zvui.h"

#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/testing/fixture.h"

#include <array>

namespace zvui::testing {

inline constexpr const char* kLibraryPath = "C:\\PX4100\\ZVUI.DLL";

// Live bitmaps, brushes, pens and fonts.
struct GdiCounts {
  std::size_t bitmaps = 0;
  std::size_t brushes = 0;
  std::size_t pens = 0;
  std::size_t fonts = 0;
  bool operator==(const GdiCounts&) const = default;
};
GdiCounts liveGdiCounts();

// How many of the ten ZVUI classes GetClassInfo finds.
int classesFound();

class ZvuiTest : public px::testing::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// With the library loaded (by a task of its own) for the whole test.
class LoadedZvuiTest : public ZvuiTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  HINSTANCE library_ = 0;
};

}  // namespace zvui::testing
