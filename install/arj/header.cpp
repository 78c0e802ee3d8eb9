/*
 * Reads ARJ headers from an ArchiveInput and finds where an archive starts inside a larger file.
 * readHeader reads the id and size words, reads the basic header into a 2600-byte stack buffer and
 * checks its CRC-32, parses the 30 fixed bytes and the two NUL-terminated texts, then skips the
 * extended headers so the input is left at the member data. findArchiveStart scans the file in
 * chunks for the id bytes and accepts the first position whose basic header passes the same start
 * and CRC helpers. Any read, size, CRC or layout failure makes readHeader return Bad and
 * findArchiveStart return nullopt.
 */
#include "install/arj/header.h"

#include "install/arj/crc32.h"

#include <algorithm>
#include <array>

namespace install::arj {

namespace {

// Little-endian: bytes 0x34 0x12 give 0x1234. Callers keep offset + 1 inside the span;
// parseBasicHeader checks for 30 bytes before reading offsets up to 29.
WORD readU16(std::span<const BYTE> bytes, std::size_t offset) {
  return static_cast<WORD>(bytes[offset] | bytes[offset + 1] << 8);
}

DWORD readU32(std::span<const BYTE> bytes, std::size_t offset) {
  // Low word first: bytes 78 56 34 12 give 0x12345678.
  return static_cast<DWORD>(readU16(bytes, offset)) | static_cast<DWORD>(readU16(bytes, offset + 2)) << 16;
}

// A short read at end of file counts as failure, and the bytes it did read stay consumed.
bool readExactly(ArchiveInput& input, std::span<BYTE> into) { return input.read(into) == into.size(); }

// The id and size words at the input's position.
struct HeaderStart {
  WORD id = 0;
  WORD basic_bytes = 0;
};

// The input moves 4 bytes on even when the id is wrong; the caller judges the id.
std::optional<HeaderStart> readHeaderStart(ArchiveInput& input) {
  std::array<BYTE, 4> start{};
  if (!readExactly(input, start)) return std::nullopt;
  return HeaderStart{readU16(start, 0), readU16(start, 2)};
}

// Reads the basic header and its CRC; true when the CRC matches.
bool readCheckedBasicHeader(ArchiveInput& input, std::span<BYTE> basic) {
  std::array<BYTE, 4> stored{};
  // The CRC covers only the basic header bytes, not the id and size words, and is stored
  // little-endian right after them.
  if (!readExactly(input, basic) || !readExactly(input, stored)) return false;
  return crc32Of(basic) == readU32(stored, 0);
}

// The NUL-terminated text starting at `offset`, kept up to `max_chars`; nullopt without a NUL.
std::optional<std::string> takeText(std::span<const BYTE> basic, std::size_t& offset, std::size_t max_chars) {
  // An offset equal to the span's size gives an empty range, so find returns end and the text is
  // reported as missing.
  const auto begin = basic.begin() + static_cast<std::ptrdiff_t>(offset);
  const auto nul = std::find(begin, basic.end(), BYTE{0});
  if (nul == basic.end()) return std::nullopt;
  const std::size_t length = static_cast<std::size_t>(nul - begin);
  // The offset skips the whole text and its NUL even when the kept string is cut to max_chars, so
  // the next text starts at the right byte.
  offset += length + 1;
  return std::string(begin, begin + static_cast<std::ptrdiff_t>(std::min(length, max_chars)));
}

void clearBit7(std::string& text) {
  for (char& c : text) c = static_cast<char>(static_cast<BYTE>(c) & 0x7F);
}

bool parseBasicHeader(std::span<const BYTE> basic, ArjHeader& header) {
  // Guards the reads of offsets 0 to 29 below.
  if (basic.size() < kFixedFieldsBytes) return false;
  header.first_header_size = basic[0];
  header.archiver_version = basic[1];
  header.min_version_to_extract = basic[2];
  header.host_os = basic[3];
  header.flags = basic[4];
  header.method = basic[5];
  header.file_type = basic[6];
  header.reserved = basic[7];
  header.date_time_modified = readU32(basic, 8);
  header.compressed_bytes = readU32(basic, 12);
  header.original_bytes = readU32(basic, 16);
  header.original_crc = readU32(basic, 20);
  header.entry_name_position = readU16(basic, 24);
  header.file_access_mode = readU16(basic, 26);
  header.host_data = readU16(basic, 28);
  // The name may start after extra fixed fields (those bytes are skipped) but never past the basic
  // header; with 34 in a 100-byte header the name starts at byte 34.
  if (header.first_header_size < kFixedFieldsBytes || header.first_header_size > basic.size()) return false;

  std::size_t offset = header.first_header_size;
  auto name = takeText(basic, offset, kMaxNameChars);
  if (!name) return false;
  auto comment = takeText(basic, offset, kMaxCommentChars);
  if (!comment) return false;
  header.file_name = std::move(*name);
  header.comment = std::move(*comment);
  // A position equal to the name's length gives an empty bareName; a larger one would make
  // bareName's substr throw.
  if (header.entry_name_position > header.file_name.size()) return false;
  if (header.host_os != kOwnHostOs) {
    clearBit7(header.file_name);
    clearBit7(header.comment);
  }
  return true;
}

bool skipExtendedHeaders(ArchiveInput& input) {
  for (;;) {
    std::array<BYTE, 2> size_word{};
    if (!readExactly(input, size_word)) return false;
    const WORD extended_bytes = readU16(size_word, 0);
    if (extended_bytes == 0) return true;
    // Each extended header is its size word, its bytes and a 4-byte CRC that is skipped without
    // checking; a target beyond the file's size is Bad.
    const std::uint64_t next = input.tell() + extended_bytes + 4;  // the bytes and their CRC
    if (next > input.size() || !input.seek(next)) return false;
  }
}

}  // namespace

HeaderRead readHeader(ArchiveInput& input, ArjHeader& header) {
  // Reset first so no field from an earlier header survives a failed read.
  header = ArjHeader{};
  header.header_offset = input.tell();
  const auto start = readHeaderStart(input);
  if (!start || start->id != kHeaderId) return HeaderRead::Bad;
  // Size 0 is the end marker, but only after the id has matched.
  if (start->basic_bytes == 0) return HeaderRead::EndOfArchive;
  if (start->basic_bytes > kMaxBasicHeaderBytes) return HeaderRead::Bad;

  std::array<BYTE, kMaxBasicHeaderBytes> buffer{};
  const std::span<BYTE> basic = std::span<BYTE>(buffer).first(start->basic_bytes);
  if (!readCheckedBasicHeader(input, basic)) return HeaderRead::Bad;
  if (!parseBasicHeader(basic, header)) return HeaderRead::Bad;
  if (!skipExtendedHeaders(input)) return HeaderRead::Bad;
  header.data_offset = input.tell();
  return HeaderRead::Header;
}

namespace {

bool headerCrcMatchesAt(ArchiveInput& input, std::uint64_t position) {
  if (!input.seek(position)) return false;
  const auto start = readHeaderStart(input);
  if (!start || start->basic_bytes > kMaxBasicHeaderBytes) return false;
  std::array<BYTE, kMaxBasicHeaderBytes> buffer{};
  return readCheckedBasicHeader(input, std::span<BYTE>(buffer).first(start->basic_bytes));
}

}  // namespace

std::optional<std::uint64_t> findArchiveStart(ArchiveInput& input) {
  const std::uint64_t file_bytes = input.size();
  if (file_bytes < 2) return std::nullopt;
  // Candidate positions: 0 .. min(file size - 2, 499999).
  const std::uint64_t last = std::min(file_bytes - 2, kHeaderSearchLimitBytes - 1);
  constexpr std::size_t kChunkBytes = 4096;
  // The extra byte lets a 0x60 in the chunk's last position pair with the first byte of the next
  // chunk.
  std::array<BYTE, kChunkBytes + 1> chunk{};
  for (std::uint64_t base = 0; base <= last; base += kChunkBytes) {
    // headerCrcMatchesAt moves the input, so each chunk seeks back to its own base.
    if (!input.seek(base)) return std::nullopt;
    const std::size_t got = input.read(chunk);
    // Two bytes are needed and the candidate may not pass `last`; a 10-byte file gives last = 8,
    // so i runs 0 to 8.
    for (std::size_t i = 0; i + 1 < got && base + i <= last; ++i) {
      if (chunk[i] != 0x60 || chunk[i + 1] != 0xEA) continue;
      if (headerCrcMatchesAt(input, base + i)) return base + i;
    }
  }
  return std::nullopt;
}

}  // namespace install::arj
