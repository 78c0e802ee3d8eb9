// The member decoders. Each reads the member's compressed data from the input (standing at
// the data), produces at most the original size into the sink, and counts its bytes on the
// progress ticker.
#pragma once

#include "install/arj/archive_io.h"
#include "install/arj/member_sink.h"
#include "install/arj/progress.h"

namespace install::arj {

enum class DecodeResult {
  Done,
  BadTable,     // a code-length list that does not make a code
  BadData,      // a match reaching before the first byte or beyond the window
  Truncated,    // the compressed data ended before the original size was produced
  WriteFailed,  // the output refused bytes
};

struct MemberData {
  DWORD compressed_bytes = 0;
  DWORD original_bytes = 0;
};

// Method 0: copied in chunks of 4096 bytes, the first one shortened so that later reads start
// at multiples of 4096 in the archive.
DecodeResult decodeStored(ArchiveInput& input, MemberData member, MemberSink& sink, ProgressTicker& ticker);
// Methods 1, 2 and 3: blocks of static Huffman codes over the 26,624-byte window.
DecodeResult decodeStaticHuffman(ArchiveInput& input, MemberData member, MemberSink& sink, ProgressTicker& ticker);
// Method 4: unary-coded lengths and distances over the same window.
DecodeResult decodeFastest(ArchiveInput& input, MemberData member, MemberSink& sink, ProgressTicker& ticker);

}  // namespace install::arj
