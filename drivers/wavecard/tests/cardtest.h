// A fresh machine with the sound card on its bus and the port trace on, plus readers of the
// trace that the wavecard tests share.
#pragma once

#include "drivers/tarvohw/portio.h"
#include "platform/core/machine.h"
#include "platform/hw/board.h"
#include "platform/hw/portbus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace wavecard::testing {

using px::hw::PortAccess;
using px::hw::PortDirection;

// (port, value) of one write.
using PortWrite = std::pair<std::uint32_t, std::uint8_t>;

class CardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    px::MachineConfig config;
    config.directory = std::filesystem::temp_directory_path();
    px::machine().reset(config);
    bus().setTracing(true);
  }
  void TearDown() override {
    bus().setTraceObserver(nullptr);
    board_.reset();
    px::machine().shutdown();
  }

  static px::hw::PortBus& bus() { return px::hw::portBus(); }
  static tarvohw::PortIo io() { return tarvohw::PortIo(bus()); }

  px::hw::Board& placeBoard(const px::hw::BoardConfig& config = {}) {
    board_.reset();
    board_ = std::make_unique<px::hw::Board>(bus(), px::hw::irqLines(), config);
    return *board_;
  }
  px::hw::Board& board() { return *board_; }

  // Writes to [first, first + count), in order.
  static std::vector<PortWrite> writesTo(std::uint32_t first, std::uint32_t count) {
    std::vector<PortWrite> out;
    for (const auto& a : bus().trace()) {
      if (a.direction == PortDirection::Out && a.port >= first && a.port < first + count) {
        out.push_back({a.port, static_cast<std::uint8_t>(a.value)});
      }
    }
    return out;
  }
  static std::vector<PortAccess> accessesTo(std::uint32_t first, std::uint32_t count) {
    std::vector<PortAccess> out;
    for (const auto& a : bus().trace()) {
      if (a.port >= first && a.port < first + count) out.push_back(a);
    }
    return out;
  }

 private:
  std::unique_ptr<px::hw::Board> board_;
};

}  // namespace wavecard::testing
