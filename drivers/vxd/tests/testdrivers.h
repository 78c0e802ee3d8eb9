// Two small drivers on the framework, shaped like wavecard (52-byte VM nodes, its KeyTable,
// four API groups) and uartio (8-byte nodes, its KeyTable, groups 1 and 2 empty). Their
// routines record what the framework asks of them.
#pragma once

#include "drivers/vxd/apidispatch.h"
#include "drivers/vxd/ddbs.h"
#include "drivers/vxd/framework.h"
#include "drivers/vxd/porttraps.h"
#include "platform/core/machine.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/devices.h"
#include "platform/vmm/iotrap.h"
#include "platform/vmm/tests/vmmtest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vxd::testing {

namespace vmm = px::vmm;

// Reset to empty in FrameworkTest::SetUp, so each test sees only its own calls.
struct Recorded {
  std::vector<std::pair<VmHandle, LinearAddr>> released;
  std::vector<LinearAddr> removed;
  std::vector<std::vector<std::uint32_t>> configCalls;
  std::vector<std::pair<LinearAddr, std::uint32_t>> trapped;  // (instance, port)
};

inline Recorded g_recorded;
// Rebuilt in every SetUp. The drivers' free-function callbacks reach their Framework only through
// these two globals.
inline std::optional<Framework> g_card;
inline std::optional<Framework> g_uart;

// Card instance fields the test driver uses.
inline constexpr std::uint32_t kWaveOwner = 0x24;
inline constexpr std::uint32_t kCodecBase = 0x42;
inline constexpr std::uint32_t kDevNode = 0x54;
inline constexpr std::uint32_t kCodecThunks = 0x5C;

// Records every trapped access as (instance, port).
inline std::uint32_t cardCodecTrap(std::uint32_t instance, VmHandle vm, std::uint32_t type, vmm::Port port, std::uint32_t out) {
  g_recorded.trapped.push_back({instance, port});
  return 0x42;
}

// A single table shared by all card instances. Callers refill it with an instance's codec base
// before installing or removing, since install and remove take their ports from its current
// contents.
inline PortTrapTable& cardCodecTable() {
  static PortTrapTable table = makePortTrapTable(4, &cardCodecTrap);
  return table;
}

// Releases only when the VM is the instance's wave owner; otherwise nothing is cleared or
// recorded.
inline void cardReleaseVm(VmHandle vm, LinearAddr instance) {
  if (vmm::peek32(instance + kWaveOwner) != vm) return;
  vmm::poke32(instance + kWaveOwner, 0);
  g_recorded.released.push_back({vm, instance});
}

// The table is refilled with this instance's codec base so that removal names its ports, and the
// trampoline block is taken from kCodecThunks. The nodes are removed from every VM and the
// instance is detached before its memory is freed, so no list still points at it.
inline void cardRemoveInstance(LinearAddr instance) {
  g_recorded.removed.push_back(instance);
  fillPortTrapTable(cardCodecTable(), vmm::peek16(instance + kCodecBase));
  Remove_Mult_IO_Handlers_Ex(cardCodecTable(), vmm::peek32(instance + kCodecThunks));
  g_card->removeInstanceFromEveryVm(instance);
  g_card->detachInstance(instance);
  vmm::_HeapFree(instance);
}

// Writes 0xC0 at offset 8, which the node tests look for.
inline void cardFillNode(LinearAddr node, LinearAddr instance) { vmm::poke8(node + 8, 0xC0); }
inline void cardHook(ClientRegs& regs) { g_card->endV86App(regs); }
inline void cardControl(std::uint32_t message, ClientRegs& regs) { g_card->control(message, regs); }
inline std::uint32_t cardConfigEntry(std::uint32_t function, std::uint32_t subfunction, vmm::DevNode devnode,
                                     std::uint32_t refData, std::uint32_t flags) {
  g_recorded.configCalls.push_back({function, subfunction, devnode, refData, flags});
  return vmm::CR_SUCCESS;
}

