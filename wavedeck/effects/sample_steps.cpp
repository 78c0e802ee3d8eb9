// The per-block steps of Amplify, Inverse, DC Offset and Reverse, and the 8/16-bit converters.
#include "wavedeck/effects/effects.h"

#include <cstring>

namespace wavedeck {

namespace {

constexpr std::int32_t kMax16 = 32767;
constexpr std::int32_t kMin16 = -32768;

DWORD sampleCount(DWORD frames, bool mono) { return mono ? frames : frames * 2; }

}  // namespace

// A ratio of 100 or less cannot overflow, so it needs no limit (0); for a ratio of 200 the limit
// is 16383.
std::int32_t AmplifyLimit(std::int16_t ratio) { return ratio > 100 ? 3276700 / ratio : 0; }

void AmplifySamples(std::int16_t* out, const std::int16_t* in, DWORD frames, bool mono, std::int16_t ratio,
                    std::int32_t limit) {
  const DWORD count = sampleCount(frames, mono);
  for (DWORD i = 0; i < count; ++i) {
    const std::int32_t x = in[i];
    // The product is formed in 32 bits, so it cannot overflow before the clip checks.
    std::int32_t y = x * ratio / 100;
    // With a ratio of 200 an input of 16384 would give 32768, which doesn't fit, so it is clipped
    // to 32767.
    if (limit != 0 && x >= limit) y = kMax16;
    if (limit != 0 && x <= -limit) y = kMin16;
    out[i] = static_cast<std::int16_t>(y);
  }
}

void InvertSamples(std::int16_t* out, const std::int16_t* in, DWORD frames, bool mono) {
  const DWORD count = sampleCount(frames, mono);
  // The negation of -32768 does not fit 16 bits, so that input maps to 32767.
  for (DWORD i = 0; i < count; ++i) out[i] = in[i] == kMin16 ? std::int16_t{kMax16} : static_cast<std::int16_t>(-in[i]);
}

void OffsetSamples(std::int16_t* out, const std::int16_t* in, DWORD frames, bool mono, std::int16_t offset) {
  const DWORD count = sampleCount(frames, mono);
  if (offset >= 0) {
    // Example: an offset of 1000 gives a limit of 31767, and inputs at or above it give 32767.
    const std::int32_t limit = kMax16 - offset;
    for (DWORD i = 0; i < count; ++i)
      out[i] = in[i] >= limit ? std::int16_t{kMax16} : static_cast<std::int16_t>(in[i] + offset);
  } else {
    // Example: an offset of -1000 gives a limit of -31768, and inputs at or below it give -32768.
    const std::int32_t limit = kMin16 - offset;
    for (DWORD i = 0; i < count; ++i)
      out[i] = in[i] > limit ? static_cast<std::int16_t>(in[i] + offset) : std::int16_t{kMin16};
  }
}

void ReverseFrames(BYTE* dest, const BYTE* src, DWORD frames, WORD blockAlign) {
  for (DWORD i = 0; i < frames; ++i) {
    // Whole frames are copied, so the channel order inside each frame is kept.
    std::memcpy(dest + std::size_t{i} * blockAlign, src + std::size_t{frames - 1 - i} * blockAlign, blockAlign);
  }
}

void Pcm8To16(std::int16_t* dest, const BYTE* src, DWORD count) {
  // Flipping the top bit turns unsigned 8-bit into signed: 128 becomes 0, 255 becomes 0x7F00 =
  // 32512, and 0 becomes -32768.
  for (DWORD i = 0; i < count; ++i) dest[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>((src[i] + 128) & 0xFF) << 8);
}

void Pcm16To8(BYTE* dest, const std::int16_t* src, DWORD count) {
  // The reverse mapping: 32512 gives 127 + 128 = 255, and -32768 gives -128 + 128 = 0.
  for (DWORD i = 0; i < count; ++i) dest[i] = static_cast<BYTE>((src[i] >> 8) + 128);
}

}  // namespace wavedeck
