// Port I/O from a VM: straight to the bus (an untrapped port) and through a trap handler that
// passes the access on, in operations per second, so the drivers' polling loops stay cheap.
#include "platform/core/machine.h"
#include "platform/hw/portbus.h"
#include "platform/vmm/iotrap.h"
#include "platform/vmm/vms.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// A one-register device: every port reads back the last byte written, starting at 0x80.
struct Status {
  std::uint8_t value = 0x80;
  std::uint8_t readPort(px::hw::Port) { return value; }
  void writePort(px::hw::Port, std::uint8_t v) { value = v; }
};

// A trap handler that does no work of its own and forwards its arguments to Simulate_IO, so the
// trap benchmark measures only the cost of the trap path.
std::uint32_t passOn(std::uint32_t, px::vmm::VmHandle vm, std::uint32_t type, px::vmm::Port port, std::uint32_t out) {
  return px::vmm::Simulate_IO(vm, type, port, out);
}

class Board {
 public:
  // Resets the machine with its directory set to the temp folder, claims four ports from 0x388 for
  // status_, then creates one DOS VM.
  Board() {
    px::MachineConfig config;
    config.directory = std::filesystem::temp_directory_path();
    px::machine().reset(config);
    claim_ = px::hw::portBus().claim(0x388, 4, status_, "status");
    vm_ = *px::vmm::createDosVm();
  }
  ~Board() {
    // The claim is released before shutdown, while the port bus it belongs to still exists.
    claim_.release();
    px::machine().shutdown();
  }
  px::vmm::VmHandle vm() const { return vm_; }

 private:
  // Declared before claim_ so that it is destroyed after the claim that refers to it.
  Status status_;
  px::hw::PortClaim claim_;
  px::vmm::VmHandle vm_ = 0;
};

void BM_VmReadThroughBus(benchmark::State& state) {
  Board board;
  for (auto _ : state) benchmark::DoNotOptimize(px::vmm::vmIn8(board.vm(), 0x388));
  state.SetItemsProcessed(state.iterations());
}

void BM_VmReadThroughTrap(benchmark::State& state) {
  Board board;
  // Installed after Board has reset the machine, so VM reads of 0x388 go through passOn rather
  // than straight to the bus.
  px::vmm::Install_IO_Handler(0x388, {&passOn, 0});
  for (auto _ : state) benchmark::DoNotOptimize(px::vmm::vmIn8(board.vm(), 0x388));
  state.SetItemsProcessed(state.iterations());
}

void BM_RingZeroReadOnBus(benchmark::State& state) {
  Board board;
  auto& bus = px::hw::portBus();
  // Reads the bus directly, with no VM or trap lookup, as the baseline for the other two.
  for (auto _ : state) benchmark::DoNotOptimize(bus.in8(0x388));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_VmReadThroughBus);
BENCHMARK(BM_VmReadThroughTrap);
BENCHMARK(BM_RingZeroReadOnBus);

}  // namespace

BENCHMARK_MAIN();
