// wavecard's costly paths side by side with what they are measured against:
// - API 3.4 and 3.5 moving the whole 24 KB DMA buffer, against memcpy of 24 KB;
// - the dead-DSP reset (about 52.7 million status and delay reads) and the dead-CODEC restore
//   (about 4 million readiness reads) in counting mode, against as many bare bus reads;
// - the FM owner's OUTs to the OPL3 data port, against an untrapped VM access with no driver;
//   a refused VM's OUTs, against a trap handler that only passes the access on;
// - one hand-off of the wave part between two DOS VMs on a class-0 CODEC (release, acquire with
//   the CODEC saved and loaded), against as many bare bus reads as it made.
#include "drivers/wavecard/api.h"
#include "drivers/wavecard/boardcontrol.h"
#include "drivers/wavecard/driver.h"
#include "drivers/wavecard/ownership.h"
#include "platform/core/machine.h"
#include "platform/hw/board.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/configmg.h"
#include "platform/vmm/devices.h"
#include "platform/vmm/iotrap.h"
#include "platform/vmm/vms.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace vmm = px::vmm;

constexpr std::uint32_t kBufferBytes = 24 * 1024;

using vmm::dmaChannel;
using vmm::ioRange;
using vmm::irqLine;

// A fresh machine with the card; with `driver` wavecard is loaded and started on it.
class Card {
 public:
  explicit Card(bool driver, std::uint8_t codecVersion = 0x0A) {
    px::MachineConfig config;
    config.directory = std::filesystem::temp_directory_path();
    px::machine().reset(config);
    px::hw::BoardConfig boardConfig;
    boardConfig.codec.version = codecVersion;
    board_ = std::make_unique<px::hw::Board>(px::hw::portBus(), px::hw::irqLines(), boardConfig);
    if (driver) start();
    a_ = *vmm::createDosVm();
    b_ = *vmm::createDosVm();
  }
  ~Card() {
    if (vmm::deviceLoaded("wavecard")) vmm::unloadDevice("wavecard");
    board_.reset();
    px::machine().shutdown();
  }
  px::hw::Board& board() { return *board_; }
  vmm::VmHandle a() const { return a_; }
  vmm::VmHandle b() const { return b_; }

 private:
  void start() {
    vmm::loadDevice(wavecard::wavecard_DDB());
    const vmm::DevNode node = vmm::createDevNode(vmm::BusType_ISA, "Enum\\Root\\TARVO\\0000", "System\\MEDIA\\0000");
    vmm::setAllocatedLogConf(node, {{ioRange(0x530, 8), ioRange(0x220, 16), ioRange(0x388, 4), ioRange(0xF8D, 7),
                                     irqLine(5), irqLine(7), dmaChannel(1), dmaChannel(0)}});
    vmm::ClientRegs regs;
    regs.ebx = node;
    vmm::sendControl("wavecard", vmm::PnP_New_DevNode, regs);
    vmm::configureDevNode(node, vmm::CONFIG_START, 0, 0);
  }

  std::unique_ptr<px::hw::Board> board_;
  vmm::VmHandle a_ = 0;
  vmm::VmHandle b_ = 0;
};

vmm::ClientRegs dmaCopyRegs() {
  vmm::ClientRegs regs;
  regs.es = 0x2000;
  regs.edi = 0;
  regs.ebx = 0;
  regs.ecx = kBufferBytes;
  return regs;
}

void apiCopy(benchmark::State& state, std::uint8_t function) {
  Card card(true);
  const vmm::VmHandle sys = vmm::Get_Sys_VM_Handle();
  vmm::ClientRegs acquire;
  acquire.eax = 0x534;
  acquire.ebx = 1;
  vmm::api(sys, "wavecard", 3, 2, acquire);
  for (auto _ : state) {
    const auto out = vmm::api(sys, "wavecard", 3, function, dmaCopyRegs());
    benchmark::DoNotOptimize(out.eax);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBufferBytes);
}

void BM_ApiWriteDmaBuffer(benchmark::State& state) { apiCopy(state, 4); }
void BM_ApiReadDmaBuffer(benchmark::State& state) { apiCopy(state, 5); }

void BM_Memcpy24K(benchmark::State& state) {
  std::vector<std::uint8_t> from(kBufferBytes, 0x5A);
  std::vector<std::uint8_t> to(kBufferBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBufferBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBufferBytes);
}

void BM_DeadDspReset(benchmark::State& state) {
  Card card(false);
  card.board().sb().setFault(px::hw::DeviceFault::dead());
  auto& bus = px::hw::portBus();
  const tarvohw::PortIo io(bus);
  std::uint64_t reads = 0;
  for (auto _ : state) {
    bus.resetCounters();
    benchmark::DoNotOptimize(wavecard::SB_DSP_Reset(io, 0x220));
    reads = bus.totalReads();
  }
  state.counters["reads"] = static_cast<double>(reads);
}

