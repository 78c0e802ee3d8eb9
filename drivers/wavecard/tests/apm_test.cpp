// Power management through the configuration manager: a suspend keeps the wave owner's CODEC
// registers and playback channel in its node and quiets the CODEC; a resume programs the
// AutoSel block again and gives the owner back what it had.
#include "drivers/wavecard/codecio.h"
#include "drivers/wavecard/ownership.h"
#include "drivers/wavecard/tests/drivertest.h"

#include <algorithm>

namespace wavecard::testing {
namespace {

// Base of the AutoSel block. The resume tests wipe it by writing 0 here and expect the driver to
// program the configuration again.
constexpr Port kAutoSel = 0x530;
constexpr Port kCodec = 0x534;
constexpr std::uint8_t kPlaybackChannel = 1;
// This bit is ORed into a subfunction to show that the driver chooses its action from the low bits
// alone.
constexpr std::uint32_t kTopBit = 0x80000000;

class ApmTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    node_ = startCard();
    game_ = *vmm::createDosVm();
  }
  void TearDown() override {
    // gbMute lives in the driver's global CODEC state, not in the fixture. A mute set during one
    // test is cleared here so it does not reach the next test.
    codecGlobals().gbMute = 0;
    DriverTest::TearDown();
  }

  // Sends a CONFIG_APM request with the given subfunction to the card's node. Every call in these
  // tests expects CR_DEFAULT back.
  std::uint32_t apm(std::uint32_t subfunction) const { return configure(node_, vmm::CONFIG_APM, subfunction); }
  // Reads the suspended bit from the driver's flags word. The bit is set only when a suspend has
  // saved a DOS owner's state; NothingIsSavedWithoutADosOwner shows it staying clear otherwise.
  bool suspended() const { return (field16(off::kFlags) & kFlagSuspended) != 0; }
  LinearAddr gameNode() const { return framework().Find_VM_Node(game_, instance()); }
  static vmm::DmaHandle playbackDma() { return field32(off::kPlaybackDmaHandle); }

  // The game takes the wave part and sets registers 6, 7, 9 and 10 as a DOS player would.
  void gameOwnsAndPlays() {
    // A read of the CODEC index port from the game makes it the wave owner, which the suspend
    // needs before it saves anything.
    vmm::vmIn8(game_, kCodec);
    ASSERT_EQ(field32(off::kWaveOwner), game_);
    setRegister(6, 0x15);
    setRegister(7, 0x16);
    vmm::vmOut8(game_, kCodec, 0x40 | kRegInterfaceConfig);  // register 9 in the mode-change state
    vmm::vmOut8(game_, kCodec + 1, 0x04);
    // Writing the bare index leaves the mode-change state, so register 9 holds 0x04 when the
    // suspend reads it.
    vmm::vmOut8(game_, kCodec, kRegInterfaceConfig);
    setRegister(kRegPinControl, 0x02);
  }
  void setRegister(std::uint8_t index, std::uint8_t value) const { setCodecRegister(game_, kCodec, index, value); }

  vmm::DevNode node_ = 0;
  VmHandle game_ = 0;
};

