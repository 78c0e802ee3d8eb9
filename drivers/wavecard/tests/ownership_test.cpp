#include "drivers/wavecard/ownership.h"

#include "drivers/wavecard/tests/drivertest.h"
#include "platform/vmm/hooks.h"
#include "platform/vmm/interrupts.h"

#include <algorithm>

namespace wavecard::testing {
namespace {

constexpr Port kAutoSel = 0x530;
constexpr Port kCodec = 0x534;
constexpr Port kSb = 0x220;
constexpr Port kOpl3 = 0x388;

class OwnershipTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    node_ = startCard();
    sys_ = vmm::Get_Sys_VM_Handle();
    a_ = *vmm::createDosVm();
    b_ = *vmm::createDosVm();
  }
  LinearAddr nodeOf(VmHandle vm) const { return framework().Find_VM_Node(vm, instance()); }
  static bool trappedRange(VmHandle vm, Port base, int count) {
    for (int i = 0; i < count; ++i) {
      if (!vmm::trappedFor(vm, static_cast<Port>(base + i))) return false;
    }
    return true;
  }
  static bool untrappedRange(VmHandle vm, Port base, int count) {
    for (int i = 0; i < count; ++i) {
      if (vmm::trappedFor(vm, static_cast<Port>(base + i))) return false;
    }
    return true;
  }

  vmm::DevNode node_ = 0;
  VmHandle sys_ = 0, a_ = 0, b_ = 0;
};

TEST_F(OwnershipTest, DosProgramRefusedWhileWindowsOwnsTheWavePartIsToldOnce) {
  ASSERT_EQ(callApi(sys_, 3, 2, 0x530, kKindWave).ax(), 0);
  const std::uint8_t indexBefore = board().codec().indexRegister();

  vmm::vmOut8(a_, kCodec, 0x0C);
  EXPECT_EQ(vmm::vmIn8(a_, kCodec + 1), 0xFF);
  EXPECT_EQ(vmm::vmIn8(a_, kSb + 0xE), 0xFF);
  EXPECT_EQ(board().codec().indexRegister(), indexBefore) << "the refused write is dropped";
  EXPECT_EQ(vmm::shellMessages(a_), std::vector<std::string>{kWaveContentionText});
  EXPECT_TRUE(vmm::shellMessages(sys_).empty());
  EXPECT_EQ(field32(off::kWaveOwner), sys_);
  EXPECT_TRUE(board().wssDecoded()) << "a refused SB access never switches the board";
}

TEST_F(OwnershipTest, DosProgramTouchingTheSbPortsTakesTheCardUntilItsApplicationEnds) {
  // The system VM's auxiliary inputs, which every VM's registers 2-5 follow.
  const LinearAddr sysNode = nodeOf(sys_);
  for (std::uint32_t r = 2; r <= 5; ++r) vmm::poke8(sysNode + 8 + r, static_cast<std::uint8_t>(0x10 + r));
  board().codec();
  const std::size_t writesBefore = board().codec().writes().size();

  const std::uint8_t status = vmm::vmIn8(a_, kSb + 0xE);
  EXPECT_NE(status, 0xFF);
  EXPECT_EQ(field32(off::kWaveOwner), a_);
  EXPECT_EQ(field32(off::kLoadedVm), a_);
  EXPECT_TRUE(board().sbDecoded());
  EXPECT_EQ(field8(off::kBoardMode), 0);

  // A's registers, the defaults with 2-5 from the system VM, loaded 7 down to 1 before the
  // SB switch's reset table.
  const auto& writes = board().codec().writes();
  const std::vector<std::pair<std::uint8_t, std::uint8_t>> tail{{7, 0x3F}, {6, 0x3F}, {5, 0x15}, {4, 0x14},
                                                                 {3, 0x13}, {2, 0x12}, {1, 0x00}, {0, 0x88}};
  EXPECT_NE(std::search(writes.begin() + static_cast<std::ptrdiff_t>(writesBefore), writes.end(), tail.begin(), tail.end()),
            writes.end());
  EXPECT_TRUE(untrappedRange(a_, kCodec, 4));
  EXPECT_TRUE(untrappedRange(a_, kSb, 16));
  EXPECT_TRUE(trappedRange(a_, kAutoSel, 4)) << "AutoSel stays trapped for DOS VMs";
  EXPECT_FALSE(vmm::irqPhysicallyMasked(7));

  // The DSP answers the owner directly.
  vmm::vmOut8(a_, kSb + 6, 1);
  vmm::vmOut8(a_, kSb + 6, 0);
  std::uint8_t answer = 0;
  for (int i = 0; i < 10 && answer != 0xAA; ++i) {
    if (vmm::vmIn8(a_, kSb + 0xE) & 0x80) answer = vmm::vmIn8(a_, kSb + 0xA);
  }
  EXPECT_EQ(answer, 0xAA);

  vmm::callEndV86App(a_, vmm::ClientRegs{.ebx = a_});
  EXPECT_EQ(field32(off::kWaveOwner), 0u);
  EXPECT_TRUE(board().wssDecoded());
  EXPECT_EQ(field8(off::kBoardMode), 1);
  EXPECT_TRUE(trappedRange(a_, kCodec, 4));
  EXPECT_TRUE(trappedRange(a_, kSb, 16));
  EXPECT_TRUE(vmm::irqPhysicallyMasked(7));
  EXPECT_EQ(vmm::endV86AppReached().size(), 1u) << "the hook chains";
}

