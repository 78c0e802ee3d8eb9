#include "platform/hw/fuzz/smf_exercise.h"

#include "platform/hw/smf.h"

#include <span>

namespace px::hw::fuzzing {

namespace {

// Events by tick, every one within the song, and a tempo map that starts at tick 0 in order.
bool wellOrdered(const MidiSong& song) {
  for (std::size_t i = 0; i < song.events.size(); ++i) {
    if (song.events[i].tick > song.length_ticks || song.message(i).empty()) return false;
    if (i > 0 && song.events[i].tick < song.events[i - 1].tick) return false;
  }
  if (song.tempoMap().empty() || song.tempoMap().front().tick != 0) return false;
  for (std::size_t i = 1; i < song.tempoMap().size(); ++i) {
    if (song.tempoMap()[i].tick < song.tempoMap()[i - 1].tick) return false;
  }
  return true;
}

// Times never go backwards with the ticks, and a time maps back to a tick that reaches it.
bool timesAgree(const MidiSong& song) {
  const std::uint64_t length_ms = song.length_ms();
  const std::uint64_t ticks[] = {0, song.length_ticks / 3, song.length_ticks / 2, song.length_ticks};
  std::uint64_t previous_us = 0;
  for (const std::uint64_t tick : ticks) {
    const std::uint64_t us = song.ticksToUs(tick);
    if (us < previous_us) return false;
    previous_us = us;
    if (!song.smpte()) song.tempoBpmAt(tick);
  }
  if (song.ticksToMs(song.length_ticks) != length_ms) return false;
  const std::uint64_t half_ms = length_ms / 2;
  return song.ticksToMs(song.msToTicks(half_ms)) >= half_ms || song.msToTicks(half_ms) >= (1ull << 32);
}

}  // namespace

bool exerciseMidiFile(const std::uint8_t* data, std::size_t size) {
  MidiSong song;
  try {
    song = parseMidiFile(std::span<const std::uint8_t>(data, size));
  } catch (const MidiFileError&) {
    return true;  // refused with its reason: the expected path for most inputs
  }
  return wellOrdered(song) && timesAgree(song);
}

}  // namespace px::hw::fuzzing
