// The drivers' fixed records: CardInstance (184 bytes), VmInstanceNode (52) and UartInstance
// (36). They live in the VMM's linear arena and are also API answers, so they are written and
// read field by field at their offsets, little-endian; the C++ structs are never copied as
// bytes.
#pragma once

#include "platform/vmm/vmmtypes.h"

#include <array>
#include <cstdint>
#include <span>

namespace vxd {

using px::vmm::LinearAddr;

namespace card_offsets {
// Byte offsets inside the 184-byte CardInstance record; 16-bit fields sit at even offsets. Some
// ranges between named offsets, such as 0x68 to 0xA1, have no field in CardInstance.
inline constexpr std::uint32_t kFlags = 0x04, kAutoSelBase = 0x06, kIrq = 0x08, kPlaybackDma = 0x09,
                               kCaptureDma = 0x0A, kCodecVersion = 0x0B, kDriverVersion = 0x0C, kAutoSelId = 0x0E,
                               kBufferHandle = 0x10, kBufferPhysical = 0x14, kBufferLinear = 0x18, kBufferBytes = 0x1C,
                               kBufferSelector = 0x20, kOpl3Base = 0x22, kWaveOwner = 0x24, kLoadedVm = 0x28,
                               kIrqHandle = 0x2C, kFmOwner = 0x30, kLastFmOwner = 0x34, kPlaybackDmaHandle = 0x38,
                               kCaptureDmaHandle = 0x3C, kSbBase = 0x40, kCodecBase = 0x42, kCallbackList = 0x44,
                               kCodecClass = 0x4C, kReservedFFFF = 0x4E, kHardwareFlags = 0x52, kDevNode = 0x54,
                               kAutoSelThunks = 0x58, kCodecThunks = 0x5C, kOpl3Thunks = 0x60, kSbThunks = 0x64,
                               kLatchedOpl3Status = 0xA2, kChipConfigPort = 0xAA, kGamePort = 0xAC, kMpuBase = 0xAE,
                               kControlPort = 0xB0, kBoardMode = 0xB4, kSbIrq = 0xB5, kChipUnlock = 0xB6, kChipId = 0xB7;
}  // namespace card_offsets

inline constexpr std::uint32_t kCardInstanceSize = 184;
inline constexpr std::uint32_t kVmInstanceNodeSize = 52;
inline constexpr std::uint32_t kUartInstanceSize = 36;
// chipId is the last byte, at 0xB7 = 183, so it ends exactly at the 184-byte size. Moving a later
// offset past it breaks the build here.
static_assert(card_offsets::kChipId + 1 == kCardInstanceSize);

// Field order follows card_offsets. When stored, driverVersion writes 00 04 at 0x0C, and gamePort
// and mpuBase write FF FF each at 0xAC and 0xAE. The defaulted operator== compares every field,
// which is what the load-after-store round trips check.
struct CardInstance {
  std::uint16_t flags = 0;
  std::uint16_t autoSelBase = 0;
  std::uint8_t irq = 0;
  std::uint8_t playbackDma = 0;
  std::uint8_t captureDma = 0;
  std::uint8_t codecVersion = 0;
  std::uint16_t driverVersion = 0x0400;
  std::uint16_t autoSelId = 0;
  std::uint32_t bufferHandle = 0;
  std::uint32_t bufferPhysical = 0;
  std::uint32_t bufferLinear = 0;
  std::uint32_t bufferBytes = 0;
  std::uint16_t bufferSelector = 0;
  std::uint16_t opl3Base = 0;
  std::uint32_t waveOwner = 0;
  std::uint32_t loadedVm = 0;
  std::uint32_t irqHandle = 0;
  std::uint32_t fmOwner = 0;
  std::uint32_t lastFmOwner = 0;
  std::uint32_t playbackDmaHandle = 0;
  std::uint32_t captureDmaHandle = 0;
  std::uint16_t sbBase = 0;
  std::uint16_t codecBase = 0;
  std::uint32_t callbackList = 0;
  std::uint16_t codecClass = 0;
  std::uint16_t hardwareFlags = 0;
  std::uint32_t devNode = 0;
  std::uint32_t autoSelThunks = 0;
  std::uint32_t codecThunks = 0;
  std::uint32_t opl3Thunks = 0;
  std::uint32_t sbThunks = 0;
  std::uint8_t latchedOpl3Status = 0;
  std::uint16_t chipConfigPort = 0;
  std::uint16_t gamePort = 0xFFFF;
  std::uint16_t mpuBase = 0xFFFF;
  std::uint16_t controlPort = 0;
  std::uint8_t boardMode = 0;
  std::uint8_t sbIrq = 0;
  std::uint8_t chipUnlock = 0;
  std::uint8_t chipId = 0;

