#include "wavedeck/timeformat/time_format.h"

#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/strings.h"

#include <cstdio>

namespace wavedeck {

namespace {

constexpr int kFieldMargin = 4;

constexpr std::size_t kTimeTextChars = 64;

struct TimeTextBuffer {
  char text[kTimeTextChars] = {};
};

// The time text of string `id` with three numbers, each handed to the format as a 32-bit
// value (so minutes past 32767 do not wrap).
void formatThree(char* out, std::size_t size, UINT id, DWORD a, DWORD b, DWORD c) {
  const std::string format = RecorderString(id);
  std::snprintf(out, size, format.c_str(), static_cast<int>(a), static_cast<int>(b), static_cast<int>(c));
}

}  // namespace

const char* FormatSamplePosition(LONG position, DWORD rate) {
  char* out = perCopy<TimeTextBuffer>().text;
  const RecorderSettings& settings = program().settings;
  if (settings.timeFormat == TIME_FORMAT_SAMPLES) {
    wsprintf(out, "%ld", static_cast<long>(position));
    return out;
  }
  // The position is taken as the C arithmetic of the original takes a signed value divided
  // by an unsigned rate: as an unsigned 32-bit number.
  const auto frames = static_cast<DWORD>(position);
  const DWORD seconds = rate ? frames / rate : 0;
  const DWORD rest = rate ? frames % rate : 0;
  if (settings.timeFormat == TIME_FORMAT_SMPTE) {
    const DWORD frame = rate ? rest * static_cast<DWORD>(settings.smpteFrame) / rate : 0;
    formatThree(out, kTimeTextChars, IDS_TIME_SMPTE, seconds / 60, seconds % 60, frame);
  } else {
    const DWORD ms = rate ? rest * 1000 / rate : 0;
    formatThree(out, kTimeTextChars, IDS_TIME_MSM, seconds / 60, seconds % 60, ms);
  }
  return out;
}

int CountDigits(LONG value) {
  int digits = 0;
  while (value != 0) {
    value /= 10;
    ++digits;
  }
  return digits;
}

int ReadoutFieldWidth(HDC dc, LONG documentFrames) {
  char text[kTimeTextChars] = {};
  const std::int16_t format = program().settings.timeFormat;
  if (format == TIME_FORMAT_SAMPLES) {
    char zeros[16] = {};
    wsprintf(zeros, "%%0%dd", CountDigits(documentFrames));
    wsprintf(text, zeros, 0);
  } else {
    formatThree(text, sizeof text, format == TIME_FORMAT_SMPTE ? IDS_TIME_SMPTE : IDS_TIME_MSM, 0, 0, 0);
  }
  return LOWORD(static_cast<LPARAM>(GetTextExtent(dc, text, lstrlen(text)))) + kFieldMargin;
}

}  // namespace wavedeck
