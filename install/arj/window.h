// The sliding window of methods 1 to 4: 26,624 bytes, position r starting at 0. When r
// reaches the end the whole window is handed to the sink and r starts again at 0; at the end
// of a member the first r bytes follow. Never more than the member's original size is
// produced, and a match may reach back only to bytes already produced.
#pragma once

#include "install/arj/member_sink.h"
#include "platform/lzexpand/forward_copy.h"

#include <memory>

namespace install::arj {

inline constexpr std::size_t kWindowBytes = 26624;

class Window {
 public:
  Window(MemberSink& sink, DWORD original_bytes);

  // True while more bytes are wanted and the sink takes what it gets.
  bool wantsMore() const { return produced_bytes_ < original_bytes_ && !write_failed_; }
  DWORD produced() const { return produced_bytes_; }
  bool writeFailed() const { return write_failed_; }

  void putLiteral(BYTE value) {
    buffer_[position_] = value;
    ++produced_bytes_;
    if (++position_ == kWindowBytes) flush();
  }
  // Copies `length` bytes starting `distance` + 1 bytes back, byte by byte, so an overlap
  // repeats bytes; cut at the original size. False when the distance reaches before the
  // first byte produced or beyond the window, or when the match runs past the original size
  // (the data holds more than the header says: a damaged member).
  bool copyMatch(unsigned distance, unsigned length) {
    // Most matches reach back within this pass of the window and end before its end.
    if (distance < position_ && length <= original_bytes_ - produced_bytes_ && length < kWindowBytes - position_) {
      BYTE* const out = buffer_.get() + position_;
      px::lz::copyForward(out, out - distance - 1, length);
      position_ += length;
      produced_bytes_ += length;
      return true;
    }
    return copyMatchAnywhere(distance, length);
  }
  // Hands the bytes not yet written to the sink.
  void finish();

 private:
  // Any match: across the window's end, from the previous pass or cut at the original size.
  bool copyMatchAnywhere(unsigned distance, unsigned length);
  void flush();

  MemberSink& sink_;
  DWORD original_bytes_;
  DWORD produced_bytes_ = 0;
  std::size_t position_ = 0;
  bool write_failed_ = false;
  // Not cleared: a match may only reach bytes already produced.
  std::unique_ptr<BYTE[]> buffer_;
};

}  // namespace install::arj