// The SB IRQ (5) differs from the CODEC IRQ (7), so no driver virtualises it: the DOS program
// that unmasked it gets the DSP's interrupts, whichever VM runs.
TEST_F(OwnershipTest, TheUnvirtualisedSbIrqReachesTheDosProgramThatOwnsTheCard) {
  EXPECT_FALSE(vmm::irqVirtualized(5));
  vmm::vmIn8(a_, kSb + 0xE);
  ASSERT_EQ(field32(off::kWaveOwner), a_);
  vmm::setVirtualMask(a_, 5, false);
  vmm::setCurrentVm(b_);
  vmm::vmOut8(a_, kSb + 0xC, 0xF2);  // the DSP raises its interrupt
  EXPECT_TRUE(vmm::virtualRequestPending(a_, 5));
  EXPECT_FALSE(vmm::virtualRequestPending(b_, 5));
  vmm::vmIn8(a_, kSb + 0xE);  // the program acknowledges the DSP and ends the interrupt
  vmm::virtualEoi(a_, 5);
  EXPECT_FALSE(vmm::virtualRequestPending(a_, 5));

  // Masked in its PIC, the next interrupt waits for the program to unmask it.
  vmm::setVirtualMask(a_, 5, true);
  vmm::vmOut8(a_, kSb + 0xC, 0xF2);
  EXPECT_FALSE(vmm::virtualRequestPending(a_, 5));
  vmm::setVirtualMask(a_, 5, false);
  vmm::pump();
  EXPECT_TRUE(vmm::virtualRequestPending(a_, 5));
}

// A word access that starts on the untrapped port below the OPL3 still meets the OPL3's trap.
TEST_F(OwnershipTest, AWordAccessStartingBelowTheSynthesiserIsRefusedLikeAByteAccess) {
  vmm::vmOut8(b_, kOpl3, 0x20);  // B takes the FM part
  ASSERT_EQ(field32(off::kFmOwner), b_);
  const std::uint64_t writesBefore = board().opl3().registerWrites();
  vmm::vmOut16(a_, kOpl3 - 1, 0xB000);  // high byte: index 0xB0 on the OPL3's index port
  vmm::vmOut8(a_, kOpl3 + 1, 0x20);     // would key a note on
  EXPECT_EQ(board().opl3().registerWrites(), writesBefore);
  EXPECT_EQ(board().opl3().reg(0, 0xB0), 0);
  EXPECT_EQ(vmm::shellMessages(a_), std::vector<std::string>{kFmContentionText});
  EXPECT_EQ(vmm::vmIn16(a_, kOpl3 - 1) >> 8, 0xFF) << "the refused byte reads 0xFF";
}

TEST_F(OwnershipTest, DosProgramReadsTheAutoSelBlockButCannotWriteIt) {
  ASSERT_EQ(callApi(sys_, 3, 2, 0x534, kKindWave).ax(), 0);
  const std::uint8_t config = board().autoSel().configuration();
  EXPECT_EQ(vmm::vmIn8(a_, kAutoSel + 3) & 0x3F, 4);
  vmm::vmOut8(a_, kAutoSel, 0x3F);
  EXPECT_EQ(board().autoSel().configuration(), config);
  EXPECT_TRUE(vmm::shellMessages(a_).empty());
}

