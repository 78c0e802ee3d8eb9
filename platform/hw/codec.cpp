/*
 * Emulates the WSS CODEC's ports: an index port selects an indirect register, the data port reads
 * or writes it, and a status port holds the block interrupt. A data write that flips register 9's
 * playback bit starts or stops a 10 ms event loop. Each slice turns the format's byte rate into
 * whole frames, pulls each frame through the connected DMA channel, and counts the block down from
 * registers 15 and 14 to signal its end. The init and calibration countdowns only change what the
 * index and data ports read.
 */
#include "platform/hw/codec.h"

#include "platform/core/clock.h"

#include <array>

namespace px::hw {

namespace {

constexpr std::uint8_t kVersionRegister = 12;
constexpr std::uint8_t kInterfaceRegister = 9;
constexpr std::uint8_t kAutoCalibrate = 0x08;
constexpr std::uint8_t kCalibrating = 0x20;
constexpr std::uint8_t kMode2 = 0x40;
constexpr std::uint8_t kFormatRegister = 8;
constexpr std::uint8_t kPinRegister = 10;
constexpr std::uint8_t kPlaybackEnable = 0x01;
constexpr std::uint8_t kInterruptEnable = 0x02;
constexpr std::uint8_t kStereo = 0x10;
constexpr std::uint8_t kFormatBits = 0xE0;
constexpr std::uint8_t kFormat16BitLinear = 0x40;
constexpr std::uint8_t kUpperBase = 15;
constexpr std::uint8_t kLowerBase = 14;
constexpr TimeMs kSlice_ms = 10;

// Register 8: bit 0 selects the crystal, bits 3-1 its divider.
constexpr std::array<std::uint32_t, 8> kRates24576{8000, 16000, 27420, 32000, 8000, 8000, 48000, 9600};
constexpr std::array<std::uint32_t, 8> kRates16934{5512, 11025, 18900, 22050, 37800, 44100, 33075, 6615};

}  // namespace

Codec::Codec(PortBus& bus, const Config& config, IrqLine irq)
    : config_(config), irq_(irq), initLeft_(config.initReads) {
  // Power-on values of a WSS CODEC: outputs and inputs at their defaults, 8-bit mono.
  regs_[2] = regs_[3] = 0x80;
  regs_[4] = regs_[5] = 0x80;
  regs_[6] = regs_[7] = 0x80;
  regs_[9] = 0x08;
  regs_[11] = 0x00;
  claim_ = bus.claim(config.base, 4, *this, "codec");
}

void Codec::connectDma(Dma8237Pair* controller, int channel) {
  // A negative channel clears dma_, so playFrame then plays nothing.
  dma_ = channel >= 0 ? controller : nullptr;
  dmaChannel_ = channel;
}

bool Codec::playing() const { return (regs_[kInterfaceRegister] & kPlaybackEnable) != 0; }

std::uint32_t Codec::rate_hz() const {
  const std::uint8_t format = regs_[kFormatRegister];
  const std::size_t divider = (format >> 1) & 0x07;
  // Register 8 value 0x0B: bit 0 is set and bits 3-1 give divider 5, so the rate is 44100.
  return (format & 0x01) ? kRates16934[divider] : kRates24576[divider];
}

std::uint32_t Codec::frameBytes() const {
  const std::uint8_t format = regs_[kFormatRegister];
  // Only format bits 7-5 = 010 give two-byte samples; 0x50 (16-bit, stereo) gives 4 bytes per
  // frame.
  const std::uint32_t sampleBytes = (format & kFormatBits) == kFormat16BitLinear ? 2 : 1;
  return sampleBytes * ((format & kStereo) ? 2 : 1);
}

void Codec::startOrStopPlayback() {
  if (!playing()) {
    playEvent_.cancel();
    return;
  }
  // Starting loads the block length as registers 15:14 plus one and drops any carried remainder;
  // 0x00 and 0xFF give 256 frames.
  framesLeft_ = ((static_cast<std::uint32_t>(regs_[kUpperBase]) << 8) | regs_[kLowerBase]) + 1u;
  sliceBytesOwed_ = 0;
  playEvent_.schedule(clock().now() + kSlice_ms, [this] { playSlice(); });
}

// One slice of playback: the slice's bytes at the format's byte rate, frame by frame.
void Codec::playSlice() {
  // In thousandths of a byte: rate × frame bytes × 10 ms plus the carried remainder. At 11025 Hz
  // with 8-bit mono, 110250 gives 110 frames and carries 250, so every fourth slice plays 111.
  const std::uint64_t perSlice = static_cast<std::uint64_t>(rate_hz()) * frameBytes() * kSlice_ms + sliceBytesOwed_;
  const std::uint64_t frames = perSlice / 1000 / frameBytes();
  sliceBytesOwed_ = perSlice - frames * frameBytes() * 1000;
  // playing() is checked on each frame, so playback switched off mid-slice ends the slice there.
  for (std::uint64_t i = 0; i < frames && playing(); ++i) playFrame();
  if (playing()) playEvent_.schedule(clock().now() + kSlice_ms, [this] { playSlice(); });
}

void Codec::playFrame() {
  // A short or missing transfer plays nothing and does not count down, so the block stalls instead
  // of advancing.
  if (!dma_ || dma_->transfer(dmaChannel_, frameBytes()) != frameBytes()) return;  // the channel gives nothing
  bytesPlayed_ += frameBytes();
  if (--framesLeft_ > 0) return;
  // The length reloads at each block end, so changes to registers 15 and 14 apply from the next
  // block.
  framesLeft_ = ((static_cast<std::uint32_t>(regs_[kUpperBase]) << 8) | regs_[kLowerBase]) + 1u;
  // The status bit is set even without interrupt enable; only the IRQ depends on register 10 bit
  // 1.
  pending_ = true;
  if (regs_[kPinRegister] & kInterruptEnable) irq_.raise();
}

void Codec::setFault(DeviceFault fault) {
  fault_ = fault;
  // A slow fault adds initialising reads on top of any still left.
  initLeft_ += fault.extraPolls();
}

void Codec::raiseInterrupt() {
  pending_ = true;
  irq_.raise();
}

std::uint8_t Codec::readPort(Port port) {
  if (fault_.is(FaultKind::Dead)) return kFloatingByte;
  switch (port - config_.base) {
    case 0:
      return readIndex();
    case 1:
      return readData();
    case 2:
      return pending_ ? 0x01 : 0x00;
    default:
      return 0x00;
  }
}

void Codec::writePort(Port port, std::uint8_t value) {
  if (fault_.is(FaultKind::Dead)) return;
  switch (port - config_.base) {
    case 0:
      writeIndex(value);
      return;
    case 1:
      writeData(value);
      return;
    case 2:
      // Any value written here acknowledges the interrupt.
      pending_ = false;
      irq_.lower();
      return;
    default:
      return;
  }
}

std::uint8_t Codec::readIndex() {
  if (fault_.is(FaultKind::Stuck)) return static_cast<std::uint8_t>(kIndexInit | index_);
  if (initLeft_ > 0) {
    --initLeft_;
    return static_cast<std::uint8_t>(kIndexInit | index_);
  }
  return index_;
}

void Codec::writeIndex(std::uint8_t value) {
  // The old index's MCE bit is compared with the new value, so only the write that clears MCE
  // starts calibration, and only if register 9 bit 3 is set at that moment.
  const bool leavingModeChange = modeChange() && (value & kIndexMce) == 0;
  // Bit 7 is dropped because the init bit is only ever produced on read.
  index_ = static_cast<std::uint8_t>(value & 0x7F);
  if (leavingModeChange && (regs_[kInterfaceRegister] & kAutoCalibrate)) calibrationLeft_ = config_.calibrationReads;
}

std::uint8_t Codec::readData() {
  // Only bits 4-0 pick the register, so the TRD and MCE bits never change the target.
  const std::uint8_t which = index_ & 0x1F;
  if (which == kVersionRegister) {
    return config_.mode2Sticks ? static_cast<std::uint8_t>((config_.version & ~kMode2) | mode2_) : config_.version;
  }
  if (which == kInterfaceRegister && calibrationLeft_ > 0) {
    --calibrationLeft_;
    return static_cast<std::uint8_t>(regs_[which] | kCalibrating);
  }
  return regs_[which];
}

void Codec::writeData(std::uint8_t value) {
  const std::uint8_t which = index_ & 0x1F;
  // Every data write is logged, including register 12 writes that change nothing.
  writes_.push_back({which, value});
  if (which == kVersionRegister) {
    if (config_.mode2Sticks) mode2_ = value & kMode2;
    return;
  }
  // Playback restarts only on a real change of the enable bit, so rewriting register 9 leaves the
  // block count alone.
  const bool wasPlaying = playing();
  regs_[which] = value;
  if (which == kInterfaceRegister && playing() != wasPlaying) startOrStopPlayback();
}

}  // namespace px::hw
