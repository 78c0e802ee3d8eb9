// Speed and Pitch: the range is cut into segments of a hundred-and-twentieth of a second, and one
// segment in every few is dropped (shorter) or written twice (longer), with a short linear
// cross-fade where the cut makes a jump. Pitch first drops or repeats single frames and then
// brings the length back with the same splice.
#include "wavedeck/effects/speed_pitch.h"
#include "wavedeck/effects/edits.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/effects/range_frame.h"

#include "platform/common/common.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/selection/selection.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/undo/undo.h"
#include "wavedeck/wait_cursor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace wavedeck {

using namespace effects_detail;

namespace {

// What the splice needs of the format.
struct Geometry {
  DWORD segment;    // S: frames of a segment
  DWORD crossFade;  // X: frames of a blend
  WORD align;
  WORD channels;
  bool sixteenBit;

  std::size_t bytes(DWORD frames) const { return std::size_t{frames} * align; }
  // Frames a transfer block holds.
  DWORD blockFrames() const { return kBlockDataBytes / align; }
  // The splice moves whole segments through the transfer blocks: a segment longer than a block
  // (16-bit stereo from 1,965,960 Hz, 8-bit mono from 7,863,720 Hz) cannot be spliced. A blend
  // (X is about S / 9) then always fits blocks 3 and 4 as 16-bit samples too.
  bool segmentFits() const { return segment > 0 && segment <= blockFrames(); }
  // P: input block frames, whole cycles of w segments, (((65530 / nBlockAlign) / S) / w) x S x w;
  // at least one cycle. Where one cycle is longer than a transfer block (16-bit stereo from
  // 196,680 Hz for cycles of ten segments) the block of one cycle is read in pieces.
  DWORD inputBlock(DWORD w) const { return std::max<DWORD>(1, (blockFrames() / segment) / w) * segment * w; }
  // The frames read at a time: an input block of P frames whole when a transfer block holds it,
  // else as many whole segments as it holds (at least one).
  DWORD readPiece(DWORD p) const { return std::min(p, (blockFrames() / segment) * segment); }
};

// S = nSamplesPerSec / 120, X = nSamplesPerSec x 10 / 11025 (its product in 64 bits).
Geometry geometryOf(const PCMWAVEFORMAT& f) {
  return {f.wf.nSamplesPerSec / 120, static_cast<DWORD>(std::uint64_t{f.wf.nSamplesPerSec} * 10 / 11025),
          f.wf.nBlockAlign, f.wf.nChannels, f.wBitsPerSample == 16};
}

// For j = 1 .. X, target frame j - 1 becomes ((X - j) x hold + j x target) / X, each channel.
// 8-bit data is blended widened (blocks 3 and 4); its right samples as
// (target / X) x j + (hold / X) x (X - j).
void blend(BYTE* target, const BYTE* hold, const Geometry& g, const ScratchBlocks& blocks) {
  const auto x = static_cast<std::int32_t>(g.crossFade);
  const DWORD samples = g.crossFade * g.channels;
  std::int16_t* t = blocks.samples(3);
  std::int16_t* h = blocks.samples(4);
  if (g.sixteenBit) {
    std::memcpy(t, target, samples * 2);
    std::memcpy(h, hold, samples * 2);
  } else {
    Pcm8To16(t, target, samples);
    Pcm8To16(h, hold, samples);
  }
  for (std::int32_t j = 1; j <= x; ++j) {
    for (WORD c = 0; c < g.channels; ++c) {
      const std::size_t at = static_cast<std::size_t>(j - 1) * g.channels + c;
      const std::int32_t tv = t[at];
      const std::int32_t hv = h[at];
      const bool eightBitRight = !g.sixteenBit && c == 1;
      const std::int32_t v = eightBitRight ? static_cast<std::int16_t>(tv / x) * j + static_cast<std::int16_t>(hv / x) * (x - j)
                                           : ((x - j) * hv + j * tv) / x;
      t[at] = static_cast<std::int16_t>(v);
    }
  }
  if (g.sixteenBit) {
    std::memcpy(target, t, samples * 2);
  } else {
    Pcm16To8(target, t, samples);
  }
}

// The destination side of a splice: frames gathered in block 2 and appended to the
// destination, never more than `limit` frames in all. A flush empties the block. Frames that
// would not fit (only where an input block is longer than a transfer block) have the block
// appended first, while the count of frames gathered since the last flush goes on.
class SpliceOutput {
 public:
  SpliceOutput(UINT dest, const Geometry& g, BYTE* block, DWORD limit) : dest_(dest), g_(g), block_(block), limit_(limit) {}

