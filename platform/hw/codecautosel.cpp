/*
 * Emulates the AutoSel block: base+0 holds a configuration byte whose fields code an IRQ and a
 * playback DMA channel, and base+3 reads an ID byte built from that byte and the slot settings.
 * Each configuration write is stored and logged, and then the configuration callback runs.
 */
#include "platform/hw/codecautosel.h"

#include <array>

namespace px::hw {

namespace {

constexpr std::uint8_t kTestRequest = 0x40;
constexpr std::uint8_t kLineUsable = 0x40;
constexpr std::uint8_t kRestricted = 0x80;
// Configuration bits 5-3 -> IRQ (0 = none).
constexpr std::array<int, 8> kIrqOfCode{0, 7, 9, 10, 11, 0, 0, 0};
// Configuration bits 1-0 -> playback channel (-1 = none).
constexpr std::array<int, 4> kDmaOfCode{-1, 0, 1, 3};

}  // namespace

AutoSelBlock::AutoSelBlock(PortBus& bus, const Config& config) : config_(config) {
  claim_ = bus.claim(config.base, 4, *this, "autosel");
}

std::optional<int> AutoSelBlock::codedIrq() const {
  const int irq = kIrqOfCode[(configuration_ >> 3) & 0x07];
  if (irq == 0) return std::nullopt;
  return irq;
}

std::optional<int> AutoSelBlock::codedDma() const {
  const int channel = kDmaOfCode[configuration_ & 0x03];
  if (channel < 0) return std::nullopt;
  return channel;
}

std::uint8_t AutoSelBlock::idRegister() const {
  std::uint8_t id = kId;
  const auto irq = codedIrq();
  // Bit 6 is set only when the test bit was written, the code names an IRQ, and that IRQ is
  // drivable; 0x48 codes IRQ 7, so bit 6 is set when 7 is drivable.
  if ((configuration_ & kTestRequest) && irq && config_.drivableIrqs.count(*irq)) id |= kLineUsable;
  if (config_.restrictedSlot) id |= kRestricted;
  return id;
}

std::uint8_t AutoSelBlock::readPort(Port port) {
  if (fault_.is(FaultKind::Dead)) return kFloatingByte;
  switch (port - config_.base) {
    case 0:
      return configuration_;
    case 3:
      return idRegister();
    default:
      return kFloatingByte;
  }
}

void AutoSelBlock::writePort(Port port, std::uint8_t value) {
  // Only the base port takes writes; the ID at base+3 is read-only.
  if (fault_.is(FaultKind::Dead) || port != config_.base) return;
  configuration_ = value;
  writes_.push_back(value);
  if (onConfiguration_) onConfiguration_();
}

}  // namespace px::hw
