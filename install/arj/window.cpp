/*
 * Holds the slow paths of the sliding window: flushing a full or final window to the sink, and
 * copying the matches that the inline fast path in the header turns down.
 */
#include "install/arj/window.h"

#include <algorithm>
#include <cstring>

namespace install::arj {

Window::Window(MemberSink& sink, DWORD original_bytes)
    : sink_(sink), original_bytes_(original_bytes), buffer_(std::make_unique_for_overwrite<BYTE[]>(kWindowBytes)) {}

void Window::flush() {
  // A failed emit is only remembered, never returned; wantsMore then turns false so the decoder
  // stops, and the window is reused either way.
  if (!sink_.emit(std::span<const BYTE>(buffer_.get(), position_))) write_failed_ = true;
  position_ = 0;
}

void Window::finish() {
  if (position_ > 0) flush();
}

bool Window::copyMatchAnywhere(unsigned distance, unsigned length) {
  // A distance at or past the bytes produced would read before the first byte, and the buffer is
  // never cleared.
  if (distance >= produced_bytes_ || distance >= kWindowBytes) return false;
  // Measured before the cut: the cut bytes are still copied, yet the call answers false.
  const bool runs_past_the_end = length > original_bytes_ - produced_bytes_;
  length = std::min<DWORD>(length, original_bytes_ - produced_bytes_);
  // The source wraps to the window's end, e.g. position 3, distance 5 gives 3 + 26624 - 6 = 26621.
  std::size_t source = position_ >= distance + 1 ? position_ - distance - 1 : position_ + kWindowBytes - distance - 1;
  produced_bytes_ += length;
  BYTE* const data = buffer_.get();
  if (source + length <= kWindowBytes && position_ + length < kWindowBytes) {
    // memcpy only when source and destination do not overlap; otherwise byte by byte, so an
    // overlap repeats bytes.
    const bool apart = source + length <= position_ || position_ + length <= source;
    if (apart) {
      std::memcpy(data + position_, data + source, length);
    } else {
      for (unsigned i = 0; i < length; ++i) data[position_ + i] = data[source + i];
    }
    position_ += length;
    return !runs_past_the_end;
  }
  // Crosses the window's end, so both indexes wrap one byte at a time and a full window is flushed
  // mid-copy.
  while (length-- > 0) {
    data[position_] = data[source];
    if (++source == kWindowBytes) source = 0;
    if (++position_ == kWindowBytes) flush();
  }
  return !runs_past_the_end;
}

}  // namespace install::arj
