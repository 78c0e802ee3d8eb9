// Where the card's wave output goes and where its input comes from, for the whole session.
// The build picks one implementation: on the wave devices when MMSYSTEM is part of the
// build, else one that reports that there are no wave devices to connect.
#pragma once

#include <filesystem>
#include <string>

namespace px::frontend {

// Both throw SessionError when the file cannot be used; they return a warning for the
// person running (empty when there is none).
std::string connectWaveOutFile(const std::filesystem::path& file);
std::string connectWaveInFile(const std::filesystem::path& file);
// The wave output plays on the host's audio; a warning when the host has none.
std::string connectHostAudioOut();
// The wave input records from the host's capture device; a warning when the host has none.
std::string connectHostAudioIn();

}  // namespace px::frontend
