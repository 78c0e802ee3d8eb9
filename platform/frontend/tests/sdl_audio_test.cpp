// Host audio out on SDL's dummy driver (no sound card needed): the bytes are queued for the
// host at the stream's format, and a new format opens a new device.
#include "platform/frontend/sdl_audio.h"

#include <gtest/gtest.h>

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
