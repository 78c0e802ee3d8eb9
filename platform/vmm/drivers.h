// The virtual devices a build carries, as Windows 95 would find them for the card's device
// nodes: each names its descriptor block and which device node of the card it drives. The
// platform knows none of them; the build's program list registers them.
#pragma once

#include "platform/vmm/devices.h"

#include <string>
#include <vector>

namespace px::vmm {

enum class DeviceNodeKind {
  SoundCard,  // the card's main node: AutoSel/CODEC, SB, OPL3, chip port, IRQs 5 and 7, DMA 1 and 0
  MidiPort,   // the MPU-401 node: 0x330 and 0x331, IRQ 9
};

struct DriverRegistration {
  std::string name;  // the device name, as in its descriptor block
  Ddb (*ddb)() = nullptr;
  DeviceNodeKind node = DeviceNodeKind::SoundCard;
};

void registerDriver(const DriverRegistration& driver);
const std::vector<DriverRegistration>& registeredDrivers();

}  // namespace px::vmm
