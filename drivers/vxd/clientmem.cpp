/*
 * Reaches a client's memory for the drivers' APIs: a segment:offset range is mapped whole or
 * refused, sizedBlock maps a block's 4-byte head to learn its size, and the put/get helpers move
 * little-endian fields in the mapped bytes.
 */
#include "drivers/vxd/clientmem.h"

#include "platform/vmm/arena.h"
#include "platform/vmm/selectors.h"

namespace vxd {

std::optional<std::span<std::uint8_t>> clientBytes(px::vmm::VmHandle vm, const px::vmm::ClientRegs& client,
                                                   std::uint16_t segment, std::uint32_t offset, std::uint32_t length) {
  const auto linear = px::vmm::mapFlatRange(vm, client, segment, offset, length);
  if (!linear) return std::nullopt;
  return px::vmm::linearBytes(*linear, length);
}

std::optional<std::span<std::uint8_t>> sizedBlock(px::vmm::VmHandle vm, const px::vmm::ClientRegs& client,
                                                  std::uint32_t maxBytes) {
  // Only the 4-byte head is mapped first, so the size is known before the whole block has to map.
  const auto head = clientBytes(vm, client, client.es, client.bx(), 4);
  if (!head) return std::nullopt;
  const std::uint32_t size = get32(*head, 0);
  if (size < 1 || size > maxBytes) return std::nullopt;
  return clientBytes(vm, client, client.es, client.bx(), size);
}

void put16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  put16(b, at, static_cast<std::uint16_t>(v));
  put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  // Byte 3 is widened before its shift by 24 so that its top bit lands in the unsigned result.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

}  // namespace vxd
