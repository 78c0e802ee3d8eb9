/*
 * Tests what CONFIG_START claims for an instance and how it undoes that on failure, along with the
 * DMA buffer's size and placement, a single-DMA-channel configuration, remembering the IRQ mask,
 * and the DMA transfer mode DOS VMs get. Each case resets the machine with its own config, places
 * the board, loads the driver and announces a node with the example configuration before starting
 * it. Each case also unloads the driver when it ends, so the next row's loadDriver begins with no
 * instance.
 */
#include "drivers/wavecard/instance.h"

#include "drivers/wavecard/pnpconfig.h"
#include "drivers/wavecard/tests/drivertest.h"

namespace wavecard::testing {
namespace {

class InstanceTest : public DriverTest {};

TEST_F(InstanceTest, EveryFailingClaimLogsItsLineAnswersNineteenAndUndoesEverything) {
  struct Row {
    const char* name;
    const char* point;
    px::FailureRule rule;
    const char* logLine;  // nullptr: nothing logged
  };
  // Trap installs in order: AutoSel 1-4, CODEC 5-8, OPL3 9-12, SB 13-28.
  const std::vector<Row> rows{
      {"IRQ", "vmm.vpicd", px::FailureRule::always(), "TARVO: unable to allocate IRQ\n"},
      {"AutoSel traps", "vmm.iohandler", px::FailureRule::nth(3), "TARVO: unable to allocate AutoSel\n"},
      {"CODEC traps", "vmm.iohandler", px::FailureRule::nth(5), "TARVO: unable to allocate CODEC\n"},
      {"OPL3 traps", "vmm.iohandler", px::FailureRule::nth(12), "TARVO: unable to allocate OPL3\n"},
      {"SB traps", "vmm.iohandler", px::FailureRule::nth(13), "TARVO: unable to allocate SB\n"},
      {"buffer", "vmm.page", px::FailureRule::always(), "TARVO: unable to allocate buffer\n"},
      {"selector", "vmm.selector", px::FailureRule::always(), "TARVO: unable to allocate buffer\n"},
      {"playback DMA", "vmm.vdmad", px::FailureRule::nth(1), "TARVO: unable to allocate DMA\n"},
      {"capture DMA", "vmm.vdmad", px::FailureRule::nth(2), "TARVO: unable to allocate DMA\n"},
      {"second VM's node", "vmm.list", px::FailureRule::nth(3), nullptr},
  };
  // The trap rows pick installs by the order above: nth(3) falls inside AutoSel, nth(5) is CODEC's
  // first, nth(12) is OPL3's last and nth(13) is SB's first. The selector row expects the buffer's
  // log line.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    px::machine().reset(px::machine().config());
    placeBoard();
    loadDriver();
    // With a DOS VM present, the start also has to add a node for it to a VM list.
    ASSERT_TRUE(vmm::createDosVm().has_value());
    const vmm::DevNode node = makeNode(exampleConf());
    // Only the text the failing start appends past this snapshot is compared.
    const std::string logBefore = vmm::bootLogText();
    px::failures().arm(row.point, row.rule);
    EXPECT_EQ(configure(node, vmm::CONFIG_START), vmm::CR_FAILURE);
    // Cleared before the checks, so the checks' own platform calls are not failed.
    px::failures().clear();
    EXPECT_EQ(vmm::bootLogText().substr(logBefore.size()), row.logLine ? row.logLine : "");
    EXPECT_FALSE(vmm::environmentString("BLASTER").has_value());
    expectNothingClaimed();
    EXPECT_FALSE(board().sbDecoded()) << "a half-built instance never switches the board";
    vmm::unloadDevice("wavecard");
  }
}

TEST_F(InstanceTest, DmaBufferIsAlignedBelowSixteenMegabytesAndFallsBackToSmallerSizes) {
  struct Row {
    const char* name;
    std::optional<px::FailureRule> pages;
    std::uint32_t bytes;
  };
  for (const Row& row : {Row{"24 KB", std::nullopt, 24576}, Row{"six pages refused", px::FailureRule::aboveSize(5), 12288},
                         Row{"three refused too", px::FailureRule::aboveSize(2), 4096}}) {
    SCOPED_TRACE(row.name);
    px::machine().reset(px::machine().config());
    placeBoard();
    loadDriver();
    // aboveSize(5) refuses more than five pages, so six pages (24576 bytes) fail and 12288 is
    // taken; aboveSize(2) leaves one page, 4096 bytes.
    if (row.pages) px::failures().arm("vmm.page", *row.pages);
    const vmm::DevNode node = makeNode(exampleConf());
    ASSERT_EQ(configure(node, vmm::CONFIG_START), vmm::CR_SUCCESS);
    px::failures().clear();
    const std::uint32_t size = field32(off::kBufferBytes);
    const std::uint32_t physical = field32(off::kBufferPhysical);
    EXPECT_EQ(size, row.bytes);
    // For example, bit_ceil(24576) is 32768 and bit_ceil(12288) is 16384, so the physical address
    // must be a multiple of that.
    EXPECT_EQ(physical % std::bit_ceil(size), 0u) << "aligned to the next power of two";
    EXPECT_LT(physical + size, 16u * 1024 * 1024);
    // The first and last bytes must share their bits above bit 15, so a transfer never crosses a
    // 64 KB boundary.
    EXPECT_EQ(physical / 0x10000, (physical + size - 1) / 0x10000) << "within one 64 KB page";
    const auto selector = vmm::selectorInfo(field16(off::kBufferSelector));
    ASSERT_TRUE(selector.has_value());
    EXPECT_EQ(selector->base, field32(off::kBufferLinear));
    EXPECT_EQ(selector->limit, size - 1) << "the limit is the buffer's last byte";
    vmm::unloadDevice("wavecard");
  }
}

TEST_F(InstanceTest, CaptureOnThePlaybackChannelVirtualisesOneChannel) {
  placeBoard();
  loadDriver();
  // This configuration has no MPU or chip range and a single DMA channel, so capture must share
  // channel 1.
  const vmm::DevNode node =
      makeNode(logConf({ioRange(0x530, 8), ioRange(0x220, 16), ioRange(0x388, 4), irqLine(5), irqLine(7), dmaChannel(1)}));
  ASSERT_EQ(configure(node, vmm::CONFIG_START), vmm::CR_SUCCESS);
  EXPECT_TRUE(vmm::channelVirtualized(1));
  EXPECT_FALSE(vmm::channelVirtualized(0));
  EXPECT_EQ(field32(off::kCaptureDmaHandle), 0u);
  EXPECT_EQ(field16(off::kHardwareFlags) & kHwSecondChannel, 0);
  EXPECT_EQ(field16(off::kHardwareFlags) & (kHwAutoSel | kHwOpl3), kHwAutoSel | kHwOpl3);
}

TEST_F(InstanceTest, IrqUnmaskedBeforeTheDriverIsRememberedAndMaskedAtCreation) {
  struct Row {
    bool maskedBefore;
    std::uint16_t flag;
  };
  for (const Row& row : {Row{false, kFlagIrqWasUnmasked}, Row{true, 0}}) {
    SCOPED_TRACE(row.maskedBefore);
    px::machine().reset(px::machine().config());
    placeBoard();
    // Port 0x21 is the master PIC's mask register; bit 7 (0x80) masks IRQ 7, and 0x00 leaves every
    // line unmasked.
    bus().out8(0x21, row.maskedBefore ? 0x80 : 0x00);
    loadDriver();
    const vmm::DevNode node = makeNode(exampleConf());
    ASSERT_EQ(configure(node, vmm::CONFIG_START), vmm::CR_SUCCESS);
    // The flag records only an unmasked line; after the start the line is masked in either case.
    EXPECT_EQ(field16(off::kFlags) & kFlagIrqWasUnmasked, row.flag);
    EXPECT_TRUE(vmm::irqPhysicallyMasked(7));
    vmm::unloadDevice("wavecard");
  }
}

TEST_F(InstanceTest, DosProgramsGetTheTransferModeTheSettingAsks) {
  struct Row {
    const char* name;
    bool singleSetting;
    std::uint8_t programmed;
    std::uint8_t reaching;
  };
  // In the 8237 mode byte, bits 7-6 give the mode: 0x48 is single transfer and 0x08 is demand,
  // both with bits 3-2 set to read.
  const std::vector<Row> rows{
      {"single becomes demand", false, 0x48, 0x08},
      {"demand becomes single with the setting", true, 0x08, 0x48},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    px::machine().reset(px::machine().config());
    if (row.singleSetting) {
      vmm::HKEY key = 0;
      // The value is written before startCard, so the driver finds it when the start reads its
      // settings.
      vmm::_RegCreateKey(vmm::HKEY_LOCAL_MACHINE, std::string(kSoftwareKey) + "\\Config", &key);
      const std::uint8_t one = 1;
      vmm::_RegSetValueEx(key, "Single Mode DMA", vmm::REG_BINARY, &one, 1);
      vmm::_RegCloseKey(key);
    }
    startCard();
    const VmHandle dos = *vmm::createDosVm();
    vmm::programDmaChannel(dos, 1, {0x1000, 0x100, row.programmed, 0x55});
    vmm::programDmaChannel(vmm::Get_Sys_VM_Handle(), 1, {0x2000, 0x200, 0x88, 0x11});
    const auto& handled = vmm::defaultHandled();
    // The default handler saw both programmings in call order: the DOS VM's first, then the system
    // VM's.
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[0].state.mode, row.reaching);
    EXPECT_EQ(handled[0].state.extendedMode, 0);
    EXPECT_EQ(handled[1].state.mode, 0x88) << "the system VM's programming is left alone";
    EXPECT_EQ(handled[1].state.extendedMode, 0x11);
    vmm::unloadDevice("wavecard");
  }
}

}  // namespace
}  // namespace wavecard::testing
