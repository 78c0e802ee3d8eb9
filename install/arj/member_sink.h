// Where decoded blocks of a member go: every block updates the member's CRC-32 and is
// written, binary members as they are, text members from another host OS with bit 7 of
// every byte cleared (the CRC is taken before). With no output (the test command) blocks
// are only checked.
#pragma once

#include "install/arj/archive_io.h"
#include "install/arj/crc32.h"

#include <span>

namespace install::arj {

class MemberSink {
 public:
  MemberSink(MemberOutput* output, bool clear_bit7) : output_(output), clear_bit7_(clear_bit7) {}

  // False when the output refused the bytes.
  bool emit(std::span<const BYTE> block);
  DWORD crc() const { return ~crc_; }

 private:
  MemberOutput* output_;
  bool clear_bit7_;
  DWORD crc_ = kCrcInitial;
};

}  // namespace install::arj
