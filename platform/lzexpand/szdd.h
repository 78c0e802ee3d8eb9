// SZDD ("compress -r" / COMPRESS.EXE) files: the 14-byte header and the LZSS expander.
//
//   offset size
//   0      8    53 5A 44 44 88 F0 27 33   ("SZDD" and the signature)
//   8      1    0x41 'A'                   compression mode
//   9      1    last character of the original name, or 0
//   10     4    u32 expanded length
//   14     rest LZSS stream
//
// Stream: a 4096-byte ring filled with 0x20, write position 4096 - 16. A flag byte gives
// eight items, least significant bit first: 1 = a literal byte; 0 = a pair b0 b1 naming a
// match at ring position b0 | (b1 & 0xF0) << 4 of length (b1 & 0x0F) + 3, copied byte by
// byte. Output stops at the stated length, or earlier where the input ends.
#pragma once

#include "platform/lzexpand/byte_stream.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace px::lz {

inline constexpr std::array<BYTE, 8> kSzddSignature{0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33};
inline constexpr std::size_t kSzddHeaderBytes = 14;
inline constexpr BYTE kSzddModeA = 0x41;
inline constexpr std::size_t kRingBytes = 4096;
inline constexpr std::size_t kRingMask = kRingBytes - 1;
inline constexpr std::size_t kRingStartPosition = kRingBytes - 16;
inline constexpr BYTE kRingFillByte = 0x20;
inline constexpr unsigned kMinMatchBytes = 3;
inline constexpr std::size_t kInputBufferBytes = 4096;
inline constexpr unsigned kItemsPerFlagByte = 8;
inline constexpr unsigned kMaxMatchBytes = 0x0F + kMinMatchBytes;
// A flag byte and its eight items take at most 17 input bytes and give at most 144 bytes.
inline constexpr std::size_t kMaxGroupInputBytes = 1 + 2 * kItemsPerFlagByte;
inline constexpr std::size_t kMaxGroupOutputBytes = kMaxMatchBytes * kItemsPerFlagByte;

enum class SzddKind {
  Plain,      // no signature: the file is copied as it is
  Szdd,       // a complete header in mode 'A'
  Truncated,  // the signature, but fewer than 14 bytes
  UnknownMode // the signature and a mode other than 'A'
};

struct SzddHeader {
  SzddKind kind = SzddKind::Plain;
  BYTE mode = 0;
  BYTE missing_last_char = 0;
  DWORD expanded_bytes = 0;
};

// Reads the header from the first bytes of a file (any number of them).
SzddHeader probeSzddHeader(std::span<const BYTE> first_bytes);

// Reads the header from the start of `input`, leaving it after the header for an SZDD file
// and back at offset 0 for a plain one. A negative LZERROR_* on a read error.
long readSzddHeader(ByteReader& input, SzddHeader& header);

// Pulls expanded bytes out of an LZSS stream, as many as the caller asks for at a time.
// The reader must stand at the start of the stream (offset 14).
class SzddExpander {
 public:
  SzddExpander(ByteReader& input, DWORD expanded_bytes);

  // Up to `out.size()` expanded bytes; 0 at the end; LZERROR_READ on a read error.
  long read(std::span<BYTE> out);
  // Bytes handed out so far.
  DWORD position() const { return produced_bytes_; }
  // Starts again from the beginning of the stream; the caller seeks the reader to 14 first.
  void restart();

 private:
  // Expands a flag byte and its eight items into `dest` without a check per item: the caller
  // makes sure the input buffer holds kMaxGroupInputBytes and `dest` has room for
  // kMaxGroupOutputBytes. The bytes given.
  std::size_t expandWholeGroup(BYTE* dest);
  bool nextInputByte(BYTE& value);
  bool refill();

  ByteReader& input_;
  DWORD expanded_bytes_ = 0;
  DWORD produced_bytes_ = 0;
  std::array<BYTE, kRingBytes> ring_{};
  std::size_t ring_position_ = kRingStartPosition;
  unsigned flags_ = 0;             // the current flag byte, shifted as items are taken
  unsigned flag_items_left_ = 0;
  std::size_t match_source_ = 0;   // ring position of the next byte of a pending match
  unsigned match_bytes_left_ = 0;
  bool input_ended_ = false;
  bool read_failed_ = false;
  std::array<BYTE, kInputBufferBytes> in_buffer_{};
  std::size_t in_position_ = 0;
  std::size_t in_end_ = 0;
};

// Expands an SZDD file, or copies any other file unchanged. The number of bytes written, or
// a negative LZERROR_* (read error, unknown mode, truncated header, write error).
long copyExpanded(ByteReader& input, ByteWriter& output);

// The original name of a compressed file: a name ending in "_" gets the stored last
// character back, in the case of the name's last letter before it. Other names stay.
std::string expandedName(std::string_view compressed_name, BYTE missing_last_char);

}  // namespace px::lz
