/*
 * Converts between a rate in hertz and kilohertz text with three decimals. ParseKHz joins the
 * digits into a whole count of hertz, so no floating point is used.
 */
#include "wavedeck/khz_text.h"

#include <cstdint>
#include <cstdio>
#include <limits>

namespace wavedeck {

namespace {

constexpr std::size_t kDecimals = 3;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FormatKHz(DWORD rate) {
  char text[32] = {};
  std::snprintf(text, sizeof text, "%2lu.%03lu", static_cast<unsigned long>(rate / 1000),
                static_cast<unsigned long>(rate % 1000));
  return text;
}

LONG ParseKHz(const char* text) {
  while (*text == ' ' || *text == '0') ++text;
  if (*text == '\0') return 0;
  const bool negative = *text == '-';
  if (negative) ++text;
  std::string digits;
  for (; isDigit(*text); ++text) digits += *text;
  std::string decimals;
  if (*text == '.') {
    for (++text; isDigit(*text); ++text) decimals += *text;
  }
  if (*text != '\0') return 0;
  // Decimals past the third are cut, so "22.0505" gives 22050.
  decimals.resize(kDecimals, '0');
  digits += decimals;
  std::int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    // The check runs after each digit, in 64 bits, so it fires before the value could overflow.
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return static_cast<LONG>(negative ? -value : value);
}

}  // namespace wavedeck
