// The board's control interface (a byte channel at C: C+0 to the board, C+1 from the board,
// C+2 status, bit 0 busy), the SB-compatible DSP (S+6 reset, S+0xA read data, S+0xC command,
// S+0xE read status) and the switches between WSS mode (the CODEC answers) and SB mode (the
// DSP answers). Every wait is a bounded poll.
#pragma once

#include "drivers/wavecard/codecio.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace wavecard {

inline constexpr std::uint32_t kCtlPolls = 0xFFFF;
inline constexpr std::uint32_t kCtlDelayReads = 0x8000;
inline constexpr Port kCtlDelayPort = 0x388;
inline constexpr std::uint32_t kDspPolls = 1500;
inline constexpr std::uint32_t kDspResetTries = 0x600;
inline constexpr std::uint8_t kDspResetAnswer = 0xAA;

inline constexpr std::uint8_t kBoardModeSb = 0;
inline constexpr std::uint8_t kBoardModeWss = 1;

// The CODEC registers written raw (no readiness wait, no mode bits) when entering SB mode.
inline constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 12> kCodecSbResetTable{{
    {0, 0x88}, {1, 0x88}, {2, 0x00}, {3, 0x00}, {4, 0x00}, {5, 0x00},
    {6, 0x8D}, {7, 0x8D}, {8, 0x03}, {9, 0x00}, {10, 0x02}, {11, 0x00},
}};

void Ctl_PortWrite(const PortIo& io, Port control, std::uint32_t reg, std::uint8_t value);
std::uint8_t Ctl_PortRead(const PortIo& io, Port control, std::uint32_t reg);
// 1 when written, 0 on a time-out (nothing written).
int Ctl_WriteByte(const PortIo& io, Port control, std::uint8_t value);
// The byte, 0 on a time-out.
std::uint8_t Ctl_ReadByte(const PortIo& io, Port control);
void Ctl_Delay(const PortIo& io);
// The start-up exchange: FF D2 00, F1 and a byte back, F2 and a byte back twice, with delays;
// it stops at the first write that times out.
void Ctl_Init(const PortIo& io, Port control);

std::optional<std::uint8_t> SB_DSP_Read(const PortIo& io, Port sbBase);
bool SB_DSP_Write(const PortIo& io, Port sbBase, std::uint8_t value);
bool SB_DSP_Reset(const PortIo& io, Port sbBase);

// What the mode switches need of an instance. `sbBase` is 0 without SB; `sbDmaChannel` is
// the SB channel (the capture channel, the one BLASTER's D names).
struct BoardTarget {
  PortIo io;
  Port codecBase = 0;
  Port chipPort = 0;
  std::uint8_t unlockValue = 0;
  std::uint8_t chipId = 0;
  Port sbBase = 0;
  std::uint8_t sbIrq = 0;
  std::uint8_t sbDmaChannel = 0;
};

// Each acts only when the board is in the other mode, and updates `boardMode`.
void Switch_To_SB_Mode(const BoardTarget& board, std::uint8_t& boardMode);
void Switch_To_WSS_Mode(const BoardTarget& board, std::uint8_t& boardMode);

}  // namespace wavecard
