#include "platform/vmm/iotrap.h"

#include "platform/hw/irq.h"
#include "platform/hw/pic.h"
#include "platform/hw/portbus.h"
#include "platform/vmm/interrupts.h"
#include "platform/vmm/tests/vmmtest.h"
#include "platform/vmm/vms.h"
#include "platform/vmm/vpicd.h"

#include <vector>

namespace px::vmm::testing {
namespace {

// A port device on the bus that remembers what reached it.
struct BusLatch {
  std::uint8_t value = 0x5A;
  std::vector<std::uint8_t> written;
  std::uint8_t readPort(hw::Port) { return value; }
  void writePort(hw::Port, std::uint8_t v) { written.push_back(v); }
};

struct TrapCall {
  std::uint32_t ref;
  VmHandle vm;
  std::uint32_t type;
  Port port;
  std::uint32_t out;
  bool operator==(const TrapCall&) const = default;
};
std::vector<TrapCall> g_calls;

// The descriptor of IRQ with PROC as its hardware interrupt procedure.
VirtualIrqDescriptor hwIntDescriptor(std::uint16_t irq, HwIntProc proc) {
  VirtualIrqDescriptor d;
  d.irq = irq;
  d.hwIntProc = proc;
  return d;
}

std::uint32_t recordingTrap(std::uint32_t ref, VmHandle vm, std::uint32_t type, Port port, std::uint32_t out) {
  g_calls.push_back({ref, vm, type, port, out});
  return 0xA5;
}

std::uint32_t passingTrap(std::uint32_t ref, VmHandle vm, std::uint32_t type, Port port, std::uint32_t out) {
  g_calls.push_back({ref, vm, type, port, out});
  return Simulate_IO(vm, type, port, out);
}

class IoTrapTest : public VmmTest {
 protected:
  void SetUp() override {
    VmmTest::SetUp();
    g_calls.clear();
    claim_ = hw::portBus().claim(0x300, 4, latch_, "latch");
    a_ = *createDosVm();
    b_ = *createDosVm();
  }
  void TearDown() override {
    claim_.release();
    VmmTest::TearDown();
  }
  BusLatch latch_;
  hw::PortClaim claim_;
  VmHandle a_ = 0;
  VmHandle b_ = 0;
};

TEST_F(IoTrapTest, TrappedPortGoesToTheHandlerUnlessSwitchedOffForThatVm) {
  ASSERT_TRUE(Install_IO_Handler(0x300, {&recordingTrap, 0x77}));
  Disable_Local_Trapping(a_, 0x300);

  EXPECT_EQ(vmIn8(a_, 0x300), 0x5A);  // A reaches the hardware
  EXPECT_EQ(vmIn8(b_, 0x300), 0xA5);  // B the handler
  vmOut8(b_, 0x300, 0x11);
  vmOut8(a_, 0x300, 0x22);
  EXPECT_EQ(latch_.written, std::vector<std::uint8_t>{0x22});
  const std::vector<TrapCall> expected{{0x77, b_, Byte_Input, 0x300, 0}, {0x77, b_, Byte_Output, 0x300, 0x11}};
  EXPECT_EQ(g_calls, expected);

  Enable_Local_Trapping(a_, 0x300);
  EXPECT_EQ(vmIn8(a_, 0x300), 0xA5);
  EXPECT_TRUE(Remove_IO_Handler(0x300));
  EXPECT_EQ(vmIn8(b_, 0x300), 0x5A);
}

TEST_F(IoTrapTest, SecondInstallOfAPortAndTheInjectedFailureRefuse) {
  ASSERT_TRUE(Install_IO_Handler(0x300, {&recordingTrap, 1}));
  EXPECT_FALSE(Install_IO_Handler(0x300, {&recordingTrap, 2}));
  failures().arm("vmm.iohandler", FailureRule::nth(1));  // the next install
  EXPECT_FALSE(Install_IO_Handler(0x301, {&recordingTrap, 3}));
  EXPECT_TRUE(Install_IO_Handler(0x301, {&recordingTrap, 3}));
  EXPECT_EQ(installedIoHandlers(), 2u);
}

TEST_F(IoTrapTest, SimulatedWordAccessSplitsIntoBytesThroughTheSameHandler) {
  ASSERT_TRUE(Install_IO_Handler(0x300, {&passingTrap, 9}));
  ASSERT_TRUE(Install_IO_Handler(0x301, {&passingTrap, 9}));
  vmOut16(b_, 0x300, 0xBEEF);
  EXPECT_EQ(latch_.written, (std::vector<std::uint8_t>{0xEF, 0xBE}));
  const std::vector<TrapCall> expected{{9, b_, Word_Output, 0x300, 0xBEEF},
                                       {9, b_, Byte_Output, 0x300, 0xEF},
                                       {9, b_, Byte_Output, 0x301, 0xBE}};
  EXPECT_EQ(g_calls, expected);
}

// Interrupt procedure: records the VM it ran in and whether interrupts were off.
std::vector<std::pair<VmHandle, bool>> g_interrupts;
void hwInt(IrqHandle, VmHandle vm, std::uint32_t ref) { g_interrupts.push_back({vm, interruptsEnabled()}); }

TEST_F(IoTrapTest, InterruptsRunOnlyAtDefinedPointsWithTheFlagSet) {
  g_interrupts.clear();
  const VirtualIrqDescriptor d = hwIntDescriptor(7, &hwInt);
  const IrqHandle irq = VPICD_Virtualize_IRQ(d);
  ASSERT_NE(irq, 0u);
  EXPECT_EQ(VPICD_Virtualize_IRQ(d), 0u);  // once only

  const bool previous = disableInterrupts();
  raiseHardwareIrq(7);
  vmIn8(a_, 0x300);  // a defined point, but interrupts are off
  EXPECT_TRUE(g_interrupts.empty());
  restoreInterrupts(previous);
  EXPECT_TRUE(g_interrupts.empty());  // restoring is not a defined point
  setCurrentVm(a_);
  vmIn8(a_, 0x300);
  ASSERT_EQ(g_interrupts.size(), 1u);
  EXPECT_EQ(g_interrupts[0], std::make_pair(a_, false));

  VPICD_Physically_Mask(irq);
  raiseHardwareIrq(7);
  pump();
  EXPECT_EQ(g_interrupts.size(), 1u);
  VPICD_Force_Default_Behavior(irq);
  EXPECT_FALSE(irqVirtualized(7));
  raiseHardwareIrq(7);
  pump();
  EXPECT_TRUE(defaultInterrupts().empty()) << "still physically masked: the request waits";
  // B unmasks the default line: it owns it, the waiting request is reflected into B.
  setCurrentVm(a_);
  setVirtualMask(b_, 7, false);
  pump();
  EXPECT_EQ(defaultInterrupts(), std::vector<int>{7});
  EXPECT_TRUE(virtualRequestPending(b_, 7));
  EXPECT_FALSE(virtualRequestPending(a_, 7));
  EXPECT_EQ(g_interrupts.size(), 1u) << "the driver's procedure is gone";
}

TEST_F(IoTrapTest, ARequestRaisedWhileMaskedIsDeliveredAtUnmaskOnce) {
  g_interrupts.clear();
  const IrqHandle irq = VPICD_Virtualize_IRQ(hwIntDescriptor(5, &hwInt));
  VPICD_Physically_Mask(irq);
  raiseHardwareIrq(5);
  raiseHardwareIrq(5);  // the PIC keeps one request per line
  pump();
  EXPECT_TRUE(g_interrupts.empty());
  EXPECT_EQ(VPICD_Get_Complete_Status(irq, a_) & VPICD_STAT_PHYS_IN_SERVICE, 0u);
  VPICD_Physically_Unmask(irq);
  EXPECT_TRUE(g_interrupts.empty()) << "unmasking is not a defined point";
  pump();
  EXPECT_EQ(g_interrupts.size(), 1u);
  pump();
  EXPECT_EQ(g_interrupts.size(), 1u);

  // A device's request that it takes back before the unmask is gone, as from the PIC's
  // request register; one it still holds comes through.
  VPICD_Physically_Mask(irq);
  hw::irqLines().raise(5);
  pump();
  hw::irqLines().lower(5);
  VPICD_Physically_Unmask(irq);
  pump();
  EXPECT_EQ(g_interrupts.size(), 1u);
  VPICD_Physically_Mask(irq);
  hw::irqLines().raise(5);
  pump();
  VPICD_Physically_Unmask(irq);
  pump();
  EXPECT_EQ(g_interrupts.size(), 2u);
}

// A line nobody virtualised is reflected into the VM that unmasked it first; while it has no
// owner, into the VM that runs; the owner's mask is the physical mask.
TEST_F(IoTrapTest, DefaultLinesAreReflectedIntoTheirOwner) {
  setCurrentVm(b_);
  raiseHardwareIrq(3);
  pump();
  EXPECT_TRUE(virtualRequestPending(b_, 3)) << "no owner: the running VM";
  virtualEoi(b_, 3);
  EXPECT_FALSE(virtualRequestPending(b_, 3));
  EXPECT_EQ(physicalEois(3), 1u);

  setVirtualMask(a_, 3, false);
  raiseHardwareIrq(3);
  pump();
  EXPECT_TRUE(virtualRequestPending(a_, 3));
  EXPECT_FALSE(virtualRequestPending(b_, 3));
  virtualEoi(a_, 3);

  setVirtualMask(b_, 3, true);  // not the owner: changes nothing physical
  EXPECT_FALSE(irqPhysicallyMasked(3));
  setVirtualMask(a_, 3, true);
  EXPECT_TRUE(irqPhysicallyMasked(3));
  raiseHardwareIrq(3);
  pump();
  EXPECT_FALSE(virtualRequestPending(a_, 3));
  setVirtualMask(a_, 3, false);
  pump();
  EXPECT_TRUE(virtualRequestPending(a_, 3)) << "delivered at unmask";

  destroyVm(a_);  // an owner that ends leaves the line global again
  raiseHardwareIrq(3);
  pump();
  EXPECT_TRUE(virtualRequestPending(b_, 3));
}

}  // namespace
}  // namespace px::vmm::testing