void BM_DeadCodecRestore(benchmark::State& state) {
  Card card(false, 0x81);
  card.board().codec().setFault(px::hw::DeviceFault::stuck());
  auto& bus = px::hw::portBus();
  const wavecard::CodecTarget codec{tarvohw::PortIo(bus), 0x534, 0};
  const wavecard::CodecImages images;
  std::uint64_t reads = 0;
  for (auto _ : state) {
    bus.resetCounters();
    wavecard::restoreCodecImages(codec, images);
    reads = bus.totalReads();
  }
  state.counters["reads"] = static_cast<double>(reads);
}

// As many ring-0 reads of a cheap port as the path being compared makes.
void BM_BareBusReads(benchmark::State& state) {
  Card card(false);
  auto& bus = px::hw::portBus();
  const auto count = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) {
    for (std::uint64_t i = 0; i < count; ++i) benchmark::DoNotOptimize(bus.in8(0x388));
  }
  state.counters["reads"] = static_cast<double>(count);
}

void BM_OwnerOpl3Outs(benchmark::State& state) {
  Card card(true);
  vmm::vmOut8(card.a(), 0x388, 0x20);  // A owns the FM part from here on
  for (auto _ : state) vmm::vmOut8(card.a(), 0x389, 0x00);
  state.SetItemsProcessed(state.iterations());
}

void BM_UntrappedVmOutsWithoutDriver(benchmark::State& state) {
  Card card(false);
  for (auto _ : state) vmm::vmOut8(card.a(), 0x389, 0x00);
  state.SetItemsProcessed(state.iterations());
}

void BM_RefusedOpl3Outs(benchmark::State& state) {
  Card card(true);
  vmm::vmOut8(card.a(), 0x388, 0x20);
  vmm::vmOut8(card.b(), 0x389, 0x00);  // B is refused and told once
  for (auto _ : state) vmm::vmOut8(card.b(), 0x389, 0x00);
  state.SetItemsProcessed(state.iterations());
}

std::uint32_t passOn(std::uint32_t, vmm::VmHandle vm, std::uint32_t type, vmm::Port port, std::uint32_t out) {
  return vmm::Simulate_IO(vm, type, port, out);
}

void BM_PassOnTrapOuts(benchmark::State& state) {
  Card card(false);
  vmm::Install_IO_Handler(0x389, {&passOn, 0});
  for (auto _ : state) vmm::vmOut8(card.a(), 0x389, 0x00);
  state.SetItemsProcessed(state.iterations());
}

// Release by one DOS VM, acquire by the other: the CODEC's registers saved and loaded.
void BM_WaveHandOffClassZero(benchmark::State& state) {
  Card card(true, 0x81);
  vmm::vmIn8(card.a(), 0x534);
  auto& bus = px::hw::portBus();
  std::uint64_t reads = 0;
  vmm::VmHandle owner = card.a();
  for (auto _ : state) {
    const vmm::VmHandle next = owner == card.a() ? card.b() : card.a();
    bus.resetCounters();
    vmm::ClientRegs regs;
    regs.eax = 0x534;
    regs.ebx = 1;
    vmm::api(owner, "wavecard", 3, 3, regs);
    vmm::api(next, "wavecard", 3, 2, regs);
    reads = bus.totalReads();
    owner = next;
  }
  state.counters["reads"] = static_cast<double>(reads);
}

BENCHMARK(BM_ApiWriteDmaBuffer);
BENCHMARK(BM_ApiReadDmaBuffer);
BENCHMARK(BM_Memcpy24K);
BENCHMARK(BM_DeadDspReset)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeadCodecRestore)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareBusReads)->Arg(52'667'008)->Arg(3'932'190)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OwnerOpl3Outs);
BENCHMARK(BM_UntrappedVmOutsWithoutDriver);
BENCHMARK(BM_RefusedOpl3Outs);
BENCHMARK(BM_PassOnTrapOuts);
// As many bare reads as one hand-off makes, counted on a card of its own first.
void BM_BareBusReadsAsHandOff(benchmark::State& state) {
  std::uint64_t count = 0;
  {
    Card card(true, 0x81);
    vmm::vmIn8(card.a(), 0x534);
    auto& bus = px::hw::portBus();
    bus.resetCounters();
    vmm::ClientRegs regs;
    regs.eax = 0x534;
    regs.ebx = 1;
    vmm::api(card.a(), "wavecard", 3, 3, regs);
    vmm::api(card.b(), "wavecard", 3, 2, regs);
    count = bus.totalReads();
  }
  Card card(false);
  auto& bus = px::hw::portBus();
  for (auto _ : state) {
    for (std::uint64_t i = 0; i < count; ++i) benchmark::DoNotOptimize(bus.in8(0x388));
  }
  state.counters["reads"] = static_cast<double>(count);
}

BENCHMARK(BM_WaveHandOffClassZero);
BENCHMARK(BM_BareBusReadsAsHandOff);

}  // namespace

BENCHMARK_MAIN();
