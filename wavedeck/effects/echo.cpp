// Echo and its presets: delayed, progressively quieter copies of the range added onto the sound
// behind it, into a new buffer long enough for the echoes' tail.
#include "wavedeck/effects/echo.h"
#include "wavedeck/effects/edits.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/effects/range_frame.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/selection/selection.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/undo/undo.h"
#include "wavedeck/wait_cursor.h"

#include <algorithm>
#include <cstring>

namespace wavedeck {

using namespace effects_detail;

namespace {

constexpr std::int32_t kEchoDivisor = 100;

std::int32_t saturate(std::int32_t v, std::int32_t low, std::int32_t high) { return std::clamp(v, low, high); }

// The old buffer's range echoed into d (which already holds the old frames and the echoes'
// tail, so every echo position is a frame of d); false on a failure.
bool addEchoes(UINT old, UINT d, const FrameRange& range, const EchoParams& params, WORD n, std::uint64_t delayFrames) {
  ScratchBlocks blocks;
  if (!blocks.locked()) return false;
  const PCMWAVEFORMAT format = WaveBufferFormat(old);
  const bool sixteenBit = format.wBitsPerSample == 16;
  const bool mono = format.wf.nChannels == 1;
  const DWORD perBlock = RangeBlockFrames(format);
  OpenBufferPair open(old, d);
  if (!open.opened() || !SeekFrames(old, range.first)) return false;
  DWORD remaining = range.frames;
  DWORD pos = range.first;
  while (remaining > 0) {
    const DWORD k = std::min(perBlock, remaining);
    if (!ReadFrames(old, k, blocks.bytes(1))) return false;
    WORD level = params.decay;
    for (WORD j = 1; j <= n; ++j) {
      const auto at = static_cast<DWORD>(pos + j * delayFrames);
      if (!ReadFramesAt(d, at, k, blocks.bytes(2))) return false;
      MixEchoSamples(blocks.bytes(2), kEchoDivisor, blocks.bytes(1), level, k, sixteenBit, mono);
      if (!WriteFramesAt(d, at, k, blocks.bytes(2))) return false;
      level = static_cast<WORD>(level * params.decay / 100);
    }
    remaining -= k;
    pos += k;
  }
  return true;
}

}  // namespace

EchoMemory& RememberedEcho() { return perCopy<EchoMemory>(); }

WORD EchoCount(WORD decay, WORD bound) {
  WORD n = 1;
  for (WORD level = decay; level > bound; level = static_cast<WORD>(level * decay / 100)) ++n;
  return n;
}

namespace {

std::int16_t saturate16(std::int32_t v) { return static_cast<std::int16_t>(saturate(v, -32768, 32767)); }

// The mixing of MixEchoSamples, one loop for each sample form; `divide` is x / divisor
// truncated toward zero.
template <typename Divide>
void mixEcho(BYTE* dst, const BYTE* src, std::int32_t divisor, WORD level, DWORD frames, bool sixteenBit, bool mono,
             Divide divide) {
  if (!sixteenBit) {
    for (DWORD i = 0; i < (mono ? frames : frames * 2); ++i) {
      const std::int32_t v = divide((src[i] - 128) * level) + dst[i] - 128;
      dst[i] = static_cast<BYTE>(saturate(v, -128, 127) + 128);
    }
    return;
  }
  auto* d = reinterpret_cast<std::int16_t*>(dst);
  const auto* s = reinterpret_cast<const std::int16_t*>(src);
  if (mono) {
    for (DWORD i = 0; i < frames; ++i) d[i] = saturate16(d[i] + divide(s[i] * level));
    return;
  }
  // Stereo: the left samples as the mono ones, the right ones as one quotient.
  const std::size_t samples = std::size_t{frames} * 2;
  for (std::size_t i = 0; i < samples; i += 2) d[i] = saturate16(d[i] + divide(s[i] * level));
  for (std::size_t i = 1; i < samples; i += 2) d[i] = saturate16(divide(d[i] * divisor + s[i] * level));
}

}  // namespace

void MixEchoSamples(BYTE* dst, std::int32_t divisor, const BYTE* src, WORD level, DWORD frames, bool sixteenBit,
                    bool mono) {
  // The echoes always divide by 100: that division is left to the compiler as a constant.
  if (divisor == kEchoDivisor) {
    mixEcho(dst, src, divisor, level, frames, sixteenBit, mono, [](std::int32_t x) { return x / kEchoDivisor; });
  } else {
    mixEcho(dst, src, divisor, level, frames, sixteenBit, mono, [divisor](std::int32_t x) { return x / divisor; });
  }
}

BOOL EchoSelection(const EchoParams& params, UINT command) {
  const int index = EffectDocument(AREA_EFFECTS);
  if (index < 0) return 0;
  const Document& doc = document(index);
  const UINT old = doc.buffer;
  const PCMWAVEFORMAT format = WaveBufferFormat(old);
  const FrameRange range = DocumentRange(doc);
  if (range.frames == 0) return 0;
  const WORD n = EchoCount(params.decay, params.bound);
  // A = nSamplesPerSec x delay / 1000, in 64 bits: above 2,147,483 Hz a 2-second delay passes 32.
  const std::uint64_t delayFrames = std::uint64_t{format.wf.nSamplesPerSec} * params.delay / 1000;
  const DWORD frames = WaveBufferFrames(old);
  const std::uint64_t tail = n * delayFrames;
  const std::uint64_t length =
      range.selection ? std::max<std::uint64_t>(frames, range.first + range.frames + tail) : frames + tail;
  WaitCursor wait;
  // A length the store cannot hold is refused there, with its message.
  const UINT d = CreateWaveBuffer(format, length, FALSE);
  if (!d) return 0;
  bool ok = CopyFrames(d, 0, old, 0, frames) != 0;
  if (ok && length > frames) ok = FillSilence(d, frames, static_cast<DWORD>(length - frames)) != 0;
  ok = ok && addEchoes(old, d, range, params, n, delayFrames);
  if (!ok) {
    FreeWaveBuffer(d);
    return 0;
  }
  CommitUndo({.command = command, .document = index, .undoBuffer = old, .newBuffer = d, .used = RememberedEffects()});
  return 1;
}

}  // namespace wavedeck