namespace px::vmm::testing {
namespace {

TEST_F(IoTrapTest, PhysicalMaskIsTheBoardsPicWhenOneIsThere) {
  hw::Pic8259Pair pic(hw::portBus(), hw::irqLines());
  hw::portBus().out8(0x21, 0xFF);
  hw::portBus().out8(0xA1, 0xFF);
  const IrqHandle irq = VPICD_Virtualize_IRQ(hwIntDescriptor(9, &hwInt));
  EXPECT_EQ(VPICD_Get_Complete_Status(irq, a_) & 0x4, 0x4u);
  VPICD_Physically_Unmask(irq);
  EXPECT_EQ(pic.imr(1), 0xFD);
  EXPECT_EQ(pic.imr(0), 0xFF);
  EXPECT_FALSE(irqPhysicallyMasked(9));
  hw::portBus().out8(0xA1, 0xFF);  // someone masks it at the PIC itself
  EXPECT_TRUE(irqPhysicallyMasked(9));
}

}  // namespace
}  // namespace px::vmm::testing

namespace px::vmm::testing {
namespace {

std::vector<std::uint32_t> g_order;
void globalEvent(std::uint32_t ref) { g_order.push_back(ref); }
void schedulingInterrupt(IrqHandle, VmHandle, std::uint32_t) {
  g_order.push_back(1);
  Schedule_Global_Event(&globalEvent, 2);
}

TEST_F(IoTrapTest, GlobalEventRunsAfterTheInterruptProcedureReturns) {
  g_order.clear();
  ASSERT_NE(VPICD_Virtualize_IRQ(hwIntDescriptor(10, &schedulingInterrupt)), 0u);
  raiseHardwareIrq(10);
  raiseHardwareIrq(10);
  EXPECT_TRUE(g_order.empty());
  pump();
  EXPECT_EQ(g_order, (std::vector<std::uint32_t>{1, 1, 2, 2}));
}

}  // namespace
}  // namespace px::vmm::testing

