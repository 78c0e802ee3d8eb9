// The copy of a match in a sliding-window (LZ77-family) decoder: bytes taken from earlier
// output, front to back, so that a source overlapping its destination repeats bytes.
#pragma once

#include "platform/core/types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace px::lz {

inline constexpr std::size_t kForwardCopyStepBytes = 8;
inline constexpr std::size_t kForwardCopyHalfStepBytes = 4;

// Copies `length` bytes from `in` to `out` with the result of a copy byte by byte, front to
// back. When the source lies at least eight bytes before the destination, or wholly after it,
// the bytes go in steps of eight (four for fewer than eight bytes), the last step ending at the
// end and overlapping the one before: every step reads only bytes that are already final, and
// the overlap writes bytes again with the values they have.
inline void copyForward(BYTE* out, const BYTE* in, std::size_t length) {
  // Compared as addresses: `in` may lie within a step of its buffer's end, or in another buffer.
  const auto from = reinterpret_cast<std::uintptr_t>(in);
  const auto to = reinterpret_cast<std::uintptr_t>(out);
  const bool steps_read_final_bytes = from + kForwardCopyStepBytes <= to || from >= to + length;
  if (steps_read_final_bytes && length >= kForwardCopyStepBytes) {
    std::size_t done = 0;
    for (; done + kForwardCopyStepBytes <= length; done += kForwardCopyStepBytes) {
      std::memcpy(out + done, in + done, kForwardCopyStepBytes);
    }
    const std::size_t last = length - kForwardCopyStepBytes;
    if (done < length) std::memcpy(out + last, in + last, kForwardCopyStepBytes);
    return;
  }
  if (steps_read_final_bytes && length >= kForwardCopyHalfStepBytes) {
    const std::size_t last = length - kForwardCopyHalfStepBytes;
    std::memcpy(out, in, kForwardCopyHalfStepBytes);
    std::memcpy(out + last, in + last, kForwardCopyHalfStepBytes);
    return;
  }
  while (length-- > 0) *out++ = *in++;
}

}  // namespace px::lz
