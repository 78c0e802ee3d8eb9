/*
 * Checks CODEC and OPL3 register access against a simulated card, judged by the exact port traffic
 * each call makes. restoreCodecImages is followed on a class 0 CODEC, which mutes and loads inside
 * the mode-change state with interrupts held back, and on a class 1 CODEC, which skips the mute.
 * saveCodecImages reads registers back into a CodecImages. A stuck CODEC shows each access giving
 * up after a fixed number of polls. The OPL3 tests decode traces into (bank, register, value)
 * writes to check a single write, the reset and the timer clear.
 */
#include "drivers/wavecard/codecio.h"

#include "drivers/wavecard/tests/cardtest.h"
#include "platform/vmm/interrupts.h"
#include "platform/vmm/vpicd.h"

#include <vector>

namespace wavecard::testing {
namespace {

constexpr Port kCodec = 0x534;
constexpr std::uint32_t I = kCodec;      // index port
constexpr std::uint32_t D = kCodec + 1;  // data port

class CodecAccessTest : public CardTest {
 protected:
  // Powers the board up in WSS mode with the given version, so the CODEC answers.
  px::hw::Codec& placeCodec(std::uint8_t version) {
    px::hw::BoardConfig config;
    config.powerOnMode = px::hw::BoardMode::WSS;  // the CODEC answers
    config.codec.version = version;
    return placeBoard(config).codec();
  }
  // Writes straight to the bus, not through the driver, to set the live values a test starts from.
  static void presetRegister(std::uint8_t index, std::uint8_t value) {
    bus().out8(I, index);
    bus().out8(D, value);
  }
  static CodecTarget target(std::uint16_t codecClass) { return CodecTarget{io(), kCodec, codecClass}; }
};

// A DOS VM's images: the defaults with register 9 all ones and register 10 driving pin 1.
CodecImages dosImages() {
  CodecImages images;
  images.regs = {0x00, 0x00, 0x9F, 0x9F, 0x00, 0x00, 0x3F, 0x3F, 0x4B, 0xFF, 0x02, 0x00, 0x40, 0xFC, 0xFF, 0xFF};
  images.reg28 = 0x4B;
  return images;
}

// countInterrupt fills these counters, split by whether an interrupt arrived during the restore
// (g_inSequence set) or after it.
int g_interruptsInside = 0;
int g_interruptsAfter = 0;
bool g_inSequence = false;

void countInterrupt(px::vmm::IrqHandle, px::vmm::VmHandle, std::uint32_t) {
  ++(g_inSequence ? g_interruptsInside : g_interruptsAfter);
}

TEST_F(CodecAccessTest, ClassZeroRestoreMutesMutesAndLoadsInOrderWithInterruptsHeldBack) {
  auto& codec = placeCodec(0x81);
  const std::vector<std::pair<std::uint8_t, std::uint8_t>> live{
      {0, 0x11}, {1, 0x12}, {2, 0x13}, {3, 0x94}, {4, 0x15}, {5, 0x16}, {6, 0x0E}, {7, 0x25}, {10, 0x02}};
  for (const auto& [r, v] : live) presetRegister(r, v);
  bus().clearTrace();

  g_interruptsInside = g_interruptsAfter = 0;
  px::vmm::VirtualIrqDescriptor irq;
  irq.irq = 7;
  irq.hwIntProc = &countInterrupt;
  ASSERT_NE(px::vmm::VPICD_Virtualize_IRQ(irq), 0u);
  // An interrupt is pending from the first access on, and every access offers to deliver it.
  bus().setTraceObserver([](const PortAccess&) {
    // Raises IRQ 7 only until the first interrupt has been counted, and tries to deliver on every
    // port access. Any interrupt the restore let through would therefore land in
    // g_interruptsInside.
    if (g_interruptsInside + g_interruptsAfter == 0) px::vmm::raiseHardwareIrq(7);
    px::vmm::deliverInterrupts();
  });

  g_inSequence = true;
  restoreCodecImages(target(0), dosImages());
  g_inSequence = false;
  bus().setTraceObserver(nullptr);
  // With the restore finished, pumping delivers the interrupt that was held back during it, and it
  // counts as after.
  px::vmm::pump();

  // Worked values: register 0 goes from 0x11 to 0x91 with bit 7 set. Register 3 is already 0x94
  // and is written unchanged. Register 10's image 0x02 gains bit 6 and becomes 0x42. Index 0x5C is
  // register 28 with MCE (0x40) set.
  const std::vector<PortWrite> expected{
      // external mute on: register 10 read, then written with bit 6
      {I, 0x0A}, {I, 0x0A}, {D, 0x42},
      // mode change: 0-5 muted, 6 attenuated to 13, 7 keeps its high bits, then MCE
      {I, 0x00}, {I, 0x00}, {D, 0x91}, {I, 0x01}, {I, 0x01}, {D, 0x92}, {I, 0x02}, {I, 0x02}, {D, 0x93},
      {I, 0x03}, {I, 0x03}, {D, 0x94}, {I, 0x04}, {I, 0x04}, {D, 0x95}, {I, 0x05}, {I, 0x05}, {D, 0x96},
      {I, 0x06}, {I, 0x06}, {D, 0x0D}, {I, 0x07}, {I, 0x07}, {D, 0x20}, {I, 0x40},
      // 15 down to 8 with MCE on: 10 carries the mute bit, 9 only bits 2 and 3
      {I, 0x4F}, {D, 0xFF}, {I, 0x4E}, {D, 0xFF}, {I, 0x4D}, {D, 0xFC}, {I, 0x4C}, {D, 0x40},
      {I, 0x4B}, {D, 0x00}, {I, 0x4A}, {D, 0x42}, {I, 0x49}, {D, 0x0C}, {I, 0x48}, {D, 0x4B},
      {I, 0x5C}, {D, 0x4B},
      // leave: register 9 selected, then 0-7 from the save area
      {I, 0x09},
      {I, 0x00}, {D, 0x11}, {I, 0x01}, {D, 0x12}, {I, 0x02}, {D, 0x13}, {I, 0x03}, {D, 0x94},
      {I, 0x04}, {D, 0x15}, {I, 0x05}, {D, 0x16}, {I, 0x06}, {D, 0x0E}, {I, 0x07}, {D, 0x25},
      // 7 down to 1 from the images
      {I, 0x07}, {D, 0x3F}, {I, 0x06}, {D, 0x3F}, {I, 0x05}, {D, 0x00}, {I, 0x04}, {D, 0x00},
      {I, 0x03}, {D, 0x9F}, {I, 0x02}, {D, 0x9F}, {I, 0x01}, {D, 0x00},
      // external mute off
      {I, 0x0A}, {I, 0x0A}, {D, 0x02},
  };
  // Only writes to the index and data ports are compared; the reads between them are not.
  EXPECT_EQ(writesTo(kCodec, 2), expected);

  // No interrupt got through while the restore ran, yet at least one was delivered afterwards.
  EXPECT_EQ(g_interruptsInside, 0);
  EXPECT_GT(g_interruptsAfter, 0);
  for (std::uint8_t r = 1; r < 8; ++r) EXPECT_EQ(codec.reg(r), dosImages().regs[r]) << int(r);
  EXPECT_EQ(codec.reg(9), 0x0C);
  EXPECT_EQ(codec.reg(10), 0x02);
  EXPECT_EQ(codec.reg(0), 0x11) << "register 0 is never loaded";
  EXPECT_FALSE(codec.modeChange());
  EXPECT_EQ(codecGlobals().gbMode, 0);
  // The restore leaves both global flags at 0.
  EXPECT_EQ(codecGlobals().gbMute, 0);
}

TEST_F(CodecAccessTest, LeavingWithAutoCalibrationWaitsForBothEdges) {
  placeCodec(0x81);
  restoreCodecImages(target(1), dosImages());
  // The reads of register 9 after the index write that leaves the mode-change state.
  const auto& trace = bus().trace();
  std::vector<std::uint8_t> reg9Reads;
  bool afterLeave = false;
  // Collects data-port reads after the index write of 0x09 and stops at the next index write.
  for (const auto& a : trace) {
    if (a.direction == PortDirection::Out && a.port == I) {
      if (afterLeave) break;
      afterLeave = a.value == 0x09;
      continue;
    }
    if (afterLeave && a.direction == PortDirection::In && a.port == D) reg9Reads.push_back(static_cast<std::uint8_t>(a.value));
  }
  // There must be at least the read that sees calibration running, one more, and the read that
  // sees it end.
  ASSERT_GE(reg9Reads.size(), 3u);
  EXPECT_EQ(reg9Reads.front() & 0x28, 0x28) << "auto-calibrate set, calibration running";
  EXPECT_EQ(reg9Reads.back() & 0x20, 0) << "the wait ends when the calibration ends";
  EXPECT_EQ(reg9Reads.size(), 1u + 1u + 7u) << "8 calibrating reads: 1 seen, 1 rising edge, 6 more and the falling edge";
}

TEST_F(CodecAccessTest, ClassOneRestoreHasNoMuteSteps) {
  auto& codec = placeCodec(0x0A);
  presetRegister(3, 0x05);
  bus().clearTrace();
  restoreCodecImages(target(1), dosImages());

  std::vector<std::uint8_t> dataWritesByIndex;
  // codec.writes() records (index, value) for each data write, so only the indexes are kept.
  for (const auto& [index, value] : codec.writes()) dataWritesByIndex.push_back(index);
  // The preset write is in the CODEC's own record too.
  dataWritesByIndex.erase(dataWritesByIndex.begin());
  // Class 1 writes 15 down to 8, then 28, then 7 down to 1, with no mute writes of register 10
  // around them.
  const std::vector<std::uint8_t> expected{15, 14, 13, 12, 11, 10, 9, 8, 28, 7, 6, 5, 4, 3, 2, 1};
  EXPECT_EQ(dataWritesByIndex, expected);
  EXPECT_EQ(codec.reg(10), 0x02) << "no external mute bit";
}

TEST_F(CodecAccessTest, SavingReadsFifteenDownToOneAndTwentyEightNeverZero) {
  auto& codec = placeCodec(0x81);
  // Each register r holds 0x30 + r, so a saved image shows which register it came from. Register
  // 28 holds 0x77.
  for (std::uint8_t r = 0; r < 16; ++r) presetRegister(r, static_cast<std::uint8_t>(0x30 + r));
  presetRegister(28, 0x77);
  bus().clearTrace();

  CodecImages images = dosImages();
  images.regs[0] = 0x5A;
  saveCodecImages(target(0), images);

  std::vector<std::uint8_t> selected;
  for (const auto& [port, value] : writesTo(I, 1)) selected.push_back(value);
  const std::vector<std::uint8_t> expected{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 28};
  EXPECT_EQ(selected, expected);
  // Saving only selects indexes and reads; nothing is written to the data port.
  EXPECT_TRUE(writesTo(D, 1).empty());
  EXPECT_EQ(images.regs[0], 0x5A) << "register 0 keeps its older image";
  for (std::uint8_t r = 1; r < 16; ++r) {
    if (r == 12) continue;  // the version register reads the CODEC's version
    EXPECT_EQ(images.regs[r], codec.reg(r)) << int(r);
  }
  EXPECT_EQ(images.reg28, 0x77);
}

TEST_F(CodecAccessTest, StuckCodecCostsBoundedReadsPerAccessAndTheRestoreCompletes) {
  auto& codec = placeCodec(0x81);
  bus().setTracing(false);  // counting only: a stuck CODEC is millions of reads
  codec.setFault(px::hw::DeviceFault::stuck());
  bus().resetCounters();

  EXPECT_FALSE(CODEC_RegRead(io(), kCodec, 5).has_value());
  // One failing read costs 0x20001 reads of the index port.
  EXPECT_EQ(bus().reads(kCodec), 0x20001u);
  EXPECT_FALSE(CODEC_RegWrite(io(), kCodec, 5, 0x12));
  // The write waits the same count, then gives up without writing either port.
  EXPECT_EQ(bus().reads(kCodec), 2u * 0x20001u);
  EXPECT_EQ(bus().writes(kCodec), 0u);
  EXPECT_EQ(bus().writes(kCodec + 1), 0u);

  bus().resetCounters();
  restoreCodecImages(target(0), dosImages());
  EXPECT_EQ(bus().writes(kCodec), 0u);
  EXPECT_EQ(bus().writes(kCodec + 1), 0u);
  // The restore gives up on each access the same way: it writes nothing, and its index-port reads
  // come in whole runs of 0x20001.
  EXPECT_EQ(bus().reads(kCodec) % 0x20001u, 0u);
  EXPECT_EQ(codecGlobals().gbMode, 0);
  // Even a failed restore leaves the global mode and mute flags at 0.
  EXPECT_EQ(codecGlobals().gbMute, 0);
}

class Opl3AccessTest : public CardTest {};

constexpr Port kOpl3 = 0x388;

TEST_F(Opl3AccessTest, RegisterWriteSelectsTheBankDelaysAndWritesTheValue) {
  OPL3_RegWrite(io(), kOpl3, {1, 0x05}, 0x01);
  // Bank 1 is selected through base+2. Each write is followed by two delay reads: of the base
  // after the index write, and of base+1 after the data write.
  const std::vector<PortAccess> expected{
      {0, 0x38A, PortDirection::Out, 1, 0x05}, {0, 0x388, PortDirection::In, 1, 0xFF},
      {0, 0x388, PortDirection::In, 1, 0xFF},  {0, 0x389, PortDirection::Out, 1, 0x01},
      {0, 0x389, PortDirection::In, 1, 0xFF},  {0, 0x389, PortDirection::In, 1, 0xFF},
  };
  EXPECT_EQ(bus().trace(), expected);
}

// The register writes of a trace as (bank, register, value).
struct Opl3Write {
  int bank;
  std::uint8_t reg;
  std::uint8_t value;
  bool operator==(const Opl3Write&) const = default;
};
// Remembers the last selected bank and register and pairs each data write with them. Reads are
// skipped.
std::vector<Opl3Write> opl3Writes(const std::vector<PortAccess>& trace) {
  std::vector<Opl3Write> out;
  int bank = 0;
  std::uint8_t reg = 0;
  for (const auto& a : trace) {
    if (a.direction != PortDirection::Out) continue;
    if (a.port == kOpl3 || a.port == kOpl3 + 2u) {
      // A write to the base selects bank 0, and a write to base+2 selects bank 1.
      bank = a.port == kOpl3 ? 0 : 1;
      reg = static_cast<std::uint8_t>(a.value);
    } else if (a.port == kOpl3 + 1u) {
      out.push_back({bank, reg, static_cast<std::uint8_t>(a.value)});
    }
  }
  return out;
}

TEST_F(Opl3AccessTest, ResetSilencesEveryOperatorAndKeyOfChannelsZeroToEightInBothBanks) {
  OPL3_Reset(io(), kOpl3);
  std::vector<Opl3Write> expected{{1, 0x05, 0x01}, {0, 0x04, 0x60}, {1, 0x04, 0x3F}, {0, 0x08, 0x00}, {0, 0xBD, 0xC0}};
  for (int r = 0x40; r <= 0x55; ++r) {
    expected.push_back({0, static_cast<std::uint8_t>(r), 0x3F});
    expected.push_back({1, static_cast<std::uint8_t>(r), 0x3F});
  }
  for (int r = 0xB0; r <= 0xB8; ++r) {
    expected.push_back({0, static_cast<std::uint8_t>(r), 0x00});
    expected.push_back({1, static_cast<std::uint8_t>(r), 0x00});
  }
  expected.push_back({1, 0x04, 0x00});
  expected.push_back({1, 0x05, 0x00});
  const auto writes = opl3Writes(bus().trace());
  // 69 writes in all: 5 set-up writes, then 22 operator registers (0x40 to 0x55) and 9 key
  // registers (0xB0 to 0xB8) in each of two banks, which is 62, then 2 closing writes.
  EXPECT_EQ(writes.size(), 69u);
  EXPECT_EQ(writes, expected);

  // Three closing delays: six reads of the base after the last data delay.
  const auto& trace = bus().trace();
  ASSERT_GE(trace.size(), 6u);
  for (std::size_t i = trace.size() - 6; i < trace.size(); ++i) {
    EXPECT_EQ(trace[i].port, kOpl3);
    EXPECT_EQ(trace[i].direction, PortDirection::In);
  }
}

TEST_F(Opl3AccessTest, ClearingTheTimersWritesRegisterFourThenDelays) {
  OPL3_Clear_Timers(io(), kOpl3);
  EXPECT_EQ(opl3Writes(bus().trace()), (std::vector<Opl3Write>{{0, 0x04, 0x60}}));
  const auto& trace = bus().trace();
  // Eight accesses: index write, two delay reads, data write, two delay reads, then two more reads
  // of the base.
  ASSERT_EQ(trace.size(), 8u);
  EXPECT_EQ(trace[6].port, kOpl3);
  EXPECT_EQ(trace[7].port, kOpl3);
}

}  // namespace
}  // namespace wavecard::testing