namespace px::vmm::testing {
namespace {

std::vector<VmHandle> g_eois;
void eoiProc(IrqHandle irq, VmHandle vm, std::uint32_t) {
  g_eois.push_back(vm);
  VPICD_Phys_EOI(irq);
}

TEST_F(IoTrapTest, VirtualEoiReachesTheDriverOrTheDefault) {
  g_eois.clear();
  virtualEoi(a_, 11);
  EXPECT_EQ(physicalEois(11), 1u);
  VirtualIrqDescriptor d;
  d.irq = 11;
  d.eoiProc = &eoiProc;
  ASSERT_NE(VPICD_Virtualize_IRQ(d), 0u);
  virtualEoi(b_, 11);
  EXPECT_EQ(g_eois, std::vector<VmHandle>{b_});
  EXPECT_EQ(physicalEois(11), 2u);
}

TEST_F(IoTrapTest, StringAndDwordAccessesFromAVm) {
  ASSERT_TRUE(Install_IO_Handler(0x301, {&recordingTrap, 5}));
  const auto bytes = vmInsb(a_, 0x300, 3);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x5A, 0x5A, 0x5A}));
  EXPECT_EQ(vmInsb(a_, 0x301, 2), (std::vector<std::uint8_t>{0xA5, 0xA5}));
  vmOut32(b_, 0x300, 0x44332211);  // 0x300 is untrapped, 0x301 is not: split into bytes
  EXPECT_EQ(latch_.written, (std::vector<std::uint8_t>{0x11, 0x33, 0x44}));
  ASSERT_EQ(g_calls.size(), 3u);  // the two trapped INSB reads and the dword's second byte
  EXPECT_EQ(g_calls.back(), (TrapCall{5, b_, Byte_Output, 0x301, 0x22}));
  EXPECT_EQ(vmIn32(a_, 0x301), 0xA5u);
  EXPECT_EQ(g_calls.back().type, Dword_Input);
}

}  // namespace
}  // namespace px::vmm::testing

