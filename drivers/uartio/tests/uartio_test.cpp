/*
 * Exercises the msuartio virtual device end to end against a simulated board, port bus and VMM.
 * Each test places a board, starts a device node through startPort (load the DDB, create the node,
 * give it resources, send PnP_New_DevNode, then CONFIG_START) and checks the hardware and VMM
 * state that results: PIC masks, virtualised IRQs, trap handlers, per-VM list nodes and the
 * instance record. VMs then contend for the port through trapped I/O and the group 3 API, and the
 * device node is removed or its owning VM destroyed. TearDown unloads the device before the board
 * and machine go away.
 */
#include "drivers/uartio/uartio.h"

#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/hw/board.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/configmg.h"
#include "platform/vmm/devices.h"
#include "platform/vmm/hooks.h"
#include "platform/vmm/interrupts.h"
#include "platform/vmm/iotrap.h"
#include "platform/vmm/lists.h"
#include "platform/vmm/shell.h"
#include "platform/vmm/vms.h"
#include "platform/vmm/vpicd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace uartio::testing {
namespace {

namespace vmm = px::vmm;

// The MPU base port used by every test that expects success; the status and command port is kMpu +
// 1.
constexpr Port kMpu = 0x330;

using vmm::ioRange;
using vmm::irqLine;

// Fixture owning the simulated board; the port bus and IRQ lines come from the machine, so each
// test must call placeBoard before touching hardware.
class UartioTest : public ::testing::Test {
 protected:
  // A fresh machine per test also gives the driver a fresh framework, since framework() lives in
  // machine state.
  void SetUp() override {
    px::MachineConfig config;
    config.directory = std::filesystem::temp_directory_path();
    px::machine().reset(config);
  }
  void TearDown() override {
    // Unload first so the driver's teardown still finds the board and machine it was started on.
    if (vmm::deviceLoaded("msuartio")) vmm::unloadDevice("msuartio");
    board_.reset();
    px::machine().shutdown();
  }
  px::hw::Board& placeBoard(const px::hw::BoardConfig& config = {}) {
    board_ = std::make_unique<px::hw::Board>(px::hw::portBus(), px::hw::irqLines(), config);
    return *board_;
  }
  // Loads the device only once per machine, so several calls in one test share one framework. The
  // node's resources go in as the allocated logical configuration that the CONFIG_START handler
  // reads. The result is checked here, not returned, so callers pass the code they expect.
  vmm::DevNode startPort(std::vector<vmm::ResourceDescriptor> resources, std::uint32_t expected = vmm::CR_SUCCESS) {
    if (!vmm::deviceLoaded("msuartio")) {
      EXPECT_TRUE(vmm::loadDevice(msuartio_DDB()));
    }
    const vmm::DevNode node = vmm::createDevNode(vmm::BusType_ISA, "Enum\\Root\\MPU\\0000", "System\\MEDIA\\0002");
    vmm::setAllocatedLogConf(node, vmm::LogicalConfiguration{std::move(resources)});
    vmm::ClientRegs regs;
    regs.ebx = node;
    vmm::sendControl("msuartio", vmm::PnP_New_DevNode, regs);
    EXPECT_EQ(vmm::configureDevNode(node, vmm::CONFIG_START, 0, 0), expected);
    return node;
  }
  // DH selects the API group and DL the function, matching the header's numbering; only AX is set,
  // so ECX and ES:BX are zero.
  static vmm::ClientRegs callApi(VmHandle vm, std::uint8_t dh, std::uint8_t dl, std::uint16_t ax) {
    vmm::ClientRegs regs;
    regs.eax = ax;
    return vmm::api(vm, "msuartio", dh, dl, regs);
  }
  // Address of the first instance record, or 0 when none is registered; peek offsets added to it
  // follow the driver's field layout.
  static LinearAddr instance() {
    const auto all = framework().instances();
    return all.empty() ? 0 : all.front();
  }
  // Counts the driver's per-VM nodes across all VMs, so one started port with only the system VM
  // gives 1.
  static std::uint32_t vmNodes() {
    std::uint32_t n = 0;
    for (const VmHandle vm : vmm::allVms()) {
      if (const auto list = framework().vmList(vm)) n += vmm::listLength(list);
    }
    return n;
  }
  px::hw::Board& board() { return *board_; }
  static px::hw::PortBus& bus() { return px::hw::portBus(); }

