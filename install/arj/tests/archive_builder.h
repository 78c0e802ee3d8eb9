// Hand-built ARJ archives for the tests: a main header, members with chosen header fields and
// data, and the end marker, each header with a correct CRC unless a test spoils it.
#pragma once

#include "install/arj/crc32.h"
#include "install/arj/header.h"

#include <string>
#include <string_view>
#include <vector>

namespace install::arj::testing {

inline std::vector<BYTE> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

struct MemberSpec {
  std::string name = "TEXT.TXT";
  std::vector<BYTE> data;          // the member's data as stored in the archive
  DWORD original_bytes = 0;
  DWORD original_crc = 0;
  BYTE archiver_version = 11;
  BYTE min_version = 1;
  BYTE host_os = kOwnHostOs;
  BYTE flags = 0;
  BYTE method = 0;
  BYTE file_type = 0;
  WORD entry_name_position = 0;
  std::string comment;
};

// A stored member of `content`, with its true size and CRC.
inline MemberSpec storedMember(std::string name, std::vector<BYTE> content) {
  MemberSpec member;
  member.name = std::move(name);
  member.original_bytes = static_cast<DWORD>(content.size());
  member.original_crc = crc32Of(content);
  member.data = std::move(content);
  return member;
}

class ArchiveBuilder {
 public:
  ArchiveBuilder() { addHeader(mainHeader(), {}); }

  ArchiveBuilder& add(const MemberSpec& member) {
    addHeader(memberHeader(member), member.data);
    return *this;
  }
  // The end marker: id and a size of 0.
  std::vector<BYTE> finish() {
    std::vector<BYTE> archive = bytes_;
    archive.insert(archive.end(), {0x60, 0xEA, 0x00, 0x00});
    return archive;
  }

  static void putU16(std::vector<BYTE>& out, WORD value) {
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
  }
  static void putU32(std::vector<BYTE>& out, DWORD value) {
    putU16(out, static_cast<WORD>(value));
    putU16(out, static_cast<WORD>(value >> 16));
  }

 private:
  static std::vector<BYTE> basicHeader(const MemberSpec& m, BYTE file_type) {
    std::vector<BYTE> basic = {30, m.archiver_version, m.min_version, m.host_os, m.flags, m.method, file_type, 0};
    putU32(basic, 0x2A5C6B21);  // a date and time
    putU32(basic, static_cast<DWORD>(m.data.size()));
    putU32(basic, m.original_bytes);
    putU32(basic, m.original_crc);
    putU16(basic, m.entry_name_position);
    putU16(basic, 0x20);
    putU16(basic, 0);
    basic.insert(basic.end(), m.name.begin(), m.name.end());
    basic.push_back(0);
    basic.insert(basic.end(), m.comment.begin(), m.comment.end());
    basic.push_back(0);
    return basic;
  }
  static std::vector<BYTE> mainHeader() {
    MemberSpec main;
    main.name = "TEST.ARJ";
    return basicHeader(main, static_cast<BYTE>(FileType::MainHeader));
  }
  static std::vector<BYTE> memberHeader(const MemberSpec& m) { return basicHeader(m, m.file_type); }

  void addHeader(const std::vector<BYTE>& basic, const std::vector<BYTE>& data) {
    bytes_.insert(bytes_.end(), {0x60, 0xEA});
    putU16(bytes_, static_cast<WORD>(basic.size()));
    bytes_.insert(bytes_.end(), basic.begin(), basic.end());
    putU32(bytes_, crc32Of(basic));
    putU16(bytes_, 0);  // no extended headers
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }

  std::vector<BYTE> bytes_;
};

// Bits most significant first, as the decoders read them.
class BitWriter {
 public:
  void put(unsigned value, unsigned count) {
    for (unsigned i = count; i-- > 0;) {
      current_ = static_cast<BYTE>(current_ << 1 | ((value >> i) & 1));
      if (++held_ == 8) {
        bytes_.push_back(current_);
        held_ = 0;
        current_ = 0;
      }
    }
  }
  std::vector<BYTE> finish() {
    std::vector<BYTE> out = bytes_;
    if (held_ > 0) out.push_back(static_cast<BYTE>(current_ << (8 - held_)));
    return out;
  }

 private:
  std::vector<BYTE> bytes_;
  BYTE current_ = 0;
  unsigned held_ = 0;
};

// Offset of the first member header in an archive made by ArchiveBuilder or arj (no
// extended headers): after the main header, its CRC and its 0 extended size.
inline std::size_t firstMemberOffset(const std::vector<BYTE>& archive) {
  return 4 + (archive[2] | archive[3] << 8) + 4 + 2;
}

// Sets a byte of the first member's basic header and fixes its CRC.
inline void patchFirstMember(std::vector<BYTE>& archive, std::size_t basic_offset, BYTE value) {
  const std::size_t p = firstMemberOffset(archive);
  const std::size_t size = archive[p + 2] | archive[p + 3] << 8;
  archive[p + 4 + basic_offset] = value;
  const DWORD crc = crc32Of(std::span<const BYTE>(archive).subspan(p + 4, size));
  for (int i = 0; i < 4; ++i) archive[p + 4 + size + i] = static_cast<BYTE>(crc >> (8 * i));
}

}  // namespace install::arj::testing
