// Cost of one simulated port access: driver poll loops read a status port millions of times.
#include "platform/hw/portbus.h"

#include <benchmark/benchmark.h>

namespace {

using px::hw::Port;
using px::hw::PortBus;

// readPort returns the last value written, starting at 0x7F. It ignores which port it is asked
// about.
struct StatusDevice {
  std::uint8_t status = 0x7F;
  std::uint8_t readPort(Port) { return status; }
  void writePort(Port, std::uint8_t value) { status = value; }
};

void BM_ReadClaimedPort(benchmark::State& state) {
  PortBus bus;
  StatusDevice device;
  // The claim's result is held in a local for the whole benchmark, and the loop reads the one
  // claimed port.
  auto claim = bus.claim(0x22E, 1, device, "status");
  for (auto _ : state) benchmark::DoNotOptimize(bus.in8(0x22E));
}
BENCHMARK(BM_ReadClaimedPort);

void BM_ReadFloatingPort(benchmark::State& state) {
  PortBus bus;
  // Nothing is claimed on this bus, so this times reading an unclaimed port.
  for (auto _ : state) benchmark::DoNotOptimize(bus.in8(0x388));
}
BENCHMARK(BM_ReadFloatingPort);

void BM_WriteClaimedPort(benchmark::State& state) {
  PortBus bus;
  StatusDevice device;
  auto claim = bus.claim(0x22C, 1, device, "command");
  std::uint8_t value = 0;
  // value is a uint8_t, so it wraps from 255 to 0 and the writes never stop.
  for (auto _ : state) bus.out8(0x22C, ++value);
}
BENCHMARK(BM_WriteClaimedPort);

}  // namespace

BENCHMARK_MAIN();
