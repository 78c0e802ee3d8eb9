// libFuzzer entry: any bytes as a compressed file, expanded whole and piece by piece; the two
// must give the same bytes (a plain file is copied as it is).
#include "platform/lzexpand/szdd.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace px::lz;

constexpr std::size_t kLimitBytes = 1u << 20;   // what either way expands at most
constexpr std::size_t kPieceBytes = 333;

struct Expanded {
  std::vector<BYTE> bytes;
  bool complete = false;   // the end was reached, not a limit or an error
};

Expanded expandWhole(std::span<const BYTE> data) {
  MemoryReader in(data);
  MemoryWriter out(kLimitBytes);
  const long written = copyExpanded(in, out);
  return Expanded{out.bytes(), written >= 0};
}

// An SZDD file's stream in pieces of 333 bytes; nothing for any other file.
Expanded expandInPieces(std::span<const BYTE> data) {
  Expanded result;
  MemoryReader in(data);
  SzddHeader header;
  if (readSzddHeader(in, header) != 0 || header.kind != SzddKind::Szdd) return result;
  SzddExpander expander(in, header.expanded_bytes);
  std::array<BYTE, kPieceBytes> piece{};
  while (result.bytes.size() < kLimitBytes) {
    const long n = expander.read(piece);
    if (n < 0) return result;
    if (n == 0) {
      result.complete = true;
      return result;
    }
    result.bytes.insert(result.bytes.end(), piece.begin(), piece.begin() + n);
  }
  return result;
}

bool sameWholeAndInPieces(std::span<const BYTE> data) {
  const Expanded whole = expandWhole(data);
  if (probeSzddHeader(data).kind == SzddKind::Plain) {
    return !whole.complete || std::equal(whole.bytes.begin(), whole.bytes.end(), data.begin(), data.end());
  }
  const Expanded pieces = expandInPieces(data);
  if (whole.complete && pieces.complete) return whole.bytes == pieces.bytes;
  // One of them stopped early (the output limit, a read error): they agree as far as both went.
  const std::size_t common = std::min(whole.bytes.size(), pieces.bytes.size());
  return std::equal(whole.bytes.begin(), whole.bytes.begin() + static_cast<std::ptrdiff_t>(common), pieces.bytes.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!sameWholeAndInPieces(std::span<const BYTE>(data, size))) std::abort();
  return 0;
}
