// A board with the controller chip on the bus and the port trace on, plus the trace readers
// the chip tests share.
#pragma once

#include "drivers/tarvohw/boardchip.h"
#include "platform/hw/chip.h"
#include "platform/hw/portbus.h"
#include "platform/core/machine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <utility>
#include <vector>

namespace tarvohw::testing {

using px::hw::ChipModel;
using px::hw::PortAccess;
using px::hw::PortDirection;

// The chip needs no drives: a bare machine is enough.
class ChipBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    px::MachineConfig config;
    config.directory = std::filesystem::temp_directory_path();
    px::machine().reset(config);
    bus().setTracing(true);
  }
  void TearDown() override {
    chip_.reset();
    px::machine().shutdown();
  }

  static px::hw::PortBus& bus() { return px::hw::portBus(); }
  static PortIo io() { return PortIo(bus()); }

  px::hw::ControllerChip& placeChip(ChipModel model, Port configPort, bool wssMode = false) {
    auto regs = px::hw::powerOnChipRegisters(model, 0x530, 0x220, 0x354, 0x330);
    if (wssMode) regs[0] |= 0x80;
    return placeChip(model, configPort, regs);
  }
  px::hw::ControllerChip& placeChip(ChipModel model, Port configPort, const px::hw::ChipRegisters& regs) {
    chip_.reset();
    chip_ = std::make_unique<px::hw::ControllerChip>(bus(), model, configPort, regs);
    return *chip_;
  }
  px::hw::ControllerChip& chip() { return *chip_; }

  static std::vector<PortAccess> writes() {
    std::vector<PortAccess> out;
    for (const auto& a : bus().trace()) {
      if (a.direction == PortDirection::Out) out.push_back(a);
    }
    return out;
  }

  // Every access to P..P+6 other than an unlock write (of either model) directly follows an
  // unlock write.
  static bool everyAccessFollowsUnlock(Port p) {
    const auto& trace = bus().trace();
    bool armed = false;
    for (const auto& a : trace) {
      if (a.port < p || a.port > p + 6u) continue;
      const bool isUnlock = a.direction == PortDirection::Out && a.port == p + 2u &&
                            (a.value == CHIP_UNLOCK_924 || a.value == CHIP_UNLOCK_929) && !armed;
      if (isUnlock) {
        armed = true;
        continue;
      }
      if (!armed) return false;
      armed = false;
    }
    return true;
  }

  // The register writes in order: (register offset, value) of each write to P..P+6 that
  // directly follows an unlock write.
  static std::vector<std::pair<std::uint32_t, std::uint8_t>> registerAccesses(Port p, std::uint8_t unlock) {
    std::vector<std::pair<std::uint32_t, std::uint8_t>> out;
    const auto& trace = bus().trace();
    for (std::size_t i = 1; i < trace.size(); ++i) {
      const auto& prev = trace[i - 1];
      const auto& a = trace[i];
      const bool afterUnlock = prev.direction == PortDirection::Out && prev.port == p + 2u && prev.value == unlock;
      if (afterUnlock && a.direction == PortDirection::Out && a.port >= p && a.port <= p + 6u) {
        out.push_back({a.port - p, static_cast<std::uint8_t>(a.value)});
        ++i;  // this write was the access, not a new unlock
      }
    }
    return out;
  }

  // The values written to one register.
  static std::vector<std::uint8_t> registerWrites(Port p, std::uint8_t unlock, ChipReg reg) {
    std::vector<std::uint8_t> out;
    for (const auto& [offset, value] : registerAccesses(p, unlock)) {
      if (offset == static_cast<std::uint32_t>(reg)) out.push_back(value);
    }
    return out;
  }

 private:
  std::unique_ptr<px::hw::ControllerChip> chip_;
};

}  // namespace tarvohw::testing