  bool operator==(const CardInstance&) const = default;
};

// A 52-byte node. flags is at offset 0 and instance at 4, little-endian, so 0xC1000000 puts 0xC1
// at byte 7. codecRegisters fills bytes 8 to 23 and codecRegister28 lands at byte 36.
struct VmInstanceNode {
  std::uint32_t flags = 0;
  std::uint32_t instance = 0;
  std::array<std::uint8_t, 16> codecRegisters{0x00, 0x00, 0x9F, 0x9F, 0x00, 0x00, 0x3F, 0x3F,
                                              0x4B, 0x00, 0x00, 0x00, 0x40, 0xFC, 0xFF, 0xFF};
  std::uint8_t codecRegister28 = 0x4B;
  std::uint32_t savedDmaCount = 0;
  std::uint32_t savedDmaAddress = 0;
  std::uint16_t savedDmaMode = 0;

  bool operator==(const VmInstanceNode&) const = default;
};

// A 36-byte record. port is at 6, irq at 8, driverVersion at 0x0A (stored as 00 04), flags at 0x0C
// (0x8000 sets byte 0x0D to 0x80), devNode at 0x10 and lastOwner at 0x1C.
struct UartInstance {
  std::uint16_t port = 0;
  std::uint8_t irq = 0xFF;
  std::uint16_t driverVersion = 0x0400;
  std::uint16_t flags = 0;
  std::uint32_t devNode = 0;
  std::uint32_t irqHandle = 0;
  std::uint32_t owner = 0;
  std::uint32_t lastOwner = 0;
  std::uint32_t thunks = 0;

  bool operator==(const UartInstance&) const = default;
};

// The spans have fixed extents, so a buffer of any other length does not convert and is rejected
// at compile time rather than at run time.
void storeRecord(const CardInstance& r, std::span<std::uint8_t, kCardInstanceSize> bytes);
CardInstance loadCardInstance(std::span<const std::uint8_t, kCardInstanceSize> bytes);
void storeRecord(const VmInstanceNode& r, std::span<std::uint8_t, kVmInstanceNodeSize> bytes);
VmInstanceNode loadVmInstanceNode(std::span<const std::uint8_t, kVmInstanceNodeSize> bytes);
void storeRecord(const UartInstance& r, std::span<std::uint8_t, kUartInstanceSize> bytes);
UartInstance loadUartInstance(std::span<const std::uint8_t, kUartInstanceSize> bytes);

// The same through the arena (the address must hold the whole record).
void storeCardInstance(LinearAddr address, const CardInstance& r);
// An arena address that cannot hold the whole record throws std::out_of_range. For example,
// storing 184 bytes at offset 4 of a 184-byte block throws.
CardInstance loadCardInstance(LinearAddr address);
void storeVmInstanceNode(LinearAddr address, const VmInstanceNode& r);
VmInstanceNode loadVmInstanceNode(LinearAddr address);
void storeUartInstance(LinearAddr address, const UartInstance& r);
UartInstance loadUartInstance(LinearAddr address);

}  // namespace vxd
