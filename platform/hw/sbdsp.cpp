/*
 * Emulates the DSP on the 16 ports it claims from the bus, driven only by port reads and writes. A
 * reset pulse queues 0xAA in `output_`. Status reads count down `pollsUntilReady_` and then wait
 * on the clock before that byte shows. Bytes on the write port are parsed into commands, with
 * `pendingCommand_` holding one that still waits for its data byte. Commands either change state
 * or queue answer bytes.
 */
#include "platform/hw/sbdsp.h"

#include "platform/core/clock.h"

#include <array>

namespace px::hw {

namespace {

// Commands and the number of data bytes each takes.
struct DspCommand {
  std::uint8_t opcode;
  int dataBytes;
};
// An opcode missing here makes dataBytesOf return -1, so writeByte drops that byte after recording
// it.
constexpr std::array<DspCommand, 8> kCommands{{
    {0x10, 1},  // direct DAC
    {0x40, 1},  // set time constant
    {0xD0, 0},  // halt DMA
    {0xD1, 0},  // speaker on
    {0xD3, 0},  // speaker off
    {0xD4, 0},  // continue DMA
    {0xE1, 0},  // version
    {0xF2, 0},  // raise IRQ
}};

int dataBytesOf(std::uint8_t opcode) {
  for (const auto& c : kCommands) {
    if (c.opcode == opcode) return c.dataBytes;
  }
  return -1;  // unknown: ignored
}

}  // namespace

SbDsp::SbDsp(PortBus& bus, const Config& config, IrqLine irq) : config_(config), irq_(irq) {
  // The claim lives as long as the DSP and frees base..base+15 when it goes; the bus throws if any
  // of them is taken.
  claim_ = bus.claim(config.base, 16, *this, "SB DSP");
}

std::uint8_t SbDsp::readPort(Port port) {
  switch (port - config_.base) {
    case kReadStatus:
      irq_.lower();
      // With readyPolls 1, the first status read after a reset gives 0x7F and the second gives
      // 0xFF, if the delay has elapsed.
      return dataReady() ? 0xFF : 0x7F;
    case kReadData:
      return readData();
    case kWrite:
      return fault_.is(FaultKind::Stuck) || inReset_ ? 0xFF : 0x7F;
    default:
      return kFloatingByte;
  }
}

void SbDsp::writePort(Port port, std::uint8_t value) {
  switch (port - config_.base) {
    case kReset:
      // Only bit 0 counts, and a 0 ends a reset only if one is in progress.
      if (value & 0x01) {
        beginReset();
      } else if (inReset_) {
        endReset();
      }
      break;
    case kWrite:
      if (!inReset_ && !fault_.is(FaultKind::Stuck)) writeByte(value);
      break;
    default:
      break;
  }
}

void SbDsp::beginReset() {
  inReset_ = true;
  output_.clear();
  pendingCommand_ = -1;
}

void SbDsp::endReset() {
  inReset_ = false;
  ++resets_;
  speakerOn_ = false;
  // The reset still counts, but no 0xAA is queued, so status bit 7 stays clear.
  if (fault_.is(FaultKind::Dead)) return;
  output_.push_back(kResetAnswer);
  // For example, readyPolls 1 plus slow(2) gives three not-ready status reads.
  pollsUntilReady_ = config_.readyPolls + fault_.extraPolls();
  readyAt_ms_ = clock().now() + config_.readyDelay_ms;
}

// A status read is a poll: it counts down the time the DSP needs after a reset.
bool SbDsp::dataReady() {
  if (output_.empty()) return false;
  if (pollsUntilReady_ > 0) {
    --pollsUntilReady_;
    return false;
  }
  return delayElapsed();
}

bool SbDsp::delayElapsed() const { return config_.readyDelay_ms == 0 || clock().now() >= readyAt_ms_; }

std::uint8_t SbDsp::readData() {
  // Data reads never use up polls; before ready they repeat `lastRead_`, which starts at 0xFF.
  if (!output_.empty() && pollsUntilReady_ == 0 && delayElapsed()) {
    lastRead_ = output_.front();
    output_.pop_front();
  }
  return lastRead_;
}

void SbDsp::writeByte(std::uint8_t value) {
  written_.push_back(value);
  // The pending command takes this byte as its data even if it looks like an opcode.
  if (pendingCommand_ >= 0) {
    const auto command = static_cast<std::uint8_t>(pendingCommand_);
    pendingCommand_ = -1;
    runCommandWithData(command, value);
    return;
  }
  const int dataBytes = dataBytesOf(value);
  if (dataBytes > 0) {
    pendingCommand_ = value;
  } else if (dataBytes == 0) {
    runCommand(value);
  }
}

void SbDsp::runCommand(std::uint8_t command) {
  switch (command) {
    case 0xD1: speakerOn_ = true; break;
    case 0xD3: speakerOn_ = false; break;
    case 0xE1:
      output_.push_back(config_.versionMajor);
      output_.push_back(config_.versionMinor);
      break;
    case 0xF2: irq_.raise(); break;
    default: break;  // 0xD0 / 0xD4: no DMA transfer runs here
  }
}

void SbDsp::runCommandWithData(std::uint8_t command, std::uint8_t data) {
  if (command == 0x40) timeConstant_ = data;
}

}  // namespace px::hw
