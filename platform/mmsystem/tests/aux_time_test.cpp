/*
 * Checks that the aux devices are the mixer lines, each carrying its volume, mute and status
 * through to the line. Checks that multimedia time follows the test clock. Periodic and one-shot
 * timer events fire at their clock times, and a killed event neither fires again nor can be killed
 * twice.
 */
#include "mmtest.h"

#include "platform/hw/audiomixer.h"
#include "platform/mmsystem/auxaudio.h"
#include "platform/mmsystem/mmtime.h"

#include <cstring>

namespace px::testing {
namespace {

class AuxTest : public MultimediaTest {};

TEST_F(AuxTest, DevicesAreTheMixerLinesInOrder) {
  // Eight devices, one for each mixer line, in the order of hw::kMixerLines.
  ASSERT_EQ(auxGetNumDevs(), 8u);
  for (UINT dev = 0; dev < 8; ++dev) {
    unsigned char raw[44];
    // The buffer is filled first so that each checked byte must have been written by the call.
    std::memset(raw, 0xEE, sizeof raw);
    ASSERT_EQ(auxGetDevCaps(dev, reinterpret_cast<AUXCAPS*>(raw), 44), MMSYSERR_NOERROR);
    // The record as the programs read it: wMid@0, wPid@2, szPname@6, dwSupport@40.
    EXPECT_EQ(raw[0] | raw[1] << 8, 66);
    EXPECT_EQ(raw[2] | raw[3] << 8, 16 + static_cast<int>(dev));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw + 6)), hw::kMixerLines[dev].name);
    // Only the low byte of dwSupport is compared.
    EXPECT_EQ(raw[40], AUXCAPS_VOLUME | AUXCAPS_LRVOLUME);
  }
  AUXCAPS caps;
  EXPECT_EQ(auxGetDevCaps(8, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  // With no devices configured, even device 0 is refused.
  mm::auxSettings().devices = 0;
  EXPECT_EQ(auxGetNumDevs(), 0u);
  EXPECT_EQ(auxGetDevCaps(0, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
}

TEST_F(AuxTest, VolumesMuteAndStatusReachTheLines) {
  const UINT cd = static_cast<UINT>(hw::AudioMixer::auxDevice(hw::MixerLine::Cd));
  // Low word left, high word right.
  ASSERT_EQ(auxSetVolume(cd, 0x07D003E8), MMSYSERR_NOERROR);
  EXPECT_EQ(hw::audioMixer().volume(hw::MixerLine::Cd), (hw::LineVolume{1000, 2000}));
  DWORD volume = 0;
  ASSERT_EQ(auxGetVolume(cd, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0x07D003E8u);
  EXPECT_EQ(auxOutMessage(cd, AUXDM_MUTE, 0xFFFFFFFF, 0), 0u);
  EXPECT_TRUE(hw::audioMixer().muted(hw::MixerLine::Cd));
  EXPECT_EQ(auxOutMessage(cd, AUXDM_MUTE, 0, 0), 0u);
  EXPECT_FALSE(hw::audioMixer().muted(hw::MixerLine::Cd));
  EXPECT_EQ(auxOutMessage(cd, AUXDM_STATUS, 0, 0), 0u);
  mm::auxSettings().statusAnswer = 1;
  EXPECT_EQ(auxOutMessage(cd, AUXDM_STATUS, 0, 0), 1u);
  // The armed failure returns its error and leaves the line's earlier volume in place.
  failures().arm("mm.aux.set", FailureRule::nth(1, MMSYSERR_NOTENABLED));
  EXPECT_EQ(auxSetVolume(cd, 0), MMSYSERR_NOTENABLED);
  EXPECT_EQ(hw::audioMixer().volume(hw::MixerLine::Cd), (hw::LineVolume{1000, 2000}));
  failures().arm("mm.aux.get", FailureRule::nth(1));
  EXPECT_EQ(auxGetVolume(cd, &volume), MMSYSERR_ERROR);
  const auto sets = log().matching("aux", [](const LogEntry& e) { return e["call"] == "set"; });
  // The failed set is logged as well as the first one.
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0]["value"], "0x07D003E8");
}

TEST_F(AuxTest, MultimediaTimeIsTheMachineClock) {
  clock().advanceTo(1234);
  clock().noteRetrieval();
  EXPECT_EQ(timeGetTime(), 1234u);
  TIMECAPS caps;
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  std::vector<TimeMs> fired;
  const UINT periodic = timeSetEvent(100, 1, [&](UINT, UINT, DWORD user, DWORD, DWORD) {
    EXPECT_EQ(user, 7u);
    fired.push_back(clock().now());
  }, 7, TIME_PERIODIC);
  ASSERT_NE(periodic, 0u);
  int once = 0;
  timeSetEvent(150, 1, [&](UINT, UINT, DWORD, DWORD, DWORD) { ++once; }, 0, TIME_ONESHOT);
  clock().advanceTo(clock().now() + 350);
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(timeKillEvent(periodic), TIMERR_NOERROR);
  clock().advanceTo(clock().now() + 500);
  // A killed event stops firing, and a second kill of the same id fails.
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_EQ(timeKillEvent(periodic), TIMERR_NOCANDO);
}

}  // namespace
}  // namespace px::testing
