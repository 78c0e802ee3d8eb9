/*
 * Probes the card's blocks before an instance exists and programs the AutoSel configuration
 * register. The CODEC check puts back the index value it found whenever it rejects after writing.
 * The IRQ and DMA checks look their values up in the 0xFF-terminated tables of checks.h and read
 * the id port for slot restrictions. The OPL3 check starts timer 1 and watches the status port.
 * Get_CODEC_Class goes through the ready-waiting register access of codecio, so it carries that
 * file's shared mode bits.
 */
#include "drivers/wavecard/checks.h"

#include "platform/vmm/interrupts.h"

#include <optional>

namespace wavecard {

namespace {

constexpr std::uint32_t kAutoSelConfig = 0;
constexpr std::uint32_t kAutoSelIdPort = 3;
constexpr std::uint8_t kIdMask = 0x3F;
constexpr std::uint8_t kIdLineUsable = 0x40;
constexpr std::uint8_t kIdRestricted = 0x80;
constexpr std::uint8_t kIrqTestBit = 0x40;

// The position of `value` in a 0xFF-terminated table.
template <std::size_t N>
std::optional<std::size_t> tableIndex(const std::array<std::uint8_t, N>& table, std::uint16_t value) {
  // Scanning stops at the first 0xFF, so 0xFF itself is never found, and no 16-bit value above 255
  // can match. Example: IRQ 10 in gabIRQValid gives index 2, which selects code 0x58.
  for (std::size_t i = 0; i < N && table[i] != kTableEnd; ++i) {
    if (table[i] == value) return i;
  }
  return std::nullopt;
}

std::uint32_t port(Port base, std::uint32_t offset) { return static_cast<std::uint32_t>(base) + offset; }

}  // namespace

bool Is_CODEC_Valid(const PortIo& io, Port codecBase) {
  // The index register is read first so it can be put back. A set bit 7 means the CODEC is still
  // initialising, and the probe gives up without writing anything.
  const std::uint8_t remembered = io.in8(port(codecBase, 0));
  if ((remembered & kIndexInit) != 0) return false;
  io.out8(port(codecBase, 0), kRegVersion);
  io.out8(port(codecBase, 1), 0);
  std::uint8_t v = io.in8(port(codecBase, 1));
  // With bit 7 set, bit 6 is ignored: a read of 0xCA becomes 0x8A and is then accepted.
  if ((v & 0x80) != 0) v &= static_cast<std::uint8_t>(~0x40);
  if (v != 0x09 && v != 0x0A && v != 0x81 && v != 0x8A) {
    io.out8(port(codecBase, 0), remembered);
    return false;
  }
  // The version must survive a write of 0 to count. On a mismatch, v is written back and the index
  // restored.
  io.out8(port(codecBase, 1), 0);
  if (io.in8(port(codecBase, 1)) == v) return true;
  io.out8(port(codecBase, 1), v);
  io.out8(port(codecBase, 0), remembered);
  return false;
}

std::uint16_t Is_AutoSelect_Valid(const PortIo& io, Port autoSelBase) {
  return (io.in8(port(autoSelBase, kAutoSelIdPort)) & kIdMask) == kAutoSelPresent ? kAutoSelPresent : 0;
}

int Validate_AutoSel_IRQ(const PortIo& io, Port autoSelBase, std::uint16_t irq) {
  // Interrupts stay off so the test code written to the configuration register and the id read
  // that reports on it are not separated.
  px::vmm::InterruptsDisabled cli;
  const auto i = tableIndex(gabIRQValid, irq);
  if (!i) return kFalse;
  io.out8(port(autoSelBase, kAutoSelConfig), gabIRQConfigCodes[*i]);
  const std::uint8_t id = io.in8(port(autoSelBase, kAutoSelIdPort));
  if ((id & kIdLineUsable) == 0) return kFalse;
  if ((id & kIdRestricted) != 0 && (irq == 10 || irq == 11)) return kFalse;
  return kTrue;
}

int Validate_AutoSel_DMA(const PortIo& io, Port autoSelBase, std::uint16_t playback, std::uint16_t capture) {
  // Accepted pairs are capture equal to playback, playback 1 or 3 with capture 0, and playback 0
  // with capture 1. A restricted slot refuses any pair with playback 0.
  if (!tableIndex(gabDMAValid, playback)) return kFalse;
  const std::uint8_t id = io.in8(port(autoSelBase, kAutoSelIdPort));
  if ((id & kIdRestricted) != 0 && playback == 0) return kFalse;
  if (capture == playback) return kTrue;
  if (playback != 0) return capture == 0 ? kTrue : kFalse;
  return capture == 1 ? kTrue : kFalse;
}

bool Program_AutoSel_Config(const PortIo& io, Port autoSelBase, std::uint16_t irq, std::uint16_t playback,
                            std::uint16_t capture) {
  const auto i = tableIndex(gabIRQValid, irq);
  const auto d = tableIndex(gabDMAValid, playback);
  if (!i || !d) return false;
  // Example: IRQ 9, playback 1, capture 0. Code 0x50 loses test bit 0x40 to give 0x10, DMA code 2
  // makes 0x12, and the separate capture channel adds bit 2 for 0x16.
  std::uint8_t value = static_cast<std::uint8_t>((gabIRQConfigCodes[*i] & ~kIrqTestBit & 0x3F) | gabDMAConfigCodes[*d]);
  if (capture != playback) value |= 0x04;
  io.out8(port(autoSelBase, kAutoSelConfig), value);
  return true;
}

bool Is_OPL3_Valid(const PortIo& io, Port opl3Base) {
  std::uint8_t status = 0;
  {
    px::vmm::InterruptsDisabled cli;
    // 0x60 masks both timers and 0x80 clears the status flags, so a stale expiry bit cannot pass
    // the test. Timer 1's count then goes in register 2.
    OPL3_RegWrite(io, opl3Base, {0, 4}, 0x60);
    OPL3_RegWrite(io, opl3Base, {0, 4}, 0x80);
    OPL3_RegWrite(io, opl3Base, {0, 2}, 0x80);
    OPL3_RegWrite(io, opl3Base, {0, 4}, 0x01);  // start timer 1
    // The loop waits for status bit 6, giving up after 0x4000 reads with status lacking it. The
    // timers are masked and cleared again either way.
    for (std::uint32_t i = 0; i < kOpl3TimerPolls; ++i) {
      status = io.in8(opl3Base);
      if ((status & 0x40) != 0) break;
    }
    OPL3_RegWrite(io, opl3Base, {0, 4}, 0x60);
    OPL3_RegWrite(io, opl3Base, {0, 4}, 0x80);
  }
  // A two-operator synthesiser answers with bits 2-1 set.
  return (status & 0x40) != 0 && (status & 0x06) == 0;
}

CodecClass Get_CODEC_Class(const PortIo& io, Port codecBase) {
  const auto version = CODEC_RegRead(io, codecBase, kRegVersion);
  // A version read that times out gives version 9, class 0.
  if (!version) return {9, 0};
  if (*version == 0x0A) return {*version, 1};
  // For 0x8A, bit 6 of register 12 is written and read back. If it sticks the class is 2,
  // otherwise 1, and a timed-out read-back also gives 1.
  if (*version == 0x8A) {
    CODEC_RegWrite(io, codecBase, kRegVersion, 0x40);
    const auto again = CODEC_RegRead(io, codecBase, kRegVersion);
    return {*version, static_cast<std::uint16_t>(again && (*again & 0x40) != 0 ? 2 : 1)};
  }
  return {*version, 0};
}

}  // namespace wavecard
