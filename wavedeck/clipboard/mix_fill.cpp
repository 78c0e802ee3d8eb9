// The sample work of Paste Mix and Paste Fill.
#include "wavedeck/clipboard/clipboard.h"

#include "wavedeck/effects/effects.h"
#include "wavedeck/effects/range_frame.h"
#include "wavedeck/store/wave_store.h"

#include <algorithm>
#include <cstring>

namespace wavedeck {

namespace {

// Bytes of a mixing piece: half a transfer block, so 8-bit samples widened fit a block.
constexpr DWORD kMixPieceBytes = 32765;

}  // namespace

// Each sample is halved before the sum, so the result fits 16 bits. Halving truncates toward zero:
// 32767 with 32767 gives 16383 + 16383 = 32766, and -3 with -3 gives -1 + -1 = -2.
void AverageSamples16(std::int16_t* a, const std::int16_t* b, DWORD count) {
  for (DWORD i = 0; i < count; ++i) a[i] = static_cast<std::int16_t>(a[i] / 2 + b[i] / 2);
}

BOOL MixIntoBuffer(UINT buffer, DWORD first, DWORD count, const BYTE* source) {
  const PCMWAVEFORMAT format = WaveBufferFormat(buffer);
  const WORD align = format.wf.nBlockAlign;
  // A zero block align would divide by zero when the piece size is worked out below.
  if (align == 0) return 0;
  const effects_detail::ScratchBlocks blocks;
  if (!blocks.locked() || !OpenWaveBuffer(buffer)) return 0;
  // For 16-bit stereo the align is 4, so each piece is 32765 / 4 = 8191 frames.
  const DWORD pieceFrames = kMixPieceBytes / align;
  BOOL ok = 1;
  while (ok && count > 0) {
    const DWORD k = std::min(pieceFrames, count);
    const DWORD samples = k * format.wf.nChannels;
    ok = ReadFramesAt(buffer, first, k, blocks.bytes(1));
    if (!ok) break;
    // 8-bit frames are widened into blocks 2 and 3, averaged there and narrowed back into block 1.
    // 16-bit frames are averaged in block 1 itself, and its bytes are then written.
    if (format.wBitsPerSample == 8) {
      Pcm8To16(blocks.samples(2), blocks.bytes(1), samples);
      Pcm8To16(blocks.samples(3), source, samples);
      AverageSamples16(blocks.samples(2), blocks.samples(3), samples);
      Pcm16To8(blocks.bytes(1), blocks.samples(2), samples);
    } else {
      // The image's samples need not lie on an even address.
      std::memcpy(blocks.bytes(3), source, static_cast<std::size_t>(k) * align);
      AverageSamples16(blocks.samples(1), blocks.samples(3), samples);
    }
    // A failed write ends the loop with the earlier pieces already changed; pasteOverRange puts
    // the range back from its undo copy.
    ok = WriteFramesAt(buffer, first, k, blocks.bytes(1));
    first += k;
    source += static_cast<std::size_t>(k) * align;
    count -= k;
  }
  CloseWaveBuffer(buffer);
  return ok;
}

// The n source frames are written again and again from first through last, with the final pass cut
// short: 7 frames with n = 3 are written as 3, 3, then 1.
BOOL RepeatFrames(UINT buffer, DWORD first, DWORD last, const BYTE* source, DWORD n) {
  // With no source frames the range could never be filled.
  if (n == 0 || last < first) return 0;
  if (!OpenWaveBuffer(buffer)) return 0;
  BOOL ok = SeekFrames(buffer, first);
  DWORD remaining = last - first + 1;
  while (ok && remaining > 0) {
    const DWORD k = std::min(remaining, n);
    ok = AppendFrames(buffer, k, source);
    remaining -= k;
  }
  CloseWaveBuffer(buffer);
  return ok;
}

}  // namespace wavedeck