TEST_F(OwnershipTest, TimerInterruptIsLatchedForTheFmOwnerAndNobodyElse) {
  ASSERT_EQ(callApi(sys_, 3, 2, 0x530, kKindWave).ax(), 0);
  vmm::vmOut8(b_, kOpl3, 0x20);  // B takes the FM part
  ASSERT_EQ(field32(off::kFmOwner), b_);
  EXPECT_TRUE(untrappedRange(b_, kOpl3, 4));

  // Timer 1 runs out on the next status read and raises the card's IRQ.
  auto& bus = px::hw::portBus();
  bus.out8(kOpl3, 0x02);
  bus.out8(kOpl3 + 1, 0xFF);
  bus.out8(kOpl3, 0x04);
  bus.out8(kOpl3 + 1, 0x01);
  bus.in8(kOpl3);
  vmm::pump();

  EXPECT_EQ(field16(off::kFlags) & kFlagOpl3Latched, kFlagOpl3Latched);
  EXPECT_TRUE(vmm::virtualRequestPending(sys_, 7)) << "the interrupt goes to the wave owner";
  EXPECT_TRUE(vmm::trappedFor(b_, kOpl3)) << "the status port is trapped again for the FM owner";
  const std::uint8_t latched = field8(off::kLatchedOpl3Status);
  EXPECT_EQ(latched & 0xC0, 0xC0);

  // Another VM during the latch: refused, told once, the latch kept.
  const VmHandle c = *vmm::createDosVm();
  EXPECT_EQ(vmm::vmIn8(c, kOpl3), 0xFF);
  EXPECT_EQ(vmm::vmIn8(c, kOpl3), 0xFF);
  EXPECT_EQ(vmm::shellMessages(c), std::vector<std::string>{kFmContentionText});
  EXPECT_EQ(field16(off::kFlags) & kFlagOpl3Latched, kFlagOpl3Latched);

  EXPECT_EQ(vmm::vmIn8(b_, kOpl3), latched);
  EXPECT_EQ(field16(off::kFlags) & kFlagOpl3Latched, 0);
  EXPECT_FALSE(vmm::trappedFor(b_, kOpl3));
}

TEST_F(OwnershipTest, RefusedBothKindsAcquireGivesBackTheFmPart) {
  vmm::vmIn8(a_, kCodec);  // A takes the wave part
  ASSERT_EQ(field32(off::kWaveOwner), a_);
  const std::uint32_t lastFm = field32(off::kLastFmOwner);

  const auto regs = callApi(b_, 3, 2, 0x534, kKindWave | kKindFm);
  EXPECT_EQ(regs.ax(), 2);
  EXPECT_TRUE(regs.carry());
  EXPECT_EQ(field32(off::kFmOwner), 0u);
  EXPECT_EQ(field32(off::kLastFmOwner), lastFm);
  EXPECT_TRUE(trappedRange(b_, kOpl3, 4));
}

TEST_F(OwnershipTest, EndingVmIsForgottenInEveryFieldThatNamesIt) {
  ASSERT_EQ(callApi(a_, 3, 2, 0x534, kKindWave | kKindFm).ax(), 0);
  vmm::destroyVm(a_);
  EXPECT_EQ(field32(off::kLoadedVm), vmm::kVmMarkerNone);
  EXPECT_EQ(field32(off::kLastFmOwner), vmm::kVmMarkerNone);
  EXPECT_EQ(field32(off::kWaveOwner), 0u);
  EXPECT_EQ(field32(off::kFmOwner), 0u);

  // A VM that released first and then ended.
  ASSERT_EQ(callApi(b_, 3, 2, 0x534, kKindWave).ax(), 0);
  ASSERT_EQ(callApi(b_, 3, 3, 0x534, kKindWave).ax(), 0);
  EXPECT_EQ(field32(off::kLoadedVm), b_);
  vmm::destroyVm(b_);
  EXPECT_EQ(field32(off::kLoadedVm), vmm::kVmMarkerNone);

  // The next owner's acquire saves nothing for the ended VM and loads its own registers.
  EXPECT_EQ(callApi(sys_, 3, 2, 0x534, kKindWave).ax(), 0);
  EXPECT_EQ(field32(off::kLoadedVm), sys_);
}

