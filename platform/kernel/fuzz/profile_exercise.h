// What the ini file fuzz entry does with one input, shared with the corpus test: the bytes
// become C:\FUZZ.INI on the current machine; its sections and keys are listed and every value
// read, then a key is written, an existing key changed and removed, and the written section
// removed again, each change read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace px::fuzzing {

// False when an invariant broke (the caller aborts). `machineDir` is the machine's folder.
bool exerciseProfile(const std::filesystem::path& machineDir, const std::uint8_t* data, std::size_t size);

}  // namespace px::fuzzing