  // k frames, at most a block of them.
  bool copy(const BYTE* frames, DWORD k) {
    if (count_ + k > g_.blockFrames() && !append()) return false;
    std::memcpy(block_ + g_.bytes(count_), frames, g_.bytes(k));
    count_ += k;
    gathered_ += k;
    return true;
  }
  // Frames still in the block, and frames copied since the last flush.
  DWORD count() const { return count_; }
  DWORD gathered() const { return gathered_; }
  BYTE* frame(DWORD i) const { return block_ + g_.bytes(i); }
  DWORD written() const { return written_; }

  bool flush() {
    gathered_ = 0;
    return append();
  }

 private:
  bool append() {
    const DWORD k = std::min(count_, limit_ - written_);
    count_ = 0;
    if (k == 0) return true;
    written_ += k;
    return AppendFrames(dest_, k, block_) != 0;
  }

  UINT dest_;
  Geometry g_;
  BYTE* block_;
  DWORD limit_;
  DWORD count_ = 0;
  DWORD gathered_ = 0;
  DWORD written_ = 0;
};

struct SpliceJob {
  UINT source;
  DWORD sourceFirst;
  DWORD frames;  // of the source, from sourceFirst
  UINT dest;
  DWORD destFirst;
  DWORD limit;   // most frames written to the destination
  WORD a;
};

struct SpliceResult {
  bool ok = false;
  DWORD dropped = 0;
  DWORD written = 0;
};

// Drops the last segment of every cycle of a + 2; the kept segment behind a dropped one starts
// with a blend from the dropped segment's start. The output of each piece read is appended
// (where an input block is read whole, that is the block's output).
SpliceResult shortenSplice(const SpliceJob& job, const Geometry& g, const ScratchBlocks& blocks) {
  SpliceResult result;
  const DWORD w = job.a + 2u;
  const DWORD piece = g.readPiece(g.inputBlock(w));
  std::vector<BYTE> hold(g.bytes(g.crossFade));
  OpenBufferPair open(job.source, job.dest);
  if (!open.opened() || !SeekFrames(job.source, job.sourceFirst) || !SeekFrames(job.dest, job.destFirst)) return result;
  SpliceOutput out(job.dest, g, blocks.bytes(2), job.limit);
  DWORD k = 0;
  bool keptBefore = false;
  for (DWORD done = 0; done < job.frames;) {
    const DWORD n = std::min(piece, job.frames - done);
    if (!ReadFrames(job.source, n, blocks.bytes(1))) return result;
    for (DWORD at = 0; at < n; at += g.segment) {
      const DWORD length = std::min(g.segment, n - at);
      BYTE* segment = blocks.bytes(1) + g.bytes(at);
      if (k == w - 1) {
        result.dropped += length;
        if (g.crossFade <= length) std::memcpy(hold.data(), segment, hold.size());
      } else {
        if (k == 0 && keptBefore && g.crossFade < length) blend(segment, hold.data(), g, blocks);
        if (!out.copy(segment, length)) return result;
        keptBefore = true;
      }
      k = (k + 1) % w;
    }
    if (!out.flush()) return result;
    done += n;
  }
  result.ok = true;
  result.written = out.written();
  return result;
}

// Writes the last segment of every cycle of a + 1 twice (a cut-short last segment once); the
// first segment of the next cycle blends the repeat's start from its own start. The output is
// appended once P - (a + 2) frames have been gathered; the blend after such a flush is skipped.
// With `blockStartsCycle` the first segment of every input block is not blended either.
SpliceResult lengthenSplice(const SpliceJob& job, const Geometry& g, const ScratchBlocks& blocks, bool blockStartsCycle) {
  SpliceResult result;
  const DWORD w = job.a + 1u;
  const DWORD p = g.inputBlock(w);
  const DWORD piece = g.readPiece(p);
  const DWORD threshold = p - (job.a + 2u);
  std::vector<BYTE> hold(g.bytes(g.crossFade));
  OpenBufferPair open(job.source, job.dest);
  if (!open.opened() || !SeekFrames(job.source, job.sourceFirst) || !SeekFrames(job.dest, job.destFirst)) return result;
  SpliceOutput out(job.dest, g, blocks.bytes(2), job.limit);
  auto copy = [&](const BYTE* segment, DWORD length) {
    return out.copy(segment, length) && (out.gathered() < threshold || out.flush());
  };
  DWORD k = 0;
  for (DWORD done = 0; done < job.frames;) {
    const DWORD n = std::min(piece, job.frames - done);
    if (!ReadFrames(job.source, n, blocks.bytes(1))) return result;
    for (DWORD at = 0; at < n; at += g.segment) {
      const DWORD length = std::min(g.segment, n - at);
      const BYTE* segment = blocks.bytes(1) + g.bytes(at);
      // The repeat the blend changes is the block's last S frames while no flush came between.
      const bool skipBlend = blockStartsCycle && (done + at) % p == 0;
      if (k == 0 && g.crossFade < length && out.count() >= g.segment && !skipBlend) {
        std::memcpy(hold.data(), segment, hold.size());
        blend(out.frame(out.count() - g.segment), hold.data(), g, blocks);
      }
      if (!copy(segment, length)) return result;
      if (k == w - 1 && length == g.segment && !copy(segment, length)) return result;
      k = (k + 1) % w;
    }
    done += n;
  }
  if (!out.flush()) return result;
  result.ok = true;
  result.written = out.written();
  return result;
}

// Frames gathered in block 2 and appended to a buffer whenever the block is full.
class BlockAppender {
 public:
  BlockAppender(UINT dest, const Geometry& g, BYTE* block) : dest_(dest), g_(g), block_(block) {}
  bool add(const BYTE* frames, DWORD k) {
    const DWORD capacity = kBlockDataBytes / g_.align;
    while (k > 0) {
      const DWORD n = std::min(k, capacity - count_);
      std::memcpy(block_ + g_.bytes(count_), frames, g_.bytes(n));
      count_ += n;
      frames += g_.bytes(n);
      k -= n;
      if (count_ == capacity && !flush()) return false;
    }
    return true;
  }
  bool flush() {
    const DWORD k = count_;
    count_ = 0;
    return k == 0 || AppendFrames(dest_, k, block_) != 0;
  }

