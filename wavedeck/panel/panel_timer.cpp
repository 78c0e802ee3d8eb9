// The display timer: time digits, level meter and MIDI bar while sound plays or records, and
// the repeat of a held volume button.
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/panel/panel_internal.h"

#include "wavedeck/editview/edit_view.h"

#include "wavedeck/commands/command_table.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/settings.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/midi.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/recording.h"
#include "wavedeck/transport/transfer_blocks.h"

#include "platform/kernel/memory.h"
#include "platform/mmsystem/mci.h"
#include "platform/mmsystem/wave.h"

#include <algorithm>
#include <cstdint>

namespace wavedeck {

using namespace panel_detail;

namespace {

// Null unless the current document is a wave, so a MIDI document converts as if there were no
// document.
const Document* currentWaveDocument() {
  const Document* doc = currentDocument();
  return doc && doc->kind == DOC_WAVE ? doc : nullptr;
}

// The two meter levels of a frame: left = channel 1, right = channel 2; mono shows its one
// channel on both.
struct Levels {
  int left = 0;
  int right = 0;
};

Levels levelsOfFrame(const BYTE* frame, const PCMWAVEFORMAT& format) {
  // Only exactly two channels read a second sample; any other count repeats the first.
  const bool stereo = format.wf.nChannels == 2;
  if (format.wBitsPerSample == 8) {
    const int left = MeterLevel8(frame[0]);
    return {left, stereo ? MeterLevel8(frame[1]) : left};
  }
  // Little-endian 16-bit: low byte first, then high byte, taken as signed; channel 2 starts at
  // byte 2.
  auto sample16 = [frame](int at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(frame[at] | (frame[at + 1] << 8)));
  };
  const int left = MeterLevel16(sample16(0));
  return {left, stereo ? MeterLevel16(sample16(2)) : left};
}

// The frame `samples` frames into what plays or records (never past the last frame played),
// or nothing when it cannot be read.
bool readMeterFrame(const Document& doc, const PCMWAVEFORMAT& format, std::int64_t samples, BYTE* frame) {
  const std::int64_t align = format.wf.nBlockAlign;
  // The caller's frame holds 4 bytes, so a zero or wider block alignment is refused rather than
  // copied.
  if (align <= 0 || align > 4) return false;
  const ProgramState& state = program();
  // A memory buffer is read directly; file-backed playback and recording go through the transfer
  // blocks below.
  if (state.playing && !playback().fileBuffer) {
    // A memory buffer plays from its own block: read it there, never past the last frame.
    // What plays ends before the buffer's last frame, or before the selection's end.
    const WaveBuffer* buffer = WaveBufferAt(playback().buffer);
    if (!buffer || !buffer->base || buffer->frames == 0) return false;
    const bool range = playback().range;
    const std::int64_t first = range ? playback().rangeStart : doc.position;
    const std::int64_t end = range ? doc.selEnd : static_cast<std::int64_t>(buffer->frames) - 1;
    const std::int64_t lastPlayed = std::clamp<std::int64_t>(end - 1, 0, static_cast<std::int64_t>(buffer->frames) - 1);
    // Example: a selection ending at frame 100 from rangeStart 0 gives lastPlayed 99, so a device
    // 4,000 samples in reads frame 99; max keeps clamp's upper bound at least first.
    const std::int64_t frameAt = std::clamp<std::int64_t>(first + samples - 1, 0, std::max(first, lastPlayed));
    if (frameAt >= static_cast<std::int64_t>(buffer->frames)) return false;
    std::copy_n(buffer->base + frameAt * align, align, frame);
    return true;
  }
  // Streamed playback and recording: the transfer block that holds the offset, 4 bytes back.
  const std::int64_t offset = (samples - 1) * align;
  const auto& blocks = transferBlocks();
  const std::int64_t blockBytes = kBlockDataBytes;
  // The blocks form a ring: byte offset / block size picks the block, wrapped by the block count.
  const TransferBlock& block = blocks[static_cast<std::size_t>((offset / blockBytes) % kTransferBlockCount)];
  if (!block.data) return false;
  // Held between 0 and the last whole frame of the block, so the copy never leaves it; offset 0
  // reads from byte 0.
  const std::int64_t at = std::clamp<std::int64_t>(offset % blockBytes - 4, 0, blockBytes - align);
  const BYTE* data = static_cast<const BYTE*>(GlobalLock(block.data));
  if (!data) return false;
  std::copy_n(data + at, align, frame);
  GlobalUnlock(block.data);
  return true;
}

// Step 3 of the tick for a wave document.
void waveTick(HWND window, const Document& doc) {
  const ProgramState& state = program();
  MMTIME time;
  time.wType = TIME_SAMPLES;
  // Stays an error when neither playing nor recording, so the tick then draws nothing.
  MMRESULT result = MMSYSERR_INVALHANDLE;
  if (state.playing) result = waveOutGetPosition(playback().device, &time, sizeof time);
  else if (state.recording) result = waveInGetPosition(recording().device, &time, sizeof time);
  if (result != MMSYSERR_NOERROR) return;
  long seconds = 0, samples = 0;
  // Devices may answer in another unit than the samples asked for; ConvertMmTime reduces any of
  // them to seconds and samples.
  ConvertMmTime(time, &seconds, &samples);

  if (EditViewIsOpen()) {
    // With the view open no meter or time is drawn; the position line moves only during unpaused
    // playback, and recording draws nothing here.
    if (!state.playing || state.paused) return;
    const LONG start = playback().range ? playback().rangeStart : doc.position;
    // The device counts from where play began, so the start frame is added.
    const LONG position = samples + start;
    MovePositionLine(position);
    if (EditViewIsMarking()) {
      const LONG frames = static_cast<LONG>(WaveBufferFrames(doc.buffer));
      ExtendMark(std::min<LONG>(position, frames - 1));
    }
    return;
  }

  const PCMWAVEFORMAT format = WaveBufferFormat(doc.buffer);
  // Adds the seconds before the start: starting at frame 536,000 at 8,000 Hz with 8,000 samples
  // played shows 67 + 1 = 68 s, 01:08.
  if (format.wf.nSamplesPerSec) seconds += doc.position / static_cast<LONG>(format.wf.nSamplesPerSec);
  if (samples > 0) {
    BYTE frame[4] = {};
    if (readMeterFrame(doc, format, samples, frame)) {
      const Levels levels = levelsOfFrame(frame, format);
      DrawLevelMeter(window, kMeterWidths[levels.left], kMeterWidths[levels.right], FALSE);
    }
  }
  ShowPanelTime(window, seconds);
}

// Step 4 of the tick for a MIDI document.
void midiTick(HWND window) {
  MidiState& state = midi();
  MCI_STATUS_PARMS status;
  status.dwItem = MCI_STATUS_POSITION;
  if (mciSendCommand(state.deviceId, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<LPARAM>(&status)) != 0) return;
  const DWORD position = status.dwReturn;
  // Only the columns between the width already drawn and the new one are filled: cyan when the bar
  // grows, black when it falls back.
  const int drawn = midiBarWidth(state.drawnPosition, state.length);
  const int width = midiBarWidth(position, state.length);
  if (width != drawn) {
    WindowDc dc(window);
    if (dc) {
      RECT change = midiBarRect(std::min(drawn, width), std::max(drawn, width));
      FillRect(dc, &change, width > drawn ? cyanBrush() : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
  }
  state.drawnPosition = position;
  // The sequencer position is divided by 1000 into seconds, so it is read as milliseconds.
  ShowPanelTime(window, static_cast<long>(position / 1000));
}

}  // namespace

// --- Timer 1000 ----------------------------------------------------------------------------

UINT DisplayTimerPeriod() {
  const Document* doc = currentDocument();
  if (doc && doc->kind == DOC_MIDI) return kMidiDisplayMs;
  const DWORD rate = doc ? WaveBufferFormat(doc->buffer).wf.nAvgBytesPerSec : 0;
  // The first entry whose limit reaches the byte rate wins; with no document the rate is 0, which
  // takes the first entry.
  for (const DisplayPeriod& period : kDisplayPeriods)
    if (rate <= period.maxBytesPerSecond) return period.periodMs;
  return kFastDisplayMs;
}

void StartDisplayTimer(HWND window) {
  // Restarting kills the old timer first, so a new period from the current document takes effect.
  if (program().displayTimer) KillTimer(window, kDisplayTimerId);
  program().displayTimer = SetTimer(window, kDisplayTimerId, DisplayTimerPeriod(), nullptr) != 0;
}

void StopDisplayTimer(HWND window) {
  if (!program().displayTimer) return;
  KillTimer(window, kDisplayTimerId);
  program().displayTimer = FALSE;
}

void OnDisplayTimer(HWND window) {
  const ProgramState& state = program();
  // Checked before the pause and animation test, so a held rewind keeps stepping even when nothing
  // else is drawn.
  if (midi().rewindHeld) MidiRewindStep(TRUE);
  if (state.paused || !animationRuns()) return;
  const Document* doc = currentDocument();
  if (!doc) return;
  if (doc->kind == DOC_MIDI) midiTick(window);
  else waveTick(window, *doc);
}

void OnPanelVolumeTimer(HWND window) { StepVolume(window, panel().volumeDirection); }

// --- Device time ---------------------------------------------------------------------------

BOOL ConvertMmTime(const MMTIME& time, long* seconds, long* samples) {
  const Document* doc = currentWaveDocument();
  const PCMWAVEFORMAT format = doc ? WaveBufferFormat(doc->buffer) : PCMWAVEFORMAT{};
  const std::int64_t rate = format.wf.nSamplesPerSec;
  const std::int64_t bytesPerSecond = format.wf.nAvgBytesPerSec;
  const std::int64_t align = format.wf.nBlockAlign;
  std::int64_t s = 0, n = 0;
  switch (time.wType) {
    case TIME_MS:
      s = time.u.ms / 1000;
      // 64-bit product: 3,000,000 ms x 44,100 Hz exceeds 32 bits, and / 1000 gives 132,300,000
      // samples.
      n = static_cast<std::int64_t>(time.u.ms) * rate / 1000;
      break;
    case TIME_BYTES:
      // Zero rates or alignments give 0 instead of dividing; 1,764,000 bytes at 176,400 a second
      // with 4-byte frames give 10 s and 441,000 samples.
      s = bytesPerSecond ? time.u.cb / bytesPerSecond : 0;
      n = align ? time.u.cb / align : 0;
      break;
    case TIME_SMPTE:
      // The SMPTE frame count is ignored: 1:02:03 gives 3723 seconds.
      s = (static_cast<std::int64_t>(time.u.smpte.hour) * 60 + time.u.smpte.min) * 60 + time.u.smpte.sec;
      n = rate * s;
      break;
    default:
      // TIME_SAMPLES and any other unit read the union as a sample count.
      s = rate ? time.u.sample / rate : 0;
      n = time.u.sample;
      break;
  }
  if (seconds) *seconds = static_cast<long>(s);
  if (samples) *samples = static_cast<long>(n);
  // TRUE only when a wave document supplied the format; the outputs are written either way.
  return doc != nullptr;
}

}  // namespace wavedeck
