// Bytes the recorder's tests make and look at: seeded random sample bytes, and what a global
// block holds.
#pragma once

#include "platform/kernel/memory.h"
#include "wavedeck/testsupport/recorder_fixture.h"

#include <random>

namespace wavedeck::testing {

// `count` bytes from a generator seeded with `seed`: the same bytes for the same seed.
inline Bytes RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes out(count);
  for (auto& b : out) b = static_cast<std::uint8_t>(generator());
  return out;
}

// All the bytes of a global block (its whole size); none when it cannot be locked.
inline Bytes GlobalBytes(HGLOBAL block) {
  const auto* p = static_cast<const BYTE*>(GlobalLock(block));
  if (!p) return {};
  Bytes out(p, p + GlobalSize(block));
  GlobalUnlock(block);
  return out;
}

}  // namespace wavedeck::testing