 private:
  UINT dest_;
  Geometry g_;
  BYTE* block_;
  DWORD count_ = 0;
};

// Resamples `frames` frames of src from `first` into t by groups of `group` frames: `keep` frames
// of every full group, then `repeatLast` copies of the group's last frame; a group cut short
// at the end is copied whole.
bool resample(UINT src, DWORD first, DWORD frames, UINT t, DWORD chunk, DWORD group, DWORD keep, bool repeatLast,
              const Geometry& g, const ScratchBlocks& blocks) {
  OpenBufferPair open(src, t);
  if (!open.opened() || !SeekFrames(src, first)) return false;
  BlockAppender out(t, g, blocks.bytes(2));
  for (DWORD done = 0; done < frames;) {
    const DWORD k = std::min(chunk, frames - done);
    if (!ReadFrames(src, k, blocks.bytes(1))) return false;
    for (DWORD at = 0; at < k; at += group) {
      const BYTE* frames0 = blocks.bytes(1) + g.bytes(at);
      if (k - at < group) {
        if (!out.add(frames0, k - at)) return false;
        continue;
      }
      if (!out.add(frames0, keep)) return false;
      if (repeatLast && !out.add(frames0 + g.bytes(group - 1), 1)) return false;
    }
    done += k;
  }
  return out.flush();
}

void commitSpliced(UINT command, int index, UINT undoBuffer, UINT newBuffer, std::int16_t setting) {
  EffectSettings used = RememberedEffects();
  (command == CMD_SPEED ? used.speed : used.pitch) = setting;
  CommitUndo({.command = command, .document = index, .undoBuffer = undoBuffer, .newBuffer = newBuffer, .used = used});
}

}  // namespace

