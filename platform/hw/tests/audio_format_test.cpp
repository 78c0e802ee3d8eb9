/*
 * Checks formatRefusal, which returns an empty string for a format it accepts and otherwise text
 * naming what it refuses, on AudioFormat values and on WaveFormatBlock headers built by
 * toWaveFormatBlock.
 */
#include "platform/hw/audioformat.h"

#include <gtest/gtest.h>

namespace px::hw {
namespace {

TEST(AudioFormat, EveryCodecRateInEveryWidthAndChannelCountIsAccepted) {
  for (std::uint32_t rate : kCodecRates_hz)
    for (std::uint16_t channels : {1, 2})
      for (std::uint16_t bits : {8, 16}) {
        const AudioFormat format{rate, channels, bits};
        EXPECT_EQ(formatRefusal(format), "") << rate << " " << channels << " " << bits;
        EXPECT_EQ(formatRefusal(toWaveFormatBlock(format)), "");
      }
}

TEST(AudioFormat, FormatsTheCodecCannotRunAreRefused) {
  struct Case {
    AudioFormat format;
    const char* why;
  };
  // Each reason must contain the word for the field at fault: rate, channels or bits.
  const Case cases[] = {
      {{22000, 1, 8}, "rate"},  {{5000, 1, 8}, "rate"},   {{96000, 2, 16}, "rate"}, {{0, 1, 8}, "rate"},
      {{5513, 1, 8}, "rate"},   {{22050, 0, 8}, "channels"}, {{22050, 3, 16}, "channels"},
      {{22050, 1, 4}, "bits"},  {{22050, 2, 24}, "bits"},  {{44100, 2, 32}, "bits"},
  };
  for (const auto& c : cases) {
    const std::string why = formatRefusal(c.format);
    EXPECT_NE(why.find(c.why), std::string::npos) << c.format.rate_hz << " " << c.format.channels << " "
                                                   << c.format.bits << ": " << why;
  }
}

TEST(AudioFormat, WaveFormatBlocksMustBeConsistentPcm) {
  // 22050 Hz stereo 16-bit has 4-byte frames and 22050 x 4 = 88200 bytes a second.
  const WaveFormatBlock good = toWaveFormatBlock({22050, 2, 16});
  EXPECT_EQ(good.avgBytesPerSec, 88200u);
  EXPECT_EQ(good.blockAlign, 4);

  struct Case {
    const char* name;
    void (*spoil)(WaveFormatBlock&);
  };
  // Each spoil changes one field of a good block, so the block no longer agrees with itself or
  // with PCM.
  const Case cases[] = {
      {"tag", [](WaveFormatBlock& b) { b.formatTag = 2; }},
      {"align", [](WaveFormatBlock& b) { b.blockAlign = 2; }},
      {"average", [](WaveFormatBlock& b) { b.avgBytesPerSec = 88201; }},
      {"rate", [](WaveFormatBlock& b) { b.samplesPerSec = 22000; }},
  };
  for (const auto& c : cases) {
    WaveFormatBlock block = good;
    c.spoil(block);
    EXPECT_NE(formatRefusal(block), "") << c.name;
  }
}

}  // namespace
}  // namespace px::hw
