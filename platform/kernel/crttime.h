// The C runtime's time of day on the machine's wall clock (the clock's start date plus its
// milliseconds), in namespace px::dos under the runtime's names: time and localtime.
#pragma once

#include <ctime>

namespace px::dos {

// Seconds since 1970 on the machine's wall clock; also stored in `*out` when given.
std::time_t time(std::time_t* out);
// The broken-down local time of `when` (the machine has no time zone: UTC); one static
// result, as the runtime keeps it.
std::tm* localtime(const std::time_t* when);

}  // namespace px::dos
