/*
 * Serves the runtime's time and localtime from the machine's wall clock; localtime reuses one
 * static result.
 */
#include "platform/kernel/crttime.h"

#include "platform/core/clock.h"

namespace px::dos {

std::time_t time(std::time_t* out) {
  const std::time_t now = px::clock().wallTime();
  if (out != nullptr) *out = now;
  return now;
}

std::tm* localtime(const std::time_t* when) {
  static std::tm result{};
  // Broken down as UTC, so localtime here gives what gmtime would.
  if (when == nullptr || ::gmtime_r(when, &result) == nullptr) return nullptr;
  return &result;
}

}  // namespace px::dos
