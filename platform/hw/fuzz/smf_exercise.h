// What the MIDI file fuzz entry does with one input, shared with the corpus test: the bytes
// are read as a Standard MIDI File (or RMI), and a song that reads is walked: its events in
// order, its length, and the tick <-> millisecond conversions the sequencer answers with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace px::hw::fuzzing {

// False when an invariant broke (the caller aborts).
bool exerciseMidiFile(const std::uint8_t* data, std::size_t size);

}  // namespace px::hw::fuzzing
