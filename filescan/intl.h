// The user's [intl] settings of WIN.INI for dates, times and thousands, and the texts of a
// file's size, date and time made with them.
#pragma once

#include "platform/core/types.h"

#include <string>

namespace filescan {

struct IntlSettings {
  std::string shortDate = "MM/DD/YY";  // upper-cased
  std::string timeSeparator = ":";
  std::string morning = "AM";          // s1159
  std::string afternoon = "PM";        // s2359
  std::string thousand = ",";          // one character
  int timeForm = 0;                    // iTime: 0 12-hour, other 24-hour
  int leadingZero = 0;                 // iTLzero: hours in two digits
};

// Reads WIN.INI [intl]; a missing or empty value takes its default.
IntlSettings readIntlSettings();

// The date by the picture read left to right: D and DD day, M and MM month, YYYY the year,
// YY two digits; a single Y prints nothing and takes the character after it along.
std::string dateText(WORD dosDate, const IntlSettings& intl);
// Hours, minutes and seconds; in the 12-hour form hours 12 to 23 are afternoon, hour 0
// shows as 12.
std::string timeText(WORD dosTime, const IntlSettings& intl);
// Bytes up to 99,999, kilobytes (rounded, halves up) from 100,000; digits grouped by three.
std::string sizeText(DWORD size, const IntlSettings& intl, const std::string& bytesUnit, const std::string& kbUnit);

}  // namespace filescan