 private:
  std::unique_ptr<px::hw::Board> board_;
};

TEST_F(UartioTest, StartFindsThePortTestsItsIrqAndRestoresThePicExactly) {
  placeBoard();
  auto& bus = px::hw::portBus();
  // Arbitrary master and slave masks that Validate_UART_IRQ must put back exactly after masking
  // IRQ 9 for its test.
  bus.out8(0x21, 0xA5);
  bus.out8(0xA1, 0x5A);
  const vmm::DevNode node = startPort({ioRange(kMpu, 2), irqLine(9)});
  EXPECT_EQ(bus.in8(0x21), 0xA5);
  EXPECT_EQ(bus.in8(0xA1), 0x5A);
  EXPECT_TRUE(vmm::interruptsEnabled());
  EXPECT_TRUE(vmm::irqVirtualized(9));
  // One handler for each of the two MPU ports.
  EXPECT_EQ(vmm::installedIoHandlers(), 2u);
  EXPECT_EQ(board().chip()->stored(px::hw::ChipReg::CHIP_CFG6), 0x87) << "MPU 0x330 with IRQ 9";
  EXPECT_EQ(vmNodes(), 1u);

  // Removal must undo every resource that start installed: the trap handlers, the IRQ
  // virtualisation and the per-VM node.
  EXPECT_EQ(vmm::configureDevNode(node, vmm::CONFIG_REMOVE, 0, 0), vmm::CR_SUCCESS);
  EXPECT_EQ(vmm::installedIoHandlers(), 0u);
  EXPECT_FALSE(vmm::irqVirtualized(9));
  EXPECT_EQ(vmNodes(), 0u);
}

TEST_F(UartioTest, ConfigurationsAndPortsThatCannotServe) {
  struct Row {
    const char* name;
    px::hw::BoardConfig board;
    std::function<void(px::hw::Board&)> spoil;
    std::vector<vmm::ResourceDescriptor> resources;
    std::uint32_t result;
  };
  px::hw::BoardConfig needsReset;
  needsReset.mpu.needsResetFirst = true;
  const auto none = [](px::hw::Board&) {};
  // Each row gives the board setup, an optional spoil step run on the placed board, the node's
  // resources and the CONFIG_START result expected.
  const std::vector<Row> rows{
      {"two I/O ranges", {}, none, {ioRange(kMpu, 2), ioRange(0x300, 2), irqLine(9)}, vmm::CR_FAILURE},
      {"needs one reset first", needsReset, none, {ioRange(kMpu, 2), irqLine(9)}, vmm::CR_SUCCESS},
      {"dead MPU", {}, [](px::hw::Board& b) { b.mpu().setFault(px::hw::DeviceFault::dead()); },
       {ioRange(kMpu, 2), irqLine(9)}, vmm::CR_DEVICE_NOT_THERE},
      // Another device holds IRQ 9 up before the test.
      {"IRQ already pending", {}, [](px::hw::Board&) { px::hw::irqLines().raise(9); }, {ioRange(kMpu, 2), irqLine(9)},
       vmm::CR_FAILURE},
      {"a range at the interrupt controller", {}, none, {ioRange(0x20, 2), irqLine(9)}, vmm::CR_FAILURE},
      {"one port of the MPU", {}, none, {ioRange(kMpu, 1), irqLine(9)}, vmm::CR_FAILURE},
      {"a port the chip cannot place the MPU at", {}, none, {ioRange(0x340, 2), irqLine(9)}, vmm::CR_FAILURE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Resetting the machine per row discards the previous row's framework and board state.
    px::machine().reset(px::machine().config());
    row.spoil(placeBoard(row.board));
    const std::uint8_t masterMask = bus().in8(0x21);
    const std::uint8_t slaveMask = bus().in8(0xA1);
    // Tracing covers only the start, so the empty-trace check sees just the driver's own port
    // accesses.
    bus().setTracing(true);
    startPort(row.resources, row.result);
    bus().setTracing(false);
    const vmm::IoResource& range = row.resources.front().io;
    // Only the first resource is checked, so the two-range row is not counted as refused here even
    // though it fails before any port access.
    const bool rangeRefused = range.allocatedBase != kMpu || range.allocatedLength < 2;
    if (rangeRefused) {
      EXPECT_TRUE(bus().trace().empty()) << "a refused range touches no port";
    }
    // Even failing rows such as the pending IRQ must leave both PIC masks as they were read.
    EXPECT_EQ(bus().in8(0x21), masterMask);
    EXPECT_EQ(bus().in8(0xA1), slaveMask);
    EXPECT_EQ(vmNodes(), row.result == vmm::CR_SUCCESS ? 1u : 0u);
    if (row.result != vmm::CR_SUCCESS) {
      EXPECT_EQ(vmm::installedIoHandlers(), 0u);
    }
    // startPort loads the device only when absent, so each row unloads it to start the next one
    // clean.
    vmm::unloadDevice("msuartio");
  }
}

TEST_F(UartioTest, WithoutIrqNothingIsVirtualisedAndTheInformationBlockSaysNone) {
  placeBoard();
  // No IRQ resource, so kNoIrq reaches the driver and no virtualisation or IRQ test happens.
  const vmm::DevNode node = startPort({ioRange(kMpu, 2)});
  EXPECT_FALSE(vmm::irqVirtualized(9));
  const VmHandle sys = vmm::Get_Sys_VM_Handle();
  // ES = 0x2000 with BX = 0 is real-mode address 0x2000 * 16 = 0x20000 in the system VM's memory.
  auto block = *vmm::linearBytes(vmm::vmMemoryBase(sys) + 0x20000, 40);
  std::fill(block.begin(), block.end(), std::uint8_t{0xEE});
  // A declared size of 36, the driver's maximum, as a little-endian u32.
  block[0] = 36;
  block[1] = block[2] = block[3] = 0;
  vmm::ClientRegs regs;
  regs.eax = 1;
  regs.ecx = node;
  regs.es = 0x2000;
  const auto out = vmm::api(sys, "msuartio", 3, 1, regs);
  EXPECT_EQ(out.ax(), 1);
  EXPECT_FALSE(out.carry());
  // With IRQ absent, offset 8 holds 0xFF from buildInstance.
  EXPECT_EQ(block[4], 0);
  EXPECT_EQ(block[6] | (block[7] << 8), kMpu);
  EXPECT_EQ(block[8], 0xFF);
  EXPECT_EQ(block[0x10] | (block[0x11] << 8) | (block[0x12] << 16) | (std::uint32_t(block[0x13]) << 24), node);
  // Byte 36 lies past the 36-byte maximum, so it keeps the fill value.
  EXPECT_EQ(block[36], 0xEE);

  // A declared size of 8 gets only the fields that fit.
  std::fill(block.begin(), block.end(), std::uint8_t{0xEE});
  block[0] = 8;
  block[1] = block[2] = block[3] = 0;
  EXPECT_EQ(vmm::api(sys, "msuartio", 3, 1, regs).ax(), 1);
  // Offset 8 needs a size of at least 9, so with size 8 only the fields at 4 and 6 are written.
  EXPECT_EQ(block[8], 0xEE);
  // Groups 1 and 2 have no functions.
  EXPECT_TRUE(callApi(sys, 1, 0, 0).carry());
  EXPECT_TRUE(callApi(sys, 2, 0, 0).carry());
  // Group 0 has only the version function, which returns 0x400.
  EXPECT_EQ(callApi(sys, 0, 0, 0).ax(), 0x400);
}

TEST_F(UartioTest, DosProgramWritingMidiWhileWindowsOwnsThePortIsToldOnce) {
  placeBoard();
  startPort({ioRange(kMpu, 2), irqLine(9)});
  const VmHandle sys = vmm::Get_Sys_VM_Handle();
  const VmHandle dos = *vmm::createDosVm();
  // The system VM owns the port through the API, so the DOS VM's traps stay enabled and its
  // accesses are refused.
  ASSERT_EQ(callApi(sys, 3, 2, kMpu).ax(), 0);
  const auto midiBefore = board().mpu().midiOut();

  vmm::vmOut8(dos, kMpu + 1, 0x3F);
  vmm::vmOut8(dos, kMpu, 0x90);
  // Refused input reads return 0xFF; refused output is dropped, so the MPU's MIDI output is
  // unchanged.
  EXPECT_EQ(vmm::vmIn8(dos, kMpu + 1), 0xFF);
  // Three refused accesses but one message: the VM node's message-shown bit stops repeats.
  EXPECT_EQ(vmm::shellMessages(dos), std::vector<std::string>{kContentionText});
  EXPECT_EQ(board().mpu().midiOut(), midiBefore);

  // Release by a non-owner gives AX 3 with carry set; acquiring a port that has no instance gives
  // AX 1.
  const auto refused = callApi(dos, 3, 3, kMpu);
  EXPECT_EQ(refused.ax(), 3);
  EXPECT_TRUE(refused.carry());
  EXPECT_EQ(callApi(dos, 3, 2, kMpu).ax(), 2);
  EXPECT_EQ(callApi(dos, 3, 2, 0x300).ax(), 1);

  // Once Windows gives it back, the DOS program gets the port.
  ASSERT_EQ(callApi(sys, 3, 3, kMpu).ax(), 0);
  vmm::vmOut8(dos, kMpu + 1, 0x3F);
  // The trap finds no owner, acquires the port for the DOS VM and passes the byte through.
  vmm::vmOut8(dos, kMpu, 0x90);
  EXPECT_EQ(board().mpu().midiOut().back(), 0x90);
  vmm::callEndV86App(dos, vmm::ClientRegs{.ebx = dos});
  // Ending the DOS application releases the port, which turns trapping back on for that VM.
  EXPECT_TRUE(vmm::trappedFor(dos, kMpu));
}

TEST_F(UartioTest, InterruptsGoToTheOwnerOrTheRunningVmAndEoiIsPhysical) {
  placeBoard();
  startPort({ioRange(kMpu, 2), irqLine(9)});
  const VmHandle sys = vmm::Get_Sys_VM_Handle();
  const VmHandle dos = *vmm::createDosVm();
  vmm::setCurrentVm(dos);
  vmm::raiseHardwareIrq(9);
  // With no owner, the hardware interrupt proc sends the request to the current VM, here the DOS
  // VM.
  vmm::pump();
  EXPECT_TRUE(vmm::virtualRequestPending(dos, 9)) << "no owner: the running VM";

  ASSERT_EQ(callApi(sys, 3, 2, kMpu).ax(), 0);
  vmm::raiseHardwareIrq(9);
  vmm::pump();
  EXPECT_TRUE(vmm::virtualRequestPending(sys, 9));
  const auto eois = vmm::physicalEois(9);
  // The EOI proc issues a physical EOI whichever VM sends it, here a VM that does not own the
  // port.
  vmm::virtualEoi(dos, 9);
  EXPECT_EQ(vmm::physicalEois(9), eois + 1);
  EXPECT_FALSE(vmm::virtualRequestPending(dos, 9));

  // A non-owner's mask change never silences the owner.
  ASSERT_FALSE(vmm::irqPhysicallyMasked(9));
  vmm::setVirtualMask(dos, 9, true);
  EXPECT_FALSE(vmm::irqPhysicallyMasked(9));
}

TEST_F(UartioTest, EndingOwnerIsForgottenAndReleased) {
  placeBoard();
  const vmm::DevNode node = startPort({ioRange(kMpu, 2), irqLine(9)});
  const VmHandle dos = *vmm::createDosVm();
  // A trapped read with no owner makes the DOS VM the owner.
  vmm::vmIn8(dos, kMpu + 1);  // takes the port
  // CONFIG_TEST fails while any VM owns the port.
  EXPECT_EQ(vmm::configureDevNode(node, vmm::CONFIG_TEST, 0, 0), vmm::CR_FAILURE);
  vmm::destroyVm(dos);
  // Offsets 0x18 and 0x1C are the owner and last-owner fields; destroying the VM clears the first
  // and sets the second to the none marker.
  EXPECT_EQ(vmm::peek32(instance() + 0x18), 0u);
  EXPECT_EQ(vmm::peek32(instance() + 0x1C), vmm::kVmMarkerNone);
  EXPECT_EQ(vmm::configureDevNode(node, vmm::CONFIG_TEST, 0, 0), vmm::CR_SUCCESS);
}

TEST_F(UartioTest, RemovalWithAnOwnerReleasesItAndLeavesNothing) {
  placeBoard();
  const vmm::DevNode node = startPort({ioRange(kMpu, 2), irqLine(9)});
  const VmHandle dos = *vmm::createDosVm();
  vmm::vmIn8(dos, kMpu + 1);
  // Removal while the DOS VM owns the port releases it first, then frees everything.
  EXPECT_EQ(vmm::configureDevNode(node, vmm::CONFIG_REMOVE, 0, 0), vmm::CR_SUCCESS);
  EXPECT_EQ(vmm::installedIoHandlers(), 0u);
  EXPECT_FALSE(vmm::irqVirtualized(9));
  EXPECT_EQ(vmNodes(), 0u);
  // A second removal finds no instance and still reports success.
  EXPECT_EQ(vmm::configureDevNode(node, vmm::CONFIG_REMOVE, 0, 0), vmm::CR_SUCCESS);
}

TEST_F(UartioTest, FailedNodeForTheSecondVmLeavesNoneInTheFirst) {
  placeBoard();
  ASSERT_TRUE(vmm::loadDevice(msuartio_DDB()));
  ASSERT_TRUE(vmm::createDosVm().has_value());
  // List allocations at the start: the instance-list node, the system VM's node, the DOS VM's.
  px::failures().arm("vmm.list", px::FailureRule::nth(3));
  // The third allocation fails while adding the DOS VM's node, after the system VM got one;
  // Allocate_UARTIO must remove that node and free the instance.
  startPort({ioRange(kMpu, 2), irqLine(9)}, vmm::CR_FAILURE);
  px::failures().clear();
  EXPECT_EQ(vmNodes(), 0u);
  EXPECT_TRUE(framework().instances().empty());
  EXPECT_EQ(vmm::installedIoHandlers(), 0u);
  EXPECT_FALSE(vmm::irqVirtualized(9));
}

}  // namespace
}  // namespace uartio::testing
