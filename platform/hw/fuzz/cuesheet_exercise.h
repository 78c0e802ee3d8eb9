// What the CUE sheet fuzz entry does with one input, shared with the corpus test: the bytes
// become a sheet beside two small audio files, the sheet is read, and when it makes a disc
// its table of contents and audio are walked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace px::hw::fuzzing {

// False when an invariant broke (the caller aborts). `dir` holds the sheet and its files.
bool exerciseCueSheet(const std::filesystem::path& dir, const std::uint8_t* data, std::size_t size);

}  // namespace px::hw::fuzzing
