// Standard MIDI Files (formats 0 and 1, also inside an RMI "RIFF RMID" wrapper) for the MCI
// sequencer: events with their ticks, the tempo map, tick <-> millisecond conversions, and a
// player that sends the events on the machine clock to a MIDI output sink.
#pragma once

#include "platform/core/clock.h"
#include "platform/hw/wavengine.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace px::hw {

inline constexpr std::uint32_t kDefaultTempo_usPerQuarter = 500000;  // 120 beats a minute

class MidiFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A well-formed file with more events than a song may hold in memory.
class MidiFileTooLarge : public MidiFileError {
 public:
  using MidiFileError::MidiFileError;
};

// The most events a song holds: about 35 bytes each with their times, so a song stays under
// 150 MB however its file was made.
inline constexpr std::size_t kMaxSongEvents = std::size_t{1} << 22;

// One event, its bytes kept in the song's one pool (MidiSong::message).
struct MidiEvent {
  std::uint64_t tick = 0;
  std::uint32_t offset = 0;  // into MidiSong::eventBytes
  std::uint32_t size = 0;    // a channel message with its status, or F0/F7 + data
  std::uint16_t track = 0;
};

struct TempoChange {
  std::uint64_t tick = 0;
  std::uint32_t usPerQuarter = kDefaultTempo_usPerQuarter;
};

class MidiSong {
 public:
  std::uint16_t format = 0;
  std::uint16_t tracks = 0;
  std::uint16_t division = 0;             // raw header word
  std::vector<MidiEvent> events;          // all tracks, by tick (track order within a tick)
  std::vector<std::uint8_t> eventBytes;   // every event's bytes, one after the other
  std::uint64_t length_ticks = 0;         // the latest end of track
  // Tracks after which the reader had moved `events` or `eventBytes` to a larger block: they
  // grow by doubling, so this stays near the logarithm of the song's size, whatever its tracks.
  std::uint32_t poolMoves = 0;

  std::span<const std::uint8_t> message(std::size_t event) const {
    return std::span(eventBytes).subspan(events[event].offset, events[event].size);
  }

  bool smpte() const { return (division & 0x8000) != 0; }
  // By tick, first at tick 0.
  const std::vector<TempoChange>& tempoMap() const { return tempoMap_; }
  // Takes the file's tempo changes (any order); a change at tick 0 replaces the default.
  void setTempoChanges(std::vector<TempoChange> changes);

  std::uint64_t ticksToUs(std::uint64_t ticks) const;
  std::uint64_t ticksToMs(std::uint64_t ticks) const { return ticksToUs(ticks) / 1000; }
  // The first tick at or after `ms`.
  std::uint64_t msToTicks(std::uint64_t ms) const;
  std::uint64_t length_ms() const { return ticksToMs(length_ticks); }
  // Beats per minute at `tick` (PPQN files), rounded.
  std::uint32_t tempoBpmAt(std::uint64_t tick) const;
  // Tempo-map entries the time conversions of this song have looked at so far: what finding
  // event times costs, counted where it is spent.
  std::uint64_t tempoSteps() const { return tempoSteps_; }

 private:
  friend class TempoCursor;
  // tick x microseconds-a-quarter summed over the map up to an entry (not yet divided).
  std::uint64_t scaledUsAt(std::size_t entry, std::uint64_t ticks) const;
  std::size_t entryBefore(std::uint64_t ticks) const;  // the last entry that starts before `ticks`

  std::vector<TempoChange> tempoMap_{TempoChange{}};
  std::vector<std::uint64_t> scaledStart_{0};  // scaledUsAt of each entry's own tick
  mutable std::uint64_t tempoSteps_ = 0;
};

// Song times of ticks that never go backwards, in one walk over the tempo map: the times of
// all of a song's events cost the events plus the map, however many tempo changes it has.
class TempoCursor {
 public:
  explicit TempoCursor(const MidiSong& song) : song_(song) {}
  std::uint64_t ticksToUs(std::uint64_t ticks);
  std::size_t steps() const { return steps_; }  // map entries passed so far

 private:
  const MidiSong& song_;
  std::size_t entry_ = 0;
  std::size_t steps_ = 0;
};

// Reads an SMF or RMI image. Throws MidiFileError with the reason (truncated header or track,
// track length past the end, running status without a status, over-long numbers, format 2...).
MidiSong parseMidiFile(std::span<const std::uint8_t> bytes);
MidiSong readMidiFile(const std::filesystem::path& path);

class MidiOutSink {
 public:
  virtual ~MidiOutSink() = default;
  virtual void send(std::span<const std::uint8_t> message) = 0;
};

// Keeps every message with the clock time it was sent (tests).
class MidiCaptureSink : public MidiOutSink {
 public:
  struct Sent {
    TimeMs at_ms = 0;
    std::vector<std::uint8_t> bytes;
  };
  void send(std::span<const std::uint8_t> message) override { sent_.push_back({clock().now(), {message.begin(), message.end()}}); }
  const std::vector<Sent>& sent() const { return sent_; }

 private:
  std::vector<Sent> sent_;
};

// Plays a song from a time to a time: each event goes to the sink at its time on the clock.
class SmfPlayer {
 public:
  SmfPlayer(const MidiSong& song, MidiOutSink& sink) : song_(song), sink_(sink) {}

  // Plays [from_ms, to_ms) of the song; `done` runs when to_ms is reached (not on stop).
  void play(std::uint64_t from_ms, std::uint64_t to_ms, std::function<void()> done = {});
  void pause();
  void resume();
  void stop();
  bool playing() const { return playing_; }
  bool paused() const { return paused_; }
  std::uint64_t position_ms() const;

 private:
  void scheduleNext();
  void onEvent();
  TimeMs clockTimeOf(std::uint64_t song_ms) const { return start_ms_ + (song_ms - startSong_ms_); }

  const MidiSong& song_;
  MidiOutSink& sink_;
  EngineEvent event_;
  bool playing_ = false;
  bool paused_ = false;
  std::size_t next_ = 0;
  std::uint64_t startSong_ms_ = 0;  // song time at start_ms_
  TimeMs start_ms_ = 0;
  std::uint64_t frozen_ms_ = 0;
  std::uint64_t to_ms_ = 0;
  std::function<void()> done_;
};

}  // namespace px::hw
