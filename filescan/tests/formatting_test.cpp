// Sizes, dates and times of the browse list in the [intl] formats of WIN.INI.
#include "filescan/intl.h"

#include "platform/kernel/profile.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

namespace filescan {
namespace {

// Packs a date the DOS way: years since 1980 in bits 9 to 15, month in bits 5 to 8, day in bits 0
// to 4. For example, 1995-06-30 gives (15 << 9) | (6 << 5) | 30 = 7902. The year 2044 gives 64 <<
// 9 = 32768, the top bit of the WORD.
WORD dosDate(int year, int month, int day) { return static_cast<WORD>(((year - 1980) << 9) | (month << 5) | day); }
// Hours go in bits 11 to 15, minutes in bits 5 to 10, and seconds in two-second units in bits 0 to
// 4. An odd second is rounded down, so 58 s is stored as 29 and is shown again as 58, while 59 s
// would also be shown as 58.
WORD dosTime(int hour, int minute, int seconds) { return static_cast<WORD>((hour << 11) | (minute << 5) | (seconds / 2)); }

// Each case calls withIntl anew, so every formatter call here sees only the [intl] entries that
// the case itself wrote.
class FormattingTest : public px::testing::MachineTest {
 protected:
  // WIN.INI [intl] holding only `values` (the machine's own entries are taken out first).
  IntlSettings withIntl(std::initializer_list<std::pair<const char*, const char*>> values) {
    IntlSettings s;
    runInTask([&] {
      // Writing a null value deletes the key. All seven keys that the formatters read are removed
      // first, so the machine's own WIN.INI values cannot leak into a case; other keys in [intl]
      // are left as they are.
      for (const char* key : {"sShortDate", "sTime", "s1159", "s2359", "sThousand", "iTime", "iTLzero"})
        WriteProfileString("intl", key, nullptr);
      for (const auto& [key, value] : values) WriteProfileString("intl", key, value);
      // The settings are read only after the writes, inside the same task, so they reflect exactly
      // the keys set by this call.
      s = readIntlSettings();
    });
    return s;
  }
};

// Shows the fallbacks: a short date of MM/DD/YY, a 12-hour clock with no leading zero on the hour
// and a PM suffix, and a comma as the thousands separator.
TEST_F(FormattingTest, DefaultsWhenWinIniSaysNothing) {
  const IntlSettings s = withIntl({});
  EXPECT_EQ(s.shortDate, "MM/DD/YY");
  EXPECT_EQ(dateText(dosDate(1995, 6, 30), s), "06/30/95");
  EXPECT_EQ(timeText(dosTime(13, 45, 58), s), "1:45:58 PM");
  EXPECT_EQ(sizeText(99'999, s, "bytes", "KB"), "99,999 bytes");
}

TEST_F(FormattingTest, DatePictures) {
  struct Case {
    const char* picture;
    WORD date;
    const char* text;
  };
  // M and d leave out the leading zero, and MM and dd keep it. yy gives the last two digits of the
  // year (2001 gives "01"). Letters match in either case, since the default "MM/DD/YY" and
  // "MM/dd/yy" give the same text.
  const std::vector<Case> cases = {
      {"MM/dd/yy", dosDate(1995, 6, 30), "06/30/95"},
      {"dd.MM.yyyy", dosDate(1995, 6, 3), "03.06.1995"},
      {"M/d/yy", dosDate(1995, 6, 3), "6/3/95"},
      {"M/d/yy", dosDate(2001, 12, 25), "12/25/01"},
      {"yy", dosDate(2001, 1, 1), "01"},
      {"yyyy-MM-dd", dosDate(2044, 2, 29), "2044-02-29"},
      {"YYY/MM", dosDate(2001, 6, 3), "0106"},  // YY, then a lone Y that takes the '/' along
  };
  for (const Case& c : cases) {
    const IntlSettings s = withIntl({{"sShortDate", c.picture}});
    EXPECT_EQ(dateText(c.date, s), c.text) << c.picture;
  }
}

TEST_F(FormattingTest, TimesInBothForms) {
  struct Case {
    const char* iTime;
    const char* iTLzero;
    const char* sTime;
    WORD time;
    const char* text;
  };
  // iTime "1" switches to a 24-hour clock with a trailing space and no suffix. iTLzero "1" pads
  // the hour to two digits. Minutes and seconds are always two digits, and the time separator
  // comes from sTime.
  const std::vector<Case> cases = {
      {"0", "0", ":", dosTime(12, 30, 8), "12:30:08 PM"},   // noon is afternoon
      {"0", "0", ":", dosTime(0, 5, 0), "12:05:00 AM"},     // midnight shows as 12
      {"0", "0", ":", dosTime(13, 5, 0), "1:05:00 PM"},
      {"0", "0", ":", dosTime(11, 59, 58), "11:59:58 AM"},
      {"0", "1", ":", dosTime(9, 7, 4), "09:07:04 AM"},
      {"1", "0", ":", dosTime(13, 5, 0), "13:05:00 "},
      {"1", "1", ".", dosTime(7, 5, 0), "07.05.00 "},
  };
  for (const Case& c : cases) {
    const IntlSettings s = withIntl({{"iTime", c.iTime}, {"iTLzero", c.iTLzero}, {"sTime", c.sTime}});
    EXPECT_EQ(timeText(c.time, s), c.text) << c.iTime << c.iTLzero << c.sTime;
  }
  // s1159 and s2359 replace the AM and PM suffixes; hour 20 becomes 8 on the 12-hour clock.
  const IntlSettings own = withIntl({{"iTime", "0"}, {"s1159", "vorm"}, {"s2359", "nachm"}});
  EXPECT_EQ(timeText(dosTime(8, 0, 0), own), "8:00:00 vorm");
  EXPECT_EQ(timeText(dosTime(20, 0, 0), own), "8:00:00 nachm");
}

TEST_F(FormattingTest, SizesInBytesAndKilobytes) {
  struct Case {
    DWORD size;
    const char* text;
  };
  // Sizes under 100,000 are shown in bytes. From 100,000 on they are shown in kilobytes, rounded
  // to the nearest: 100,000 / 1024 = 97.66 gives 98. 0xFFFFFE00 / 1024 = 4,194,303.5 rounds up to
  // 4,194,304, but adding 512 in 32 bits would wrap to 0.
  const std::vector<Case> cases = {
      {0, "0 bytes"},
      {999, "999 bytes"},
      {1'000, "1,000 bytes"},
      {99'999, "99,999 bytes"},
      {100'000, "98 KB"},
      {1'048'576, "1,024 KB"},
      {0xFFFFFE00u, "4,194,304 KB"},  // where 32-bit rounding would wrap
      {0xFFFFFFFFu, "4,194,304 KB"},  // 5 GiB, clamped by the find service
  };
  const IntlSettings s = withIntl({});
  for (const Case& c : cases) EXPECT_EQ(sizeText(c.size, s, "bytes", "KB"), c.text) << c.size;
  // sThousand replaces the comma in both the byte and the kilobyte forms.
  const IntlSettings dots = withIntl({{"sThousand", "."}});
  EXPECT_EQ(sizeText(1'048'576, dots, "bytes", "KB"), "1.024 KB");
}

TEST_F(FormattingTest, ChangedWinIniIsReadAgain) {
  EXPECT_EQ(dateText(dosDate(1995, 6, 30), withIntl({{"sShortDate", "dd.MM.yyyy"}})), "30.06.1995");
  EXPECT_EQ(dateText(dosDate(1995, 6, 30), withIntl({{"sShortDate", "yyyy/MM/dd"}})), "1995/06/30");
  // Each withIntl call reads WIN.INI again. An sShortDate that is present but empty falls back to
  // the MM/DD/YY default.
  EXPECT_EQ(dateText(dosDate(1995, 6, 30), withIntl({{"sShortDate", ""}})), "06/30/95") << "empty takes the default";
}

}  // namespace
}  // namespace filescan