TEST_F(ApmTest, SuspendKeepsTheOwnersStateAndResumeGivesItBack) {
  gameOwnsAndPlays();
  const vmm::DmaVirtState playing{0x00012000, 0x0FFF, 0x18, 0};  // demand mode, unmasked
  vmm::programDmaChannel(game_, kPlaybackChannel, playing);
  // The channel must be physically unmasked so that the suspend's masking of it can be seen.
  vmm::VDMAD_Phys_Unmask_Channel(playbackDma());
  // Kept to compare after the resume, because the sleep below zeroes the block.
  const std::uint8_t autoSelConfig = board().autoSel().configuration();

  EXPECT_EQ(apm(5 | kTopBit), vmm::CR_DEFAULT);
  const LinearAddr node = gameNode();
  ASSERT_NE(node, 0u);
  // Reloads the node on each call, so the checks after the resume see the node as it is at that
  // point.
  const auto nodeReg = [node](std::uint8_t r) { return vxd::loadVmInstanceNode(node).codecRegisters[r]; };
  EXPECT_EQ(nodeReg(6), 0x15);
  EXPECT_EQ(nodeReg(7), 0x16);
  EXPECT_EQ(nodeReg(kRegInterfaceConfig), 0x04);
  EXPECT_EQ(nodeReg(kRegPinControl), 0x02);
  const vxd::VmInstanceNode saved = vxd::loadVmInstanceNode(node);
  EXPECT_EQ(saved.savedDmaCount, playing.count);
  EXPECT_EQ(saved.savedDmaAddress, playing.address);
  EXPECT_EQ(saved.savedDmaMode, playing.mode);
  EXPECT_TRUE(vmm::channelPhysicallyMasked(kPlaybackChannel));
  // The suspend leaves CODEC registers 9 and 10 at 0 on the hardware.
  EXPECT_EQ(board().codec().reg(kRegInterfaceConfig), 0);
  EXPECT_EQ(board().codec().reg(kRegPinControl), 0);
  EXPECT_TRUE(suspended());

  // The machine sleeps: the card forgets its set-up, the channel's state is lost and the
  // driver mutes the CODEC.
  bus().out8(kAutoSel, 0x00);
  // Registers 6 and 7 are zeroed on the CODEC, so the resume has to write 0x15 and 0x16 back from
  // the node.
  for (std::uint8_t r : {6, 7}) {
    bus().out8(kCodec, r);
    bus().out8(kCodec + 1, 0x00);
  }
  // Replacing the virtual state means the resume must put back the saved address, count and mode,
  // not whatever the channel holds now.
  vmm::VDMAD_Set_Virt_State(playbackDma(), game_, vmm::DmaVirtState{0, 0, 0x01, 0});
  CODEC_ExtMute(io(), kCodec, true);
  // Marks where the resume's writes begin, so the calibrate search below ignores the writes made
  // while playing and suspending.
  const std::size_t writesBefore = board().codec().writes().size();

  EXPECT_EQ(apm(6), vmm::CR_DEFAULT);
  EXPECT_EQ(board().autoSel().configuration(), autoSelConfig);
  EXPECT_EQ(board().codec().reg(6), 0x15);
  EXPECT_EQ(board().codec().reg(7), 0x16);
  EXPECT_EQ(board().codec().reg(kRegInterfaceConfig), 0x04);
  EXPECT_EQ(board().codec().reg(kRegPinControl), 0x02 | kExtMuteBit) << "register 10 keeps the driver's mute";
  EXPECT_EQ(nodeReg(kRegInterfaceConfig), 0x04) << "auto-calibrate is taken out of the image again";
  const auto& writes = board().codec().writes();
  // The CODEC records writes as (index, value) pairs. This one is register 9's image with the
  // auto-calibrate bit added.
  const std::pair<std::uint8_t, std::uint8_t> calibrate{kRegInterfaceConfig, 0x04 | kAutoCalibrate};
  EXPECT_NE(std::find(writes.begin() + static_cast<std::ptrdiff_t>(writesBefore), writes.end(), calibrate), writes.end())
      << "the CODEC calibrates on the way back";
  EXPECT_EQ(vmm::VDMAD_Get_Virt_State(playbackDma(), game_), playing);
  // The channel is physically unmasked again, as it was before the suspend.
  EXPECT_FALSE(vmm::channelPhysicallyMasked(kPlaybackChannel));
  EXPECT_FALSE(suspended());
}