// Sets AX to 1 and returns true, so dispatch clears carry.
inline bool cardStatus(VmHandle, ClientRegs& client) {
  client.setAx(1);
  return true;
}
// Sets AX to 2 and returns false, so dispatch sets carry while keeping the AX value.
inline bool cardRefuse(VmHandle, ClientRegs& client) {
  client.setAx(2);
  return false;
}
inline constexpr ApiFunction kCardGroup0[]{&Api_Get_Version, &cardStatus, &cardRefuse, &cardStatus};
inline constexpr ApiFunction kCardGroup1[]{&Api_Get_Version, &cardStatus, &cardStatus, &cardStatus};
inline constexpr ApiFunction kCardGroup2[]{&Api_Get_Version, &cardStatus};
inline constexpr ApiFunction kCardGroup3[]{&Api_Get_Version, &cardStatus, &cardStatus, &cardStatus, &cardStatus, &cardStatus, &cardStatus};
// The counts 4, 4, 2 and 7 must match the array lengths, and they are the limits the out-of-table
// calls test against.
inline constexpr ApiGroupTable kCardGroups{{{4, kCardGroup0}, {4, kCardGroup1}, {2, kCardGroup2}, {7, kCardGroup3}}};
inline void cardApi(VmHandle vm, ClientRegs& client) { Api_Dispatch(kCardGroups, vm, client); }

inline void uartReleaseVm(VmHandle vm, LinearAddr instance) { g_recorded.released.push_back({vm, instance}); }
inline void uartHook(ClientRegs& regs) { g_uart->endV86App(regs); }
inline void uartControl(std::uint32_t message, ClientRegs& regs) { g_uart->control(message, regs); }
inline constexpr ApiFunction kUartGroup0[]{&Api_Get_Version, &cardStatus};
inline constexpr ApiFunction kUartGroup3[]{&Api_Get_Version, &cardStatus, &cardStatus, &cardStatus};
// Groups 1 and 2 have count 0, so any function in them lies outside the table.
inline constexpr ApiGroupTable kUartGroups{{{2, kUartGroup0}, {0, nullptr}, {0, nullptr}, {4, kUartGroup3}}};
inline void uartApi(VmHandle vm, ClientRegs& client) { Api_Dispatch(kUartGroups, vm, client); }

inline DriverTables cardTables() {
  DriverTables t;
  t.vmNodeBytes = kWavecardVmNodeBytes;
  t.keyTable = kWavecardKeyTable;
  t.endV86AppHook = &cardHook;
  t.fillVmNode = &cardFillNode;
  t.releaseVm = &cardReleaseVm;
  t.removeInstance = &cardRemoveInstance;
  t.configEntry = &cardConfigEntry;
  return t;
}

// The uart driver has no fillVmNode, removeInstance or configEntry, so its nodes are not filled by
// the driver and it gives no config entry.
inline DriverTables uartTables() {
  DriverTables t;
  t.vmNodeBytes = kUartioVmNodeBytes;
  t.keyTable = kUartioKeyTable;
  t.endV86AppHook = &uartHook;
  t.releaseVm = &uartReleaseVm;
  return t;
}

class FrameworkTest : public px::vmm::testing::VmmTest {
 protected:
  // The VMM fixture is set up first so the Frameworks are built against a fresh VMM.
  void SetUp() override {
    VmmTest::SetUp();
    g_recorded = {};
    g_card.emplace(cardTables());
    g_uart.emplace(uartTables());
  }
  // The Frameworks are dropped before the VMM fixture is torn down, in the reverse order of SetUp.
  void TearDown() override {
    g_card.reset();
    g_uart.reset();
    VmmTest::TearDown();
  }

  // Loads the card DDB with its control and API entries and returns whether the VMM accepted it.
  static bool loadCard() { return vmm::loadDevice(makeDdb(kWavecardDdb, &cardControl, &cardApi)); }
  static bool loadUart() { return vmm::loadDevice(makeDdb(kUartioDdb, &uartControl, &uartApi)); }

  // A card instance with its CODEC ports trapped and a node in every VM.
  static LinearAddr startCard(std::uint32_t devnode, vmm::Port codecBase) {
    // Zero-filled so every unset field is 0. The trampoline block address is saved at kCodecThunks
    // for cardRemoveInstance to find. The instance is attached before nodes are added to every VM.
    const LinearAddr instance = vmm::_HeapAllocate(kCardInstanceBytes, vmm::HEAPZEROINIT);
    vmm::poke32(instance + kDevNode, devnode);
    vmm::poke16(instance + kCodecBase, codecBase);
    fillPortTrapTable(cardCodecTable(), codecBase);
    vmm::poke32(instance + kCodecThunks, Install_Mult_IO_Handlers_Ex(cardCodecTable(), instance));
    EXPECT_TRUE(g_card->attachInstance(instance));
    EXPECT_TRUE(g_card->addInstanceToEveryVm(instance));
    return instance;
  }
};

}  // namespace vxd::testing
