/*
 * Drives the CODEC through its index and data ports and the OPL3 through its bank index and data
 * ports. Every CODEC register access first waits for the initialising bit to clear and ORs the
 * machine-wide gbMode into the index. Once CODEC_EnterMCE sets the mode-change bit, every later
 * access carries it until CODEC_LeaveMCE clears it. For class 0 CODECs, entering saves registers
 * 0-7 into the shared save area and quiets them, and leaving writes that area back, so the two
 * calls come in pairs. restoreCodecImages wraps such a pair in the external mute, while
 * saveCodecImages only reads.
 */
#include "drivers/wavecard/codecio.h"

#include "platform/core/machine.h"
#include "platform/vmm/interrupts.h"

namespace wavecard {

namespace {

using px::vmm::InterruptsDisabled;

constexpr std::uint32_t kIndexPort = 0;
constexpr std::uint32_t kDataPort = 1;

std::uint32_t indexPort(Port base) { return static_cast<std::uint32_t>(base) + kIndexPort; }
std::uint32_t dataPort(Port base) { return static_cast<std::uint32_t>(base) + kDataPort; }

// Registers 6 and 7 while muted: an attenuation above 13 becomes 13, any other keeps only its
// high bits.
std::uint8_t attenuated(std::uint8_t value) {
  // Example: 0x8E has low nibble 14 and becomes 0x0D, losing its high bits too, while 0x85 becomes
  // 0x80.
  return (value & 0x0F) > 13 ? std::uint8_t{0x0D} : static_cast<std::uint8_t>(value & 0xF0);
}

}  // namespace

// There is one CodecGlobals per machine, so every instance shares gbMode, gbMute and the save
// area.
CodecGlobals& codecGlobals() { return px::machine().state<CodecGlobals>(); }

bool CODEC_WaitForReady(const PortIo& io, Port base) {
  // The first read sits outside the loop, so a ready CODEC costs one read and a busy one up to
  // 0x20001.
  if ((io.in8(indexPort(base)) & kIndexInit) == 0) return true;
  for (std::uint32_t i = 0; i < kCodecReadyPolls; ++i) {
    if ((io.in8(indexPort(base)) & kIndexInit) == 0) return true;
  }
  return false;
}

std::optional<std::uint8_t> CODEC_RegRead(const PortIo& io, Port base, std::uint8_t index) {
  if (!CODEC_WaitForReady(io, base)) return std::nullopt;
  InterruptsDisabled cli;
  // Interrupts are off only for the index-then-data pair, not for the wait before it.
  io.out8(indexPort(base), static_cast<std::uint8_t>(index | codecGlobals().gbMode));
  return io.in8(dataPort(base));
}

bool CODEC_RegWrite(const PortIo& io, Port base, std::uint8_t index, std::uint8_t value) {
  if (!CODEC_WaitForReady(io, base)) return false;
  InterruptsDisabled cli;
  io.out8(indexPort(base), static_cast<std::uint8_t>(index | codecGlobals().gbMode));
  io.out8(dataPort(base), value);
  return true;
}

bool CODEC_EnterMCE(const CodecTarget& codec) {
  InterruptsDisabled cli;
  auto& g = codecGlobals();
  // A read that times out skips that register, leaving its save slot and the chip unchanged.
  if (codec.codecClass == 0) {
    for (std::uint8_t r = 0; r < 8; ++r) {
      const auto value = CODEC_RegRead(codec.io, codec.base, r);
      if (!value) continue;
      g.saveArea[r] = *value;
      // Registers 0-5 get bit 7 set, and registers 6 and 7 go through attenuated.
      const std::uint8_t quiet = r < 6 ? static_cast<std::uint8_t>(*value | 0x80) : attenuated(*value);
      CODEC_RegWrite(codec.io, codec.base, r, quiet);
    }
  }
  // The bit is added to gbMode before the wait, so it stays in place even when the wait times out
  // and false is returned.
  g.gbMode |= kModeChangeEnable;
  if (!CODEC_WaitForReady(codec.io, codec.base)) return false;
  // The index port gets gbMode alone, with no register number ORed in.
  codec.io.out8(indexPort(codec.base), g.gbMode);
  return true;
}

bool CODEC_LeaveMCE(const CodecTarget& codec) {
  InterruptsDisabled cli;
  auto& g = codecGlobals();
  g.gbMode &= static_cast<std::uint8_t>(~kModeChangeEnable);
  if (!CODEC_WaitForReady(codec.io, codec.base)) return false;
  // Selecting register 9 without bit 6 ends the mode-change state, and the same read tells whether
  // auto-calibration was asked for.
  codec.io.out8(indexPort(codec.base), static_cast<std::uint8_t>(kRegInterfaceConfig | g.gbMode));
  if ((codec.io.in8(dataPort(codec.base)) & kAutoCalibrate) != 0) {
    // This waits up to 5000 reads for the calibrating bit to rise, then up to 5000 more for it to
    // fall. A time-out on either wait simply moves on.
    for (std::uint32_t i = 0; i < kCalibrationPolls; ++i) {
      if ((codec.io.in8(dataPort(codec.base)) & kCalibrating) != 0) break;
    }
    for (std::uint32_t i = 0; i < kCalibrationPolls; ++i) {
      if ((codec.io.in8(dataPort(codec.base)) & kCalibrating) == 0) break;
    }
  }
  if (codec.codecClass == 0) {
    // The save area filled by CODEC_EnterMCE is written back. A register skipped on entry gets
    // whatever its slot held before.
    for (std::uint8_t r = 0; r < 8; ++r) CODEC_RegWrite(codec.io, codec.base, r, g.saveArea[r]);
  }
  return true;
}

void CODEC_ExtMute(const PortIo& io, Port base, bool on) {
  auto& g = codecGlobals();
  // Bits 7-6 come from gbMute rather than from the chip, and a timed-out read leaves 0 as the low
  // bits.
  const std::uint8_t low = CODEC_RegRead(io, base, kRegPinControl).value_or(0) & 0x3F;
  if (on) {
    g.gbMute |= kExtMuteBit;
  } else {
    // Settling: register 10 is read again through the data port, the index already set.
    for (std::uint32_t i = 0; i < kUnmuteSettleReads; ++i) io.in8(dataPort(base));
    g.gbMute &= static_cast<std::uint8_t>(~kExtMuteBit);
  }
  CODEC_RegWrite(io, base, kRegPinControl, static_cast<std::uint8_t>(low | g.gbMute));
}

void saveCodecImages(const CodecTarget& codec, CodecImages& images) {
  InterruptsDisabled cli;
  // Registers run from 15 down to 1. A timed-out read leaves that image as it was.
  for (std::uint8_t r = 15; r >= 1; --r) {
    if (const auto value = CODEC_RegRead(codec.io, codec.base, r)) images.regs[r] = *value;
  }
  if (const auto value = CODEC_RegRead(codec.io, codec.base, kRegCaptureFormat)) images.reg28 = *value;
}

void restoreCodecImages(const CodecTarget& codec, const CodecImages& images) {
  InterruptsDisabled cli;
  const bool muteAround = codec.codecClass == 0;
  if (muteAround) CODEC_ExtMute(codec.io, codec.base, true);
  CODEC_EnterMCE(codec);
  // Register 9 keeps only bits 3-2, so auto-calibrate is restored and its other bits are cleared.
  // Register 10 takes the driver's current mute bits on top of the VM's image.
  for (int r = 15; r >= 8; --r) {
    std::uint8_t value = images.regs[static_cast<std::size_t>(r)];
    if (r == kRegPinControl) value |= codecGlobals().gbMute;
    if (r == kRegInterfaceConfig) value &= 0x0C;
    CODEC_RegWrite(codec.io, codec.base, static_cast<std::uint8_t>(r), value);
  }
  CODEC_RegWrite(codec.io, codec.base, kRegCaptureFormat, images.reg28);
  CODEC_LeaveMCE(codec);
  // For class 0, this loop overrides the save-area values that CODEC_LeaveMCE just wrote for 1-7.
  // Only register 0 keeps the value it had on entry.
  for (std::uint8_t r = 7; r >= 1; --r) CODEC_RegWrite(codec.io, codec.base, r, images.regs[r]);
  if (muteAround) CODEC_ExtMute(codec.io, codec.base, false);
}

void OPL3_IODelay(const PortIo& io, std::uint32_t port) {
  io.in8(port);
  io.in8(port);
}

void OPL3_RegWrite(const PortIo& io, Port base, Opl3Reg reg, std::uint8_t value) {
  const std::uint32_t b = base;
  // Bank 0's index is at base and bank 1's at base + 2. Each write is followed by two reads as a
  // delay: the status port after the index, the data port after the value.
  io.out8(b + 2u * static_cast<std::uint32_t>(reg.bank), reg.number);
  OPL3_IODelay(io, b);
  io.out8(b + 1, value);
  OPL3_IODelay(io, b + 1);
}

void OPL3_Reset(const PortIo& io, Port base) {
  OPL3_RegWrite(io, base, {1, 0x05}, 0x01);  // OPL3 mode on
  OPL3_RegWrite(io, base, {0, 0x04}, 0x60);  // timers masked, flags cleared
  // Bank 1 register 4 gets 0x3F while the operators are silenced and 0 near the end.
  OPL3_RegWrite(io, base, {1, 0x04}, 0x3F);
  OPL3_RegWrite(io, base, {0, 0x08}, 0x00);
  OPL3_RegWrite(io, base, {0, 0xBD}, 0xC0);
  // Levels of all 22 operators of channels 0-8 (0x55 is channel 8's carrier), then the key-on
  // registers of channels 0-8, each in bank 0 and then bank 1.
  for (int r = 0x40; r <= 0x55; ++r) {
    OPL3_RegWrite(io, base, {0, static_cast<std::uint8_t>(r)}, 0x3F);
    OPL3_RegWrite(io, base, {1, static_cast<std::uint8_t>(r)}, 0x3F);
  }
  for (int r = 0xB0; r <= 0xB8; ++r) {
    OPL3_RegWrite(io, base, {0, static_cast<std::uint8_t>(r)}, 0x00);
    OPL3_RegWrite(io, base, {1, static_cast<std::uint8_t>(r)}, 0x00);
  }
  // OPL3 mode goes off only after every bank-1 register has been written, and three extra delay
  // pairs end the sequence.
  OPL3_RegWrite(io, base, {1, 0x04}, 0x00);
  OPL3_RegWrite(io, base, {1, 0x05}, 0x00);
  for (int i = 0; i < 3; ++i) OPL3_IODelay(io, base);
}

void OPL3_Clear_Timers(const PortIo& io, Port base) {
  OPL3_RegWrite(io, base, {0, 0x04}, 0x60);
  OPL3_IODelay(io, base);
}

}  // namespace wavecard
