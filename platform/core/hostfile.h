// Replacing a host file in one step: the new bytes go to a temporary file beside it, which is
// then renamed over the file. A write that fails part-way leaves the file as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace px {

// Writes `bytes` to `temp`, then renames `temp` over `target`. Empty when done; otherwise
// what failed, with `target` untouched. The temporary file is removed after a failure only
// when this call made it: whatever else stands in its place (a folder) is left alone.
std::string replaceHostFile(const std::filesystem::path& target, const std::filesystem::path& temp,
                            std::string_view bytes);

}  // namespace px
