/*
 * Drives the board's control port and its SB-compatible DSP, and switches the board between WSS
 * and SB modes. Every wait is a poll loop with a fixed limit, so a dead device ends in a 0, false
 * or empty result instead of hanging. Control bytes go through Ctl_WriteByte and Ctl_ReadByte,
 * which first wait for the busy bit to clear, and Ctl_Delay times itself by reads of a fixed port.
 * A mode switch writes chip configuration registers through ChipAccess and records the new mode in
 * the caller's boardMode byte, so each switch runs only from the other mode.
 */
#include "drivers/wavecard/boardcontrol.h"

#include "drivers/tarvohw/boardchip.h"

namespace wavecard {

namespace {

using px::hw::ChipReg;

// Register offsets from the control port; bit 0 of the status register means busy.
constexpr std::uint32_t kCtlData = 0;
constexpr std::uint32_t kCtlAnswer = 1;
constexpr std::uint32_t kCtlStatus = 2;
constexpr std::uint8_t kCtlBusy = 0x01;

// Register offsets from the SB base.
constexpr std::uint32_t kDspReset = 0x6;
constexpr std::uint32_t kDspReadData = 0xA;
constexpr std::uint32_t kDspWrite = 0xC;
constexpr std::uint32_t kDspReadStatus = 0xE;

// Added in 32 bits, so a base near 0xFFFF does not wrap.
std::uint32_t at(Port base, std::uint32_t offset) { return static_cast<std::uint32_t>(base) + offset; }

// The board's bus-cycle delay between two accesses: nothing to wait for on this bus.
void busDelay() {}

// Makes at most kCtlPolls status reads.
bool ctlWaitReady(const PortIo& io, Port control) {
  for (std::uint32_t i = 0; i < kCtlPolls; ++i) {
    if ((Ctl_PortRead(io, control, kCtlStatus) & kCtlBusy) == 0) return true;
  }
  return false;
}

tarvohw::ChipAccess chipOf(const BoardTarget& board) {
  return tarvohw::ChipAccess(board.io, board.chipPort, board.unlockValue);
}

}  // namespace

void Ctl_PortWrite(const PortIo& io, Port control, std::uint32_t reg, std::uint8_t value) {
  io.out8(at(control, reg), value);
}

std::uint8_t Ctl_PortRead(const PortIo& io, Port control, std::uint32_t reg) { return io.in8(at(control, reg)); }

// Returns 1 or 0 so that Ctl_Init can stop at the first write that times out.
int Ctl_WriteByte(const PortIo& io, Port control, std::uint8_t value) {
  if (!ctlWaitReady(io, control)) return 0;
  Ctl_PortWrite(io, control, kCtlData, value);
  return 1;
}

// A timeout returns 0, the same value as an answer byte of 0.
std::uint8_t Ctl_ReadByte(const PortIo& io, Port control) {
  if (!ctlWaitReady(io, control)) return 0;
  return Ctl_PortRead(io, control, kCtlAnswer);
}

void Ctl_Delay(const PortIo& io) {
  for (std::uint32_t i = 0; i < kCtlDelayReads; ++i) io.in8(kCtlDelayPort);
}

// The sequence stops at the first write that times out; the bytes read back are not used.
void Ctl_Init(const PortIo& io, Port control) {
  for (const std::uint8_t b : {std::uint8_t{0xFF}, std::uint8_t{0xD2}, std::uint8_t{0x00}}) {
    if (!Ctl_WriteByte(io, control, b)) return;
  }
  Ctl_Delay(io);
  if (!Ctl_WriteByte(io, control, 0xF1)) return;
  Ctl_Delay(io);
  Ctl_ReadByte(io, control);
  for (int i = 0; i < 2; ++i) {
    Ctl_Delay(io);
    if (!Ctl_WriteByte(io, control, 0xF2)) return;
    Ctl_ReadByte(io, control);
  }
}

// Bit 7 of the read status means a byte is waiting.
std::optional<std::uint8_t> SB_DSP_Read(const PortIo& io, Port sbBase) {
  for (std::uint32_t i = 0; i < kDspPolls; ++i) {
    if ((io.in8(at(sbBase, kDspReadStatus)) & 0x80) != 0) return io.in8(at(sbBase, kDspReadData));
  }
  return std::nullopt;
}

// The write port is read for its busy bit 7 and then written with the data.
bool SB_DSP_Write(const PortIo& io, Port sbBase, std::uint8_t value) {
  for (std::uint32_t i = 0; i < kDspPolls; ++i) {
    if ((io.in8(at(sbBase, kDspWrite)) & 0x80) == 0) {
      io.out8(at(sbBase, kDspWrite), value);
      return true;
    }
  }
  return false;
}

// Each try is itself up to kDspPolls polls with a delay in between, so a dead DSP costs the full
// count of reads before returning false.
bool SB_DSP_Reset(const PortIo& io, Port sbBase) {
  io.out8(at(sbBase, kDspReset), 1);
  busDelay();
  busDelay();
  io.out8(at(sbBase, kDspReset), 0);
  Ctl_Delay(io);
  for (std::uint32_t i = 0; i < kDspResetTries; ++i) {
    // An empty read never equals kDspResetAnswer, so a timed-out poll counts as a failed try.
    if (SB_DSP_Read(io, sbBase) == kDspResetAnswer) return true;
    Ctl_Delay(io);
  }
  return false;
}

void Switch_To_SB_Mode(const BoardTarget& board, std::uint8_t& boardMode) {
  if (boardMode != kBoardModeWss) return;
  const auto chip = chipOf(board);
  // CFG1 bit 7 is set before the table and CFG3 writes, and cleared afterwards.
  chip.write(ChipReg::CHIP_CFG1, static_cast<std::uint8_t>(chip.read(ChipReg::CHIP_CFG1) | 0x80));
  for (const auto& [index, value] : kCodecSbResetTable) {
    // Each table pair writes the index to the CODEC base and the value to the next port.
    board.io.out8(at(board.codecBase, 0), index);
    busDelay();
    board.io.out8(at(board.codecBase, 1), value);
  }
  chip.write(ChipReg::CHIP_CFG3,
             tarvohw::chipCfg3SbValue(board.chipId, board.sbBase, board.sbIrq, board.sbDmaChannel));
  chip.write(ChipReg::CHIP_CFG1, static_cast<std::uint8_t>(chip.read(ChipReg::CHIP_CFG1) & 0x7F));
  // Recorded before the DSP is reset, so the mode is SB even if the DSP never answers.
  boardMode = kBoardModeSb;
  // An SB base of 0 skips setting up the DSP.
  if (board.sbBase != 0) {
    SB_DSP_Reset(board.io, board.sbBase);
    SB_DSP_Write(board.io, board.sbBase, 0x40);
    SB_DSP_Write(board.io, board.sbBase, 0x01);
  }
}

void Switch_To_WSS_Mode(const BoardTarget& board, std::uint8_t& boardMode) {
  // Runs only from SB mode.
  if (boardMode != kBoardModeSb) return;
  const auto chip = chipOf(board);
  chip.write(ChipReg::CHIP_CFG1, static_cast<std::uint8_t>(chip.read(ChipReg::CHIP_CFG1) | 0x80));
  chip.write(ChipReg::CHIP_CFG3, tarvohw::chipCfg3WssValue(board.chipId, board.sbBase));
  boardMode = kBoardModeWss;
}

}  // namespace wavecard
