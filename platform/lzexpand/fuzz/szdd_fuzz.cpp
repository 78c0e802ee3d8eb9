// libFuzzer entry: any bytes as a compressed file, expanded whole and piece by piece.
#include "platform/lzexpand/szdd.h"

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace px::lz;
  MemoryReader whole_in(std::span<const BYTE>(data, size));
  MemoryWriter out(1u << 20);
  copyExpanded(whole_in, out);

  MemoryReader in(std::span<const BYTE>(data, size));
  SzddHeader header;
  if (readSzddHeader(in, header) == 0 && header.kind == SzddKind::Szdd) {
    SzddExpander expander(in, header.expanded_bytes);
    std::array<BYTE, 333> piece{};
    for (int i = 0; i < 64 && expander.read(piece) > 0; ++i) {
    }
  }
  return 0;
}
