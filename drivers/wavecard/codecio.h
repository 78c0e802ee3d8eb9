// Low-level access to the card's CODEC (an indexed-register device at four ports from its
// base) and OPL3 synthesiser (index/data at four ports from its base), and the per-VM save and
// load of the CODEC's registers.
//
// CODEC ports: +0 index (bits 4-0 register, bit 5 transfer-request disable, bit 6 mode-change
// enable, bit 7 reads 1 while initialising), +1 data, +2 status, +3 programmed-I/O data.
// OPL3 ports: +0 status (read) and bank-0 index, +1 data, +2 bank-1 index.
//
// Every poll is bounded: 0x20000 reads for readiness, 5000 per auto-calibration edge, 0x5000
// settling reads before unmuting. A CODEC that never gets ready makes each register access
// give up without writing; the sequences then go on with the next register.
#pragma once

#include "drivers/tarvohw/portio.h"

#include <array>
#include <cstdint>
#include <optional>

namespace wavecard {

using tarvohw::Port;
using tarvohw::PortIo;

inline constexpr std::uint32_t kCodecReadyPolls = 0x20000;
inline constexpr std::uint32_t kCalibrationPolls = 5000;
inline constexpr std::uint32_t kUnmuteSettleReads = 0x5000;

inline constexpr std::uint8_t kIndexInit = 0x80;
inline constexpr std::uint8_t kModeChangeEnable = 0x40;
inline constexpr std::uint8_t kExtMuteBit = 0x40;  // register 10 bit 6

// The CODEC registers the driver names.
inline constexpr std::uint8_t kRegInterfaceConfig = 9;  // bit 3 auto-calibrate
inline constexpr std::uint8_t kRegPinControl = 10;      // bit 6 external mute
inline constexpr std::uint8_t kRegVersion = 12;
inline constexpr std::uint8_t kRegCaptureFormat = 28;
inline constexpr std::uint8_t kAutoCalibrate = 0x08;
inline constexpr std::uint8_t kCalibrating = 0x20;  // register 9 read-back bit 5

// Driver-wide CODEC state, one copy shared by every instance: the bits ORed into every index
// write (bit 6 while in the mode-change state), the driver's image of register 10 bits 7-6,
// and registers 0-7 as they were when the mode-change state was entered.
struct CodecGlobals {
  std::uint8_t gbMode = 0;
  std::uint8_t gbMute = 0;
  std::array<std::uint8_t, 8> saveArea{};
};
CodecGlobals& codecGlobals();

// One CODEC as the routines reach it: the bus (ring 0), its base and its class (0 gets the
// mute-and-restore treatment around mode changes; 1 and 2 do not).
struct CodecTarget {
  PortIo io;
  Port base = 0;
  std::uint16_t codecClass = 0;
};

// A VM's images of registers 0-15 and 28, as its node keeps them.
struct CodecImages {
  std::array<std::uint8_t, 16> regs{};
  std::uint8_t reg28 = 0;
  bool operator==(const CodecImages&) const = default;
};

bool CODEC_WaitForReady(const PortIo& io, Port base);
// The register's value, or nothing on a time-out (then nothing was touched).
std::optional<std::uint8_t> CODEC_RegRead(const PortIo& io, Port base, std::uint8_t index);
// False on a time-out (nothing written).
bool CODEC_RegWrite(const PortIo& io, Port base, std::uint8_t index, std::uint8_t value);

// Enter and leave the mode-change state. False reports a time-out.
bool CODEC_EnterMCE(const CodecTarget& codec);
bool CODEC_LeaveMCE(const CodecTarget& codec);
void CODEC_ExtMute(const PortIo& io, Port base, bool on);

// Registers 15 down to 1 and 28 into the images (register 0 is never read).
void saveCodecImages(const CodecTarget& codec, CodecImages& images);
// Loads the images into the CODEC in the order that never starts a transfer: external mute,
// mode change, 15..8 (9 AND 0x0C, 10 OR gbMute), 28, leave, 7..1, mute off.
void restoreCodecImages(const CodecTarget& codec, const CodecImages& images);

// OPL3. A register is named by bank (0 or 1) and number.
struct Opl3Reg {
  int bank = 0;
  std::uint8_t number = 0;
};
void OPL3_IODelay(const PortIo& io, std::uint32_t port);
void OPL3_RegWrite(const PortIo& io, Port base, Opl3Reg reg, std::uint8_t value);
// Silences the synthesiser when its owner changes: every operator level of channels 0-8 at
// its minimum and every key-on off, in both banks.
void OPL3_Reset(const PortIo& io, Port base);
void OPL3_Clear_Timers(const PortIo& io, Port base);

}  // namespace wavecard
