/*
 * Maps the controller chip's seven configuration bytes to what the board routes, and back.
 * decodeChipRegisters reads the port, IRQ and DMA fields. powerOnChipRegisters builds bytes that
 * decode to given ports. ControllerChip puts the registers on the bus behind a one-shot unlock and
 * calls the board's callback after each write. The anonymous tables serve both directions of the
 * mapping.
 */
#include "platform/hw/chip.h"

#include <string>

namespace px::hw {

namespace {

std::uint8_t reg(const ChipRegisters& r, ChipReg which) { return r[static_cast<std::size_t>(which)]; }

// CHIP_CFG1 bits 5-4 <-> AutoSel base.
struct AutoSelCode {
  std::uint8_t bits;
  Port base;
};
constexpr std::array<AutoSelCode, 4> kAutoSelCodes{{{0x00, 0x530}, {0x30, 0x604}, {0x10, 0xE80}, {0x20, 0xF40}}};

// CHIP_CFG6 bits 6-5 <-> MPU-401 port; bits 4-3 <-> MPU IRQ.
constexpr std::array<Port, 4> kMpuPorts{0x330, 0x320, 0x310, 0x300};
constexpr std::array<int, 4> kMpuIrqs{9, 10, 5, 7};

// CHIP_CFG3 in SB mode: bits 7-6 SB IRQ, bits 5-4 SB DMA channel (code 3 = any other).
constexpr std::array<int, 3> kSbIrqs{7, 10, 5};
constexpr std::array<int, 3> kSbDmas{1, 0, 3};

// Codes past the table's end give no value; SB IRQ or DMA code 3 decodes as "other".
template <std::size_t N>
std::optional<int> fromCode(const std::array<int, N>& table, unsigned code) {
  if (code < N) return table[code];
  return std::nullopt;
}

// All four values of bits 5-4 appear in the table.
Port autoSelBaseOf(std::uint8_t cfg1) {
  for (const auto& code : kAutoSelCodes) {
    if ((cfg1 & 0x30) == code.bits) return code.base;
  }
  return 0xF40;
}

// A base missing from the table gets the bits for 0xF40.
std::uint8_t autoSelBitsOf(Port base) {
  for (const auto& code : kAutoSelCodes) {
    if (code.base == base) return code.bits;
  }
  return 0x20;
}

// The table index shifted into bits 6-5 is the code, so 0x310 at index 2 gives 0x40; an unknown
// port gets code 0 (0x330).
std::uint8_t mpuPortBitsOf(Port base) {
  for (std::size_t i = 0; i < kMpuPorts.size(); ++i) {
    if (kMpuPorts[i] == base) return static_cast<std::uint8_t>(i << 5);
  }
  return 0;
}

}  // namespace

BoardDecode decodeChipRegisters(const ChipRegisters& r) {
  BoardDecode d;
  const std::uint8_t cfg1 = reg(r, ChipReg::CHIP_CFG1);
  const std::uint8_t cfg3 = reg(r, ChipReg::CHIP_CFG3);
  const std::uint8_t cfg6 = reg(r, ChipReg::CHIP_CFG6);
  d.mode = (cfg1 & 0x80) ? BoardMode::WSS : BoardMode::SB;
  d.autoSelBase = autoSelBaseOf(cfg1);
  d.sbBase = (cfg3 & 0x04) ? 0x240 : 0x220;
  d.controlPort = (reg(r, ChipReg::CHIP_CFG4) & 0x40) ? 0x344 : 0x354;
  d.mpuBase = kMpuPorts[(cfg6 >> 5) & 0x03];
  // The MPU IRQ exists only with bit 7 set; cfg6 0x98 has bit 7 and bits 4-3 = 11, which gives IRQ
  // 7.
  if (cfg6 & 0x80) d.mpuIrq = kMpuIrqs[(cfg6 >> 3) & 0x03];
  // In WSS mode the SB IRQ and DMA stay empty.
  if (d.mode == BoardMode::SB) {
    d.sbIrq = fromCode(kSbIrqs, (cfg3 >> 6) & 0x03);
    d.sbDma = fromCode(kSbDmas, (cfg3 >> 4) & 0x03);
  }
  return d;
}

ChipRegisters powerOnChipRegisters(ChipModel model, Port autoSelBase, Port sbBase, Port controlPort, Port mpuBase) {
  const bool is929 = model == ChipModel::Chip82C929;
  const std::uint8_t sbBit = sbBase == 0x240 ? 0x04 : 0x00;
  ChipRegisters r{};
  // Bit 7 stays clear, so the board powers on in SB mode.
  r[0] = static_cast<std::uint8_t>(0x01 | autoSelBitsOf(autoSelBase));
  r[1] = 0x00;
  // Bits 7-6 = 10 and 5-4 = 00 decode to SB IRQ 5 and DMA 1; only the 82C929 also gets bit 1.
  r[2] = static_cast<std::uint8_t>(0x80 | sbBit | 0x01 | (is929 ? 0x02 : 0x00));  // SB IRQ 5, DMA 1
  r[3] = static_cast<std::uint8_t>((is929 ? 0xB0 : 0xA0) | 0x02 | (controlPort == 0x344 ? 0x40 : 0x00));
  r[4] = 0x00;
  r[5] = mpuPortBitsOf(mpuBase);
  r[6] = 0x00;
  return r;
}

ControllerChip::ControllerChip(PortBus& bus, ChipModel model, Port configPort, const ChipRegisters& powerOn)
    : model_(model), configPort_(configPort), registers_(powerOn) {
  claim_ = bus.claim(configPort, kChipPortCount, *this, "controller chip");
}

std::uint8_t ControllerChip::readBack(ChipReg which) const {
  std::uint8_t value = stored(which);
  // Only CHIP_CFG3 reads differently from what was stored; the forced bits never change the stored
  // byte.
  if (which != ChipReg::CHIP_CFG3) return value;
  value |= 0x02;
  if (model_ == ChipModel::Chip82C929) {
    value &= static_cast<std::uint8_t>(~0x01);
  } else if (stored(ChipReg::CHIP_CFG1) & 0x80) {
    value |= 0x01;
  }
  return value;
}

std::uint8_t ControllerChip::readPort(Port port) {
  // A locked read returns 0xFF and leaves the chip locked; an unlocked read relocks it.
  if (!unlocked_) return kFloatingByte;
  unlocked_ = false;
  return readBack(static_cast<ChipReg>(port - configPort_));
}

void ControllerChip::writePort(Port port, std::uint8_t value) {
  const auto which = static_cast<ChipReg>(port - configPort_);
  if (!unlocked_) {
    // Any write while locked is dropped; only the unlock value at P+2 arms the chip, and a wrong
    // value leaves it locked.
    unlocked_ = which == ChipReg::CHIP_CFG3 && value == unlockValue();
    return;
  }
  unlocked_ = false;
  registers_[static_cast<std::size_t>(which)] = value;
  // The callback runs after the register holds its new value, so a re-route decodes the new state.
  if (onRegisterWrite_) onRegisterWrite_();
}

}  // namespace px::hw
