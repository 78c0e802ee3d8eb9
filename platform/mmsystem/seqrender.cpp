/*
 * Plays a MIDI song into the wave output sink in step with the machine clock. The constructor
 * turns each event's tick into song microseconds once. start, retime and resume set an anchor that
 * pairs a song time with a stream time. flushTo then writes frames up to the clock's now, sending
 * each event when the written frame count reaches that event's frame. Every control call flushes
 * to now before it changes the rate, anchor or running state, so frames already owed are rendered
 * under the old settings. A feed event that reschedules itself every kFeedSlice_ms keeps the
 * stream growing between calls.
 */
#include "platform/mmsystem/seqrender.h"

#include "platform/core/eventlog.h"
#include "platform/hw/audiomixer.h"
#include "platform/mmsystem/wave.h"

#include <algorithm>
#include <cmath>

namespace px::mm {

namespace {

constexpr std::uint64_t kRate_hz = kMidiRenderFormat.rate_hz;
constexpr std::uint64_t kChannels = kMidiRenderFormat.channels;

// Controller (0xB0), program (0xC0) and pitch-bend (0xE0) status bytes; the channel in the low
// nibble is masked off. An empty message is never a setting.
bool isSetting(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return false;
  const std::uint8_t kind = bytes[0] & 0xF0;
  return kind == 0xB0 || kind == 0xC0 || kind == 0xE0;
}

}  // namespace

SequencerRender::SequencerRender(const hw::MidiSong& song) : song_(song) {
  eventUs_.reserve(song_.events.size());
  hw::TempoCursor times(song_);
  // firstEventAtOrAfter uses lower_bound on this vector, so the times must come out in ascending
  // order.
  for (const auto& event : song_.events) eventUs_.push_back(times.ticksToUs(event.tick));
}

SequencerRender::~SequencerRender() {
  // The feed's callback captures this, so it is cancelled before the object goes away.
  feed_.cancel();
  if (synth_) returnMidiSynth(synth_);
}

std::size_t SequencerRender::firstEventAtOrAfter(std::uint64_t song_us) const {
  // Index of the first event at or after song_us; it equals eventUs_.size() when every event is
  // earlier.
  return static_cast<std::size_t>(std::lower_bound(eventUs_.begin(), eventUs_.end(), song_us) - eventUs_.begin());
}

void SequencerRender::start(std::uint64_t from_ms, std::uint64_t to_ms, double rate) {
  const TimeMs now = clock().now();
  if (sink_) {
    // Already streaming: owed frames are written first, then the synth reset cuts the earlier
    // play's voices while the stream and its frame count go on.
    flushTo(now);
    if (synth_) synth_->reset();
  } else {
    hw::AudioSink* sink = waveOutSink();
    // sink_ stays null here, so every other control call returns at once.
    if (!sink) return;  // nothing listens: the song is only timed
    std::string why;
    synth_ = borrowMidiSynth(why);
    if (!synth_) {
      // A failure reason from the synthesiser means none can be had on this host; an empty one
      // means another borrower holds it.
      const bool missing = !midiSynthFailure().empty();
      eventLog().add("midi", {{"call", "render"},
                              {"result", "silent"},
                              {"synthesiser", missing ? "missing" : "busy"},
                              {"reason", why}});
      // Another sequencer has it: this song is only timed. Without one on the host, the song
      // goes to the sink as silence, so a capture still holds its time.
      if (!missing) return;
    }
    sink_ = sink;
    sink_->begin(kMidiRenderFormat);
    // framesWritten_ and the flushTo target both count from this moment of the clock.
    streamStart_ms_ = now;
    framesWritten_ = 0;
  }
  rate_ = rate;
  to_us_ = to_ms * 1000;
  // Settings are chased before next_ skips past the earlier events, because those events will
  // never be sent again.
  chaseSettings(from_ms * 1000);
  next_ = firstEventAtOrAfter(from_ms * 1000);
  anchor(from_ms);
  running_ = true;
  scheduleFeed();
}

void SequencerRender::retime(std::uint64_t song_ms, double rate) {
  if (!sink_ || !running_) return;
  flushTo(clock().now());
  rate_ = rate;
  anchor(song_ms);
  scheduleFeed();
}

void SequencerRender::pause() {
  if (!sink_ || !running_) return;
  flushTo(clock().now());
  // flushTo writes only silence while running_ is false, so the paused time is heard as a gap when
  // resume or stop flushes it.
  if (synth_) synth_->silence();
  running_ = false;
  feed_.cancel();
}

void SequencerRender::resume(std::uint64_t song_ms) {
  if (!sink_ || running_) return;
  flushTo(clock().now());
  // The anchor is set after the flush, so the paused stretch counts as stream time but not as song
  // time.
  anchor(song_ms);
  running_ = true;
  scheduleFeed();
}

void SequencerRender::stop() {
  if (!sink_) return;
  flushTo(clock().now());
  feed_.cancel();
  running_ = false;
  sink_->end();
  // With sink_ null, streaming() is false and the next start begins a new stream.
  sink_ = nullptr;
  if (synth_) returnMidiSynth(synth_);
  synth_ = nullptr;
}

void SequencerRender::anchor(std::uint64_t song_ms) {
  anchorSong_us_ = song_ms * 1000;
  // For example, with the stream begun at clock 1000 and now 1400, song_ms 250 gives anchorSong
  // 250000 us and anchorStream 400000 us.
  anchorStream_us_ = (clock().now() - streamStart_ms_) * 1000;
}

void SequencerRender::scheduleFeed() {
  feed_.schedule(clock().now() + hw::kFeedSlice_ms, [this] {
    flushTo(clock().now());
    scheduleFeed();
  });
}

std::uint64_t SequencerRender::frameOfSong(std::uint64_t song_us) const {
  // Song time before the anchor maps to the anchor itself. With anchorStream 400000, anchorSong
  // 250000, an event at 1250000 and rate 2, since is 500000 and stream_us is 900000. The result is
  // ceil(0.9 * kRate_hz), so an event never sounds before its time.
  const double since = song_us > anchorSong_us_ ? static_cast<double>(song_us - anchorSong_us_) / rate_ : 0.0;
  const double stream_us = static_cast<double>(anchorStream_us_) + since;
  return static_cast<std::uint64_t>(std::ceil(stream_us * static_cast<double>(kRate_hz) / 1e6));
}

void SequencerRender::flushTo(TimeMs now) {
  // Whole frames of elapsed clock time, rounded down; 20 ms elapsed gives 20 * kRate_hz / 1000.
  const std::uint64_t target = (now - streamStart_ms_) * kRate_hz / 1000;
  while (framesWritten_ < target) {
    if (!running_) {
      writeFrames(target - framesWritten_, true);
      return;
    }
    std::uint64_t until = target;
    // Events past to_us_ are never sent, but frames up to target are still rendered.
    if (next_ < eventUs_.size() && eventUs_[next_] <= to_us_) {
      const std::uint64_t at = frameOfSong(eventUs_[next_]);
      // Every event whose frame has been reached is sent before any more frames are written, so
      // several events on one frame all start together.
      if (at <= framesWritten_) {
        if (synth_) synth_->send(song_.message(next_));
        ++next_;
        continue;
      }
      until = std::min(until, at);
    }
    writeFrames(until - framesWritten_, false);
  }
}

void SequencerRender::writeFrames(std::uint64_t frames, bool silent) {
  while (frames > 0) {
    // A piece holds at most block_.size() / kChannels frames, so a long stretch is written in
    // several pieces.
    const std::uint64_t piece = std::min<std::uint64_t>(frames, block_.size() / kChannels);
    const auto samples = std::span(block_).first(static_cast<std::size_t>(piece * kChannels));
    if (silent || !synth_)
      std::fill(samples.begin(), samples.end(), std::int16_t{0});
    else
      synth_->render(samples);
    const auto bytes = std::as_writable_bytes(samples);
    const std::span<std::uint8_t> raw(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    // The MIDI mixer line scales the samples before they reach the sink, so its volume and mute
    // shape what is heard.
    hw::audioMixer().scaleThroughLine(hw::MixerLine::Midi, kMidiRenderFormat, raw);
    sink_->write(raw);
    framesWritten_ += piece;
    frames -= piece;
  }
}

void SequencerRender::chaseSettings(std::uint64_t song_us) {
  if (!synth_) return;
  const std::size_t end = firstEventAtOrAfter(song_us);
  // Messages go out in song order, so a later setting overrides an earlier one for the same
  // channel.
  for (std::size_t i = 0; i < end; ++i)
    if (isSetting(song_.message(i))) synth_->send(song_.message(i));
}

}  // namespace px::mm
