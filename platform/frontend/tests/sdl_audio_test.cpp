// Host audio out on SDL's dummy driver (no sound card needed): the bytes are queued for the
// host at the stream's format, and a new format opens a new device.
#include "platform/frontend/sdl_audio.h"
#include "platform/frontend/session.h"

#include "platform/testing/fixture.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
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
  const std::string raw = ::testing::TempDir() + "capture-in.raw";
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
  source.begin(voice);
  if (!source.capturing()) return px::testing::skipOrFailUnderCi("no capture through SDL's disk driver here");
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

namespace px::frontend {
namespace {

// A host whose audio driver cannot open a device (SDL's disk driver told to use files in a
// folder that does not exist): the probe says why, and streams that begin anyway are silent
// instead of failing the program that plays or records.
class NoSoundDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/nonexistent-folder/out.raw", 1);
    setenv("SDL_DISKAUDIOFILEIN", "/nonexistent-folder/in.raw", 1);
  }
  void TearDown() override {
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIOFILEIN");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
};

TEST_F(NoSoundDevice, TheProbeSaysWhyNothingPlays) {
  const std::string why = hostPlaybackRefusal();
  EXPECT_NE(why.find("nonexistent-folder"), std::string::npos) << why;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(hostPlaybackRefusal(), "") << "SDL's dummy driver plays";
}

TEST_F(NoSoundDevice, StreamsThatCannotOpenAreSilentAndNeverThrow) {
  SdlAudioSink sink;
  EXPECT_NO_THROW(sink.begin(hw::AudioFormat{22050, 2, 16}));
  EXPECT_NO_THROW(sink.write(std::vector<std::uint8_t>(4410, 1)));
  EXPECT_EQ(sink.queuedBytes(), 0u);

  SdlCaptureSource source;
  EXPECT_NO_THROW(source.begin(hw::AudioFormat{11025, 1, 8}));
  EXPECT_FALSE(source.capturing());
  std::vector<std::uint8_t> got(512, 0x11);
  source.read(got);
  EXPECT_EQ(got, std::vector<std::uint8_t>(512, 0x80)) << "8-bit silence";
}

TEST(NoSoundDeviceNote, IsOneLineNamingWhyAndEveryOptionThatTakesTheSound) {
  EXPECT_EQ(noSoundDeviceNote("", SessionConfig{}), "");
  const std::string note = noSoundDeviceNote("ALSA: Couldn't open audio device", SessionConfig{});
  EXPECT_EQ(note.rfind("no sound device (ALSA: Couldn't open audio device)", 0), 0u) << note;
  for (const char* option : {"--wave-out FILE.wav", "--cd-out FILE.wav", "--wave-in FILE.wav"})
    EXPECT_NE(note.find(option), std::string::npos) << option;
  EXPECT_EQ(note.find('\n'), std::string::npos);
}

// A file given for the sound is named in its place; silence is said only of what has none.
TEST(NoSoundDeviceNote, NamesTheFilesGivenInsteadOfSilence) {
  SessionConfig config;
  config.waveIn = "/tmp/take.wav";
  const std::string recorded = noSoundDeviceNote("no device", config);
  EXPECT_NE(recorded.find("recording reads /tmp/take.wav"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("--wave-in"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("record silence"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("the wave output is silent (--wave-out FILE.wav captures it)"), std::string::npos) << recorded;

  config.waveOut = "out.wav";
  config.cdOut = "cd.wav";
  const std::string all = noSoundDeviceNote("no device", config);
  EXPECT_EQ(all, "no sound device (no device): the wave output goes to out.wav; the CD audio goes to cd.wav; "
                 "recording reads /tmp/take.wav");
}

}  // namespace
}  // namespace px::frontend