int SpliceDocument() {
  const int index = EffectDocument(AREA_EFFECTS);
  if (index < 0) return -1;
  if (!geometryOf(WaveBufferFormat(document(index).buffer)).segmentFits()) {
    ShowMessageById(program().instance, program().mainWindow, IDS_APP_NAME, AREA_EFFECTS, 0, 0,
                    IDS_FORMAT_NOT_SUPPORTED, 0, 0, BOX_ERROR);
    return -1;
  }
  return index;
}

BOOL SpeedFaster(WORD a) {
  const int index = SpliceDocument();
  if (index < 0) return 0;
  Document& doc = document(index);
  const UINT c = doc.buffer;
  const FrameRange range = DocumentRange(doc);
  const Geometry g = geometryOf(WaveBufferFormat(c));
  const DWORD frames = WaveBufferFrames(c);
  if (range.frames == 0) return 0;
  WaitCursor wait;
  ScratchBlocks blocks;
  if (!blocks.locked()) return 0;
  const UINT u = range.selection ? CopyOfRange(c, range) : CreateWaveBuffer(WaveBufferFormat(c), range.frames, FALSE);
  if (!u) return 0;
  const SpliceJob job = range.selection ? SpliceJob{u, 0, range.frames, c, range.first, range.frames, a}
                                        : SpliceJob{c, 0, range.frames, u, 0, range.frames, a};
  const SpliceResult r = shortenSplice(job, g, blocks);
  bool ok = r.ok;
  if (ok && range.selection) {
    // The frames behind the selection close the gap; a move that fails puts them back.
    const DWORD tail = range.first + range.frames;
    ok = MoveFrames(c, tail, tail - r.dropped, frames - tail, g.readPiece(g.inputBlock(a + 2u)), blocks.bytes(1));
  }
  if (!ok) {
    // The frames spliced into the selection so far get their sound back.
    if (range.selection) CopyFrames(c, range.first, u, 0, range.frames);
    FreeWaveBuffer(u);
    return 0;
  }
  const UINT shortened = range.selection ? c : u;
  SetWaveLength(shortened, WaveBufferFrames(shortened) - r.dropped);
  if (range.selection) doc.selEnd -= static_cast<LONG>(r.dropped);
  if (doc.position >= static_cast<LONG>(WaveBufferFrames(shortened))) doc.position = 0;
  commitSpliced(CMD_SPEED, index, range.selection ? u : c, range.selection ? 0 : u,
                static_cast<std::int16_t>(static_cast<int>(a) - 9));
  return 1;
}

BOOL SpeedSlower(WORD a) {
  const int index = SpliceDocument();
  if (index < 0) return 0;
  const Document& doc = document(index);
  const UINT c = doc.buffer;
  const FrameRange range = DocumentRange(doc);
  const Geometry g = geometryOf(WaveBufferFormat(c));
  const DWORD frames = WaveBufferFrames(c);
  if (range.frames == 0) return 0;
  const DWORD added = g.segment * (range.frames / (g.segment * (a + 1u)));
  WaitCursor wait;
  ScratchBlocks blocks;
  if (!blocks.locked()) return 0;
  // A length the store cannot hold is refused there, with its message.
  const UINT v = CreateWaveBuffer(WaveBufferFormat(c), std::uint64_t{frames} + added, FALSE);
  if (!v) return 0;
  bool ok = CopyFrames(v, 0, c, 0, range.first) != 0;
  ok = ok && lengthenSplice({c, range.first, range.frames, v, range.first, range.frames + added, a}, g, blocks, false).ok;
  const DWORD after = range.first + range.frames;
  ok = ok && CopyFrames(v, after + added, c, after, frames - after);
  if (!ok) {
    FreeWaveBuffer(v);
    return 0;
  }
  commitSpliced(CMD_SPEED, index, c, v, static_cast<std::int16_t>(9 - static_cast<int>(a)));
  return 1;
}