TEST_F(ApmTest, VirtuallyMaskedChannelIsLeftAsItIs) {
  gameOwnsAndPlays();
  const vmm::DmaVirtState stopped{0x00012000, 0x0FFF, 0x19, 0};  // virtually masked
  vmm::programDmaChannel(game_, kPlaybackChannel, stopped);
  // The channel is physically unmasked while its virtual state is masked. The suspend and the
  // resume must both leave the physical mask as they find it.
  vmm::VDMAD_Phys_Unmask_Channel(playbackDma());
  EXPECT_EQ(apm(5), vmm::CR_DEFAULT);
  EXPECT_FALSE(vmm::channelPhysicallyMasked(kPlaybackChannel));
  // Masking before the resume shows that the resume does not unmask a channel that was virtually
  // masked when its state was saved.
  vmm::VDMAD_Phys_Mask_Channel(playbackDma());
  EXPECT_EQ(apm(6), vmm::CR_DEFAULT);
  EXPECT_TRUE(vmm::channelPhysicallyMasked(kPlaybackChannel));
  EXPECT_EQ(vmm::VDMAD_Get_Virt_State(playbackDma(), game_), stopped);
}

TEST_F(ApmTest, SubfunctionsWithOrWithoutTheTopBit) {
  gameOwnsAndPlays();
  struct Row {
    std::uint32_t subfunction;
    bool suspendedAfter;
  };
  // Each row starts from the state the row before left.
  const Row rows[] = {
      {3 | kTopBit, false}, {4, true},           {3 | kTopBit, true}, {9, true},           {6 | kTopBit, false},
      {5, true},            {7, false},          {4 | kTopBit, true}, {0, true},           {8 | kTopBit, false},
      {5 | kTopBit, true},  {8, false},          {2 | kTopBit, false},
  };
  // The rows show that 4 and 5 suspend and 6, 7 and 8 resume, with or without the top bit. 0, 2, 3
  // and 9 keep the state, as in {9, true} after {3 | kTopBit, true}.
  for (const Row& row : rows) {
    const std::size_t writes = board().codec().writes().size();
    EXPECT_EQ(apm(row.subfunction), vmm::CR_DEFAULT) << std::hex << row.subfunction;
    EXPECT_EQ(suspended(), row.suspendedAfter) << std::hex << row.subfunction;
    // Example: 0x80000003 and 3 both give 3, which lies outside 4 to 8, so that row must reach no
    // CODEC register.
    const std::uint32_t what = row.subfunction & ~kTopBit;
    if (what < 4 || what > 8) {
      EXPECT_EQ(board().codec().writes().size(), writes) << std::hex << row.subfunction;
    }
  }
}

TEST_F(ApmTest, NothingIsSavedWithoutADosOwner) {
  // Each call runs a suspend and checks three things: no flag is set, no CODEC register is
  // written, and the playback mask is left as it was.
  const auto untouched = [this] {
    const std::size_t writes = board().codec().writes().size();
    const bool masked = vmm::channelPhysicallyMasked(kPlaybackChannel);
    EXPECT_EQ(apm(5 | kTopBit), vmm::CR_DEFAULT);
    EXPECT_FALSE(suspended());
    EXPECT_EQ(board().codec().writes().size(), writes);
    EXPECT_EQ(vmm::channelPhysicallyMasked(kPlaybackChannel), masked);
  };
  // Nobody owns the wave part.
  ASSERT_EQ(field32(off::kWaveOwner), 0u);
  untouched();
  // Windows (the system VM) owns it.
  ASSERT_EQ(callApi(vmm::Get_Sys_VM_Handle(), 3, 2, kAutoSel, kKindWave).ax(), 0);
  untouched();

  // A resume still programs the AutoSel block again, and touches no CODEC register.
  const std::uint8_t autoSelConfig = board().autoSel().configuration();
  // Wipes the AutoSel configuration, so the resume has to write it again even though no owner
  // state was saved.
  bus().out8(kAutoSel, 0x00);
  const std::size_t writes = board().codec().writes().size();
  EXPECT_EQ(apm(6 | kTopBit), vmm::CR_DEFAULT);
  EXPECT_EQ(board().autoSel().configuration(), autoSelConfig);
  EXPECT_EQ(board().codec().writes().size(), writes);
}

}  // namespace
}  // namespace wavecard::testing
