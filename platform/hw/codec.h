// The card's CODEC: four ports from its base (the AutoSel base + 4).
//   +0 index: bits 4-0 register, bit 5 transfer-request disable (TRD), bit 6 mode-change
//      enable (MCE); bit 7 reads 1 while the CODEC initialises (for `initReads` reads after
//      power-on, or for ever when stuck).
//   +1 data of the indexed register (registers 0-15 and 28 are kept; others read 0).
//   +2 status: bit 0 interrupt pending; writing any value clears it and lowers the IRQ.
//   +3 programmed-I/O data (reads 0, writes dropped).
// Register 12 (version and mode) reads the configured version byte; with `mode2Sticks` its
// bit 6 keeps what was last written there (0x8A answers 0xCA after a write of 0x40).
// Leaving the mode-change state with register 9 bit 3 (auto-calibrate) set starts a
// calibration: the next `calibrationReads` data reads of register 9 show bit 5 set.
//
// Playback: while register 9 bit 0 (playback enable) is set the CODEC takes its samples on
// the clock, at the rate and in the format of register 8, through the DMA channel its board
// connects, a 10 ms slice at a time. Registers 15 and 14 hold the sample count less one of
// a block; when a block has played, the status shows the interrupt and, with register 10
// bit 1 (interrupt enable), the IRQ is raised; the count starts again. Without a channel, or
// while the channel gives nothing, nothing plays.
//
// Faults ("hw.codec"): dead = nothing answers (reads 0xFF, writes dropped); stuck = the index
// port reads bit 7 set for ever; slow(N) = N more initialising reads.
#pragma once

#include "platform/hw/devicefault.h"
#include "platform/hw/dma.h"
#include "platform/hw/wavengine.h"
#include "platform/hw/irq.h"
#include "platform/hw/portbus.h"

#include <array>
#include <cstdint>
#include <vector>

namespace px::hw {

class Codec {
 public:
  static constexpr std::uint8_t kIndexInit = 0x80;
  static constexpr std::uint8_t kIndexMce = 0x40;
  static constexpr std::uint8_t kIndexTrd = 0x20;

  struct Config {
    Port base = 0x534;
    std::uint8_t version = 0x0A;  // register 12: 0x09, 0x0A, 0x81, 0x8A or 0xCA
    bool mode2Sticks = false;
    std::uint32_t initReads = 0;
    std::uint32_t calibrationReads = 8;
  };

  Codec(PortBus& bus, const Config& config, IrqLine irq = {});

  std::uint8_t readPort(Port port);
  void writePort(Port port, std::uint8_t value);

  void setFault(DeviceFault fault);
  // The CODEC finished a block: interrupt pending, IRQ raised.
  void raiseInterrupt();
  // The board connects the CODEC's playback DMA request to a channel (-1: to none).
  void connectDma(Dma8237Pair* controller, int channel);
  int dmaChannel() const { return dmaChannel_; }
  // Bytes taken through DMA and played since power-on.
  std::uint64_t bytesPlayed() const { return bytesPlayed_; }
  bool playing() const;
  // Sample frames per second and bytes per frame of register 8.
  std::uint32_t rate_hz() const;
  std::uint32_t frameBytes() const;

  std::uint8_t reg(std::uint8_t index) const { return regs_[index & 0x1F]; }
  std::uint8_t indexRegister() const { return index_; }
  bool modeChange() const { return (index_ & kIndexMce) != 0; }
  bool interruptPending() const { return pending_; }
  // Every (index, value) written through the data port, in order.
  const std::vector<std::pair<std::uint8_t, std::uint8_t>>& writes() const { return writes_; }

 private:
  std::uint8_t readIndex();
  void writeIndex(std::uint8_t value);
  std::uint8_t readData();
  void writeData(std::uint8_t value);
  void startOrStopPlayback();
  void playSlice();
  void playFrame();

  Config config_;
  IrqLine irq_;
  DeviceFault fault_;
  std::uint32_t initLeft_ = 0;
  std::uint8_t index_ = 0;
  std::array<std::uint8_t, 32> regs_{};
  std::uint8_t mode2_ = 0;
  std::uint32_t calibrationLeft_ = 0;
  bool pending_ = false;
  Dma8237Pair* dma_ = nullptr;
  int dmaChannel_ = -1;
  std::uint64_t bytesPlayed_ = 0;
  std::uint32_t framesLeft_ = 0;      // of the current block, before its interrupt
  std::uint64_t sliceBytesOwed_ = 0;  // bytes x 100 carried between slices (sub-byte rates)
  EngineEvent playEvent_;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> writes_;
  PortClaim claim_;
};

}  // namespace px::hw
