// The fixture of the card's tests: a fresh machine per test and its port bus at hand.
#pragma once

#include "platform/hw/portbus.h"
#include "platform/testing/fixture.h"

namespace px::hw {

class HwTest : public testing::MachineTest {
 protected:
  static PortBus& bus() { return portBus(); }
};

}  // namespace px::hw
