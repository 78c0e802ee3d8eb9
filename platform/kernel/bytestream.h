// Little-endian byte writing and bounds-checked reading for the fixed layouts of resources
// (dialog and menu templates, accelerator tables).
#pragma once

#include "platform/core/types.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace px {

class ByteWriter {
 public:
  void u8(BYTE value) { bytes_.push_back(value); }
  void u16(WORD value) {
    u8(LOBYTE(value));
    u8(HIBYTE(value));
  }
  void i16(short value) { u16(static_cast<WORD>(value)); }
  void u32(DWORD value) {
    u16(static_cast<WORD>(value & 0xFFFF));
    u16(static_cast<WORD>(value >> 16));
  }
  // The characters, then a NUL.
  void string(std::string_view text) {
    for (char c : text) u8(static_cast<BYTE>(c));
    u8(0);
  }
  void bytes(std::span<const BYTE> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

  std::vector<BYTE> take() { return std::move(bytes_); }

 private:
  std::vector<BYTE> bytes_;
};

// Reads never go past the end: a read that would answers 0 (or an empty string) and marks
// the reader failed for good.
class ByteReader {
 public:
  explicit ByteReader(std::span<const BYTE> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return position_ >= bytes_.size(); }
  std::size_t position() const { return position_; }

  BYTE peek() const { return atEnd() ? 0 : bytes_[position_]; }
  BYTE u8() { return has(1) ? bytes_[position_++] : 0; }
  WORD u16() {
    if (!has(2)) return 0;
    const WORD value = static_cast<WORD>(bytes_[position_] | (bytes_[position_ + 1] << 8));
    position_ += 2;
    return value;
  }
  short i16() { return static_cast<short>(u16()); }
  DWORD u32() {
    if (!has(4)) return 0;
    const DWORD low = u16();
    return low | (static_cast<DWORD>(u16()) << 16);
  }
  // Up to the next NUL, which must come before the end.
  std::string string() {
    for (std::size_t end = position_; end < bytes_.size(); ++end) {
      if (bytes_[end] == 0) {
        std::string text(reinterpret_cast<const char*>(bytes_.data() + position_), end - position_);
        position_ = end + 1;
        return text;
      }
    }
    ok_ = false;
    position_ = bytes_.size();
    return {};
  }
  std::vector<BYTE> bytes(std::size_t count) {
    if (!has(count)) return {};
    std::vector<BYTE> data(bytes_.begin() + position_, bytes_.begin() + position_ + count);
    position_ += count;
    return data;
  }

 private:
  bool has(std::size_t count) {
    if (ok_ && count <= bytes_.size() - position_) return true;
    ok_ = false;
    position_ = bytes_.size();
    return false;
  }

  std::span<const BYTE> bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace px
