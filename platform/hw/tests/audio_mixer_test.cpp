/*
 * Plays bytes through a WaveOutEngine bound to a MixerLine and checks what a MemorySink receives
 * once the shared audioMixer's line and master volumes and mutes have been applied, while
 * capture() keeps the unscaled bytes. Settings made on audioMixer() stay in force for later steps
 * of a test, so each case sets both volumes and mutes are turned off again.
 */
#include "platform/hw/audiomixer.h"
#include "platform/hw/wavengine.h"

#include "platform/testing/fixture.h"

namespace px::hw {
namespace {

class AudioMixerTest : public px::testing::MachineTest {
 protected:
  // Plays `bytes` through `line` and returns what the sink received.
  std::vector<std::uint8_t> playThrough(MixerLine line, const AudioFormat& f, const std::vector<std::uint8_t>& bytes) {
    MemorySink sink;
    WaveOutEngine engine(f, &sink, line);
    engine.queue({bytes, false, false, 1, {}});
    // 1000 ms outlasts every input these tests play.
    advance(1000);
    return sink.bytes();
  }
  // 16-bit little-endian samples; negatives come out in two's complement, so -1 is FF FF.
  static std::vector<std::uint8_t> le16(std::initializer_list<int> samples) {
    std::vector<std::uint8_t> out;
    for (int s : samples) {
      out.push_back(static_cast<std::uint8_t>(s & 0xFF));
      out.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return out;
  }
};

TEST_F(AudioMixerTest, TheEightLinesAreTheAuxDevicesInProductOrder) {
  for (std::size_t i = 0; i < kMixerLines.size(); ++i) {
    // Line i is aux device i, with product id 16 + i.
    EXPECT_EQ(kMixerLines[i].auxProductId, 16 + i);
    EXPECT_EQ(AudioMixer::auxDevice(kMixerLines[i].line), i);
  }
  EXPECT_EQ(kMixerLines[AudioMixer::auxDevice(MixerLine::Cd)].auxProductId, 18);
  EXPECT_EQ(kMixerLines[AudioMixer::auxDevice(MixerLine::Wave)].auxProductId, 22);
  EXPECT_EQ(kMixerLines[AudioMixer::auxDevice(MixerLine::Midi)].auxProductId, 23);
}

TEST_F(AudioMixerTest, VolumesPackAsOneDwordInEitherOrder) {
  const LineVolume v{0x1234, 0xABCD};
  // packedLeftHigh puts left in the upper 16 bits, and packedLeftLow puts it in the lower 16 bits.
  EXPECT_EQ(v.packedLeftHigh(), 0x1234ABCDu);
  EXPECT_EQ(v.packedLeftLow(), 0xABCD1234u);
  EXPECT_EQ(LineVolume::fromLeftHigh(0x1234ABCDu), v);
  EXPECT_EQ(LineVolume::fromLeftLow(0xABCD1234u), v);
  AudioMixer& mixer = audioMixer();
  EXPECT_EQ(mixer.volume(MixerLine::Cd).packedLeftHigh(), 0xFFFFFFFFu);  // power-on: full
  mixer.setVolume(MixerLine::Cd, LineVolume::fromLeftHigh(0x80004000u));
  EXPECT_EQ(mixer.volume(MixerLine::Cd), (LineVolume{0x8000, 0x4000}));
  EXPECT_EQ(mixer.volume(MixerLine::Wave).packedLeftHigh(), 0xFFFFFFFFu);
}

TEST_F(AudioMixerTest, FullVolumePassesSamplesUnchanged) {
  const auto bytes = le16({0, 32767, -32768, 1, -1, 1000});
  EXPECT_EQ(playThrough(MixerLine::Wave, {8000, 2, 16}, bytes), bytes);
}

TEST_F(AudioMixerTest, LineAndMasterVolumesScaleEachSideOfWhatTheSinkReceives) {
  struct Case {
    const char* name;
    LineVolume wave;
    LineVolume master;
    std::vector<std::uint8_t> expected;
  };
  const auto input = le16({32767, -32768, 1000, -1000});
  // 0xFFFF leaves a sample as it is, 0x8000 halves it and 0x4000 quarters it, each side on its
  // own. Line and master multiply, so both at half give a quarter: 32767 becomes 8192 and 1000
  // becomes 250.
  const Case cases[] = {
      {"wave half left", {0x8000, 0xFFFF}, {0xFFFF, 0xFFFF}, le16({16384, -32768, 500, -1000})},
      {"master quarter right", {0xFFFF, 0xFFFF}, {0xFFFF, 0x4000}, le16({32767, -8192, 1000, -250})},
      {"both half", {0x8000, 0x8000}, {0x8000, 0x8000}, le16({8192, -8192, 250, -250})},
      {"zero", {0, 0}, {0xFFFF, 0xFFFF}, le16({0, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    audioMixer().setVolume(MixerLine::Wave, c.wave);
    audioMixer().setVolume(MixerLine::Master, c.master);
    EXPECT_EQ(playThrough(MixerLine::Wave, {8000, 2, 16}, input), c.expected) << c.name;
  }
}

TEST_F(AudioMixerTest, EightBitSamplesScaleAroundTheirMidpoint) {
  audioMixer().setVolume(MixerLine::Wave, {0x8000, 0x8000});
  // At half volume, 8-bit samples halve their distance from 128: 255 becomes 192, 0 becomes 64 and
  // 192 becomes 160.
  EXPECT_EQ(playThrough(MixerLine::Wave, {8000, 1, 8}, {128, 255, 0, 192}),
            (std::vector<std::uint8_t>{128, 192, 64, 160}));
}

TEST_F(AudioMixerTest, MutingTheLineOrTheMasterSilencesOnlyWhatPassesThroughIt) {
  const auto input = le16({1000, -1000});
  audioMixer().setMuted(MixerLine::Wave, true);
  // A muted line gives 0 for 16-bit and 128 for 8-bit, while the Cd line passes unchanged. Muting
  // the master silences Cd as well.
  EXPECT_EQ(playThrough(MixerLine::Wave, {8000, 2, 16}, input), le16({0, 0}));
  EXPECT_EQ(playThrough(MixerLine::Cd, {8000, 2, 16}, input), input);
  EXPECT_EQ(playThrough(MixerLine::Wave, {8000, 1, 8}, {0, 255}), (std::vector<std::uint8_t>{128, 128}));
  audioMixer().setMuted(MixerLine::Wave, false);
  audioMixer().setMuted(MixerLine::Master, true);
  EXPECT_EQ(playThrough(MixerLine::Cd, {8000, 2, 16}, input), le16({0, 0}));
  audioMixer().setMuted(MixerLine::Master, false);
  EXPECT_EQ(playThrough(MixerLine::Wave, {8000, 2, 16}, input), input);
}

TEST_F(AudioMixerTest, CaptureKeepsWhatTheProgramPlayedWhateverTheVolume) {
  audioMixer().setMuted(MixerLine::Wave, true);
  MemorySink sink;
  const std::vector<std::uint8_t> bytes{1, 2, 3, 4};
  WaveOutEngine engine({8000, 1, 8}, &sink);
  engine.queue({bytes, false, false, 1, {}});
  advance(10);
  EXPECT_EQ(engine.capture().bytes, bytes);
  // With Wave muted, the sink gets four silent 128s while capture() holds 1, 2, 3, 4.
  EXPECT_EQ(sink.bytes(), (std::vector<std::uint8_t>(4, 128)));
}

}  // namespace
}  // namespace px::hw
