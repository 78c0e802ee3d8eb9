// Fade and Pan: a gain that moves linearly over the range, the same for both channels (Fade) or
// separately for the left and the right channel (Pan). They work on the samples as stored.
#include "wavedeck/effects/effects.h"
#include "wavedeck/effects/range_frame.h"

#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/store/wave_store.h"

#include <cstring>
#include <utility>

namespace wavedeck {

using namespace effects_detail;

namespace {

// The gain of frame i of `total`: from `start` toward `end` percent, truncated toward zero.
// The product is taken in 64 bits, so that ranges of any length keep to the line.
std::int32_t gainAt(std::int16_t start, std::int16_t end, DWORD i, DWORD total) {
  return static_cast<std::int32_t>(start + static_cast<std::int64_t>(i) * (end - start) / total);
}

std::int16_t scale16(std::int16_t x, std::int32_t gain) { return static_cast<std::int16_t>(x * gain / 100); }

BYTE scale8(BYTE v, std::int32_t gain) { return static_cast<BYTE>((v - 128) * gain / 100 + 128); }

// Both sides' gains for every frame of the block.
template <typename Gains>
void scaleFrames(BYTE* out, const BYTE* in, DWORD frames, bool mono, bool sixteenBit, Gains gains) {
  const int channels = mono ? 1 : 2;
  for (DWORD j = 0; j < frames; ++j) {
    const auto [left, right] = gains(j);
    for (int c = 0; c < channels; ++c) {
      const std::int32_t gain = c == 0 ? left : right;
      const std::size_t at = std::size_t{j} * channels + c;
      if (sixteenBit) {
        std::int16_t x = 0;
        std::memcpy(&x, in + at * 2, 2);
        const std::int16_t y = scale16(x, gain);
        std::memcpy(out + at * 2, &y, 2);
      } else {
        out[at] = scale8(in[at], gain);
      }
    }
  }
}

}  // namespace

void FadeSamples(BYTE* out, const BYTE* in, DWORD frames, DWORD remaining, DWORD total, bool mono, bool sixteenBit,
                 std::int16_t start, std::int16_t end) {
  const DWORD first = total - remaining;
  scaleFrames(out, in, frames, mono, sixteenBit, [&](DWORD j) {
    const std::int32_t g = gainAt(start, end, first + j, total);
    return std::pair{g, g};
  });
}

void PanSamples(BYTE* out, const BYTE* in, DWORD frames, DWORD first, DWORD total, bool sixteenBit,
                const EffectSettings& pan) {
  scaleFrames(out, in, frames, false, sixteenBit, [&](DWORD j) {
    return std::pair{gainAt(pan.panLeftStart, pan.panLeftEnd, first + j, total),
                     gainAt(pan.panRightStart, pan.panRightEnd, first + j, total)};
  });
}

BOOL FadeSelection(std::int16_t start, std::int16_t end) {
  RangeEffect effect;
  effect.command = CMD_FADE;
  effect.used = RememberedEffects();
  effect.used.fadeStart = start;
  effect.used.fadeEnd = end;
  effect.storedStep = [start, end](BYTE* out, const BYTE* in, DWORD frames, DWORD first, DWORD total,
                                   const PCMWAVEFORMAT& format) {
    FadeSamples(out, in, frames, total - first, total, format.wf.nChannels == 1, format.wBitsPerSample == 16, start,
                end);
  };
  return RunRangeEffect(effect);
}

BOOL PanSelection(const EffectSettings& pan) {
  // Pan has a left and a right channel to work on.
  const Document* doc = currentDocument();
  if (!doc || doc->buffer == 0 || WaveBufferFormat(doc->buffer).wf.nChannels != 2) return 0;
  RangeEffect effect;
  effect.command = CMD_PAN;
  effect.used = RememberedEffects();
  effect.used.panLeftStart = pan.panLeftStart;
  effect.used.panLeftEnd = pan.panLeftEnd;
  effect.used.panRightStart = pan.panRightStart;
  effect.used.panRightEnd = pan.panRightEnd;
  const EffectSettings used = effect.used;
  effect.storedStep = [used](BYTE* out, const BYTE* in, DWORD frames, DWORD first, DWORD total,
                             const PCMWAVEFORMAT& format) {
    PanSamples(out, in, frames, first, total, format.wBitsPerSample == 16, used);
  };
  return RunRangeEffect(effect);
}

}  // namespace wavedeck
