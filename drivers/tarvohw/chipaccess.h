// The controller chip's access rule (CHIP_UNLOCK): before every single register access, read
// or write, the chip's unlock value goes to P+2; the very next access to one of P..P+6 then
// reaches the register. So a register write is two port writes and a register read is a port
// write and a port read. CHIP_CFG3 shares P+2 with the unlock write.
#pragma once

#include "drivers/tarvohw/portio.h"
#include "platform/hw/chip.h"

#include <cstdint>

namespace tarvohw {

using px::hw::ChipReg;
using px::hw::CHIP_UNLOCK_924;
using px::hw::CHIP_UNLOCK_929;

inline constexpr std::uint8_t kChipId929 = 0x29;
inline constexpr std::uint8_t kChipId924 = 0x24;
inline constexpr Port kChip929ConfigPort = 0xF8D;
inline constexpr Port kNoConfigPort = 0xFFFF;  // no chip configuration port was allocated

// Port of a register: P + 0 .. P + 6.
constexpr std::uint32_t chipRegPort(Port configPort, ChipReg reg) {
  return static_cast<std::uint32_t>(configPort) + static_cast<std::uint32_t>(reg);
}
constexpr std::uint32_t chipUnlockPort(Port configPort) { return chipRegPort(configPort, ChipReg::CHIP_CFG3); }

class ChipAccess {
 public:
  ChipAccess(PortIo io, Port configPort, std::uint8_t unlockValue)
      : io_(io), configPort_(configPort), unlockValue_(unlockValue) {}

  void unlock() const { io_.out8(chipUnlockPort(configPort_), unlockValue_); }
  std::uint8_t read(ChipReg reg) const {
    unlock();
    return io_.in8(chipRegPort(configPort_, reg));
  }
  void write(ChipReg reg, std::uint8_t value) const {
    unlock();
    io_.out8(chipRegPort(configPort_, reg), value);
  }

  Port configPort() const { return configPort_; }
  std::uint8_t unlockValue() const { return unlockValue_; }
  const PortIo& io() const { return io_; }

 private:
  PortIo io_;
  Port configPort_;
  std::uint8_t unlockValue_;
};

}  // namespace tarvohw
