// Copies through the LZ expansion library: an SZDD source is stored expanded, any other
// file byte for byte. The bytes go to a temporary file beside the target that replaces the
// target only when the copy is complete.
#pragma once

#include <string_view>

namespace install::engine {

// True when the target now holds the (expanded) source. A source and target naming the same
// file are left alone and count as done.
bool LzCopyFile(std::string_view source_path, std::string_view target_path);
// True when the source can be opened through the LZ library.
bool LzSourceOpens(std::string_view source_path);

}  // namespace install::engine
