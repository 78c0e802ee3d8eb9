/*
 * Tests the card driver's configuration handling on the test machine. It covers turning an
 * allocated logical configuration into a CardConfig, building the BLASTER text, starting and
 * stopping on a configuration-manager node, unloading while a DOS VM owns the card, narrowing
 * offered IRQs, and moving the old Single Mode DMA setting. Most tests place a board with
 * placeBoard, call loadDriver, build a node with makeNode and then call configure with a CONFIG_
 * code. Table tests unload the driver at the end of each row so the next row loads it again.
 * field8, field16 and field32 read the driver's data at the off:: offsets.
 */
#include "drivers/wavecard/pnpconfig.h"

#include "drivers/wavecard/tests/drivertest.h"
#include "platform/core/failures.h"
#include "platform/vmm/hooks.h"

#include <regex>

namespace wavecard::testing {
namespace {

class ConfigParseTest : public DriverTest {};

// Each row is one allocated configuration and either the CardConfig that Parse_Alloc_Log_Conf must
// fill or its refusal code; refused rows carry zeros that are never compared. With one IRQ both
// the SB and CODEC IRQ take it, with three IRQs the first goes to SB and the third to the CODEC,
// and a lone channel serves playback, capture and SB alike.
TEST_F(ConfigParseTest, AllocatedConfigurationsBecomeTheCardConfigurationOrAreRefused) {
  struct Row {
    const char* name;
    vmm::LogicalConfiguration conf;
    std::uint32_t result;
    Port codec;
    std::uint16_t sbIrq, codecIrq, playback, capture, sbDma;
    Port control;
  };
  // The first row gives exampleConf's expected values: CODEC at 0x534, SB IRQ 5, CODEC IRQ 7,
  // playback 1, capture and SB on 0, control 0x354.
  const auto example = exampleConf();
  // Two channels: (0, 3) expects playback 3 with capture and SB on 0, (0, 1) expects playback 0
  // with capture and SB on 1, and (3, 1) puts all three on 1. The same channel twice, channel 3
  // alone, no channel or three channels are refused. The control port is 0x354 unless a 0x344
  // range is offered.
  const std::vector<Row> rows{
      {"example", example, vmm::CR_SUCCESS, 0x534, 5, 7, 1, 0, 0, 0x354},
      {"IRQ 9 alone", logConf({ioRange(0x530, 8), irqLine(9), dmaChannel(1)}), 0, 0x534, 9, 9, 1, 1, 1, 0x354},
      {"three IRQs: first and third", logConf({ioRange(0x604, 8), irqLine(5), irqLine(9), irqLine(11), dmaChannel(0)}),
       0, 0x608, 5, 11, 0, 0, 0, 0x354},
      {"control 0x344, 0x380 accepted",
       logConf({ioRange(0xE80, 8), ioRange(0x344, 3), ioRange(0x380, 8), irqLine(7), dmaChannel(3), dmaChannel(0)}), 0,
       0xE84, 7, 7, 3, 0, 0, 0x344},
      {"DMA (0, 3)", logConf({ioRange(0x530, 8), irqLine(7), dmaChannel(0), dmaChannel(3)}), 0, 0x534, 7, 7, 3, 0, 0, 0x354},
      {"DMA (3, 1)", logConf({ioRange(0x530, 8), irqLine(7), dmaChannel(3), dmaChannel(1)}), 0, 0x534, 7, 7, 1, 1, 1, 0x354},
      {"DMA (0, 1)", logConf({ioRange(0x530, 8), irqLine(7), dmaChannel(0), dmaChannel(1)}), 0, 0x534, 7, 7, 0, 1, 1, 0x354},
      {"AutoSel 0x530 of length 4", logConf({ioRange(0x530, 4), irqLine(7), dmaChannel(1)}), vmm::CR_FAILURE, 0, 0, 0, 0, 0, 0, 0},
      {"SB of length 8", logConf({ioRange(0x530, 8), ioRange(0x220, 8), irqLine(7), dmaChannel(1)}), vmm::CR_FAILURE, 0, 0, 0, 0, 0, 0, 0},
      {"unknown base", logConf({ioRange(0x530, 8), ioRange(0x2E8, 8), irqLine(7), dmaChannel(1)}), vmm::CR_FAILURE, 0, 0, 0, 0, 0, 0, 0},
      {"two AutoSel ranges", logConf({ioRange(0x530, 8), ioRange(0x604, 8), irqLine(7), dmaChannel(1)}), vmm::CR_FAILURE, 0, 0, 0, 0, 0, 0, 0},
      {"single channel 3", logConf({ioRange(0x530, 8), irqLine(7), dmaChannel(3)}), vmm::CR_FAILURE, 0, 0, 0, 0, 0, 0, 0},
      {"DMA (3, 3)", logConf({ioRange(0x530, 8), irqLine(7), dmaChannel(3), dmaChannel(3)}), vmm::CR_FAILURE, 0, 0, 0, 0, 0, 0, 0},
      {"no DMA", logConf({ioRange(0x530, 8), irqLine(7)}), vmm::CR_FAILURE, 0, 0, 0, 0, 0, 0, 0},
      {"three channels", logConf({ioRange(0x530, 8), irqLine(7), dmaChannel(0), dmaChannel(1), dmaChannel(3)}),
       vmm::CR_FAILURE, 0, 0, 0, 0, 0, 0, 0},
      {"no IRQ", logConf({ioRange(0x530, 8), dmaChannel(1)}), vmm::CR_FAILURE, 0, 0, 0, 0, 0, 0, 0},
      {"four IRQs", logConf({ioRange(0x530, 8), irqLine(5), irqLine(7), irqLine(9), irqLine(10), dmaChannel(1)}),
       vmm::CR_FAILURE, 0, 0, 0, 0, 0, 0, 0},
      {"IRQ above 15", logConf({ioRange(0x530, 8), irqLine(16), dmaChannel(1)}), vmm::CR_FAILURE, 0, 0, 0, 0, 0, 0, 0},
      {"channel above 7", logConf({ioRange(0x530, 8), irqLine(7), dmaChannel(8)}), vmm::CR_FAILURE, 0, 0, 0, 0, 0, 0, 0},
      {"no AutoSel range", logConf({ioRange(0x220, 16), irqLine(7), dmaChannel(1)}), vmm::CR_FAILURE, 0, 0, 0, 0, 0, 0, 0},
  };
  // Loaded once for the whole table, because each row only builds a node and calls
  // Parse_Alloc_Log_Conf directly without starting anything.
  loadDriver();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const vmm::DevNode node = makeNode(row.conf);
    CardConfig c;
    // ASSERT rather than EXPECT, so a wrong result code ends the test before that row's fields are
    // compared.
    ASSERT_EQ(Parse_Alloc_Log_Conf(node, c), row.result);
    if (row.result != vmm::CR_SUCCESS) continue;
    EXPECT_EQ(c.codecBase, row.codec);
    // In every successful row the AutoSel base sits four ports below the CODEC base: 0x534 gives
    // 0x530, 0x608 gives 0x604, and 0xE84 gives 0xE80, which is the 8-port range each row offers.
    EXPECT_EQ(c.autoSelBase, row.codec - 4);
    EXPECT_EQ(c.sbIrq, row.sbIrq);
    EXPECT_EQ(c.codecIrq, row.codecIrq);
    EXPECT_EQ(c.playbackDma, row.playback);
    EXPECT_EQ(c.captureDma, row.capture);
    EXPECT_EQ(c.sbDma, row.sbDma);
    EXPECT_EQ(c.controlPort, row.control);
  }
}

// blasterText takes base, IRQ and channel. IRQ 5 is written as I5, but IRQ 9 is written as I2.
TEST_F(ConfigParseTest, BlasterTextNamesIrqNineAsTwo) {
  EXPECT_EQ(blasterText(0x220, 5, 0), "A220 I5 D0 T4");
  EXPECT_EQ(blasterText(0x240, 9, 1), "A240 I2 D1 T4");
  // For IRQ 10 only the shape is fixed: three hex digits of address, a decimal IRQ, one DMA digit
  // and T4.
  EXPECT_TRUE(std::regex_match(blasterText(0x220, 10, 3), std::regex("A[0-9A-F]{3} I[0-9]+ D[0-9] T4")));
}

class ConfigStartTest : public DriverTest {};

// After CONFIG_STOP the environment string, the AutoSel configuration and the claimed resources
// are gone, while the AUX and MIXER presence entries remain.
TEST_F(ConfigStartTest, StartOnTheDefaultCardThenStopLeavesNothing) {
  const vmm::DevNode node = startCard();
  ASSERT_NE(instance(), 0u);
  EXPECT_EQ(vmm::environmentString("BLASTER"), "A220 I5 D0 T4");
  EXPECT_TRUE(vmm::devicePresent(node, "AUX"));
  EXPECT_TRUE(vmm::devicePresent(node, "MIXER"));
  EXPECT_TRUE(board().wssDecoded());
  // The exact bytes written to the control port during start, in the order written.
  EXPECT_EQ(board().control().bytesReceived(), (std::vector<std::uint8_t>{0xFF, 0xD2, 0x00, 0xF1, 0xF2, 0xF2}));
  EXPECT_EQ(board().autoSel().configuration(), 0x0E) << "IRQ 7, playback 1, capture on a second channel";
  // These read back what start stored in the driver data: CODEC base 0x534 and IRQs 7 and 5, the
  // values the first parse row expects for exampleConf.
  EXPECT_EQ(field16(off::kCodecBase), 0x534);
  EXPECT_EQ(field8(off::kIrq), 7);
  EXPECT_EQ(field8(off::kSbIrq), 5);
  EXPECT_EQ(field8(off::kBoardMode), 1);
  EXPECT_EQ(field8(off::kChipId), 0x29);
  EXPECT_TRUE(vmm::irqPhysicallyMasked(7));
  EXPECT_EQ(vmm::installedIoHandlers(), 4u + 4u + 4u + 16u);

  EXPECT_EQ(configure(node, vmm::CONFIG_STOP), vmm::CR_SUCCESS);
  EXPECT_FALSE(vmm::environmentString("BLASTER").has_value());
  EXPECT_TRUE(vmm::devicePresent(node, "AUX")) << "the presence entries are not withdrawn";
  EXPECT_EQ(board().autoSel().configuration(), 0);
  EXPECT_TRUE(board().sbDecoded()) << "the board is left in SB mode for DOS";
  expectNothingClaimed();
  // A second stop on the already stopped node answers CR_DEFAULT rather than CR_SUCCESS.
  EXPECT_EQ(configure(node, vmm::CONFIG_STOP), vmm::CR_DEFAULT);
}

// The driver is unloaded while a DOS VM owns the card. Afterwards neither configuration-manager
// calls nor the VM's end-of-application path may reach the driver or touch the board's bus.
TEST_F(ConfigStartTest, UnloadingWithALiveOwnedInstanceLeavesNothingThatReachesTheDriver) {
  const vmm::DevNode node = startCard();
  const VmHandle dos = *vmm::createDosVm();
  vmm::vmIn8(dos, 0x22E);  // a DOS program takes the card through the SB ports
  // Reading an SB port from the DOS VM makes that VM the wave owner stored at kWaveOwner.
  ASSERT_EQ(field32(off::kWaveOwner), dos);
  ASSERT_TRUE(vmm::driverRegistered(node));

  // Unload is called with the owner still live and no stop before it.
  ASSERT_TRUE(vmm::unloadDevice("wavecard"));
  EXPECT_FALSE(vmm::environmentString("BLASTER").has_value());
  EXPECT_FALSE(vmm::driverRegistered(node));
  EXPECT_EQ(board().autoSel().configuration(), 0);
  EXPECT_TRUE(board().sbDecoded()) << "the board is left in SB mode for DOS";
  expectNothingClaimed();

  // The configuration manager's next call finds no driver: nothing of the card is touched.
  bus().setTracing(true);
  // With no driver registered for the node, start and stop both answer CR_DEFAULT and the traced
  // bus sees no access.
  EXPECT_EQ(configure(node, vmm::CONFIG_START), vmm::CR_DEFAULT);
  EXPECT_EQ(configure(node, vmm::CONFIG_STOP), vmm::CR_DEFAULT);
  EXPECT_TRUE(bus().trace().empty());
  EXPECT_FALSE(vmm::environmentString("BLASTER").has_value());
  // No trap remains on port 0x22E for the DOS VM after the unload.
  EXPECT_FALSE(vmm::trappedFor(dos, 0x22E));
  // Ending the DOS VM's application walks the EndV86App handlers, and exactly one is reached.
  vmm::callEndV86App(dos, vmm::ClientRegs{.ebx = dos});
  EXPECT_EQ(vmm::endV86AppReached().size(), 1u) << "only the original handler";
  EXPECT_TRUE(bus().trace().empty());
}

// IRQ 9 alone is kept as 9 in the driver data but written as I2 in BLASTER, the same as
// blasterText.
TEST_F(ConfigStartTest, IrqNineAloneShowsAsTwoInBlaster) {
  placeBoard();
  loadDriver();
  const vmm::DevNode node = makeNode(logConf({ioRange(0x530, 8), ioRange(0x220, 16), ioRange(0x388, 4), irqLine(9), dmaChannel(1)}));
  ASSERT_EQ(configure(node, vmm::CONFIG_START), vmm::CR_SUCCESS);
  EXPECT_EQ(vmm::environmentString("BLASTER"), "A220 I2 D1 T4");
  EXPECT_EQ(field8(off::kIrq), 9);
}

// Each row places a board, optionally damages one part through spoil, and starts with one
// configuration. Hardware that does not answer gives CR_DEVICE_NOT_THERE, while a working board
// given choices it cannot take gives CR_FAILURE. Whatever the result, start must leave no BLASTER
// string and nothing claimed.
TEST_F(ConfigStartTest, ResultsTellMissingHardwareFromUnusableChoices) {
  struct Row {
    const char* name;
    px::hw::BoardConfig board;
    std::function<void(px::hw::Board&)> spoil;
    vmm::LogicalConfiguration conf;
    std::uint32_t bus;
    std::uint32_t result;
  };
  // Board variants: the OPL3 in its two-operator variant, the AutoSel block in a restricted slot,
  // and a config whose chip is reset.
  px::hw::BoardConfig opl2;
  opl2.opl3.twoOperatorVariant = true;
  px::hw::BoardConfig restricted;
  restricted.autoSel.restrictedSlot = true;
  px::hw::BoardConfig noChip;
  noChip.chip.reset();
  // Rows that need no damage use this no-op.
  const auto none = [](px::hw::Board&) {};
  const std::vector<Row> rows{
      {"CODEC absent", {}, [](px::hw::Board& b) { b.codec().setFault(px::hw::DeviceFault::dead()); }, exampleConf(),
       vmm::BusType_ISA, vmm::CR_DEVICE_NOT_THERE},
      {"OPL2", opl2, none, exampleConf(), vmm::BusType_ISA, vmm::CR_DEVICE_NOT_THERE},
      {"AutoSel id wrong", {}, [](px::hw::Board& b) { b.autoSel().setFault(px::hw::DeviceFault::dead()); },
       exampleConf(), vmm::BusType_ISA, vmm::CR_DEVICE_NOT_THERE},
      {"IRQ 5 for the CODEC", {}, none, logConf({ioRange(0x530, 8), irqLine(5), dmaChannel(1)}), vmm::BusType_ISA,
       vmm::CR_FAILURE},
      {"DMA (0, 1) in a restricted slot", restricted, none,
       logConf({ioRange(0x530, 8), irqLine(7), dmaChannel(0), dmaChannel(1)}), vmm::BusType_ISA, vmm::CR_FAILURE},
      {"no chip", noChip, none, exampleConf(), vmm::BusType_ISA, 0xFFFFFFFF},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& board = placeBoard(row.board);
    row.spoil(board);
    loadDriver();
    const vmm::DevNode node = makeNode(row.conf, row.bus);
    EXPECT_EQ(configure(node, vmm::CONFIG_START), row.result);
    EXPECT_FALSE(vmm::environmentString("BLASTER").has_value());
    expectNothingClaimed();
    // Unloaded in each row so the next row loads the driver again over its own board.
    vmm::unloadDevice("wavecard");
  }
}

// Both plug-and-play node kinds start. The ISAPNP node writes no AutoSel configuration and no OPL3
// registers. The BIOS node writes the AutoSel configuration once with 0x0E and makes the six OPL3
// writes. Each node sets only its own bus flag.
TEST_F(ConfigStartTest, PlugAndPlayNodesSkipTheChecks) {
  struct Row {
    const char* name;
    std::uint32_t bus;
    std::vector<std::uint8_t> autoSelWrites;
    std::uint64_t opl3Writes;  // the OPL3 timer test: six register writes
    std::uint16_t flag;
  };
  for (const Row& row : {Row{"ISA plug and play", vmm::BusType_ISAPNP, {}, 0, kFlagIsaPnp},
                         Row{"plug-and-play BIOS", vmm::BusType_BIOS, {0x0E}, 6, kFlagPnpBios}}) {
    SCOPED_TRACE(row.name);
    auto& board = placeBoard();
    loadDriver();
    const vmm::DevNode node = makeNode(exampleConf(), row.bus);
    ASSERT_EQ(configure(node, vmm::CONFIG_START), vmm::CR_SUCCESS);
    EXPECT_EQ(board.autoSel().configurationWrites(), row.autoSelWrites) << "no IRQ line test";
    EXPECT_EQ(board.opl3().registerWrites(), row.opl3Writes);
    // Only the two bus flags are kept by the mask, and exactly the row's one is expected to be
    // set.
    EXPECT_EQ(field16(off::kFlags) & (kFlagIsaPnp | kFlagPnpBios), row.flag);
    vmm::unloadDevice("wavecard");
  }
}

// The offer holds IRQs 5, 7, 9, 10 and 11, and the board can drive only 7 and 9. The filter
// narrows the offer to 7 and 9 only for an ISA or bus-less node with an 8-port AutoSel range on a
// board in WSS mode. A BIOS node, a 4-port range or a board in SB mode leave all five.
TEST_F(ConfigStartTest, FilterKeepsOnlyTheIrqsTheAutoSelBlockCanDrive) {
  const std::uint16_t offered = (1 << 5) | (1 << 7) | (1 << 9) | (1 << 10) | (1 << 11);
  constexpr std::uint16_t kSevenAndNine = (1 << 7) | (1 << 9);
  struct Row {
    const char* name;
    px::hw::BoardMode powerOn;
    std::uint32_t bus;
    std::uint16_t autoSelLength;
    std::uint16_t kept;
  };
  const std::vector<Row> rows{
      {"ISA", px::hw::BoardMode::WSS, vmm::BusType_ISA, 8, kSevenAndNine},
      {"no bus", px::hw::BoardMode::WSS, vmm::BusType_None, 8, kSevenAndNine},
      {"plug-and-play BIOS", px::hw::BoardMode::WSS, vmm::BusType_BIOS, 8, offered},
      {"no 8-port range", px::hw::BoardMode::WSS, vmm::BusType_ISA, 4, offered},
      // The default board before any start: in SB mode no AutoSel block answers.
      {"board in SB mode", px::hw::BoardMode::SB, vmm::BusType_ISA, 8, offered},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    px::hw::BoardConfig config;
    config.autoSel.drivableIrqs = {7, 9};
    config.powerOnMode = row.powerOn;
    placeBoard(config);
    loadDriver();
    // The node is created directly and given a filtered configuration, which is what CONFIG_FILTER
    // narrows.
    const vmm::DevNode node = vmm::createDevNode(row.bus, kHardwareKey, kSoftwareKey);
    vmm::addFilteredLogConf(node, logConf({ioRange(0x530, row.autoSelLength), irqLine(0, offered), dmaChannel(1)}));
    vmm::ClientRegs regs;
    regs.ebx = node;
    // PnP_New_DevNode reaches the driver, with the node in EBX, before the filter call.
    vmm::sendControl("wavecard", vmm::PnP_New_DevNode, regs);
    EXPECT_EQ(configure(node, vmm::CONFIG_FILTER), vmm::CR_SUCCESS);
    // Resource 1 of the first filtered configuration is the IRQ entry, following the io, irq, dma
    // order given to logConf.
    EXPECT_EQ(vmm::filteredLogConfs(node).at(0).resources.at(1).irq.requestMask, row.kept);
    vmm::unloadDevice("wavecard");
  }
}

// Registry helpers for the migration tests. Each closes the key it opens, so openRegistryKeys can
// be expected to be 0.
class MigrationTest : public DriverTest {
 protected:
  // Creates the key at path under HKEY_LOCAL_MACHINE and stores bytes as its binary Single Mode
  // DMA value.
  static void putValue(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    vmm::HKEY key = 0;
    ASSERT_EQ(vmm::_RegCreateKey(vmm::HKEY_LOCAL_MACHINE, path, &key), vmm::ERROR_SUCCESS);
    ASSERT_EQ(vmm::_RegSetValueEx(key, "Single Mode DMA", vmm::REG_BINARY, bytes.data(), static_cast<std::uint32_t>(bytes.size())),
              vmm::ERROR_SUCCESS);
    vmm::_RegCloseKey(key);
  }
  // Creates an empty key at path.
  static void makeKey(const std::string& path) {
    vmm::HKEY key = 0;
    ASSERT_EQ(vmm::_RegCreateKey(vmm::HKEY_LOCAL_MACHINE, path, &key), vmm::ERROR_SUCCESS);
    vmm::_RegCloseKey(key);
  }
};

// A one-byte value is copied to the software key's Config and the old key removed. A zero-length
// value or no old key gives 0 with no old key left and no new value. A missing or longer value
// gives 0 and keeps the old key. A missing software key or a refused store gives CR_REGISTRY_ERROR
// and keeps the old key.
TEST_F(MigrationTest, OldSettingMovesToTheSoftwareKeyOrStaysWhereItWas) {
  const std::string oldPlace = std::string(kHardwareKey) + "\\Config";
  const std::string newPlace = std::string(kSoftwareKey) + "\\Config";
  struct Row {
    const char* name;
    bool hardwareConfig;
    std::optional<std::vector<std::uint8_t>> oldValue;
    bool softwareKey;
    std::uint32_t result;
    bool oldKeyStays;
    std::optional<std::vector<std::uint8_t>> newValue;
    bool storeFails = false;  // the registry refuses the new value
  };
  const std::vector<Row> rows{
      {"nothing to migrate", false, std::nullopt, true, 0, false, std::nullopt},
      {"value of size 0", true, std::vector<std::uint8_t>{}, true, 0, false, std::nullopt},
      {"one byte", true, std::vector<std::uint8_t>{1}, true, 0, false, std::vector<std::uint8_t>{1}},
      {"software key missing", true, std::vector<std::uint8_t>{1}, false, vmm::CR_REGISTRY_ERROR, true, std::nullopt},
      {"key without the value", true, std::nullopt, true, 0, true, std::nullopt},
      {"value longer than a byte", true, std::vector<std::uint8_t>{1, 2}, true, 0, true, std::nullopt},
      {"new value not stored", true, std::vector<std::uint8_t>{1}, true, vmm::CR_REGISTRY_ERROR, true, std::nullopt, true},
  };
  loadDriver();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Both top-level trees are removed so each row starts with only the keys it creates.
    vmm::_RegDeleteKey(vmm::HKEY_LOCAL_MACHINE, "Enum");
    vmm::_RegDeleteKey(vmm::HKEY_LOCAL_MACHINE, "System");
    if (row.hardwareConfig) makeKey(oldPlace);
    if (row.oldValue) putValue(oldPlace, *row.oldValue);
    if (row.softwareKey) makeKey(kSoftwareKey);
    const vmm::DevNode node = makeNode(exampleConf());

    // Armed only around the migration call and cleared right after, so the row's setup and checks
    // use a working registry.
    if (row.storeFails) px::failures().arm("vmm.reg.set", px::FailureRule::always());
    EXPECT_EQ(Migrate_Single_Mode_DMA(node), row.result);
    px::failures().clear();
    EXPECT_EQ(vmm::registryKeyExists(oldPlace), row.oldKeyStays);
    EXPECT_EQ(vmm::registryValue(newPlace, "Single Mode DMA"), row.newValue);
    // No path, failing or not, may leave a registry key open.
    EXPECT_EQ(vmm::openRegistryKeys(), 0u);
  }
}

