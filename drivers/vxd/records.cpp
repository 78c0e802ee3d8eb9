/*
 * Converts the drivers' records between C++ structs and their little-endian byte images in the
 * arena. Each record type has a table of fields, each naming an offset and a member of one of
 * three widths; storeFields and loadFields walk it, and the store functions zero the whole image
 * first so uncovered bytes read 0. The card record also gets a fixed 0xFFFF word, and the VM node
 * a block of CODEC register bytes copied straight in. The address-taking forms map the record's
 * size and throw when it lies outside the arena.
 */
#include "drivers/vxd/records.h"

#include "platform/vmm/arena.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace vxd {

namespace {

// Lowest byte first: put16 of 0x1234 writes 0x34, then 0x12.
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

// A record that does not map raises std::out_of_range instead of returning.
std::span<std::uint8_t> arenaRecord(LinearAddr address, std::uint32_t size) {
  auto bytes = px::vmm::linearBytes(address, size);
  if (!bytes) throw std::out_of_range("vxd: record outside the arena");
  return *bytes;
}

// One field of a record: its offset and the member it comes from (one of three widths).
template <typename Record>
struct Field {
  // f8, f16 and f32 each set exactly one member pointer, so the walks below touch each field once
  // at its width.
  std::uint32_t offset = 0;
  std::uint8_t Record::*u8 = nullptr;
  std::uint16_t Record::*u16 = nullptr;
  std::uint32_t Record::*u32 = nullptr;
};
template <typename Record>
constexpr Field<Record> f8(std::uint32_t offset, std::uint8_t Record::*m) { return {offset, m, nullptr, nullptr}; }
template <typename Record>
constexpr Field<Record> f16(std::uint32_t offset, std::uint16_t Record::*m) { return {offset, nullptr, m, nullptr}; }
template <typename Record>
constexpr Field<Record> f32(std::uint32_t offset, std::uint32_t Record::*m) { return {offset, nullptr, nullptr, m}; }

template <typename Record, std::size_t N>
void storeFields(const Record& r, const std::array<Field<Record>, N>& fields, std::span<std::uint8_t> b) {
  for (const auto& f : fields) {
    // Fields are written in table order, so where two offsets overlap the later field's bytes
    // remain.
    if (f.u8) put8(b, f.offset, r.*f.u8);
    if (f.u16) put16(b, f.offset, r.*f.u16);
    if (f.u32) put32(b, f.offset, r.*f.u32);
  }
}

template <typename Record, std::size_t N>
void loadFields(Record& r, const std::array<Field<Record>, N>& fields, std::span<const std::uint8_t> b) {
  for (const auto& f : fields) {
    if (f.u8) r.*f.u8 = get8(b, f.offset);
    if (f.u16) r.*f.u16 = get16(b, f.offset);
    if (f.u32) r.*f.u32 = get32(b, f.offset);
  }
}

using C = CardInstance;
namespace co = card_offsets;
// Every entry's offset comes from card_offsets, so the struct's member order need not match the
// byte layout.
constexpr std::array<Field<C>, 40> kCardFields{{
    f16(co::kFlags, &C::flags),
    f16(co::kAutoSelBase, &C::autoSelBase),
    f8(co::kIrq, &C::irq),
    f8(co::kPlaybackDma, &C::playbackDma),
    f8(co::kCaptureDma, &C::captureDma),
    f8(co::kCodecVersion, &C::codecVersion),
    f16(co::kDriverVersion, &C::driverVersion),
    f16(co::kAutoSelId, &C::autoSelId),
    f32(co::kBufferHandle, &C::bufferHandle),
    f32(co::kBufferPhysical, &C::bufferPhysical),
    f32(co::kBufferLinear, &C::bufferLinear),
    f32(co::kBufferBytes, &C::bufferBytes),
    f16(co::kBufferSelector, &C::bufferSelector),
    f16(co::kOpl3Base, &C::opl3Base),
    f32(co::kWaveOwner, &C::waveOwner),
    f32(co::kLoadedVm, &C::loadedVm),
    f32(co::kIrqHandle, &C::irqHandle),
    f32(co::kFmOwner, &C::fmOwner),
    f32(co::kLastFmOwner, &C::lastFmOwner),
    f32(co::kPlaybackDmaHandle, &C::playbackDmaHandle),
    f32(co::kCaptureDmaHandle, &C::captureDmaHandle),
    f16(co::kSbBase, &C::sbBase),
    f16(co::kCodecBase, &C::codecBase),
    f32(co::kCallbackList, &C::callbackList),
    f16(co::kCodecClass, &C::codecClass),
    f16(co::kHardwareFlags, &C::hardwareFlags),
    f32(co::kDevNode, &C::devNode),
    f32(co::kAutoSelThunks, &C::autoSelThunks),
    f32(co::kCodecThunks, &C::codecThunks),
    f32(co::kOpl3Thunks, &C::opl3Thunks),
    f32(co::kSbThunks, &C::sbThunks),
    f8(co::kLatchedOpl3Status, &C::latchedOpl3Status),
    f16(co::kChipConfigPort, &C::chipConfigPort),
    f16(co::kGamePort, &C::gamePort),
    f16(co::kMpuBase, &C::mpuBase),
    f16(co::kControlPort, &C::controlPort),
    f8(co::kBoardMode, &C::boardMode),
    f8(co::kSbIrq, &C::sbIrq),
    f8(co::kChipUnlock, &C::chipUnlock),
    f8(co::kChipId, &C::chipId),
}};

using N = VmInstanceNode;
// The CODEC register image starts at byte 8 and is copied as raw bytes, outside the field table.
constexpr std::uint32_t kNodeCodec = 8;
constexpr std::array<Field<N>, 6> kNodeFields{{
    f32(0, &N::flags),
    f32(4, &N::instance),
    f8(36, &N::codecRegister28),
    f32(40, &N::savedDmaCount),
    f32(44, &N::savedDmaAddress),
    f16(48, &N::savedDmaMode),
}};
// 48 + 2 + 2 pins kVmInstanceNodeSize at 52, so storing a node writes 52 bytes, the last two
// always 0.
static_assert(48 + 2 + 2 == kVmInstanceNodeSize, "saved DMA mode and 2 reserved bytes end the node");

using U = UartInstance;
constexpr std::array<Field<U>, 9> kUartFields{{
    f16(0x06, &U::port),
    f8(0x08, &U::irq),
    f16(0x0A, &U::driverVersion),
    f16(0x0C, &U::flags),
    f32(0x10, &U::devNode),
    f32(0x14, &U::irqHandle),
    f32(0x18, &U::owner),
    f32(0x1C, &U::lastOwner),
    f32(0x20, &U::thunks),
}};
// 0x20 + 4 pins kUartInstanceSize at 36.
static_assert(0x20 + 4 == kUartInstanceSize, "the thunk block ends the record");

}  // namespace

