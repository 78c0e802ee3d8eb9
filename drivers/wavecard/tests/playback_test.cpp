// The card playing through the drivers on a board that follows its chip: the configuration
// manager gives the card IRQ 9 and DMA channel 1, the driver programs the chip and the
// AutoSel block for them, and the CODEC then interrupts on 9 and takes its bytes through the
// 8237's channel 1, whose count API 3.6 reports.
#include "drivers/wavecard/ownership.h"
#include "drivers/wavecard/tests/drivertest.h"
#include "platform/core/clock.h"
#include "platform/vmm/interrupts.h"

namespace wavecard::testing {
namespace {

constexpr Port kCodec = 0x534;

class PlaybackTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    placeBoard();
    loadDriver();
    node_ = makeNode(logConf({ioRange(0x530, 8), ioRange(0x220, 16), ioRange(0x388, 4), ioRange(0xF8D, 7), irqLine(9),
                              dmaChannel(1)}));
    ASSERT_EQ(configure(node_, vmm::CONFIG_START), vmm::CR_SUCCESS);
    sys_ = vmm::Get_Sys_VM_Handle();
  }
  vmm::ClientRegs api(std::uint8_t group, std::uint8_t function, std::uint32_t eax, std::uint32_t ebx,
                      std::uint32_t ecx = 0) const {
    return callApi(sys_, group, function, eax, ebx, ecx);
  }
  std::uint16_t position() const { return api(3, 6, 0, 1, node_).ax(); }
  void setRegister(std::uint8_t index, std::uint8_t value) const { setCodecRegister(sys_, kCodec, index, value); }

  vmm::DevNode node_ = 0;
  VmHandle sys_ = 0;
};

TEST_F(PlaybackTest, ProgrammedForIrqNineAndDmaOneTheCodecPlaysThereAndThePositionFollows) {
  EXPECT_EQ(board().codecIrq(), 9);
  EXPECT_EQ(board().codec().dmaChannel(), 1);
  EXPECT_EQ(board().sbIrq(), -1) << "in WSS mode the chip wires no SB IRQ";

  // The ring-3 driver takes the wave part and sets up the DMA buffer's channel: single
  // transfer, auto-initialise, memory to device.
  ASSERT_EQ(api(3, 2, kCodec, kKindWave).ax(), 0);
  const std::uint32_t buffer = field32(off::kBufferPhysical);
  const std::uint32_t bufferBytes = field32(off::kBufferBytes);
  vmm::programDmaChannel(sys_, 1, {buffer, bufferBytes, 0x58, 0});
  EXPECT_EQ(board().dma().channel(1).baseCount, bufferBytes - 1);
  EXPECT_FALSE(board().dma().channel(1).masked);
  const std::uint16_t start = position();
  EXPECT_EQ(start, bufferBytes - 1);

  // 8 kHz, 8-bit mono; an interrupt every 800 samples (100 ms); playback on.
  setRegister(8, 0x00);
  setRegister(15, 0x03);
  setRegister(14, 0x1F);
  setRegister(10, 0x02);
  setRegister(9, 0x01);
  EXPECT_EQ(board().codec().rate_hz(), 8000u);

  const std::vector<std::pair<px::TimeMs, std::uint64_t>> steps{{10, 80}, {50, 400}, {90, 720}};
  const px::TimeMs begin = px::clock().now();
  for (const auto& [ms, bytes] : steps) {
    SCOPED_TRACE(ms);
    px::clock().advanceTo(begin + ms);
    EXPECT_EQ(board().codec().bytesPlayed(), bytes);
    EXPECT_EQ(position(), start - bytes) << "the count goes down with every byte played";
    vmm::pump();
    EXPECT_FALSE(vmm::virtualRequestPending(sys_, 9));
  }

  // The block ends at 100 ms: the CODEC interrupts on IRQ 9 and the driver passes it on.
  px::clock().advanceTo(begin + 100);
  vmm::pump();
  EXPECT_TRUE(board().codec().interruptPending());
  EXPECT_TRUE(vmm::virtualRequestPending(sys_, 9));
  EXPECT_EQ(px::hw::irqLines().raiseCount(7), 0u) << "nothing on the power-on line";

  // Playback off: the position stays.
  setRegister(9, 0x00);
  const std::uint16_t stopped = position();
  px::clock().advanceTo(begin + 200);
  EXPECT_EQ(position(), stopped);
}

TEST_F(PlaybackTest, AChannelTheDriverMasksGivesTheCodecNothing) {
  ASSERT_EQ(api(3, 2, kCodec, kKindWave).ax(), 0);
  vmm::programDmaChannel(sys_, 1, {field32(off::kBufferPhysical), field32(off::kBufferBytes), 0x58, 0});
  vmm::VDMAD_Phys_Mask_Channel(field32(off::kPlaybackDmaHandle));
  EXPECT_TRUE(board().dma().channel(1).masked);
  setRegister(9, 0x01);
  px::clock().advanceBy(50);
  EXPECT_EQ(board().codec().bytesPlayed(), 0u);
  vmm::VDMAD_Phys_Unmask_Channel(field32(off::kPlaybackDmaHandle));
  px::clock().advanceBy(50);
  EXPECT_GT(board().codec().bytesPlayed(), 0u);
}

}  // namespace
}  // namespace wavecard::testing