namespace {

// Pitch: the range's frames resampled into a temporary buffer t (higher: the last frame of
// every group of a + 2 dropped; lower: the last frame of every group of a + 1 written twice),
// then spliced back to the range's length, lengthening or shortening.
BOOL changePitch(WORD a, bool higher) {
  const int index = SpliceDocument();
  if (index < 0) return 0;
  const Document& doc = document(index);
  const UINT c = doc.buffer;
  const PCMWAVEFORMAT format = WaveBufferFormat(c);
  const FrameRange range = DocumentRange(doc);
  const Geometry g = geometryOf(format);
  const DWORD n = range.frames;
  if (n == 0) return 0;
  WaitCursor wait;
  ScratchBlocks blocks;
  if (!blocks.locked()) return 0;
  // With a selection its copy is read and the splice goes back into the document's buffer;
  // without one the whole buffer is read and the splice goes to a new buffer.
  const UINT source = range.selection ? CopyOfRange(c, range) : c;
  const UINT dest = range.selection ? c : CreateWaveBuffer(format, n, FALSE);
  const UINT owned = range.selection ? source : dest;
  if (!source || !dest) {
    if (owned) FreeWaveBuffer(owned);
    return 0;
  }
  const DWORD group = higher ? a + 2u : a + 1u;
  const DWORD blockFrames = kBlockDataBytes / g.align;
  const DWORD tFrames = higher ? n - n / group : n + n / group;
  const DWORD chunk = higher ? group * (blockFrames / group) : group * (a + 2u) * ((blockFrames / (a + 2u)) / group);
  const UINT t = CreateWaveBuffer(format, tFrames, FALSE);
  bool ok = t && resample(source, 0, n, t, chunk, group, higher ? a + 1u : group, !higher, g, blocks);
  const SpliceJob job{t, 0, tFrames, dest, range.first, n, a};
  SpliceResult r;
  if (ok) {
    r = higher ? lengthenSplice(job, g, blocks, true) : shortenSplice(job, g, blocks);
    ok = r.ok;
  }
  if (ok && !range.selection && r.written < n) {
    // Higher: the shortfall is made up from the end of the decimated frames (from frame 0 at
    // the earliest). Whatever is still missing, and all of it for lower, is silence.
    const DWORD q = n - r.written;
    const DWORD start = tFrames > q ? tFrames - q - 1 : 0;
    const DWORD copied = higher ? std::min(q, tFrames - start) : 0;
    ok = (copied == 0 || CopyFrames(dest, r.written, t, start, copied)) &&
         (copied == q || FillSilence(dest, r.written + copied, q - copied));
  }
  if (t) FreeWaveBuffer(t);
  if (!ok) {
    if (range.selection) CopyFrames(c, range.first, source, 0, n);
    FreeWaveBuffer(owned);
    return 0;
  }
  const int setting = higher ? 9 - static_cast<int>(a) : static_cast<int>(a) - 9;
  commitSpliced(CMD_PITCH, index, range.selection ? source : c, range.selection ? 0 : dest,
                static_cast<std::int16_t>(setting));
  return 1;
}

}  // namespace

BOOL PitchHigher(WORD a) { return changePitch(a, true); }

BOOL PitchLower(WORD a) { return changePitch(a, false); }

BOOL ChangeSpeed(std::int16_t setting) {
  if (setting < 0) return SpeedFaster(static_cast<WORD>(setting + 9));
  if (setting > 0) return SpeedSlower(static_cast<WORD>(9 - setting));
  return 0;
}

BOOL ChangePitch(std::int16_t setting) {
  if (setting > 0) return PitchHigher(static_cast<WORD>(9 - setting));
  if (setting < 0) return PitchLower(static_cast<WORD>(setting + 9));
  return 0;
}

LONG SpeedLengthChange(LONG length, DWORD segment, std::int16_t setting) {
  if (setting == 0 || segment == 0) return 0;
  const auto s = static_cast<LONG>(segment);
  if (setting < 0) return -(s * (length / (s * (setting + 11))));
  return s * (length / (s * (10 - setting)));
}

}  // namespace wavedeck
