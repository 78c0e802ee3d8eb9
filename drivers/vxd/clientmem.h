// A client's memory as the drivers' APIs reach it: a range at segment:offset mapped whole (or
// not at all), and the caller's blocks whose first u32 gives their size. Fields are written
// little-endian into the mapped bytes.
#pragma once

#include "platform/vmm/client.h"
#include "platform/vmm/vmmtypes.h"

#include <cstdint>
#include <optional>
#include <span>

namespace vxd {

// [segment:offset, + length), every byte mapped, or nothing.
std::optional<std::span<std::uint8_t>> clientBytes(px::vmm::VmHandle vm, const px::vmm::ClientRegs& client,
                                                   std::uint16_t segment, std::uint32_t offset, std::uint32_t length);
// The caller's block at ES:BX whose first u32 is its size: the whole declared block when that
// size is 1 to `maxBytes` and every byte maps, or nothing.
std::optional<std::span<std::uint8_t>> sizedBlock(px::vmm::VmHandle vm, const px::vmm::ClientRegs& client,
                                                  std::uint32_t maxBytes);

void put16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value);
void put32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value);
std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t at);

}  // namespace vxd
