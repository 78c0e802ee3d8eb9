// Convert To: the document's rate, sample size and channel count changed in up to three passes,
// each into a new buffer; the whole previous buffer becomes the undo data.
#include "wavedeck/effects/edits.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/effects/range_frame.h"

#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/undo/undo.h"
#include "wavedeck/wait_cursor.h"

#include <algorithm>
#include <cstring>

namespace wavedeck {

using namespace effects_detail;

namespace {

// A pass that doubles the data (8 to 16 bits, mono to stereo) reads the smaller piece, and one
// that halves it reads the larger; 8-bit mono takes 16382 frames per piece, which widen to 32764
// bytes.
constexpr DWORD kSmallPieceBytes = 16382;
constexpr DWORD kLargePieceBytes = 32765;

// Frames of `src` through `convert` (source block 1 into block 2, k frames) appended to `dest`,
// in pieces of `pieceBytes` / the source's block align.
template <typename Convert>
BOOL convertPieces(UINT dest, UINT src, DWORD pieceBytes, Convert convert) {
  ScratchBlocks blocks;
  if (!blocks.locked()) return 0;
  const PCMWAVEFORMAT format = WaveBufferFormat(src);
  // Only whole frames are taken: 16-bit stereo (align 4) with the larger piece gives 32765 / 4 =
  // 8191 frames.
  const DWORD perPiece = pieceBytes / format.wf.nBlockAlign;
  OpenBufferPair open(src, dest);
  if (!open.opened()) return 0;
  DWORD remaining = WaveBufferFrames(src);
  // Pieces pass through in order until every source frame has been converted; an empty source
  // appends nothing and succeeds.
  while (remaining > 0) {
    const DWORD k = std::min(perPiece, remaining);
    // A failed read or append stops the pass with 0; runPass then frees the partly filled
    // destination.
    if (!ReadFrames(src, k, blocks.bytes(1))) return 0;
    convert(blocks, k, format);
    if (!AppendFrames(dest, k, blocks.bytes(2))) return 0;
    remaining -= k;
  }
  return 1;
}

// A new buffer of `format` and `frames` filled by `pass` from `cur`; 0 on failure (a length
// the store cannot hold is refused with its message).
template <typename Pass>
UINT runPass(const PCMWAVEFORMAT& format, std::uint64_t frames, UINT cur, Pass pass) {
  const UINT r = CreateWaveBuffer(format, frames, FALSE);
  // A buffer that could not be created skips the pass, and one whose pass failed is freed, so the
  // caller only ever sees 0.
  if (r && !pass(r, cur)) {
    FreeWaveBuffer(r);
    return 0;
  }
  return r;
}

}  // namespace

// The format Convert To aims at, kept through perCopy; the dialog sets it and ConvertTo reads it.
PCMWAVEFORMAT& ConvertTarget() { return perCopy<PCMWAVEFORMAT>(); }

// Each mono sample goes to both left and right, so dest must hold 2 x n samples.
void MonoToStereo8(BYTE* dest, const BYTE* src, DWORD n) {
  for (DWORD i = 0; i < n; ++i) dest[2 * i] = dest[2 * i + 1] = src[i];
}

void MonoToStereo16(std::int16_t* dest, const std::int16_t* src, DWORD n) {
  for (DWORD i = 0; i < n; ++i) dest[2 * i] = dest[2 * i + 1] = src[i];
}

void StereoToMono16(std::int16_t* dest, const std::int16_t* src, DWORD n) {
  // Each channel is halved before adding, so the sum stays in 16 bits: 32767 and 32767 give 16383
  // + 16383 = 32766, and -3 and -3 give -1 + -1 = -2.
  for (DWORD i = 0; i < n; ++i) dest[i] = static_cast<std::int16_t>(src[2 * i] / 2 + src[2 * i + 1] / 2);
}

// Resamples by picking frames rather than interpolating: destination frame i copies source frame i
// x ratio, truncated. For 44100 to 22050 the ratio is 2, so frame i takes source frame 2i; for
// 11025 to 22050 the ratio is 0.5, so each source frame is used twice.
BOOL ConvertRate(UINT dest, UINT src) {
  ScratchBlocks blocks;
  if (!blocks.locked()) return 0;
  const PCMWAVEFORMAT from = WaveBufferFormat(src);
  const PCMWAVEFORMAT to = WaveBufferFormat(dest);
  const WORD align = from.wf.nBlockAlign;
  const DWORD sourceFrames = WaveBufferFrames(src);
  const DWORD destFrames = WaveBufferFrames(dest);
  // With no source frame to copy from, only an empty destination counts as success.
  if (sourceFrames == 0) return destFrames == 0;
  // The ratio is kept in single precision; each product is taken in double precision.
  const float ratio = static_cast<float>(static_cast<double>(from.wf.nSamplesPerSec) / to.wf.nSamplesPerSec);
  const DWORD perBlock = kBlockDataBytes / align;
  OpenBufferPair open(src, dest);
  if (!open.opened()) return 0;
  DWORD blockFirst = 0;
  DWORD blockCount = 0;
  DWORD written = 0;
  for (DWORD i = 0; i < destFrames; ++i) {
    // Clamped to the last source frame, since the ratio's rounding can reach past the end.
    const DWORD k = std::min(static_cast<DWORD>(static_cast<double>(i) * ratio), sourceFrames - 1);
    // k never decreases, so the source is read forward only. When the ratio is above 1, whole
    // blocks can be read and skipped until k falls inside one. blockCount starts at 0, so the
    // first frame triggers the first read.
    while (k >= blockFirst + blockCount) {
      blockFirst += blockCount;
      blockCount = std::min(perBlock, sourceFrames - blockFirst);
      if (!ReadFrames(src, blockCount, blocks.bytes(1))) return 0;
    }
    std::memcpy(blocks.bytes(2) + std::size_t{written} * align, blocks.bytes(1) + std::size_t{k - blockFirst} * align,
                align);
    // Output is appended one block of perBlock frames at a time; any remainder is appended after
    // the loop.
    if (++written == perBlock) {
      if (!AppendFrames(dest, written, blocks.bytes(2))) return 0;
      written = 0;
    }
  }
  return written == 0 || AppendFrames(dest, written, blocks.bytes(2));
}

BOOL ConvertBits(UINT dest, UINT src) {
  const PCMWAVEFORMAT from = WaveBufferFormat(src);
  // Only 8 bits is told apart: any other sample size is narrowed to 8.
  const bool widen = from.wBitsPerSample == 8;
  return convertPieces(dest, src, widen ? kSmallPieceBytes : kLargePieceBytes,
                       [widen](const ScratchBlocks& b, DWORD k, const PCMWAVEFORMAT& f) {
                         // The converters work on single samples, so the frame count is multiplied
                         // by the channel count.
                         const DWORD samples = k * f.wf.nChannels;
                         if (widen) {
                           Pcm8To16(b.samples(2), b.bytes(1), samples);
                         } else {
                           Pcm16To8(b.bytes(2), b.samples(1), samples);
                         }
                       });
}

BOOL ConvertChannels(UINT dest, UINT src) {
  const PCMWAVEFORMAT from = WaveBufferFormat(src);
  const bool toStereo = from.wf.nChannels == 1;
  return convertPieces(dest, src, toStereo ? kSmallPieceBytes : kLargePieceBytes,
                       [toStereo](const ScratchBlocks& b, DWORD k, const PCMWAVEFORMAT& f) {
                         const bool sixteen = f.wBitsPerSample == 16;
                         if (toStereo && sixteen) {
                           MonoToStereo16(b.samples(2), b.samples(1), k);
                         } else if (toStereo) {
                           MonoToStereo8(b.bytes(2), b.bytes(1), k);
                         } else if (sixteen) {
                           StereoToMono16(b.samples(2), b.samples(1), k);
                         } else {
                           // 8-bit stereo is averaged in 16 bits: 2k samples are widened into
                           // block 3, mixed into block 4, and the k results narrowed into block 2.
                           Pcm8To16(b.samples(3), b.bytes(1), 2 * k);
                           StereoToMono16(b.samples(4), b.samples(3), k);
                           Pcm16To8(b.bytes(2), b.samples(4), k);
                         }
                       });
}

// Passes run in the order rate, then sample size, then channels, each reading the previous result.
BOOL ConvertTo() {
  const int index = EffectDocument(AREA_EFFECTS);
  if (index < 0) return 0;
  const PCMWAVEFORMAT target = ConvertTarget();
  const UINT original = document(index).buffer;
  PCMWAVEFORMAT f = WaveBufferFormat(original);
  DWORD frames = WaveBufferFrames(original);
  const bool rate = target.wf.nSamplesPerSec != f.wf.nSamplesPerSec;
  const bool bits = target.wBitsPerSample != f.wBitsPerSample;
  const bool channels = target.wf.nChannels != f.wf.nChannels;
  if (!rate && !bits && !channels) {
    // Nothing to convert: the undo state goes, everything else stays.
    SetUndoState(0);
    return 0;
  }
  WaitCursor wait;
  UINT cur = original;
  // Each pass replaces cur; an intermediate buffer is freed once the next pass has read it.
  auto advance = [&](UINT next) {
    // The original is never freed here, since it becomes the undo data; a failed pass (next is 0)
    // still frees the intermediate buffer it read.
    if (cur != original) FreeWaveBuffer(cur);
    cur = next;
    return next != 0;
  };
  bool ok = true;
  if (rate) {
    PCMWAVEFORMAT f1 = f;
    f1.wf.nSamplesPerSec = target.wf.nSamplesPerSec;
    // The average byte rate follows the new rate; block align is unchanged by this pass.
    f1.wf.nAvgBytesPerSec = f1.wf.nSamplesPerSec * f1.wf.nBlockAlign;
    // The frame count is scaled by the rate ratio and truncated: 10000 frames go to 20000 from
    // 22050 to 44100, and to 2500 from 44100 to 11025.
    const auto newFrames = static_cast<std::uint64_t>(static_cast<double>(target.wf.nSamplesPerSec) /
                                                      static_cast<double>(f.wf.nSamplesPerSec) * frames);
    ok = advance(runPass(f1, newFrames, cur, ConvertRate));
    f = f1;
    // Taken from the new buffer, so the later passes use the length it actually holds.
    frames = WaveBufferFrames(cur);
  }
  if (ok && bits) {
    // Only the sample size changes here, so the frame count carries over.
    const PCMWAVEFORMAT f2 = WithSampleLayout(f, f.wf.nChannels, target.wBitsPerSample);
    ok = advance(runPass(f2, frames, cur, ConvertBits));
    f = f2;
  }
  if (ok && channels) {
    // f already has the target sample size, so only the channel count changes.
    ok = advance(runPass(WithSampleLayout(f, target.wf.nChannels, f.wBitsPerSample), frames, cur, ConvertChannels));
  }
  // On failure any intermediate buffer has already been freed, and the document keeps its original
  // buffer.
  if (!ok) return 0;
  // The target's average byte rate is written over whatever the passes set.
  WaveBufferAt(cur)->fmt.wf.nAvgBytesPerSec = target.wf.nAvgBytesPerSec;
  // CommitUndo is given the original as the undo buffer and cur as the new buffer, along with the
  // remembered effect settings.
  CommitUndo({.command = CMD_CONVERT_TO, .document = index, .undoBuffer = original, .newBuffer = cur,
              .used = RememberedEffects()});
  RefreshDocumentView();
  return 1;
}

}  // namespace wavedeck