namespace px::vmm::testing {
namespace {

// A word or dword access that straddles trapped and untrapped ports: each byte port goes
// through its own trap, so no access slips past a trap to the device behind it.
struct StraddleRow {
  const char* name;
  std::vector<Port> trapped;
  std::vector<Port> locallyOff;  // for the accessing VM
  std::uint32_t bytes;           // 2 or 4
  bool output;
  Port port;
  std::uint32_t value;                 // written, or expected read
  std::vector<std::uint8_t> reachedBus;  // bytes written to the device at 0x300-0x303
  std::vector<TrapCall> trapCalls;     // with the reference 1 and the VM filled in below
};

TEST_F(IoTrapTest, WiderAccessesGoThroughTheTrapOfEveryBytePort) {
  const std::vector<StraddleRow> rows{
      {"word out, second port trapped", {0x301}, {}, 2, true, 0x300, 0xBEEF, {0xEF}, {{1, 0, Byte_Output, 0x301, 0xBE}}},
      {"word in, second port trapped", {0x301}, {}, 2, false, 0x300, 0xA55A, {}, {{1, 0, Byte_Input, 0x301, 0}}},
      {"word in from an absent port onto a trapped one", {0x300}, {}, 2, false, 0x2FF, 0xA5FF, {}, {{1, 0, Byte_Input, 0x300, 0}}},
      {"dword out, third port trapped",
       {0x302},
       {},
       4,
       true,
       0x300,
       0x44332211,
       {0x11, 0x22, 0x44},
       {{1, 0, Byte_Output, 0x302, 0x33}}},
      {"dword in, last port trapped", {0x303}, {}, 4, false, 0x300, 0xA55A5A5A, {}, {{1, 0, Byte_Input, 0x303, 0}}},
      {"dword in, two ports trapped",
       {0x301, 0x303},
       {},
       4,
       false,
       0x300,
       0xA55AA55A,
       {},
       {{1, 0, Byte_Input, 0x301, 0}, {1, 0, Byte_Input, 0x303, 0}}},
      {"word out, first port trapped: its handler gets the word", {0x300, 0x301}, {}, 2, true, 0x300, 0xBEEF, {}, {{1, 0, Word_Output, 0x300, 0xBEEF}}},
      {"dword in, first port trapped: its handler gets the dword", {0x300}, {}, 4, false, 0x300, 0xA5, {}, {{1, 0, Dword_Input, 0x300, 0}}},
      {"word out, second port switched off for this VM", {0x301}, {0x301}, 2, true, 0x300, 0xBEEF, {0xEF, 0xBE}, {}},
      {"dword out, nothing trapped", {}, {}, 4, true, 0x300, 0x44332211, {0x11, 0x22, 0x33, 0x44}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    g_calls.clear();
    latch_.written.clear();
    for (const Port p : row.trapped) ASSERT_TRUE(Install_IO_Handler(p, {&recordingTrap, 1}));
    for (const Port p : row.locallyOff) Disable_Local_Trapping(a_, p);
    if (row.output) {
      if (row.bytes == 2) vmOut16(a_, row.port, static_cast<std::uint16_t>(row.value));
      if (row.bytes == 4) vmOut32(a_, row.port, row.value);
    } else {
      const std::uint32_t in = row.bytes == 2 ? vmIn16(a_, row.port) : vmIn32(a_, row.port);
      EXPECT_EQ(in, row.value);
    }
    EXPECT_EQ(latch_.written, row.reachedBus);
    std::vector<TrapCall> expected = row.trapCalls;
    for (auto& call : expected) call.vm = a_;
    EXPECT_EQ(g_calls, expected);
    for (const Port p : row.trapped) Remove_IO_Handler(p);
  }
}

}  // namespace
}  // namespace px::vmm::testing
