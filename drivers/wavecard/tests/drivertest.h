// wavecard loaded on a fresh machine with the default card on its bus, and the device node
// of the card built from an allocated configuration, as the configuration manager has it.
#pragma once

#include "drivers/vxd/records.h"
#include "drivers/wavecard/driver.h"
#include "drivers/wavecard/instance.h"
#include "drivers/wavecard/tests/cardtest.h"
#include "platform/core/failures.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/configmg.h"
#include "platform/vmm/devices.h"
#include "platform/vmm/iotrap.h"
#include "platform/vmm/lists.h"
#include "platform/vmm/registry.h"
#include "platform/vmm/selectors.h"
#include "platform/vmm/shell.h"
#include "platform/vmm/vdmad.h"
#include "platform/vmm/vms.h"
#include "platform/vmm/vpicd.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace wavecard::testing {

namespace vmm = px::vmm;
namespace off = vxd::card_offsets;

using vmm::dmaChannel;
using vmm::ioRange;
using vmm::irqLine;
inline vmm::LogicalConfiguration logConf(std::initializer_list<vmm::ResourceDescriptor> resources) {
  return vmm::LogicalConfiguration{std::vector<vmm::ResourceDescriptor>(resources)};
}

// The example configuration: AutoSel 0x530, SB 0x220, OPL3 0x388, MPU 0x330, chip 0xF8D, IRQs
// (5, 7), DMA (1, 0).
inline vmm::LogicalConfiguration exampleConf() {
  return logConf({ioRange(0x530, 8), ioRange(0x220, 16), ioRange(0x388, 4), ioRange(0x330, 2), ioRange(0xF8D, 7),
                  irqLine(5), irqLine(7), dmaChannel(1), dmaChannel(0)});
}

inline constexpr const char* kHardwareKey = "Enum\\Root\\TARVO\\0000";
inline constexpr const char* kSoftwareKey = "System\\CurrentControlSet\\Services\\Class\\MEDIA\\0001";

class DriverTest : public CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    bus().setTracing(false);
  }
  void TearDown() override {
    if (vmm::deviceLoaded("wavecard")) vmm::unloadDevice("wavecard");
    CardTest::TearDown();
  }

  void loadDriver() { ASSERT_TRUE(vmm::loadDevice(wavecard_DDB())); }

  // A device node with the allocated configuration, announced to the driver.
  vmm::DevNode makeNode(const vmm::LogicalConfiguration& allocated, std::uint32_t busType = vmm::BusType_ISA) {
    const vmm::DevNode node = vmm::createDevNode(busType, kHardwareKey, kSoftwareKey);
    vmm::setAllocatedLogConf(node, allocated);
    vmm::ClientRegs regs;
    regs.ebx = node;
    vmm::sendControl("wavecard", vmm::PnP_New_DevNode, regs);
    return node;
  }
  static std::uint32_t configure(vmm::DevNode node, std::uint32_t function, std::uint32_t subfunction = 0) {
    return vmm::configureDevNode(node, function, subfunction, 0);
  }

  // The default card, the driver loaded, the example configuration started.
  vmm::DevNode startCard(const px::hw::BoardConfig& config = {}) {
    placeBoard(config);
    loadDriver();
    const vmm::DevNode node = makeNode(exampleConf());
    EXPECT_EQ(configure(node, vmm::CONFIG_START), vmm::CR_SUCCESS);
    return node;
  }

  // The driver's API function GROUP.FUNCTION called from VM with EAX, EBX and ECX.
  static vmm::ClientRegs callApi(VmHandle vm, std::uint8_t group, std::uint8_t function, std::uint32_t eax,
                                 std::uint32_t ebx, std::uint32_t ecx = 0) {
    vmm::ClientRegs regs;
    regs.eax = eax;
    regs.ebx = ebx;
    regs.ecx = ecx;
    return vmm::api(vm, "wavecard", group, function, regs);
  }
  // CODEC register INDEX set to VALUE from VM: the index to port CODEC, the value to CODEC + 1.
  static void setCodecRegister(VmHandle vm, Port codec, std::uint8_t index, std::uint8_t value) {
    vmm::vmOut8(vm, codec, index);
    vmm::vmOut8(vm, static_cast<Port>(codec + 1), value);
  }

  static LinearAddr instance() {
    const auto all = framework().instances();
    return all.empty() ? 0 : all.front();
  }
  static std::uint32_t field32(std::uint32_t offset) { return vmm::peek32(instance() + offset); }
  static std::uint16_t field16(std::uint32_t offset) { return vmm::peek16(instance() + offset); }
  static std::uint8_t field8(std::uint32_t offset) { return vmm::peek8(instance() + offset); }

  // Nodes of every VM's list.
  static std::uint32_t vmNodes() {
    std::uint32_t n = 0;
    for (const VmHandle vm : vmm::allVms()) {
      const auto list = framework().vmList(vm);
      if (list != 0) n += vmm::listLength(list);
    }
    return n;
  }

  // Nothing of an instance left on the platform.
  static void expectNothingClaimed() {
    EXPECT_EQ(vmm::installedIoHandlers(), 0u);
    for (int irq : {5, 7, 9}) EXPECT_FALSE(vmm::irqVirtualized(irq)) << irq;
    for (int ch : {0, 1, 3}) EXPECT_FALSE(vmm::channelVirtualized(static_cast<std::uint8_t>(ch))) << ch;
    EXPECT_EQ(vmm::livePageAllocations(), 0u);
    EXPECT_EQ(vmm::liveSelectors(), 0u);
    EXPECT_EQ(vmNodes(), 0u);
    EXPECT_TRUE(framework().instances().empty());
    EXPECT_EQ(vmm::openRegistryKeys(), 0u);
  }
};

}  // namespace wavecard::testing
