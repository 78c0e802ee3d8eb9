/*
 * Returns the stored recorder string for 8 or 16 bits and for one or two channels. Any other value
 * gets a label built from its number, ending with the same tab as the stored strings.
 */
#include "wavedeck/format_text.h"

#include "wavedeck/program.h"

namespace wavedeck {

namespace {

constexpr UINT IDS_MONO = 1019;    // "Mono\t"
constexpr UINT IDS_STEREO = 1020;  // "Stereo\t"
constexpr UINT IDS_8_BIT = 1022;   // "8-bit\t"
constexpr UINT IDS_16_BIT = 1023;  // "16-bit\t"

}  // namespace

std::string BitsLabel(WORD bitsPerSample) {
  if (bitsPerSample == 8) return RecorderString(IDS_8_BIT);
  if (bitsPerSample == 16) return RecorderString(IDS_16_BIT);
  return std::to_string(bitsPerSample) + "-bit\t";
}

std::string ChannelsLabel(WORD channels) {
  if (channels == 1) return RecorderString(IDS_MONO);
  if (channels == 2) return RecorderString(IDS_STEREO);
  return std::to_string(channels) + " channels\t";
}

}  // namespace wavedeck
