#include "drivers/vxd/records.h"

#include "platform/vmm/arena.h"

#include <algorithm>
#include <stdexcept>

namespace vxd {

namespace {

void put8(std::span<std::uint8_t> b, std::uint32_t at, std::uint8_t v) { b[at] = v; }
void put16(std::span<std::uint8_t> b, std::uint32_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::span<std::uint8_t> b, std::uint32_t at, std::uint32_t v) {
  for (std::uint32_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint8_t get8(std::span<const std::uint8_t> b, std::uint32_t at) { return b[at]; }
std::uint16_t get16(std::span<const std::uint8_t> b, std::uint32_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t get32(std::span<const std::uint8_t> b, std::uint32_t at) {
  std::uint32_t v = 0;
  for (std::uint32_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
  return v;
}

std::span<std::uint8_t> arenaRecord(LinearAddr address, std::uint32_t size) {
  auto bytes = px::vmm::linearBytes(address, size);
  if (!bytes) throw std::out_of_range("vxd: record outside the arena");
  return *bytes;
}

// VmInstanceNode offsets.
constexpr std::uint32_t kNodeFlags = 0, kNodeInstance = 4, kNodeCodec = 8, kNodeCodec28 = 36, kNodeDmaCount = 40,
                        kNodeDmaAddress = 44, kNodeDmaMode = 48;
// UartInstance offsets.
constexpr std::uint32_t kUartPort = 0x06, kUartIrq = 0x08, kUartVersion = 0x0A, kUartFlags = 0x0C, kUartDevNode = 0x10,
                        kUartIrqHandle = 0x14, kUartOwner = 0x18, kUartLastOwner = 0x1C, kUartThunks = 0x20;
static_assert(kNodeDmaMode + 2 + 2 == kVmInstanceNodeSize);
static_assert(kUartThunks + 4 == kUartInstanceSize);

}  // namespace

void storeRecord(const CardInstance& r, std::span<std::uint8_t, kCardInstanceSize> b) {
  using namespace card_offsets;
  std::fill(b.begin(), b.end(), std::uint8_t{0});
  put16(b, kFlags, r.flags);
  put16(b, kAutoSelBase, r.autoSelBase);
  put8(b, kIrq, r.irq);
  put8(b, kPlaybackDma, r.playbackDma);
  put8(b, kCaptureDma, r.captureDma);
  put8(b, kCodecVersion, r.codecVersion);
  put16(b, kDriverVersion, r.driverVersion);
  put16(b, kAutoSelId, r.autoSelId);
  put32(b, kBufferHandle, r.bufferHandle);
  put32(b, kBufferPhysical, r.bufferPhysical);
  put32(b, kBufferLinear, r.bufferLinear);
  put32(b, kBufferBytes, r.bufferBytes);
  put16(b, kBufferSelector, r.bufferSelector);
  put16(b, kOpl3Base, r.opl3Base);
  put32(b, kWaveOwner, r.waveOwner);
  put32(b, kLoadedVm, r.loadedVm);
  put32(b, kIrqHandle, r.irqHandle);
  put32(b, kFmOwner, r.fmOwner);
  put32(b, kLastFmOwner, r.lastFmOwner);
  put32(b, kPlaybackDmaHandle, r.playbackDmaHandle);
  put32(b, kCaptureDmaHandle, r.captureDmaHandle);
  put16(b, kSbBase, r.sbBase);
  put16(b, kCodecBase, r.codecBase);
  put32(b, kCallbackList, r.callbackList);
  put16(b, kCodecClass, r.codecClass);
  put16(b, kReservedFFFF, 0xFFFF);
  put16(b, kHardwareFlags, r.hardwareFlags);
  put32(b, kDevNode, r.devNode);
  put32(b, kAutoSelThunks, r.autoSelThunks);
  put32(b, kCodecThunks, r.codecThunks);
  put32(b, kOpl3Thunks, r.opl3Thunks);
  put32(b, kSbThunks, r.sbThunks);
  put8(b, kLatchedOpl3Status, r.latchedOpl3Status);
  put16(b, kChipConfigPort, r.chipConfigPort);
  put16(b, kGamePort, r.gamePort);
  put16(b, kMpuBase, r.mpuBase);
  put16(b, kControlPort, r.controlPort);
  put8(b, kBoardMode, r.boardMode);
  put8(b, kSbIrq, r.sbIrq);
  put8(b, kChipUnlock, r.chipUnlock);
  put8(b, kChipId, r.chipId);
}

CardInstance loadCardInstance(std::span<const std::uint8_t, kCardInstanceSize> b) {
  using namespace card_offsets;
  CardInstance r;
  r.flags = get16(b, kFlags);
  r.autoSelBase = get16(b, kAutoSelBase);
  r.irq = get8(b, kIrq);
  r.playbackDma = get8(b, kPlaybackDma);
  r.captureDma = get8(b, kCaptureDma);
  r.codecVersion = get8(b, kCodecVersion);
  r.driverVersion = get16(b, kDriverVersion);
  r.autoSelId = get16(b, kAutoSelId);
  r.bufferHandle = get32(b, kBufferHandle);
  r.bufferPhysical = get32(b, kBufferPhysical);
  r.bufferLinear = get32(b, kBufferLinear);
  r.bufferBytes = get32(b, kBufferBytes);
  r.bufferSelector = get16(b, kBufferSelector);
  r.opl3Base = get16(b, kOpl3Base);
  r.waveOwner = get32(b, kWaveOwner);
  r.loadedVm = get32(b, kLoadedVm);
  r.irqHandle = get32(b, kIrqHandle);
  r.fmOwner = get32(b, kFmOwner);
  r.lastFmOwner = get32(b, kLastFmOwner);
  r.playbackDmaHandle = get32(b, kPlaybackDmaHandle);
  r.captureDmaHandle = get32(b, kCaptureDmaHandle);
  r.sbBase = get16(b, kSbBase);
  r.codecBase = get16(b, kCodecBase);
  r.callbackList = get32(b, kCallbackList);
  r.codecClass = get16(b, kCodecClass);
  r.hardwareFlags = get16(b, kHardwareFlags);
  r.devNode = get32(b, kDevNode);
  r.autoSelThunks = get32(b, kAutoSelThunks);
  r.codecThunks = get32(b, kCodecThunks);
  r.opl3Thunks = get32(b, kOpl3Thunks);
  r.sbThunks = get32(b, kSbThunks);
  r.latchedOpl3Status = get8(b, kLatchedOpl3Status);
  r.chipConfigPort = get16(b, kChipConfigPort);
  r.gamePort = get16(b, kGamePort);
  r.mpuBase = get16(b, kMpuBase);
  r.controlPort = get16(b, kControlPort);
  r.boardMode = get8(b, kBoardMode);
  r.sbIrq = get8(b, kSbIrq);
  r.chipUnlock = get8(b, kChipUnlock);
  r.chipId = get8(b, kChipId);
  return r;
}

void storeRecord(const VmInstanceNode& r, std::span<std::uint8_t, kVmInstanceNodeSize> b) {
  std::fill(b.begin(), b.end(), std::uint8_t{0});
  put32(b, kNodeFlags, r.flags);
  put32(b, kNodeInstance, r.instance);
  std::copy(r.codecRegisters.begin(), r.codecRegisters.end(), b.begin() + kNodeCodec);
  put8(b, kNodeCodec28, r.codecRegister28);
  put32(b, kNodeDmaCount, r.savedDmaCount);
  put32(b, kNodeDmaAddress, r.savedDmaAddress);
  put16(b, kNodeDmaMode, r.savedDmaMode);
}

VmInstanceNode loadVmInstanceNode(std::span<const std::uint8_t, kVmInstanceNodeSize> b) {
  VmInstanceNode r;
  r.flags = get32(b, kNodeFlags);
  r.instance = get32(b, kNodeInstance);
  std::copy_n(b.begin() + kNodeCodec, r.codecRegisters.size(), r.codecRegisters.begin());
  r.codecRegister28 = get8(b, kNodeCodec28);
  r.savedDmaCount = get32(b, kNodeDmaCount);
  r.savedDmaAddress = get32(b, kNodeDmaAddress);
  r.savedDmaMode = get16(b, kNodeDmaMode);
  return r;
}

void storeRecord(const UartInstance& r, std::span<std::uint8_t, kUartInstanceSize> b) {
  std::fill(b.begin(), b.end(), std::uint8_t{0});
  put16(b, kUartPort, r.port);
  put8(b, kUartIrq, r.irq);
  put16(b, kUartVersion, r.driverVersion);
  put16(b, kUartFlags, r.flags);
  put32(b, kUartDevNode, r.devNode);
  put32(b, kUartIrqHandle, r.irqHandle);
  put32(b, kUartOwner, r.owner);
  put32(b, kUartLastOwner, r.lastOwner);
  put32(b, kUartThunks, r.thunks);
}

UartInstance loadUartInstance(std::span<const std::uint8_t, kUartInstanceSize> b) {
  UartInstance r;
  r.port = get16(b, kUartPort);
  r.irq = get8(b, kUartIrq);
  r.driverVersion = get16(b, kUartVersion);
  r.flags = get16(b, kUartFlags);
  r.devNode = get32(b, kUartDevNode);
  r.irqHandle = get32(b, kUartIrqHandle);
  r.owner = get32(b, kUartOwner);
  r.lastOwner = get32(b, kUartLastOwner);
  r.thunks = get32(b, kUartThunks);
  return r;
}

void storeCardInstance(LinearAddr address, const CardInstance& r) {
  storeRecord(r, arenaRecord(address, kCardInstanceSize).first<kCardInstanceSize>());
}
CardInstance loadCardInstance(LinearAddr address) {
  return loadCardInstance(std::span<const std::uint8_t>(arenaRecord(address, kCardInstanceSize)).first<kCardInstanceSize>());
}
void storeVmInstanceNode(LinearAddr address, const VmInstanceNode& r) {
  storeRecord(r, arenaRecord(address, kVmInstanceNodeSize).first<kVmInstanceNodeSize>());
}
VmInstanceNode loadVmInstanceNode(LinearAddr address) {
  return loadVmInstanceNode(std::span<const std::uint8_t>(arenaRecord(address, kVmInstanceNodeSize)).first<kVmInstanceNodeSize>());
}
void storeUartInstance(LinearAddr address, const UartInstance& r) {
  storeRecord(r, arenaRecord(address, kUartInstanceSize).first<kUartInstanceSize>());
}
UartInstance loadUartInstance(LinearAddr address) {
  return loadUartInstance(std::span<const std::uint8_t>(arenaRecord(address, kUartInstanceSize)).first<kUartInstanceSize>());
}

}  // namespace vxd
