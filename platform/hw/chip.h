// The card's controller chip: seven configuration registers CHIP_CFG1..CHIP_CFG7 at P..P+6,
// reachable only through the unlock rule. Writing the model's unlock value to P+2 arms the
// chip; exactly the next access to any of its seven ports then reaches a register, and every
// other access reads 0xFF and writes nothing.
//
// Two models: the 82C929 (chip id 0x29, unlock 0xE3, always at 0xF8D) and the 82C924
// (chip id 0x24, unlock 0xE5, at one of ten configuration ports).
//
// CHIP_CFG3 read-back: bit 1 always reads 1; on the 0x29 model bit 0 reads 0; on the 0x24
// model bit 0 reads 1 while CHIP_CFG1 bit 7 (WSS mode) is set. This satisfies the probes of
// both drivers and of the DOS initialiser (a probe retried after a failed start finds the chip
// again, and the MPU probe finds bits 1-0 = 11 on a 0x24 chip in WSS mode).
#pragma once

#include "platform/hw/portbus.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace px::hw {

enum class ChipModel : std::uint8_t { Chip82C929, Chip82C924 };

inline constexpr std::uint8_t CHIP_UNLOCK_929 = 0xE3;
inline constexpr std::uint8_t CHIP_UNLOCK_924 = 0xE5;
inline constexpr std::uint8_t kChipId929 = 0x29;
inline constexpr std::uint8_t kChipId924 = 0x24;
inline constexpr Port kChip929ConfigPort = 0xF8D;
inline constexpr std::array<Port, 10> kChip924ConfigPorts{0x30D, 0x32D, 0x34D, 0x36D, 0x38D,
                                                          0xF0D, 0xF2D, 0xF4D, 0xF6D, 0xF8D};
inline constexpr std::uint32_t kChipPortCount = 7;

// Register numbers as offsets from P.
enum class ChipReg : std::uint8_t {
  CHIP_CFG1 = 0,  // bit 7 WSS mode; bits 5-4 AutoSel base
  CHIP_CFG2 = 1,
  CHIP_CFG3 = 2,  // shares P+2 with the unlock write; SB base bit 2; mode-dependent bits
  CHIP_CFG4 = 3,  // model bits; bit 6 control-interface port
  CHIP_CFG5 = 4,
  CHIP_CFG6 = 5,  // MPU-401 port and IRQ
  CHIP_CFG7 = 6,
};

using ChipRegisters = std::array<std::uint8_t, kChipPortCount>;

enum class BoardMode : std::uint8_t { SB, WSS };

// What the register values switch on. The CODEC and its AutoSel block answer in WSS mode,
// the SB-compatible DSP in SB mode; the MPU-401 port and the control interface always, at
// the ports the registers select. The chip routes no CD-ROM function.
struct BoardDecode {
  BoardMode mode = BoardMode::SB;
  Port autoSelBase = 0x530;   // CHIP_CFG1 bits 5-4: 00 0x530, 11 0x604, 01 0xE80, 10 0xF40
  Port sbBase = 0x220;        // CHIP_CFG3 bit 2: 0x240 when set
  Port controlPort = 0x354;   // CHIP_CFG4 bit 6: 0x344 when set
  Port mpuBase = 0x330;       // CHIP_CFG6 bits 6-5: 00 0x330, 01 0x320, 10 0x310, 11 0x300
  std::optional<int> mpuIrq;  // CHIP_CFG6 bit 7 enables; bits 4-3: 9, 10, 5, 7
  std::optional<int> sbIrq;   // SB mode, CHIP_CFG3 bits 7-6: 7, 10, 5, other
  std::optional<int> sbDma;   // SB mode, CHIP_CFG3 bits 5-4: 1, 0, 3, other

  bool codecDecoded() const { return mode == BoardMode::WSS; }
  bool sbDecoded() const { return mode == BoardMode::SB; }
  bool operator==(const BoardDecode&) const = default;
};

BoardDecode decodeChipRegisters(const ChipRegisters& registers);

// Power-on register values for a board whose functions sit at the given ports, in SB mode
// (the state DOS programs find): AutoSel, SB, control and MPU bits set to match, CHIP_CFG1
// bit 0 set, SB IRQ 5 and DMA 1, no MPU IRQ.
ChipRegisters powerOnChipRegisters(ChipModel model, Port autoSelBase, Port sbBase, Port controlPort, Port mpuBase);

class ControllerChip {
 public:
  ControllerChip(PortBus& bus, ChipModel model, Port configPort, const ChipRegisters& powerOn);
  ControllerChip(const ControllerChip&) = delete;
  ControllerChip& operator=(const ControllerChip&) = delete;

  std::uint8_t readPort(Port port);
  void writePort(Port port, std::uint8_t value);

  ChipModel model() const { return model_; }
  std::uint8_t chipId() const { return model_ == ChipModel::Chip82C929 ? kChipId929 : kChipId924; }
  std::uint8_t unlockValue() const { return model_ == ChipModel::Chip82C929 ? CHIP_UNLOCK_929 : CHIP_UNLOCK_924; }
  Port configPort() const { return configPort_; }

  // The stored register value (what was last written), and what an unlocked read returns.
  std::uint8_t stored(ChipReg reg) const { return registers_[static_cast<std::size_t>(reg)]; }
  std::uint8_t readBack(ChipReg reg) const;
  const ChipRegisters& registers() const { return registers_; }
  bool unlocked() const { return unlocked_; }
  BoardDecode decode() const { return decodeChipRegisters(registers_); }

  // Called after every register write (the board re-routes its functions).
  void setOnRegisterWrite(std::function<void()> callback) { onRegisterWrite_ = std::move(callback); }

 private:
  ChipModel model_;
  Port configPort_;
  ChipRegisters registers_;
  bool unlocked_ = false;
  std::function<void()> onRegisterWrite_;
  PortClaim claim_;
};

}  // namespace px::hw
