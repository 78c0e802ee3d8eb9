// What the fuzz entry does with one input, shared with the corpus test: the bytes become
// C:\WINDOWS\CD.DB on the current machine, then every reader and walk runs over them and the
// compacted result must pass the start-up check.
#pragma once

#include <cstddef>
#include <cstdint>

namespace discdeck::db::fuzzing {

// False when an invariant broke (the caller aborts).
bool exerciseDiscDb(const std::uint8_t* data, std::size_t size);

}  // namespace discdeck::db::fuzzing
