// How the chip code reaches the ports: ring-0 driver code and a DOS program run without a trap
// in between, straight onto the board's bus, on behalf of one VM (0 when no VMM runs).
// Port numbers are computed in 32 bits so that a port past 0xFFFF never wraps to a low port.
#pragma once

#include "platform/hw/portbus.h"

#include <cstdint>

namespace tarvohw {

using Port = px::hw::Port;

class PortIo {
 public:
  explicit PortIo(px::hw::PortBus& bus, px::hw::VmId vm = 0) : bus_(&bus), vm_(vm) {}

  std::uint8_t in8(std::uint32_t port) const { return bus_->in8(port, vm_); }
  void out8(std::uint32_t port, std::uint8_t value) const { bus_->out8(port, value, vm_); }

 private:
  px::hw::PortBus* bus_;
  px::hw::VmId vm_;
};

}  // namespace tarvohw
