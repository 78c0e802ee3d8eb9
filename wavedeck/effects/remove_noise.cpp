// Remove Noise: a noise gate that sets every quiet run longer than a tenth of a second to exact
// silence, channel by channel. A scan finds the runs, then a second pass silences them.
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

namespace wavedeck {

using namespace effects_detail;

namespace {

constexpr UINT AREA_NOISE = 6011;
constexpr UINT kPlaceNoiseTable = 1;
constexpr UINT IDS_TOO_COMPLEX_FOR_NOISE = 2052;
constexpr DWORD kNoisePieceBytes = 32765;

// The quiet band and the run length a channel's quiet stretch must pass.
struct Gate {
  std::int32_t low;
  std::int32_t high;
  DWORD minimum;
};

Gate gateFor(const PCMWAVEFORMAT& format, std::int16_t gate) {
  if (format.wBitsPerSample == 8) return {gate == 127 ? 0 : 128 - gate, 128 + gate, format.wf.nSamplesPerSec / 10};
  return {gate == 32767 ? -32768 : -gate, gate, format.wf.nSamplesPerSec / 10};
}

struct ChannelScan {
  FrameRunTable table;
  bool inRun = false;
  DWORD count = 0;
  DWORD runStart = 0;

  bool sample(std::int32_t s, DWORD idx, const Gate& gate) {
    if (s >= gate.low && s <= gate.high) {
      ++count;
      if (!inRun) {
        inRun = true;
        runStart = idx;
      }
      return true;
    }
    const bool ok = !(inRun && count > gate.minimum) || table.add(runStart, idx - 1);
    inRun = false;
    count = 0;
    return ok;
  }
  bool finish(DWORD last, const Gate& gate) { return !(inRun && count > gate.minimum) || table.add(runStart, last); }
};

std::int32_t sampleAt(const BYTE* frames, DWORD sample, bool sixteenBit) {
  if (!sixteenBit) return frames[sample];
  std::int16_t v = 0;
  std::memcpy(&v, frames + std::size_t{sample} * 2, 2);
  return v;
}

// The box of a full table: which scan found it full (mono 8-bit 1/2, mono 16-bit 3/4, stereo
// left 5/6, right 7/8; the second of each pair at the end of the range).
void reportFullTable(const PCMWAVEFORMAT& format, int channel, bool atEnd) {
  UINT detail = format.wf.nChannels == 2 ? 5 + 2 * static_cast<UINT>(channel) : (format.wBitsPerSample == 8 ? 1 : 3);
  if (atEnd) ++detail;
  ShowMessageById(program().instance, program().mainWindow, IDS_APP_NAME, AREA_NOISE, kPlaceNoiseTable, detail,
                  IDS_TOO_COMPLEX_FOR_NOISE, 0, 0, BOX_ERROR);
}

// Scans the range channel by channel; 1 done, 0 read failure, -1 a table ran full (reported).
int scanRuns(UINT buffer, const FrameRange& range, const Gate& gate, const ScratchBlocks& blocks,
             std::array<ChannelScan, 2>& channels) {
  const PCMWAVEFORMAT format = WaveBufferFormat(buffer);
  const int count = format.wf.nChannels;
  const bool sixteenBit = format.wBitsPerSample == 16;
  const DWORD perPiece = kNoisePieceBytes / format.wf.nBlockAlign;
  if (!OpenWaveBuffer(buffer)) return 0;
  bool ok = SeekFrames(buffer, range.first) != 0;
  DWORD done = 0;
  while (ok && done < range.frames) {
    const DWORD k = std::min(perPiece, range.frames - done);
    ok = ReadFrames(buffer, k, blocks.bytes(1)) != 0;
    for (int c = 0; ok && c < count; ++c) {
      for (DWORD j = 0; j < k; ++j) {
        const DWORD idx = range.first + done + j;
        if (!channels[c].sample(sampleAt(blocks.bytes(1), j * count + c, sixteenBit), idx, gate)) {
          CloseWaveBuffer(buffer);
          reportFullTable(format, c, false);
          return -1;
        }
      }
    }
    done += k;
  }
  CloseWaveBuffer(buffer);
  if (!ok) return 0;
  for (int c = 0; c < count; ++c) {
    if (!channels[c].finish(range.first + range.frames - 1, gate)) {
      reportFullTable(format, c, true);
      return -1;
    }
  }
  return 1;
}

// Writes silence over every run: whole frames for mono, one side of each frame for stereo.
bool silenceRuns(UINT buffer, const ScratchBlocks& blocks, const std::array<ChannelScan, 2>& channels) {
  const PCMWAVEFORMAT format = WaveBufferFormat(buffer);
  const WORD align = format.wf.nBlockAlign;
  const bool sixteenBit = format.wBitsPerSample == 16;
  const DWORD perPiece = kNoisePieceBytes / align;
  if (!OpenWaveBuffer(buffer)) return false;
  bool ok = true;
  if (format.wf.nChannels == 1) {
    std::memset(blocks.bytes(1), sixteenBit ? 0 : 128, kNoisePieceBytes);
  }
  for (int c = 0; ok && c < format.wf.nChannels; ++c) {
    const FrameRunTable& table = channels[c].table;
    for (DWORD r = 0; ok && r < table.count(); ++r) {
      for (DWORD at = table[r].first; ok && at <= table[r].last;) {
        const DWORD k = std::min(perPiece, table[r].last - at + 1);
        if (format.wf.nChannels == 2) {
          ok = ReadFramesAt(buffer, at, k, blocks.bytes(1)) != 0;
          const WORD bytes = sixteenBit ? 2 : 1;
          for (DWORD j = 0; ok && j < k; ++j) {
            std::memset(blocks.bytes(1) + std::size_t{j} * align + static_cast<std::size_t>(c) * bytes, sixteenBit ? 0 : 128,
                        bytes);
          }
        }
        ok = ok && WriteFramesAt(buffer, at, k, blocks.bytes(1));
        at += k;
      }
    }
  }
  CloseWaveBuffer(buffer);
  return ok;
}

}  // namespace

BOOL RemoveNoiseSelection(std::int16_t gate) {
  const int index = EffectDocument(AREA_EFFECTS);
  if (index < 0) return 0;
  const Document& doc = document(index);
  const UINT buffer = doc.buffer;
  const FrameRange range = DocumentRange(doc);
  if (range.frames == 0) return 0;
  WaitCursor wait;
  const PCMWAVEFORMAT format = WaveBufferFormat(buffer);
  // The range's frames are the undo data (the whole buffer without a selection).
  const UINT undoCopy = CopyOfRange(buffer, range);
  if (!undoCopy) return 0;
  ScratchBlocks blocks;
  std::array<ChannelScan, 2> channels{ChannelScan{FrameRunTable(blocks.bytes(2))}, ChannelScan{FrameRunTable(blocks.bytes(3))}};
  const bool scanned = blocks.locked() && scanRuns(buffer, range, gateFor(format, gate), blocks, channels) == 1;
  if (!scanned || !silenceRuns(buffer, blocks, channels)) {
    // Runs silenced so far get their sound back.
    if (scanned) CopyFrames(buffer, range.first, undoCopy, 0, range.frames);
    FreeWaveBuffer(undoCopy);
    return 0;
  }
  EffectSettings used = RememberedEffects();
  used.noiseGate = gate;
  CommitUndo({.command = CMD_REMOVE_NOISE, .document = index, .undoBuffer = undoCopy, .used = used});
  return 1;
}

}  // namespace wavedeck