void storeRecord(const CardInstance& r, std::span<std::uint8_t, kCardInstanceSize> b) {
  // Zeroing first makes the gaps between fields 0 in every stored image.
  std::fill(b.begin(), b.end(), std::uint8_t{0});
  storeFields(r, kCardFields, b);
  // The 0xFFFF word is written after the fields, so it wins over any field at the same offset.
  put16(b, card_offsets::kReservedFFFF, 0xFFFF);
}

CardInstance loadCardInstance(std::span<const std::uint8_t, kCardInstanceSize> b) {
  CardInstance r;
  loadFields(r, kCardFields, b);
  return r;
}

void storeRecord(const VmInstanceNode& r, std::span<std::uint8_t, kVmInstanceNodeSize> b) {
  std::fill(b.begin(), b.end(), std::uint8_t{0});
  storeFields(r, kNodeFields, b);
  // The register bytes go in after the fields and overwrite any field bytes in the range they
  // cover from byte 8.
  std::copy(r.codecRegisters.begin(), r.codecRegisters.end(), b.begin() + kNodeCodec);
}

VmInstanceNode loadVmInstanceNode(std::span<const std::uint8_t, kVmInstanceNodeSize> b) {
  VmInstanceNode r;
  loadFields(r, kNodeFields, b);
  // Exactly as many bytes as the struct's array holds are read, starting at byte 8.
  std::copy_n(b.begin() + kNodeCodec, r.codecRegisters.size(), r.codecRegisters.begin());
  return r;
}

void storeRecord(const UartInstance& r, std::span<std::uint8_t, kUartInstanceSize> b) {
  std::fill(b.begin(), b.end(), std::uint8_t{0});
  storeFields(r, kUartFields, b);
}

UartInstance loadUartInstance(std::span<const std::uint8_t, kUartInstanceSize> b) {
  UartInstance r;
  loadFields(r, kUartFields, b);
  return r;
}

void storeCardInstance(LinearAddr address, const CardInstance& r) {
  // first<N>() yields the fixed-extent span that selects the matching storeRecord overload.
  storeRecord(r, arenaRecord(address, kCardInstanceSize).first<kCardInstanceSize>());
}
CardInstance loadCardInstance(LinearAddr address) {
  // The span is viewed as const with a fixed extent so the byte-image overload is called rather
  // than this address form.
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