TEST_F(OwnershipTest, NonOwnersMaskChangeNeverSilencesTheOwner) {
  vmm::setVirtualMask(a_, 7, false);
  vmm::vmIn8(a_, kCodec);  // A owns the wave part, its IRQ unmasked
  ASSERT_FALSE(vmm::irqPhysicallyMasked(7));
  vmm::setVirtualMask(b_, 7, true);
  EXPECT_FALSE(vmm::irqPhysicallyMasked(7));
  vmm::setVirtualMask(a_, 7, true);
  EXPECT_TRUE(vmm::irqPhysicallyMasked(7)) << "the owner's own mask change is followed";
  vmm::setVirtualMask(b_, 7, false);
  EXPECT_TRUE(vmm::irqPhysicallyMasked(7));

  // Without an owner the line follows what it was before the driver came (unmasked).
  vmm::callEndV86App(a_, vmm::ClientRegs{.ebx = a_});
  vmm::setVirtualMask(b_, 7, false);
  EXPECT_FALSE(vmm::irqPhysicallyMasked(7));
}

TEST_F(OwnershipTest, OwnersAccessesBypassTheTrapsAndWordAccessesAreSplit) {
  vmm::vmOut8(b_, kOpl3, 0x01);  // B takes the FM part
  const std::uint64_t trapped = vmm::trappedAccesses();
  for (int i = 0; i < 1000; ++i) vmm::vmOut8(b_, kOpl3 + 1, 0x00);
  EXPECT_EQ(vmm::trappedAccesses(), trapped);

  // Trapped again (as after a latch), a word OUT reaches the chip as two byte writes.
  vmm::Enable_Local_Trapping(b_, kOpl3);
  auto& bus = px::hw::portBus();
  const auto indexWrites = bus.writes(kOpl3);
  const auto dataWrites = bus.writes(kOpl3 + 1);
  vmm::vmOut16(b_, kOpl3, 0x2104);
  EXPECT_EQ(bus.writes(kOpl3), indexWrites + 1);
  EXPECT_EQ(bus.writes(kOpl3 + 1), dataWrites + 1);
  EXPECT_EQ(board().opl3().reg(0, 0x04), 0x21);
}

TEST_F(OwnershipTest, FmReleaseThroughTheApiAndCanStopTest) {
  vmm::vmOut8(a_, kOpl3, 0x01);
  EXPECT_EQ(configure(node_, vmm::CONFIG_TEST, 0), vmm::CR_FAILURE) << "a DOS box owns the FM part";
  EXPECT_EQ(configure(node_, vmm::CONFIG_TEST, 1), vmm::CR_FAILURE);
  EXPECT_EQ(configure(node_, vmm::CONFIG_TEST, 2), vmm::CR_DEFAULT);
  const auto refused = callApi(b_, 1, 3, kOpl3, 0);
  EXPECT_EQ(refused.ax(), 3);
  EXPECT_TRUE(refused.carry());
  EXPECT_EQ(callApi(a_, 1, 3, kOpl3, 0).ax(), 0);
  EXPECT_EQ(configure(node_, vmm::CONFIG_TEST, 0), vmm::CR_SUCCESS);
  EXPECT_TRUE(trappedRange(a_, kOpl3, 4));
}

TEST_F(OwnershipTest, NoListWalkRunsOpenToAnInterrupt) {
  vmm::setListWalkObserver([] {
    vmm::raiseHardwareIrq(7);
    vmm::deliverInterrupts();
  });
  vmm::vmIn8(a_, kCodec);
  vmm::callEndV86App(a_, vmm::ClientRegs{.ebx = a_});
  callApi(sys_, 3, 2, 0x534, kKindWave);
  vmm::createDosVm();
  configure(node_, vmm::CONFIG_STOP);
  vmm::setListWalkObserver(nullptr);
  EXPECT_EQ(vmm::walksWithInterruptsEnabled(), 0u);
}

}  // namespace
}  // namespace wavecard::testing
