// The sequencer's sound: while a song plays, its events go to the MIDI synthesiser and the
// samples it makes go into the card's wave output through the MIDI mixer line. The sequencer
// keeps the song's time (position, tempo, pause); this follows it block by block on the clock,
// so the output's length is the clock time the song ran, and a pause is heard as silence of
// the paused length. Only one block of samples is held at a time.
#pragma once

#include "platform/core/clock.h"
#include "platform/hw/endpoint.h"
#include "platform/hw/smf.h"
#include "platform/hw/wavengine.h"
#include "platform/mmsystem/midisynth.h"

#include <array>
#include <cstdint>
#include <vector>

namespace px::mm {

class SequencerRender {
 public:
  explicit SequencerRender(const hw::MidiSong& song);
  // Gives the synthesiser back; the stream is not ended here, since the sink may already be
  // gone when a machine is dropped with the device still open.
  ~SequencerRender();
  SequencerRender(const SequencerRender&) = delete;
  SequencerRender& operator=(const SequencerRender&) = delete;

  // The song runs from `from_ms` (up to `to_ms`) at `rate` times its own pace from now on.
  // Begins a stream into the wave output unless one is running; voices of an earlier play are cut.
  void start(std::uint64_t from_ms, std::uint64_t to_ms, double rate);
  // The song goes on from `song_ms` at another rate.
  void retime(std::uint64_t song_ms, double rate);
  // The song stands still: voices cut, the stream goes on in silence.
  void pause();
  // The song goes on from `song_ms` after a pause.
  void resume(std::uint64_t song_ms);
  // Everything up to now is written and the stream ends.
  void stop();

  bool streaming() const { return sink_ != nullptr; }

 private:
  void anchor(std::uint64_t song_ms);
  // Writes the samples of the clock time up to `now`, sending each event at its frame.
  void flushTo(TimeMs now);
  void scheduleFeed();
  // The frame at which an event of song time `song_us` sounds under the current anchor.
  std::uint64_t frameOfSong(std::uint64_t song_us) const;
  void writeFrames(std::uint64_t frames, bool silent);
  // Program, controller and pitch-bend settings of the song before `song_us`, so a play from
  // the middle sounds as the song does there.
  void chaseSettings(std::uint64_t song_us);
  std::size_t firstEventAtOrAfter(std::uint64_t song_us) const;

  const hw::MidiSong& song_;
  std::vector<std::uint64_t> eventUs_;  // song time of each event
  MidiSynth* synth_ = nullptr;
  hw::AudioSink* sink_ = nullptr;
  TimeMs streamStart_ms_ = 0;
  std::uint64_t framesWritten_ = 0;
  bool running_ = false;
  double rate_ = 1.0;
  std::uint64_t anchorSong_us_ = 0;
  std::uint64_t anchorStream_us_ = 0;  // stream time at which the song was at anchorSong_us_
  std::uint64_t to_us_ = 0;
  std::size_t next_ = 0;
  hw::EngineEvent feed_;
  std::array<std::int16_t, 2048> block_{};
};

}  // namespace px::mm
