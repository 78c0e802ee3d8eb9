// ARJ headers: the main header and the member headers that follow it.
//
//   2  header id 0x60 0xEA (60000)
//   2  basic header size; 0 ends the archive; at most 2600
//   n  basic header
//   4  CRC-32 of the basic header
//   extended headers {u16 size, bytes, u32 CRC} until a size of 0
#pragma once

#include "install/arj/archive_io.h"

#include <cstdint>
#include <optional>
#include <string>

namespace install::arj {

inline constexpr WORD kHeaderId = 0xEA60;
inline constexpr WORD kMaxBasicHeaderBytes = 2600;
inline constexpr std::size_t kFixedFieldsBytes = 30;   // basic header up to "host data"
inline constexpr std::size_t kMaxNameChars = 511;
inline constexpr std::size_t kMaxCommentChars = 2047;
inline constexpr std::uint64_t kHeaderSearchLimitBytes = 500000;
inline constexpr BYTE kOwnHostOs = 2;

inline constexpr BYTE kFlagEncrypted = 0x01;
// A member split across the volumes of a multi-volume archive: this piece goes on in the next
// volume, or began in the previous one. Its sizes and CRC are the piece's own.
inline constexpr BYTE kFlagContinuesInNextVolume = 0x04;
inline constexpr BYTE kFlagStartsInPreviousVolume = 0x08;
inline constexpr BYTE kFlagSlashSeparators = 0x10;

enum class FileType : BYTE { Binary = 0, Text = 1, MainHeader = 2 };

struct ArjHeader {
  // Basic header, in layout order (offsets 0 to 29).
  BYTE first_header_size = 0;      // offset of the file name
  BYTE archiver_version = 0;
  BYTE min_version_to_extract = 0;
  BYTE host_os = 0;
  BYTE flags = 0;
  BYTE method = 0;
  BYTE file_type = 0;
  BYTE reserved = 0;
  DWORD date_time_modified = 0;    // MS-DOS packed form (not applied)
  DWORD compressed_bytes = 0;
  DWORD original_bytes = 0;
  DWORD original_crc = 0;
  WORD entry_name_position = 0;    // offset of the bare name within the file name
  WORD file_access_mode = 0;
  WORD host_data = 0;
  std::string file_name;
  std::string comment;

  std::uint64_t header_offset = 0; // where the header id lies in the archive
  std::uint64_t data_offset = 0;   // where the member's data starts

  std::string bareName() const { return file_name.substr(entry_name_position); }
};

enum class HeaderRead { Header, EndOfArchive, Bad };

// Reads the header at the input's position and skips its extended headers, leaving the
// input at the data. Bad: wrong id, size above 2600, CRC mismatch, the file ending inside,
// fields that do not fit the basic header, a name or comment without its NUL.
HeaderRead readHeader(ArchiveInput& input, ArjHeader& header);

// The position of the first 0x60 0xEA within the first 500,000 bytes whose size is at most
// 2600 and whose basic-header CRC matches; nullopt when there is none.
std::optional<std::uint64_t> findArchiveStart(ArchiveInput& input);

}  // namespace install::arj
