/*
 * Reads the [intl] section of WIN.INI into IntlSettings and turns DOS packed dates, packed times
 * and file sizes into display text with those settings. readIntlSettings is called first, and its
 * result is passed by reference to dateText, timeText and sizeText, which keep no state of their
 * own. The short-date picture is upper-cased when it is read, so dateText only has to recognise
 * upper-case D, M and Y.
 */
#include "filescan/intl.h"

#include "platform/kernel/profile.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace filescan {

namespace {

// A profile string read into a buffer of `size` characters; the default when missing or empty.
std::string profileText(const char* key, const char* fallback, int size) {
  // `size` includes room for the terminating NUL, so sThousand, read with 2, keeps a single
  // character.
  std::vector<char> buffer(static_cast<std::size_t>(size), '\0');
  GetProfileString("intl", key, fallback, buffer.data(), size);
  const std::string text(buffer.data());
  // A key that is present but set to an empty value reads back as an empty text, so it also takes
  // the fallback.
  return text.empty() ? fallback : text;
}

// twoOrOne(7, true) gives "07" and twoOrOne(7, false) gives "7"; a value above 99 prints in full
// under either format.
std::string twoOrOne(int value, bool twoDigits) {
  char text[8];
  std::snprintf(text, sizeof text, twoDigits ? "%02d" : "%d", value);
  return text;
}

}  // namespace

IntlSettings readIntlSettings() {
  IntlSettings s;
  s.shortDate = profileText("sShortDate", "MM/dd/yy", 20);
  // Upper-casing lets a picture such as "dd/MM/yyyy" match the upper-case letters that dateText
  // looks for.
  for (char& c : s.shortDate) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  s.timeSeparator = profileText("sTime", ":", 8);
  s.morning = profileText("s1159", "AM", 8);
  s.afternoon = profileText("s2359", "PM", 8);
  s.thousand = profileText("sThousand", ",", 2);
  s.timeForm = static_cast<int>(GetProfileInt("intl", "iTime", 0));
  s.leadingZero = static_cast<int>(GetProfileInt("intl", "iTLzero", 0));
  return s;
}

std::string dateText(WORD dosDate, const IntlSettings& intl) {
  // DOS date bits are the day in 0-4, the month in 5-8 and the years since 1980 in 9-15. For
  // example, 2024-03-07 packs as 44<<9 | 3<<5 | 7 = 22631 and prints as "03/07/24" under MM/DD/YY.
  const int day = dosDate & 0x1F;
  const int month = (dosDate >> 5) & 0x0F;
  const int year = 1980 + (dosDate >> 9);
  const std::string& p = intl.shortDate;
  std::string out;
  for (std::size_t i = 0; i < p.size();) {
    const char c = p[i];
    const bool doubled = i + 1 < p.size() && p[i + 1] == c;
    // D or M takes one or two picture characters: DD on day 7 gives "07", and D gives "7".
    if (c == 'D' || c == 'M') {
      out += twoOrOne(c == 'D' ? day : month, doubled);
      i += doubled ? 2 : 1;
    } else if (c == 'Y' && p.compare(i, 4, "YYYY") == 0) {
      char text[8];
      std::snprintf(text, sizeof text, "%04d", year);
      out += text;
      i += 4;
    } else if (c == 'Y' && doubled) {
      // Two-digit years are taken within their century: 1999 gives "99" and 2024 gives "24".
      out += twoOrOne(year < 2000 ? year - 1900 : year - 2000, true);
      i += 2;
    } else if (c == 'Y') {
      i += 2;  // a lone Y prints nothing and takes the next character with it
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::string timeText(WORD dosTime, const IntlSettings& intl) {
  // DOS time bits are the hours in 11-15, the minutes in 5-10 and the seconds halved in 0-4, so
  // the seconds shown are even. For example, 13:05:20 in the 12-hour form prints "1:05:20 PM", or
  // "01:05:20 PM" when leadingZero is set.
  int hour = dosTime >> 11;
  const int minute = (dosTime >> 5) & 0x3F;
  const int seconds = 2 * (dosTime & 0x1F);
  std::string suffix;
  // Only the 12-hour form gets a suffix and remaps the hours: 0 becomes 12, 13 to 23 lose 12, and
  // 12 stays as it is and takes the afternoon text.
  if (intl.timeForm == 0) {
    suffix = hour >= 12 ? intl.afternoon : intl.morning;
    if (hour > 12) hour -= 12;
    if (hour == 0) hour = 12;
  }
  char text[64];
  std::snprintf(text, sizeof text, intl.leadingZero ? "%02d%s%02d%s%02d %s" : "%d%s%02d%s%02d %s", hour,
                intl.timeSeparator.c_str(), minute, intl.timeSeparator.c_str(), seconds, suffix.c_str());
  return text;
}

std::string sizeText(DWORD size, const IntlSettings& intl, const std::string& bytesUnit, const std::string& kbUnit) {
  const bool inBytes = size <= 99'999;
  // Adding 512 before dividing rounds halves up. The 64-bit sum cannot wrap at the largest DWORD,
  // 4,294,967,295, which gives 4,194,304.
  const std::uint64_t value = inBytes ? size : (static_cast<std::uint64_t>(size) + 512) / 1024;
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit whose count of remaining digits is a multiple of three,
    // so "4194304" becomes "4,194,304".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += intl.thousand;
    grouped += digits[i];
  }
  return grouped + " " + (inBytes ? bytesUnit : kbUnit);
}

}  // namespace filescan
