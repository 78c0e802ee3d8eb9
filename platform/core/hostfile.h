// Host files the platform keeps for itself, read whole and replaced in one step: the new bytes
// go to a temporary file beside the file, which is then renamed over it, so a write that fails
// part-way leaves the file as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace px {

// The bytes of a regular file; nullopt when there is none or it cannot be read.
std::optional<std::string> readHostFile(const std::filesystem::path& file);

// Writes `bytes` to `temp`, then renames `temp` over `target`. Empty when done; otherwise
// what failed, with `target` untouched. The temporary file is removed after a failure only
// when this call made it: whatever else stands in its place (a folder) is left alone.
std::string replaceHostFile(const std::filesystem::path& target, const std::filesystem::path& temp,
                            std::string_view bytes);

}  // namespace px