// A one-byte value migrated during CONFIG_START turns on kFlagSingleModeDma and lands under the
// software key. A later start over an old key without the value still succeeds and keeps that key.
TEST_F(MigrationTest, MigratedSettingTurnsOnSingleModeDmaAndAKeyWithoutValueStillStarts) {
  placeBoard();
  putValue(std::string(kHardwareKey) + "\\Config", {1});
  makeKey(kSoftwareKey);
  loadDriver();
  const vmm::DevNode node = makeNode(exampleConf());
  ASSERT_EQ(configure(node, vmm::CONFIG_START), vmm::CR_SUCCESS);
  EXPECT_EQ(field16(off::kFlags) & kFlagSingleModeDma, kFlagSingleModeDma);
  EXPECT_EQ(vmm::registryValue(std::string(kSoftwareKey) + "\\Config", "Single Mode DMA"), std::vector<std::uint8_t>{1});
  // Stopped so the same node can be started again below.
  ASSERT_EQ(configure(node, vmm::CONFIG_STOP), vmm::CR_SUCCESS);

  makeKey(std::string(kHardwareKey) + "\\Config");  // an old key without the value
  EXPECT_EQ(configure(node, vmm::CONFIG_START), vmm::CR_SUCCESS);
  EXPECT_TRUE(vmm::registryKeyExists(std::string(kHardwareKey) + "\\Config"));
}

}  // namespace
}  // namespace wavecard::testing
