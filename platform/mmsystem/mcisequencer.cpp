// The "sequencer" device: a Standard MIDI File (or RMI) timed from its tempo map and heard
// through the MIDI synthesiser in the card's wave output. Positions and lengths are
// milliseconds of the song; setting the tempo scales the rate at which the song's time passes
// against the clock.
#include "platform/core/clock.h"
#include "platform/core/eventlog.h"
#include "platform/hw/smf.h"
#include "platform/hw/wavengine.h"
#include "platform/kernel/files.h"
#include "platform/mmsystem/mcidevice.h"
#include "platform/mmsystem/seqrender.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace px::mm {

namespace {

// A SMPTE-timed song reports this fixed tempo. It is also the file tempo that rate() divides by.
constexpr std::uint32_t kSmpteTempo_bpm = 120;  // what a SMPTE-timed file reports

// A time in milliseconds as a status answers it: a song longer than 32 bits of milliseconds
// reports the longest time there is, not what is left after cutting off the high bits.
DWORD saturatedDword(std::uint64_t ms) { return static_cast<DWORD>(std::min<std::uint64_t>(ms, 0xFFFFFFFFu)); }

// Reads the element through the platform's file calls; empty with `error` set on failure.
std::vector<std::uint8_t> readElement(LPCSTR path, MCIERROR& error) {
  OFSTRUCT of;
  // Failing to open the file reports file not found.
  const HFILE file = OpenFile(path, &of, OF_READ);
  if (file == HFILE_ERROR) {
    error = MCIERR_FILE_NOT_FOUND;
    return {};
  }
  std::vector<std::uint8_t> bytes;
  // Reads in 32 KiB chunks, appending each one, until a read returns 0.
  std::vector<std::uint8_t> chunk(32768);
  for (;;) {
    const long n = _hread(file, chunk.data(), static_cast<long>(chunk.size()));
    // A failed read reports an invalid file, after the file has been closed.
    if (n < 0) {
      error = MCIERR_INVALID_FILE;
      _lclose(file);
      return {};
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  }
  _lclose(file);
  return bytes;
}

// Song time comes from the clock. While running, the position is the anchor plus the elapsed clock
// time times rate(), capped at to_ms_. While stopped or paused, stopped_ms_ holds it. end_ fires
// when the target is reached, and render_ makes the sound, so every start, retime, pause and stop
// has to reach both.
class SequencerDevice : public MciDevice {
 public:
  // The file tempo is the tempo at tick 0, at least 1, so rate() never divides by zero. render_
  // and fileTempo_bpm_ are built from song_, which only works because song_ is declared before
  // them.
  explicit SequencerDevice(hw::MidiSong song)
      : MciDevice("sequencer"),
        song_(std::move(song)),
        fileTempo_bpm_(song_.smpte() ? kSmpteTempo_bpm : std::max<std::uint32_t>(song_.tempoBpmAt(0), 1)),
        tempo_bpm_(fileTempo_bpm_),
        render_(song_) {}

  MciResult command(UINT message, DWORD flags, LPARAM params) override;
  void closing() override { halt(); }
  // What opening cost, counted rather than timed: the moves of the song's pools while the
  // file was read, and the tempo-map entries looked at to time every event.
  void logOpened() const {
    eventLog().add("midi", {{"call", "open"},
                            {"events", static_cast<unsigned long long>(song_.events.size())},
                            {"tempo changes", static_cast<unsigned long long>(song_.tempoMap().size())},
                            {"tempo steps", static_cast<unsigned long long>(song_.tempoSteps())},
                            {"pool moves", static_cast<unsigned long long>(song_.poolMoves)}});
  }

 private:
  std::uint64_t length_ms() const { return song_.length_ms(); }
  // Example: a file tempo of 120 set to 60 gives 0.5, so song time passes at half the speed of the
  // clock.
  double rate() const { return static_cast<double>(tempo_bpm_) / fileTempo_bpm_; }
  std::uint64_t position_ms() const;
  // Starts the song's time running from `from_ms` towards `to_ms`.
  void run(std::uint64_t from_ms);
  void scheduleEnd();
  // Stops the song's time; `endSound` also ends the stream of its sound.
  void halt(bool endSound = true);
  DWORD tempoNow() const;

  MciResult play(DWORD flags, const MCI_PLAY_PARMS* params);
  MCIERROR seek(DWORD flags, const MCI_SEEK_PARMS* params);
  MCIERROR set(DWORD flags, const MCI_SEQ_SET_PARMS* params);
  MCIERROR status(DWORD flags, MCI_STATUS_PARMS* params) const;
  MCIERROR capability(DWORD flags, MCI_GETDEVCAPS_PARMS* params) const;

  hw::MidiSong song_;
  std::uint32_t fileTempo_bpm_;
  std::uint32_t tempo_bpm_;
  bool tempoSet_ = false;
  bool playing_ = false;
  bool paused_ = false;
  std::uint64_t anchorSong_ms_ = 0;  // song time at anchorClock_ms_ while running
  TimeMs anchorClock_ms_ = 0;
  std::uint64_t stopped_ms_ = 0;     // the position while not running
  std::uint64_t to_ms_ = 0;
  hw::EngineEvent end_;
  std::shared_ptr<bool> finished_;
  SequencerRender render_;
};

// Example: anchored at 1000 ms, with 2000 clock ms elapsed at rate 0.5, the position is 2000. The
// cap keeps a read taken after the end, but before the end event runs, from passing to_ms_.
std::uint64_t SequencerDevice::position_ms() const {
  if (!playing_ || paused_) return stopped_ms_;
  const double elapsed = static_cast<double>(clock().now() - anchorClock_ms_) * rate();
  return std::min(to_ms_, anchorSong_ms_ + static_cast<std::uint64_t>(elapsed));
}

// Re-anchors the song time and reschedules the end. play, resume and a tempo change while running
// all go through here, and to_ms_ must be set first.
void SequencerDevice::run(std::uint64_t from_ms) {
  anchorSong_ms_ = from_ms;
  anchorClock_ms_ = clock().now();
  scheduleEnd();
}

void SequencerDevice::scheduleEnd() {
  // Song time left is divided by the rate and rounded up, so the end cannot fire before the
  // position reaches to_ms_. Example: 1000 ms left at rate 0.75 gives 1333.3, so 1334 clock ms.
  const double remaining = static_cast<double>(to_ms_ - anchorSong_ms_) / rate();
  const TimeMs due = anchorClock_ms_ + static_cast<TimeMs>(std::ceil(remaining));
  end_.schedule(due, [this] {
    stopped_ms_ = to_ms_;
    playing_ = paused_ = false;
    render_.stop();
    if (finished_) *finished_ = true;
    notifyPending(MCI_NOTIFY_SUCCESSFUL);
  });
}

void SequencerDevice::halt(bool endSound) {
  // The position has to be read before playing_ is cleared, because position_ms depends on it.
  stopped_ms_ = position_ms();
  playing_ = paused_ = false;
  end_.cancel();
  if (endSound) render_.stop();
  // Marks the current play finished, so a WAIT on it returns.
  if (finished_) *finished_ = true;
}

DWORD SequencerDevice::tempoNow() const {
  if (tempoSet_ || song_.smpte()) return tempo_bpm_;
  // Without a tempo set and for a tick-timed file, the tempo follows the song's tempo map at the
  // current position.
  return song_.tempoBpmAt(song_.msToTicks(position_ms()));
}

MciResult SequencerDevice::play(DWORD flags, const MCI_PLAY_PARMS* params) {
  if ((flags & (MCI_FROM | MCI_TO)) && !params) return {MCIERR_NULL_PARAMETER_BLOCK, {}};
  std::uint64_t from = position_ms();
  std::uint64_t to = length_ms();
  if (flags & MCI_FROM) from = params->dwFrom;
  if (flags & MCI_TO) to = params->dwTo;
  // The values are milliseconds taken as given. A start equal to the end, or equal to the length,
  // is accepted.
  if (from > length_ms() || to > length_ms() || from > to) return {MCIERR_OUTOFRANGE, {}};
  interruptPending();
  // Keeps the sound stream open so that render_.start can continue from it.
  halt(false);
  playing_ = true;
  to_ms_ = to;
  // A new flag for this play; halt has already marked the previous one finished.
  finished_ = std::make_shared<bool>(false);
  run(from);
  render_.start(from, to, rate());
  auto finished = finished_;
  return {0, [finished] { return !*finished; }};
}

MCIERROR SequencerDevice::seek(DWORD flags, const MCI_SEEK_PARMS* params) {
  std::uint64_t target = 0;
  // With no flags the target is 0.
  if (flags & MCI_SEEK_TO_END) target = length_ms();
  if (flags & MCI_TO) {
    if (!params) return MCIERR_NULL_PARAMETER_BLOCK;
    target = params->dwTo;
  }
  if (target > length_ms()) return MCIERR_OUTOFRANGE;
  interruptPending();
  halt();
  // Set after halt, because halt overwrites stopped_ms_ with the old position.
  stopped_ms_ = target;
  return 0;
}

MCIERROR SequencerDevice::set(DWORD flags, const MCI_SEQ_SET_PARMS* params) {
  if ((flags & (MCI_SET_TIME_FORMAT | MCI_SEQ_SET_TEMPO | MCI_SEQ_SET_PORT)) && !params)
    return MCIERR_NULL_PARAMETER_BLOCK;
  if ((flags & MCI_SET_TIME_FORMAT) && params->dwTimeFormat != MCI_FORMAT_MILLISECONDS) return MCIERR_BAD_TIME_FORMAT;
  if (flags & MCI_SEQ_SET_TEMPO) {
    // A zero tempo would make the rate zero, and scheduleEnd divides by the rate.
    if (params->dwTempo == 0) return MCIERR_OUTOFRANGE;
    const bool running = playing_ && !paused_;
    // The position is read at the old rate before the tempo changes, then used to re-anchor. While
    // paused only the tempo is stored, and resume runs at the new rate.
    const std::uint64_t at = position_ms();
    tempo_bpm_ = params->dwTempo;
    tempoSet_ = true;
    if (running) {
      run(at);
      render_.retime(at, rate());
    }
  }
  // The tempo has already changed when a bad port fails the call.
  if ((flags & MCI_SEQ_SET_PORT) && params->dwPort != mciSettings().sequencerPort &&
      params->dwPort != MIDI_MAPPER)
    return MCIERR_SEQ_PORT_NONEXISTENT;
  if (flags & (MCI_SET_DOOR_OPEN | MCI_SET_DOOR_CLOSED)) return MCIERR_UNSUPPORTED_FUNCTION;
  return 0;
}

MCIERROR SequencerDevice::status(DWORD flags, MCI_STATUS_PARMS* params) const {
  if (!params) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
  // The song is a single track, numbered 1.
  if ((flags & MCI_TRACK) && params->dwTrack != 1) return MCIERR_OUTOFRANGE;
  DWORD& answer = params->dwReturn;
  switch (params->dwItem) {
    case MCI_STATUS_LENGTH:
      answer = saturatedDword(length_ms());
      return 0;
    case MCI_STATUS_POSITION:
      answer = (flags & MCI_STATUS_START) ? 0 : saturatedDword(position_ms());
      return 0;
    case MCI_STATUS_MODE:
      answer = !playing_ ? MCI_MODE_STOP : paused_ ? MCI_MODE_PAUSE : MCI_MODE_PLAY;
      return 0;
    case MCI_STATUS_NUMBER_OF_TRACKS:
    case MCI_STATUS_CURRENT_TRACK:
      answer = 1;
      return 0;
    case MCI_STATUS_MEDIA_PRESENT:
    case MCI_STATUS_READY:
      answer = TRUE;
      return 0;
    case MCI_STATUS_TIME_FORMAT:
      answer = MCI_FORMAT_MILLISECONDS;
      return 0;
    case MCI_SEQ_STATUS_TEMPO:
      answer = tempoNow();
      return 0;
    case MCI_SEQ_STATUS_PORT:
      answer = mciSettings().sequencerPort;
      return 0;
    default:
      return MCIERR_UNSUPPORTED_FUNCTION;
  }
}

MCIERROR SequencerDevice::capability(DWORD flags, MCI_GETDEVCAPS_PARMS* params) const {
  if (!params) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(flags & MCI_GETDEVCAPS_ITEM)) return MCIERR_MISSING_PARAMETER;
  switch (params->dwItem) {
    case MCI_GETDEVCAPS_CAN_PLAY:
    case MCI_GETDEVCAPS_HAS_AUDIO:
    case MCI_GETDEVCAPS_USES_FILES:
    case MCI_GETDEVCAPS_COMPOUND_DEVICE:
      params->dwReturn = TRUE;
      return 0;
    case MCI_GETDEVCAPS_CAN_EJECT:
    case MCI_GETDEVCAPS_CAN_RECORD:
    case MCI_GETDEVCAPS_CAN_SAVE:
    case MCI_GETDEVCAPS_HAS_VIDEO:
      params->dwReturn = FALSE;
      return 0;
    case MCI_GETDEVCAPS_DEVICE_TYPE:
      params->dwReturn = MCI_DEVTYPE_SEQUENCER;
      return 0;
    default:
      return MCIERR_UNSUPPORTED_FUNCTION;
  }
}

MciResult SequencerDevice::command(UINT message, DWORD flags, LPARAM params) {
  switch (message) {
    case MCI_PLAY:
      return play(flags, paramsAs<MCI_PLAY_PARMS>(params));
    case MCI_SEEK:
      return {seek(flags, paramsAs<MCI_SEEK_PARMS>(params)), {}};
    case MCI_STOP:
      interruptPending();
      halt();
      return {};
    case MCI_PAUSE:
      // Pause does nothing, and still succeeds, unless the song is running. It freezes the
      // position and cancels the end.
      if (playing_ && !paused_) {
        interruptPending();
        stopped_ms_ = position_ms();
        paused_ = true;
        end_.cancel();
        render_.pause();
      }
      return {};
    case MCI_RESUME:
      if (playing_ && paused_) {
        paused_ = false;
        // Resume re-anchors at the frozen position, so the end is scheduled again from there.
        run(stopped_ms_);
        render_.resume(stopped_ms_);
      }
      return {};
    case MCI_SET:
      return {set(flags, paramsAs<MCI_SEQ_SET_PARMS>(params)), {}};
    case MCI_STATUS:
      return {status(flags, paramsAs<MCI_STATUS_PARMS>(params)), {}};
    case MCI_GETDEVCAPS:
      return {capability(flags, paramsAs<MCI_GETDEVCAPS_PARMS>(params)), {}};
    default:
      return {MCIERR_UNSUPPORTED_FUNCTION, {}};
  }
}

}  // namespace

std::unique_ptr<MciDevice> makeSequencer(const MCI_OPEN_PARMS& open, DWORD flags, MCIERROR& error) {
  if (!(flags & MCI_OPEN_ELEMENT) || !open.lpstrElementName) {
    error = MCIERR_FILENAME_REQUIRED;
    return nullptr;
  }
  const auto bytes = readElement(open.lpstrElementName, error);
  // readElement has set error when it returns nothing.
  if (error) return nullptr;
  try {
    auto device = std::make_unique<SequencerDevice>(hw::parseMidiFile(bytes));
    device->logOpened();
    return device;
  } catch (const hw::MidiFileTooLarge&) {
    error = MCIERR_OUT_OF_MEMORY;
  } catch (const std::bad_alloc&) {  // the song read, but not its times
    error = MCIERR_OUT_OF_MEMORY;
  } catch (const hw::MidiFileError&) {
    error = MCIERR_INVALID_FILE;
  }
  return nullptr;
}

}  // namespace px::mm
