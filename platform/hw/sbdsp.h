// The SB-compatible DSP at the SB base S (16 ports S..S+0xF):
//   S+6   reset: write 1, then 0; the DSP then offers 0xAA
//   S+0xA read data
//   S+0xC write command or data; a read shows bit 7 set while the DSP cannot take a byte
//   S+0xE read status: bit 7 set = a byte is waiting (the read also acknowledges the IRQ)
// Commands: 0x10 direct DAC (1 byte), 0x40 time constant (1 byte), 0xD0 halt, 0xD1 speaker
// on, 0xD3 speaker off, 0xD4 continue, 0xE1 version (answers major, minor), 0xF2 raise IRQ.
//
// Timing: 0xAA becomes readable `readyPolls` status reads after the end of the reset pulse
// and, when `readyDelay_ms` is set, not before that much platform time. Driver loops that
// poll inside a trap handler never move the clock, so the poll count is what they see.
// Faults ("hw.sbdsp"): dead = never offers a byte after reset (status bit 7 stays clear);
// stuck = write status busy for ever; slow(N) = N more status reads before 0xAA shows.
#pragma once

#include "platform/hw/devicefault.h"
#include "platform/hw/irq.h"
#include "platform/hw/portbus.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace px::hw {

class SbDsp {
 public:
  static constexpr Port kReset = 0x6;
  static constexpr Port kReadData = 0xA;
  static constexpr Port kWrite = 0xC;
  static constexpr Port kReadStatus = 0xE;
  static constexpr std::uint8_t kResetAnswer = 0xAA;

  struct Config {
    Port base = 0x220;
    std::uint8_t versionMajor = 3;
    std::uint8_t versionMinor = 2;
    std::uint32_t readyPolls = 1;
    std::uint64_t readyDelay_ms = 0;
  };

  SbDsp(PortBus& bus, const Config& config, IrqLine irq = {});

  std::uint8_t readPort(Port port);
  void writePort(Port port, std::uint8_t value);

  void setFault(DeviceFault fault) { fault_ = fault; }
  Port base() const { return config_.base; }

  // What the DSP was told.
  std::uint8_t timeConstant() const { return timeConstant_; }
  bool speakerOn() const { return speakerOn_; }
  std::uint32_t resets() const { return resets_; }
  const std::vector<std::uint8_t>& bytesWritten() const { return written_; }

 private:
  void beginReset();
  void endReset();
  bool dataReady();
  bool delayElapsed() const;
  std::uint8_t readData();
  void writeByte(std::uint8_t value);
  void runCommand(std::uint8_t command);
  void runCommandWithData(std::uint8_t command, std::uint8_t data);

  Config config_;
  IrqLine irq_;
  DeviceFault fault_;
  bool inReset_ = false;
  std::deque<std::uint8_t> output_;
  std::uint32_t pollsUntilReady_ = 0;
  std::uint64_t readyAt_ms_ = 0;
  std::uint8_t lastRead_ = 0xFF;
  int pendingCommand_ = -1;  // a command waiting for its data byte
  std::uint8_t timeConstant_ = 0;
  bool speakerOn_ = false;
  std::uint32_t resets_ = 0;
  std::vector<std::uint8_t> written_;
  PortClaim claim_;
};

}  // namespace px::hw
