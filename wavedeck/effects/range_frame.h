// The frame every range effect shares (inside the effects component): undo data, the block
// loop through the transfer blocks, 8-bit data widened to 16-bit and back, and the undo step.
#pragma once

#include "platform/core/types.h"
#include "platform/kernel/memory.h"
#include "platform/mmsystem/wave.h"
#include "wavedeck/effects/effect_settings.h"
#include "wavedeck/selection/selection.h"
#include "wavedeck/transport/transfer_blocks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

namespace wavedeck::effects_detail {

// The four transfer blocks locked as scratch memory for the effect's duration. While a play
// or record device holds them nothing is locked (locked() is false): the device reads or
// fills them meanwhile.
class ScratchBlocks {
 public:
  ScratchBlocks() {
    if (TransferBlocksHeldByDevice()) return;
    for (int i = 0; i < kTransferBlockCount; ++i) data_[i] = LockBlockData(transferBlocks()[i]);
  }
  ~ScratchBlocks() {
    for (int i = 0; i < kTransferBlockCount; ++i)
      if (data_[i]) GlobalUnlock(transferBlocks()[i].data);
  }
  ScratchBlocks(const ScratchBlocks&) = delete;
  ScratchBlocks& operator=(const ScratchBlocks&) = delete;

  bool locked() const { return std::all_of(data_.begin(), data_.end(), [](char* p) { return p != nullptr; }); }
  BYTE* bytes(int block) const { return reinterpret_cast<BYTE*>(data_[block - 1]); }
  std::int16_t* samples(int block) const { return reinterpret_cast<std::int16_t*>(data_[block - 1]); }

 private:
  std::array<char*, kTransferBlockCount> data_{};
};

// Frames first to last of a range, as the scans of Trim Silence and Remove Noise record them.
struct FrameRun {
  DWORD first;
  DWORD last;
};

// A table of runs laid out in a transfer block: at most 8190 of them, so that the table ends
// before the block's byte 65520.
class FrameRunTable {
 public:
  static constexpr DWORD kMaxRuns = 8190;

  explicit FrameRunTable(BYTE* block) : runs_(reinterpret_cast<FrameRun*>(block)) {}
  // False when the table is full.
  bool add(DWORD first, DWORD last) {
    if (count_ == kMaxRuns) return false;
    runs_[count_++] = {first, last};
    return true;
  }
  DWORD count() const { return count_; }
  const FrameRun& operator[](DWORD i) const { return runs_[i]; }

 private:
  FrameRun* runs_;
  DWORD count_ = 0;
};

// Frames per pass through the blocks: a block of stored frames for 16-bit data; for 8-bit data
// half of that for mono and a quarter for stereo, so the widened samples fit a block.
DWORD RangeBlockFrames(const PCMWAVEFORMAT& format);

// Processes `frames` frames of 16-bit samples (one per frame for mono, two for stereo).
using SampleStep = std::function<void(std::int16_t* out, const std::int16_t* in, DWORD frames, bool mono)>;

// Processes `frames` frames as stored (8-bit bytes or 16-bit samples); `first` is the index of
// the block's first frame in the range, `total` the range's length in frames.
using StoredStep = std::function<void(BYTE* out, const BYTE* in, DWORD frames, DWORD first, DWORD total,
                                      const PCMWAVEFORMAT& format)>;

struct RangeEffect {
  UINT command = 0;
  EffectSettings used{};  // the settings the effect runs with, for its redo
  SampleStep step;        // the effect on 16-bit samples (8-bit data is widened for it)
  StoredStep storedStep;  // instead of `step`: the effect on the samples as stored
  bool reverse = false;   // instead of a step: the range's frames in reverse order, as stored
};

// Runs the effect on the current document's selection (or whole buffer) and commits its undo
// step. A failure on the way leaves the document as it was and the undo state untouched;
// answers 1 when the document changed.
BOOL RunRangeEffect(const RangeEffect& effect);

// `format` with `channels` channels of `bits`-bit samples, its block align and byte rate
// following them.
PCMWAVEFORMAT WithSampleLayout(PCMWAVEFORMAT format, WORD channels, WORD bits);

// A new buffer (memory preferred) holding a copy of the range's frames of `buffer`; 0 on
// failure.
UINT CopyOfRange(UINT buffer, const FrameRange& range);

// The current document when an effect can work on it: a wave document with a buffer in a
// format sample code takes (else box 2066) and marks that fit the buffer. Its index, or -1.
int EffectDocument(UINT area);

}  // namespace wavedeck::effects_detail
