// Host audio out on SDL's dummy driver (no sound card needed): the bytes are queued for the
// host at the stream's format, and a new format opens a new device.
#include "platform/frontend/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace px::frontend {
namespace {

TEST(SdlAudio, BytesAreQueuedForTheHostAndANewFormatStartsAfresh) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudioSink sink;
  const hw::AudioFormat voice{11025, 1, 8};
  sink.begin(voice);
  const std::vector<std::uint8_t> second(voice.bytesPerSecond(), 0x80);
  sink.write(second);
  const std::uint32_t queued = sink.queuedBytes();
  EXPECT_GT(queued, 0u);
  EXPECT_LE(queued, second.size());

  sink.begin(voice);  // the same format goes on on the same device
  EXPECT_GT(sink.queuedBytes(), 0u);

  sink.begin(hw::AudioFormat{44100, 2, 16});
  EXPECT_EQ(sink.queuedBytes(), 0u);
  sink.write(std::vector<std::uint8_t>(4 * 4410, 0));
  EXPECT_GT(sink.queuedBytes(), 0u);
}

}  // namespace
}  // namespace px::frontend

namespace px::frontend {
namespace {

// SDL's disk driver records from a raw file: what the card reads is the host's capture.
TEST(SdlCapture, TheCardReadsWhatTheHostCaptured) {
  const std::string raw = testing::TempDir() + "capture-in.raw";
  std::vector<std::uint8_t> spoken(22050);
  for (std::size_t i = 0; i < spoken.size(); ++i) spoken[i] = static_cast<std::uint8_t>(i * 7);
  {
    FILE* f = std::fopen(raw.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(spoken.data(), 1, spoken.size(), f);
    std::fclose(f);
  }
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", raw.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  SdlCaptureSource source;
  const hw::AudioFormat voice{11025, 1, 8};
  try {
    source.begin(voice);
  } catch (const hw::EndpointError& e) {
    GTEST_SKIP() << "no capture through SDL's disk driver here: " << e.what();
  }
  // Wait (bounded) for the host to capture a second's worth.
  for (int i = 0; i < 200 && source.capturedBytes() < 11025; ++i) SDL_Delay(5);
  std::vector<std::uint8_t> got(11025, 0x11);
  source.read(got);
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + 1024),
            std::vector<std::uint8_t>(spoken.begin(), spoken.begin() + 1024));
  unsetenv("SDL_DISKAUDIOFILEIN");
  unsetenv("SDL_DISKAUDIODELAY");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace px::frontend
