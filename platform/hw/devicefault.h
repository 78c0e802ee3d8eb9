// Failure modes of the card's devices (failure points "hw.<device>"): a device can be made
// stuck, dead or slow by N polls. What each mode means for a device is said in its header.
#pragma once

#include <cstdint>

namespace px::hw {

enum class FaultKind : std::uint8_t { None, Stuck, Dead, Slow };

struct DeviceFault {
  FaultKind kind = FaultKind::None;
  std::uint32_t polls = 0;  // Slow: extra status polls before the device answers

  static DeviceFault none() { return {}; }
  static DeviceFault stuck() { return {FaultKind::Stuck, 0}; }
  static DeviceFault dead() { return {FaultKind::Dead, 0}; }
  static DeviceFault slow(std::uint32_t polls) { return {FaultKind::Slow, polls}; }

  bool is(FaultKind k) const { return kind == k; }
  std::uint32_t extraPolls() const { return kind == FaultKind::Slow ? polls : 0; }
};

}  // namespace px::hw
