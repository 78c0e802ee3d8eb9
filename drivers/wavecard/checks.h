// Hardware checks made before an instance is created (and by the IRQ filter), the AutoSel
// block's configuration register, and the CODEC's class.
//
// AutoSel block, four ports from its base (the CODEC at base + 4): +0 configuration (bits 5-3
// IRQ code, bit 2 capture on a second channel, bits 1-0 DMA code; bit 6 only while testing an
// IRQ line), +3 id (bits 5-0 read 4; bit 6 the tested line is usable; bit 7 a restricted slot
// that refuses IRQ 10 and 11 and playback channel 0).
#pragma once

#include "drivers/wavecard/codecio.h"

#include <array>
#include <cstdint>

namespace wavecard {

inline constexpr std::uint8_t kTableEnd = 0xFF;

// Each table ends with 0xFF; the codes are in the order of their table.
inline constexpr std::array<std::uint8_t, 5> gabIRQValid{7, 9, 10, 11, kTableEnd};
inline constexpr std::array<std::uint8_t, 5> gabIRQConfigCodes{0x48, 0x50, 0x58, 0x60, kTableEnd};
inline constexpr std::array<std::uint8_t, 4> gabDMAValid{0, 1, 3, kTableEnd};
inline constexpr std::array<std::uint8_t, 4> gabDMAConfigCodes{1, 2, 3, kTableEnd};

inline constexpr int kTrue = -1;
inline constexpr int kFalse = 0;
inline constexpr std::uint16_t kAutoSelPresent = 4;
inline constexpr std::uint32_t kOpl3TimerPolls = 0x4000;

bool Is_CODEC_Valid(const PortIo& io, Port codecBase);
// 4 when present, 0 when not.
std::uint16_t Is_AutoSelect_Valid(const PortIo& io, Port autoSelBase);
// -1 usable, 0 not. The configuration register is left holding the test code.
int Validate_AutoSel_IRQ(const PortIo& io, Port autoSelBase, std::uint16_t irq);
int Validate_AutoSel_DMA(const PortIo& io, Port autoSelBase, std::uint16_t playback, std::uint16_t capture);
// False, writing nothing, when the IRQ or the playback channel is not in its table.
bool Program_AutoSel_Config(const PortIo& io, Port autoSelBase, std::uint16_t irq, std::uint16_t playback,
                            std::uint16_t capture);
bool Is_OPL3_Valid(const PortIo& io, Port opl3Base);

struct CodecClass {
  std::uint8_t version = 0;  // register 12 as read (9 when the read timed out)
  std::uint16_t codecClass = 0;
  bool operator==(const CodecClass&) const = default;
};
CodecClass Get_CODEC_Class(const PortIo& io, Port codecBase);

}  // namespace wavecard
