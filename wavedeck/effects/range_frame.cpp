#include "wavedeck/effects/range_frame.h"

#include "platform/kernel/memory.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/selection/selection.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/transfer_blocks.h"
#include "wavedeck/undo/undo.h"
#include "wavedeck/wait_cursor.h"

#include <algorithm>
#include <array>

namespace wavedeck::effects_detail {

namespace {

// The source buffer read from its frame 0, the destination written from frame destFirst, the frame
// count and the shared format.
struct Pass {
  UINT source;
  UINT dest;
  DWORD destFirst;
  DWORD frames;
  PCMWAVEFORMAT format;
};

// One block of frames through the effect's step into block 2.
void processBlock(const RangeEffect& effect, const ScratchBlocks& blocks, const Pass& pass, DWORD done, DWORD k) {
  const PCMWAVEFORMAT& format = pass.format;
  // A stored step, when present, takes precedence over the 16-bit step.
  if (effect.storedStep) {
    effect.storedStep(blocks.bytes(2), blocks.bytes(1), k, done, pass.frames, format);
    return;
  }
  const bool mono = format.wf.nChannels == 1;
  if (format.wBitsPerSample == 16) {
    effect.step(blocks.samples(2), blocks.samples(1), k, mono);
    return;
  }
  // The converters work per sample, so the count is frames times channels.
  const DWORD samples = k * format.wf.nChannels;
  // 8-bit data is widened into block 3, processed into block 4, then narrowed into block 2 for
  // writing.
  Pcm8To16(blocks.samples(3), blocks.bytes(1), samples);
  effect.step(blocks.samples(4), blocks.samples(3), k, mono);
  Pcm16To8(blocks.bytes(2), blocks.samples(4), samples);
}

bool runBlocks(const RangeEffect& effect, const Pass& pass) {
  ScratchBlocks blocks;
  // Fails when a device holds the transfer blocks, so nothing is read or written.
  if (!blocks.locked()) return false;
  WaitCursor wait;
  OpenBufferPair open(pass.source, pass.dest);
  if (!open.opened()) return false;
  bool ok = SeekFrames(pass.source, 0) && SeekFrames(pass.dest, pass.destFirst);
  const DWORD perBlock = RangeBlockFrames(pass.format);
  DWORD remaining = pass.frames;
  while (ok && remaining > 0) {
    // Each pass takes at most one block: 2500 frames with 1000 per block run as 1000, 1000 and
    // 500.
    const DWORD k = std::min(perBlock, remaining);
    remaining -= k;
    if (effect.reverse) {
      // The source is read from its end: the destination gets its frames back to front.
      ok = ReadFramesAt(pass.source, remaining, k, blocks.bytes(1));
      if (ok) ReverseFrames(blocks.bytes(2), blocks.bytes(1), k, pass.format.wf.nBlockAlign);
    } else {
      ok = ReadFrames(pass.source, k, blocks.bytes(1));
      // Index of the block's first frame in the range: in the second pass of 2500 frames, 2500 -
      // 500 - 1000 = 1000.
      if (ok) processBlock(effect, blocks, pass, pass.frames - remaining - k, k);
    }
    // Appends follow the earlier seek, so blocks land one after another from destFirst.
    ok = ok && AppendFrames(pass.dest, k, blocks.bytes(2));
  }
  return ok;
}

}  // namespace

DWORD RangeBlockFrames(const PCMWAVEFORMAT& format) {
  // Mono 8-bit gives frames of 1 byte, halved so that the widened 2-byte samples fit; stereo 8-bit
  // gives frames of 2 bytes, quartered.
  const DWORD frames = kBlockDataBytes / format.wf.nBlockAlign;
  if (format.wBitsPerSample == 16) return frames;
  return format.wf.nChannels == 1 ? frames / 2 : frames / 4;
}

PCMWAVEFORMAT WithSampleLayout(PCMWAVEFORMAT format, WORD channels, WORD bits) {
  format.wf.nChannels = channels;
  format.wBitsPerSample = bits;
  // Example: 2 channels of 16 bits give an align of 4, and at 44100 Hz 176400 bytes per second.
  format.wf.nBlockAlign = static_cast<WORD>(channels * (bits / 8));
  format.wf.nAvgBytesPerSec = format.wf.nSamplesPerSec * format.wf.nBlockAlign;
  return format;
}

UINT CopyOfRange(UINT buffer, const FrameRange& range) {
  const UINT copy = CreateWaveBuffer(WaveBufferFormat(buffer), range.frames, FALSE);
  // A copy that fails partway is freed, so callers get either a whole copy or 0.
  if (copy && !CopyFrames(copy, 0, buffer, range.first, range.frames)) {
    FreeWaveBuffer(copy);
    return 0;
  }
  return copy;
}

int EffectDocument(UINT area) {
  const Document* doc = currentDocument();
  // No document, a non-wave document, or no buffer gives -1.
  if (!doc || doc->kind != DOC_WAVE || doc->buffer == 0) return -1;
  if (!EffectTakesFormat(WaveBufferFormat(doc->buffer), area)) return -1;
  if (!DocumentMarksFit(*doc)) return -1;
  return currentDocumentIndex();
}

BOOL RunRangeEffect(const RangeEffect& effect) {
  const int index = EffectDocument(AREA_EFFECTS);
  if (index < 0) return 0;
  const Document& doc = document(index);
  const FrameRange range = DocumentRange(doc);
  // An empty range changes nothing and commits no undo step.
  if (range.frames == 0) return 0;
  const UINT current = doc.buffer;
  const PCMWAVEFORMAT format = WaveBufferFormat(current);
  // With a selection the copy keeps the selected frames and the effect writes back into the
  // document's buffer; without one it reads the buffer and writes the copy.
  const UINT copy = range.selection ? CopyOfRange(current, range) : CreateWaveBuffer(format, range.frames, FALSE);
  if (!copy) return 0;
  const Pass pass = range.selection ? Pass{copy, current, range.first, range.frames, format}
                                    : Pass{current, copy, 0, range.frames, format};
  if (!runBlocks(effect, pass)) {
    // The frames already written go back to what they were.
    if (range.selection) CopyFrames(current, range.first, copy, 0, range.frames);
    FreeWaveBuffer(copy);
    return 0;
  }
  // With a selection the copy of the original frames is the undo data; without one the whole
  // original buffer is, and the copy becomes the document's buffer.
  CommitUndo({.command = effect.command, .document = index, .undoBuffer = range.selection ? copy : current,
              .newBuffer = range.selection ? UINT{0} : copy, .used = effect.used});
  return 1;
}

}  // namespace wavedeck::effects_detail
