/*
 * Parses the 14-byte SZDD header and expands the LZSS stream behind it through SzddExpander, or
 * copies a file without the signature unchanged. readSzddHeader probes the first bytes with
 * probeSzddHeader and rewinds a plain file to offset 0. copyExpanded then picks the plain copy, an
 * error code, or copySzddStream, which pulls ring-sized chunks out of an SzddExpander and writes
 * them. Between read calls the expander keeps the ring, its write position, the current flag byte
 * and any half-delivered match, so callers may ask for any number of bytes at a time. It takes
 * whole flag groups at once when the input buffer and the output room allow, and single items
 * otherwise.
 */
#include "platform/lzexpand/szdd.h"

#include "platform/lzexpand/forward_copy.h"
#include "platform/lzexpand/lzerror.h"

#include <algorithm>
#include <cctype>

namespace px::lz {

namespace {

// Little-endian 32-bit value at `offset`; the caller keeps offset + 4 within the span.
// probeSzddHeader reads at 10 only after checking for at least 14 bytes.
DWORD readU32(std::span<const BYTE> bytes, std::size_t offset) {
  return static_cast<DWORD>(bytes[offset]) | static_cast<DWORD>(bytes[offset + 1]) << 8 |
         static_cast<DWORD>(bytes[offset + 2]) << 16 | static_cast<DWORD>(bytes[offset + 3]) << 24;
}

// Reads until `into` is full or the input ends; the count, or negative on a read error.
long readFully(ByteReader& input, std::span<BYTE> into) {
  std::size_t total = 0;
  // A reader may give fewer bytes than asked, so this loops. A 0 ends early with a short count,
  // which probeSzddHeader then classifies; for example, 10 bytes with the signature become
  // Truncated.
  while (total < into.size()) {
    const long got = input.read(into.subspan(total));
    if (got < 0) return got;
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  return static_cast<long>(total);
}

long copyPlain(ByteReader& input, ByteWriter& output) {
  std::array<BYTE, kInputBufferBytes> chunk{};
  long total = 0;
  for (;;) {
    const long got = input.read(chunk);
    // Every negative read becomes LZERROR_READ. For the 14-byte "not compressed" file, one read
    // gives 14, the next gives 0, and 14 is returned.
    if (got < 0) return LZERROR_READ;
    if (got == 0) return total;
    if (!output.write(std::span<const BYTE>(chunk).first(static_cast<std::size_t>(got)))) return LZERROR_WRITE;
    total += got;
  }
}

long copySzddStream(ByteReader& input, ByteWriter& output, DWORD expanded_bytes) {
  SzddExpander expander(input, expanded_bytes);
  std::array<BYTE, kRingBytes> chunk{};
  long total = 0;
  for (;;) {
    const long got = expander.read(chunk);
    // The expander's own negative code is passed on. It gives 0 at the stated length or where the
    // input ends, so a cut stream returns a short total (8 for the 72-byte header in the API
    // test).
    if (got < 0) return got;
    if (got == 0) return total;
    if (!output.write(std::span<const BYTE>(chunk).first(static_cast<std::size_t>(got)))) return LZERROR_WRITE;
    total += got;
  }
}

}  // namespace

SzddHeader probeSzddHeader(std::span<const BYTE> first_bytes) {
  SzddHeader header;
  // Fewer than 8 bytes, or a mismatch, leaves the default header, whose kind is Plain.
  if (first_bytes.size() < kSzddSignature.size() ||
      !std::equal(kSzddSignature.begin(), kSzddSignature.end(), first_bytes.begin())) {
    return header;  // Plain
  }
  // A file with the signature but a header cut to 10 bytes lands here.
  if (first_bytes.size() < kSzddHeaderBytes) {
    header.kind = SzddKind::Truncated;
    return header;
  }
  header.mode = first_bytes[8];
  header.missing_last_char = first_bytes[9];
  header.expanded_bytes = readU32(first_bytes, 10);
  // The other fields are filled even for UnknownMode.
  header.kind = header.mode == kSzddModeA ? SzddKind::Szdd : SzddKind::UnknownMode;
  return header;
}

long readSzddHeader(ByteReader& input, SzddHeader& header) {
  std::array<BYTE, kSzddHeaderBytes> first{};
  // A short file gives fewer than 14 bytes, and the probe sees only those.
  const long got = readFully(input, first);
  if (got < 0) return LZERROR_READ;
  header = probeSzddHeader(std::span<const BYTE>(first).first(static_cast<std::size_t>(got)));
  // The bytes just consumed belong to a plain file's content, so it goes back to offset 0; a
  // failed seek counts as a read error. An SZDD file stays at offset 14, which SzddExpander
  // requires.
  if (header.kind == SzddKind::Plain && !input.seek(0)) return LZERROR_READ;
  return 0;
}

SzddExpander::SzddExpander(ByteReader& input, DWORD expanded_bytes)
    : input_(input), expanded_bytes_(expanded_bytes) {
  // The constructor relies on restart for the whole initial state.
  restart();
}

void SzddExpander::restart() {
  // Matches that point at ring positions not yet written read 0x20 bytes.
  ring_.fill(kRingFillByte);
  ring_position_ = kRingStartPosition;
  produced_bytes_ = 0;
  flags_ = 0;
  flag_items_left_ = 0;
  match_source_ = 0;
  match_bytes_left_ = 0;
  input_ended_ = false;
  read_failed_ = false;
  in_position_ = 0;
  in_end_ = 0;
}

bool SzddExpander::refill() {
  // End and failure are sticky: once either is set, no further read of the input is made.
  if (input_ended_ || read_failed_) return false;
  const long got = input_.read(in_buffer_);
  if (got < 0) {
    read_failed_ = true;
    return false;
  }
  if (got == 0) {
    input_ended_ = true;
    return false;
  }
  in_position_ = 0;
  in_end_ = static_cast<std::size_t>(got);
  return true;
}

bool SzddExpander::nextInputByte(BYTE& value) {
  // The buffer is refilled only when it is used up; a false here makes the caller stop producing.
  if (in_position_ == in_end_ && !refill()) return false;
  value = in_buffer_[in_position_++];
  return true;
}

std::size_t SzddExpander::expandWholeGroup(BYTE* dest) {
  const BYTE* in = in_buffer_.data() + in_position_;
  BYTE* out = dest;
  std::size_t ring_position = ring_position_;
  // Flag byte and items are read straight from in_buffer_ without bounds checks. This relies on
  // read() having checked for 17 buffered input bytes and 144 bytes of output room.
  unsigned flags = *in++;
  for (unsigned item = 0; item < kItemsPerFlagByte; ++item, flags >>= 1) {
    if ((flags & 1u) != 0) {
      const BYTE value = *in++;
      ring_[ring_position] = value;
      ring_position = (ring_position + 1) & kRingMask;
      *out++ = value;
      continue;
    }
    // A 12-bit ring position: the low 8 bits come from b0 and the high 4 from b1's top nibble; the
    // length is b1's low nibble + 3. The pair F0 F5 gives source 0xFF0 = 4080 and length 8.
    std::size_t source = static_cast<std::size_t>(in[0]) | (static_cast<std::size_t>(in[1] & 0xF0) << 4);
    const unsigned count = (in[1] & 0x0Fu) + kMinMatchBytes;
    in += 2;
    // The match goes into the ring first and then from the ring to the output, so the output
    // always equals what the ring now holds.
    if (source + count <= kRingBytes && ring_position + count <= kRingBytes) {
      // Neither end of the ring is crossed.
      BYTE* const target = ring_.data() + ring_position;
      copyForward(target, ring_.data() + source, count);
      copyForward(out, target, count);
      out += count;
      // The mask takes the position to 0 when it ends exactly at 4096.
      ring_position = (ring_position + count) & kRingMask;
      continue;
    }
    // A range that wraps is copied byte by byte with masked indexes. For example, source 4090 with
    // count 10 reads 4090..4095 and then 0..3.
    for (unsigned i = 0; i < count; ++i) {
      const BYTE value = ring_[source];
      source = (source + 1) & kRingMask;
      ring_[ring_position] = value;
      ring_position = (ring_position + 1) & kRingMask;
      *out++ = value;
    }
  }
  // The local copies are written back only once the whole group is done.
  ring_position_ = ring_position;
  in_position_ = static_cast<std::size_t>(in - in_buffer_.data());
  return static_cast<std::size_t>(out - dest);
}

long SzddExpander::read(std::span<BYTE> out) {
  // After a failure, every call returns LZERROR_READ.
  if (read_failed_) return LZERROR_READ;
  // The read is capped at the stated length. With 72 stated, 68 produced and 16 asked, wanted is
  // 4; at the length it is 0 and read returns 0.
  const std::size_t wanted = std::min<std::size_t>(out.size(), expanded_bytes_ - produced_bytes_);
  BYTE* const dest = out.data();
  std::size_t done = 0;
  while (done < wanted) {
    // A match split over calls goes on from match_source_. A 1-byte read that starts an 8-byte
    // match leaves 7 bytes for the next call.
    if (match_bytes_left_ > 0) {
      const std::size_t count = std::min<std::size_t>(match_bytes_left_, wanted - done);
      for (std::size_t i = 0; i < count; ++i) {
        const BYTE value = ring_[match_source_];
        match_source_ = (match_source_ + 1) & kRingMask;
        ring_[ring_position_] = value;
        ring_position_ = (ring_position_ + 1) & kRingMask;
        dest[done++] = value;
      }
      match_bytes_left_ -= static_cast<unsigned>(count);
      continue;
    }
    // The whole-group path is taken only at a group boundary, with 17 input bytes buffered and 144
    // bytes of room. A 143-byte request therefore always goes item by item.
    if (flag_items_left_ == 0 && in_end_ - in_position_ >= kMaxGroupInputBytes &&
        wanted - done >= kMaxGroupOutputBytes) {
      done += expandWholeGroup(dest + done);
      continue;
    }
    if (flag_items_left_ == 0) {
      BYTE flag_byte = 0;
      // A missing flag byte ends output, possibly short of `wanted`.
      if (!nextInputByte(flag_byte)) break;
      flags_ = flag_byte;
      flag_items_left_ = kItemsPerFlagByte;
    }
    const bool literal = (flags_ & 1u) != 0;
    flags_ >>= 1;
    --flag_items_left_;
    if (literal) {
      BYTE value = 0;
      if (!nextInputByte(value)) break;
      ring_[ring_position_] = value;
      ring_position_ = (ring_position_ + 1) & kRingMask;
      dest[done++] = value;
    } else {
      BYTE b0 = 0;
      BYTE b1 = 0;
      if (!nextInputByte(b0) || !nextInputByte(b1)) break;
      // Only the match is recorded here; its bytes come out at the top of the loop and count
      // against `wanted`.
      match_source_ = static_cast<std::size_t>(b0) | (static_cast<std::size_t>(b1 & 0xF0) << 4);
      match_bytes_left_ = (b1 & 0x0Fu) + kMinMatchBytes;
    }
  }
  // The count feeds both position() and the cap in the next call.
  produced_bytes_ += static_cast<DWORD>(done);
  if (done == 0 && read_failed_) return LZERROR_READ;
  return static_cast<long>(done);
}

long copyExpanded(ByteReader& input, ByteWriter& output) {
  SzddHeader header;
  if (const long status = readSzddHeader(input, header); status < 0) return status;
  switch (header.kind) {
    case SzddKind::Plain:
      return copyPlain(input, output);
    case SzddKind::Truncated:
      // A cut header counts as a read error; a mode other than 'A' gives LZERROR_UNKNOWNALG.
      return LZERROR_READ;
    case SzddKind::UnknownMode:
      return LZERROR_UNKNOWNALG;
    case SzddKind::Szdd:
      break;
  }
  // The reader stands at offset 14 here, after the header.
  return copySzddStream(input, output, header.expanded_bytes);
}

std::string expandedName(std::string_view compressed_name, BYTE missing_last_char) {
  std::string name(compressed_name);
  // Unchanged when no character was stored, when the name is empty, or when it does not end in
  // '_'.
  if (missing_last_char == 0 || name.empty() || name.back() != '_') return name;
  bool lower = false;
  // Scans backwards from the character before '_' for the last letter, stopping at '\\', '/' or
  // ':'. With no letter, `lower` stays false and the result is upper case. "SETUP.EX_" with 'E'
  // finds 'X' and gives "SETUP.EXE"; "setup.ex_" gives "setup.exe".
  for (std::size_t i = name.size() - 1; i-- > 0;) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '\\' || c == '/' || c == ':') break;
    if (std::isalpha(c)) {
      lower = std::islower(c) != 0;
      break;
    }
  }
  const int restored = lower ? std::tolower(missing_last_char) : std::toupper(missing_last_char);
  name.back() = static_cast<char>(restored);
  return name;
}

}  // namespace px::lz
