// The peak table: for each of the view's columns the minimum and maximum sample (both channels
// of a stereo frame count), read through the view's own read area. When a read holds several
// columns, whole columns are read at once; when a column is longer than a read, only its first
// read's frames are measured and the next column is sought.
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/editview/view_internal.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/wait_cursor.h"

#include "platform/kernel/memory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace wavedeck {

using namespace editview_detail;

namespace {

// Minimum and maximum over `count` samples of a read.
PeakEntry peakOf8(const BYTE* data, std::size_t count) {
  const auto [lo, hi] = std::minmax_element(data, data + count);
  return {static_cast<std::int16_t>(*lo), static_cast<std::int16_t>(*hi)};
}

PeakEntry peakOf16(const std::int16_t* data, std::size_t count) {
  std::int16_t lo = data[0];
  std::int16_t hi = data[0];
  for (std::size_t i = 1; i < count; ++i) {
    lo = std::min(lo, data[i]);
    hi = std::max(hi, data[i]);
  }
  return {lo, hi};
}

// Splits a read of `frames` frames into columns of `spp` frames (the last may be shorter) and
// stores their peaks from entry `next` on; answers the next free entry.
int storeColumns(PeakEntry* table, int next, const char* block, LONG frames, LONG spp, const PCMWAVEFORMAT& format,
                 std::vector<std::int16_t>& samples16) {
  const std::size_t channels = format.wf.nChannels;
  const bool eightBit = format.wBitsPerSample == 8;
  if (!eightBit) {
    samples16.resize(static_cast<std::size_t>(frames) * channels);
    std::memcpy(samples16.data(), block, samples16.size() * sizeof(std::int16_t));
  }
  for (LONG first = 0; first < frames && next < kViewColumns; first += spp) {
    const std::size_t count = static_cast<std::size_t>(std::min(spp, frames - first)) * channels;
    const std::size_t at = static_cast<std::size_t>(first) * channels;
    table[next++] = eightBit ? peakOf8(reinterpret_cast<const BYTE*>(block) + at, count)
                             : peakOf16(samples16.data() + at, count);
  }
  return next;
}

// The table block and the read block, locked for the length of a build.
class LockedBlocks {
 public:
  LockedBlocks(HGLOBAL table, HGLOBAL read)
      : table_(table), read_(read), entries_(static_cast<PeakEntry*>(GlobalLock(table))),
        data_(static_cast<char*>(GlobalLock(read))) {}
  ~LockedBlocks() {
    if (data_) GlobalUnlock(read_);
    if (entries_) GlobalUnlock(table_);
  }
  LockedBlocks(const LockedBlocks&) = delete;
  LockedBlocks& operator=(const LockedBlocks&) = delete;
  PeakEntry* entries() const { return entries_; }
  char* data() const { return data_; }

 private:
  HGLOBAL table_;
  HGLOBAL read_;
  PeakEntry* entries_;
  char* data_;
};

}  // namespace

BOOL BuildPeakTable() {
  EditViewState& v = editView();
  const Document* doc = currentWave();
  if (v.spp == 0 || !doc || !v.peakTable || !v.peakRead) return 0;
  const PCMWAVEFORMAT format = WaveBufferFormat(doc->buffer);
  const LONG align = format.wf.nBlockAlign;
  if (align <= 0) return 0;
  LockedBlocks blocks(v.peakTable, v.peakRead);
  if (!blocks.entries() || !blocks.data()) return 0;

  LONG count = v.end - v.start + 1;
  LONG chunk = static_cast<LONG>(kPeakReadBytes) / align;
  const bool wholeColumns = chunk > v.spp;
  if (wholeColumns) chunk = chunk / v.spp * v.spp;

  const UINT buffer = doc->buffer;
  if (!OpenWaveBuffer(buffer)) return 0;
  if (v.start > 0 && !SeekFrames(buffer, static_cast<DWORD>(v.start))) {
    CloseWaveBuffer(buffer);
    return 0;
  }
  WaitCursor wait;
  std::vector<std::int16_t> samples16;
  // Built aside: a read that fails leaves the table of the picture on screen as it was.
  std::array<PeakEntry, kViewColumns> table{};
  int next = 0;
  LONG columnsDone = 0;
  v.lastBuildReads = 0;
  v.lastBuildFrames = 0;
  bool read = true;
  while (read && count > 0 && next < kViewColumns) {
    const LONG frames = std::min(count, chunk);
    read = ReadFrames(buffer, static_cast<DWORD>(frames), blocks.data()) != 0;
    if (!read) break;
    ++v.lastBuildReads;
    v.lastBuildFrames += static_cast<DWORD>(frames);
    if (wholeColumns) {
      next = storeColumns(table.data(), next, blocks.data(), frames, v.spp, format, samples16);
      count -= frames;
    } else {
      next = storeColumns(table.data(), next, blocks.data(), frames, frames, format, samples16);
      count -= v.spp;
      ++columnsDone;
      if (count > 0) read = SeekFrames(buffer, static_cast<DWORD>(v.start + columnsDone * v.spp)) != 0;
    }
  }
  CloseWaveBuffer(buffer);
  if (!read) return 0;
  std::copy(table.begin(), table.end(), blocks.entries());
  v.peakEntries = next;
  v.stale = FALSE;
  return 1;
}

std::array<PeakEntry, kViewColumns> PeakTableEntries() {
  std::array<PeakEntry, kViewColumns> out{};
  const EditViewState& v = editView();
  if (!v.peakTable) return out;
  if (const auto* table = static_cast<const PeakEntry*>(GlobalLock(v.peakTable))) {
    std::copy_n(table, kViewColumns, out.begin());
    GlobalUnlock(v.peakTable);
  }
  return out;
}

}  // namespace wavedeck
