#include "install/arj/decoders.h"

#include <algorithm>
#include <array>

namespace install::arj {

inline constexpr std::size_t kStoredChunkBytes = 4096;

DecodeResult decodeStored(ArchiveInput& input, MemberData member, MemberSink& sink, ProgressTicker& ticker) {
  std::array<BYTE, kStoredChunkBytes> chunk{};
  DWORD left_bytes = std::min(member.original_bytes, member.compressed_bytes);
  DWORD produced_bytes = 0;
  std::size_t chunk_bytes = kStoredChunkBytes - input.tell() % kStoredChunkBytes;
  DecodeResult result = DecodeResult::Done;
  while (left_bytes > 0) {
    ticker.beforeStep(produced_bytes);
    const std::size_t wanted = std::min<std::size_t>(chunk_bytes, left_bytes);
    chunk_bytes = kStoredChunkBytes;
    const std::size_t got = input.read(std::span<BYTE>(chunk).first(wanted));
    if (got > 0 && !sink.emit(std::span<const BYTE>(chunk).first(got))) {
      result = DecodeResult::WriteFailed;
      break;
    }
    produced_bytes += static_cast<DWORD>(got);
    left_bytes -= static_cast<DWORD>(got);
    if (got < wanted) {
      result = DecodeResult::Truncated;
      break;
    }
  }
  // A stored member is its data: less of it than the header's size is a cut member, more is a
  // damaged header (the bytes beyond the size are never written).
  if (result == DecodeResult::Done && member.original_bytes > member.compressed_bytes) result = DecodeResult::Truncated;
  if (result == DecodeResult::Done && member.original_bytes < member.compressed_bytes) result = DecodeResult::BadData;
  ticker.finishMember(produced_bytes);
  return result;
}

}  // namespace install::arj
