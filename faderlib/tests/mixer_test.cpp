// The mixer calls on the machine's auxiliary-audio devices. The card's aux devices come in
// product order 16..23, so after MIXINIT device i serves the channel of product 16 + i.
#include "faderlib/channel_map.h"
#include "faderlib/faderlib.h"
#include "faderlib/line_kind.h"

#include "platform/hw/audiomixer.h"
#include "platform/mmsystem/auxaudio.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using px::hw::LineVolume;
using px::hw::MixerLine;

// One expected channel and device pair after MIXINIT.
struct ChannelDevice {
  WORD channel;
  UINT device;
};
// Channel -> aux device after MIXINIT on the card's eight devices.
const std::vector<ChannelDevice> kMappedAfterInit = {
    {6, 0}, {4, 1}, {3, 2}, {2, 3}, {9, 4}, {10, 5}, {5, 6}, {0, 7},
};
// Channels with no device slot, plus values at and past the 20-entry flag table.
const std::vector<WORD> kUnmappedChannels = {1, 7, 8, 11, 12, 19, 20, 255};

// The mixer line behind an aux device number, taken from the platform table in device order.
MixerLine lineOfDevice(UINT device) { return px::hw::kMixerLines[device].line; }

class MixerTest : public px::testing::MachineTest {
 protected:
  // The map lives in machine state shared by every client, so each test clears it as a fresh load
  // would.
  void SetUp() override {
    MachineTest::SetUp();
    faderlib::resetChannelMap();
  }

  // The logged aux calls of one kind, used to see which device and value reached the driver.
  std::vector<px::LogEntry> auxCalls(const std::string& call) const {
    return px::eventLog().matching("aux", [&](const px::LogEntry& e) { return e["call"] == call; });
  }
  std::size_t auxCallCount() const { return px::eventLog().count("aux"); }
};

// With the map zeroed, Exists answers 0 for all 256 channel numbers, yet each mappable channel
// still sends its volume to device 0.
TEST_F(MixerTest, BeforeMixInitNoChannelExistsAndMappableChannelsAddressDeviceZero) {
  for (int channel = 0; channel < 256; ++channel) EXPECT_EQ(MIXCHANNELEXIST(static_cast<WORD>(channel)), 0) << channel;
  for (BYTE channel : faderlib::kMappableChannels) {
    px::eventLog().clear();
    EXPECT_EQ(MIXSETVOLUME(channel, 0x12345678), 0);
    const auto sets = auxCalls("set");
    ASSERT_EQ(sets.size(), 1u) << int(channel);
    EXPECT_EQ(sets[0].number("device", -1), 0) << int(channel);
  }
}

// Device i reports product 16 + i, so device 0 lands on channel 6, device 6 on channel 5 and
// device 7 on channel 0. A volume set on each channel reaches that device's mixer line.
TEST_F(MixerTest, MixInitMapsEachProductToItsChannel) {
  EXPECT_EQ(MIXINIT(), 0);
  for (const auto& [channel, device] : kMappedAfterInit) {
    EXPECT_EQ(MIXCHANNELEXIST(channel), 1) << channel;
    EXPECT_EQ(MIXSETVOLUME(channel, 0x11112222), 0);
    EXPECT_EQ(px::hw::audioMixer().volume(lineOfDevice(device)), (LineVolume{0x1111, 0x2222})) << channel;
  }
  for (WORD channel : kUnmappedChannels) EXPECT_EQ(MIXCHANNELEXIST(channel), 0) << channel;
}

// With three devices wave is not flagged, but its volume still goes to device 0.
TEST_F(MixerTest, MixInitWithFewerDevicesKeepsTheOthersOnDeviceZero) {
  px::mm::auxSettings().devices = 3;  // products 16, 17, 18: channels 6, 4, 3
  EXPECT_EQ(MIXINIT(), 0);
  EXPECT_EQ(MIXCHANNELEXIST(3), 1);
  EXPECT_EQ(MIXCHANNELEXIST(MIXCH_WAVE), 0);
  px::eventLog().clear();
  MIXSETVOLUME(MIXCH_WAVE, 0);
  ASSERT_EQ(auxCalls("set").size(), 1u);
  EXPECT_EQ(auxCalls("set")[0].number("device", -1), 0);
}

// With no devices the walk never runs and every flag stays 0.
TEST_F(MixerTest, MixInitWithoutDevicesMapsNothing) {
  px::mm::auxSettings().devices = 0;
  EXPECT_EQ(MIXINIT(), 0);
  for (int channel = 0; channel < 20; ++channel) EXPECT_EQ(MIXCHANNELEXIST(static_cast<WORD>(channel)), 0);
}

// A second walk over two devices maps channels 6 and 4 again but leaves wave on device 6 from the
// first walk.
TEST_F(MixerTest, MixInitNeverClearsEarlierEntries) {
  EXPECT_EQ(MIXINIT(), 0);
  px::mm::auxSettings().devices = 2;
  EXPECT_EQ(MIXINIT(), 0);
  EXPECT_EQ(MIXCHANNELEXIST(MIXCH_WAVE), 1);
  EXPECT_EQ(faderlib::deviceOfChannel(MIXCH_WAVE), 6u);  // still the wave device of the first walk
  px::eventLog().clear();
  MIXSETVOLUME(MIXCH_WAVE, 0x00010002);
  ASSERT_EQ(auxCalls("set").size(), 1u);
  EXPECT_EQ(auxCalls("set")[0].number("device", -1), 6);
}

TEST_F(MixerTest, MixInitPassesTheFirstFailingCapsErrorThroughAndKeepsEarlierDevices) {
  // The third caps query, for device 2, fails with 7, so MIXINIT answers 7 while devices 0 and 1
  // stay mapped.
  px::failures().arm("mm.aux.caps", px::FailureRule::nth(3, 7));
  EXPECT_EQ(MIXINIT(), 7);
  EXPECT_EQ(MIXCHANNELEXIST(6), 1);  // device 0
  EXPECT_EQ(MIXCHANNELEXIST(4), 1);  // device 1
  EXPECT_EQ(MIXCHANNELEXIST(3), 0);  // device 2 failed: the walk stopped
  EXPECT_EQ(MIXCHANNELEXIST(0), 0);
}

// The client value MAKELONG(2000, 1000) is 0x03E807D0. Swapping its halves gives 0x07D003E8, which
// is left 1000 and right 2000 on the wave line.
TEST_F(MixerTest, SetVolumeExchangesTheHalvesOnTheWayToTheAuxDevice) {
  ASSERT_EQ(MIXINIT(), 0);
  // Client: left 1000 in the high half, right 2000 in the low half.
  EXPECT_EQ(MIXSETVOLUME(MIXCH_WAVE, MAKELONG(2000, 1000)), 0);
  const auto sets = auxCalls("set");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0]["value"], "0x07D003E8");  // aux: low half 1000 (left), high half 2000
  EXPECT_EQ(px::hw::audioMixer().volume(MixerLine::Wave), (LineVolume{1000, 2000}));
}

// Each case sets left and right on the CD line and expects left in the client's high half. For
// example, left 65535 and right 0 give 0xFFFF0000.
TEST_F(MixerTest, GetVolumeExchangesTheHalvesOnTheWayBack) {
  ASSERT_EQ(MIXINIT(), 0);
  struct Case {
    LineVolume device;
    DWORD client;
  };
  const std::vector<Case> cases = {
      {{65535, 0}, 0xFFFF0000},
      {{0, 65535}, 0x0000FFFF},
      {{1000, 2000}, MAKELONG(2000, 1000)},
      {{4681, 9362}, MAKELONG(9362, 4681)},
  };
  for (const Case& c : cases) {
    px::hw::audioMixer().setVolume(MixerLine::Cd, c.device);
    // Preset so the test sees that the call overwrites it.
    DWORD volume = 0xDEADBEEF;
    EXPECT_EQ(MIXGETVOLUME(MIXCH_CD, &volume), 0);
    EXPECT_EQ(volume, c.client);
  }
}

TEST_F(MixerTest, SetThenGetRoundTripsOnEveryMappedChannel) {
  ASSERT_EQ(MIXINIT(), 0);
  for (const auto& [channel, device] : kMappedAfterInit) {
    // Distinct per channel: channel 5 on device 6 sends 0x60000 + 4681 * 7 = 0x67FFF, which is
    // high half 6 and low half 32767.
    const DWORD sent = 0x10000u * (channel + 1) + 4681u * (device + 1);
    MIXSETVOLUME(channel, sent);
    DWORD back = 0;
    MIXGETVOLUME(channel, &back);
    EXPECT_EQ(back, sent) << channel;
  }
}

TEST_F(MixerTest, OnlyTheChannelsLowByteCounts) {
  ASSERT_EQ(MIXINIT(), 0);
  // 259 is 0x103, which is channel 3 (CD). MAKELONG(7, 8) puts right 7 low and left 8 high, so the
  // mixer shows left 8 and right 7.
  MIXSETVOLUME(259, MAKELONG(7, 8));
  EXPECT_EQ(px::hw::audioMixer().volume(MixerLine::Cd), (LineVolume{8, 7}));
  DWORD volume = 0;
  MIXGETVOLUME(259, &volume);
  EXPECT_EQ(volume, static_cast<DWORD>(MAKELONG(7, 8)));
  EXPECT_EQ(MIXCHANNELEXIST(259), 1);
  EXPECT_EQ(MIXLINEINFO(259), MIXLINEINFO(3));
  MIXSETMUTE(259, 1);
  EXPECT_TRUE(px::hw::audioMixer().muted(MixerLine::Cd));
}

// Each unmapped channel gives volume 0 with the preset overwritten, set 0, mute 1, status idle and
// line none, and no aux call is logged.
TEST_F(MixerTest, UnmappedChannelsSendNothingAndAnswerTheirFixedValues) {
  ASSERT_EQ(MIXINIT(), 0);
  for (WORD channel : kUnmappedChannels) {
    px::eventLog().clear();
    DWORD volume = 0xDEADBEEF;
    EXPECT_EQ(MIXGETVOLUME(channel, &volume), 0) << channel;
    EXPECT_EQ(volume, 0u) << channel;
    EXPECT_EQ(MIXSETVOLUME(channel, 0x12345678), 0) << channel;
    EXPECT_EQ(MIXSETMUTE(channel, 1), 1) << channel;
    EXPECT_EQ(MIXGETSTATUS(channel), MIXSTATUS_IDLE) << channel;
    EXPECT_EQ(MIXLINEINFO(channel), MIXLINE_NONE) << channel;
    EXPECT_EQ(auxCallCount(), 0u) << channel;
  }
}

// Exists has 20 entries, so 20 and above answer 0; 300 reduces to 44 by its low byte.
TEST_F(MixerTest, ChannelsPastTheFlagTableDoNotExist) {
  ASSERT_EQ(MIXINIT(), 0);
  for (WORD channel : {20, 44, 255, 300}) EXPECT_EQ(MIXCHANNELEXIST(channel), 0) << channel;
}

TEST_F(MixerTest, SetMuteSendsTheSignExtendedFlag) {
  ASSERT_EQ(MIXINIT(), 0);
  struct Case {
    short flag;
    std::string param1;
    bool muted;
  };
  // The short flag is sign-extended into the first parameter. -1 becomes 0xFFFFFFFF and still
  // mutes, while 0 leaves the line unmuted.
  for (const Case& c : std::vector<Case>{{1, "0x00000001", true}, {-1, "0xFFFFFFFF", true}, {0, "0x00000000", false}}) {
    px::eventLog().clear();
    EXPECT_EQ(MIXSETMUTE(MIXCH_WAVE, c.flag), 1);
    const auto messages = auxCalls("message");
    ASSERT_EQ(messages.size(), 1u);
    // The logged message is the message number followed by both parameters.
    EXPECT_EQ(messages[0]["value"], "0x00000400 " + c.param1 + " 0x00000000");
    EXPECT_EQ(px::hw::audioMixer().muted(MixerLine::Wave), c.muted);
  }
}

TEST_F(MixerTest, GetStatusAnswersFiveWhenTheDriverAnswersNonZero) {
  ASSERT_EQ(MIXINIT(), 0);
  // Pairs of driver answer and expected status: 0 gives 1, while 1 and 0x8000 both give 5.
  for (const auto& [answer, status] : std::vector<std::pair<DWORD, WORD>>{{0, 1}, {1, 5}, {0x8000, 5}}) {
    px::mm::auxSettings().statusAnswer = answer;
    px::eventLog().clear();
    EXPECT_EQ(MIXGETSTATUS(MIXCH_CD), status) << answer;
    ASSERT_EQ(auxCalls("message").size(), 1u);
    EXPECT_EQ(auxCalls("message")[0]["value"], "0x00000401 0x00000000 0x00000000");
  }
}

// The card's lines report both volume flags, so wave is stereo. The table then checks
// lineKindOfSupport alone: LRVOLUME gives stereo with or without VOLUME, and 0x0004 alone gives
// none.
TEST_F(MixerTest, LineInfoFollowsTheSupportFlags) {
  ASSERT_EQ(MIXINIT(), 0);
  EXPECT_EQ(MIXLINEINFO(MIXCH_WAVE), MIXLINE_STEREO);  // the card's lines offer both flags
  const std::vector<std::pair<DWORD, WORD>> cases = {
      {AUXCAPS_VOLUME | AUXCAPS_LRVOLUME, MIXLINE_STEREO},
      {AUXCAPS_LRVOLUME, MIXLINE_STEREO},
      {AUXCAPS_VOLUME, MIXLINE_MONO},
      {0, MIXLINE_NONE},
      {0x0004, MIXLINE_NONE},
  };
  for (const auto& [flags, kind] : cases) EXPECT_EQ(faderlib::lineKindOfSupport(flags), kind) << flags;
}

// A failed get-volume still answers 0 with the output zeroed, and failed caps give MIXLINE_NONE.
TEST_F(MixerTest, FailedQueriesOnAMappedChannelAnswerZero) {
  ASSERT_EQ(MIXINIT(), 0);
  px::hw::audioMixer().setVolume(MixerLine::Wave, {100, 200});
  px::failures().arm("mm.aux.get", px::FailureRule::always());
  DWORD volume = 0xDEADBEEF;
  EXPECT_EQ(MIXGETVOLUME(MIXCH_WAVE, &volume), 0);
  EXPECT_EQ(volume, 0u);
  px::failures().arm("mm.aux.caps", px::FailureRule::always());
  EXPECT_EQ(MIXLINEINFO(MIXCH_WAVE), MIXLINE_NONE);
}

// Set and mute keep their fixed answers when the driver call fails, and the wave line stays at its
// default volume and unmuted.
TEST_F(MixerTest, FailedSetAndMessageCallsStillAnswerTheFixedValues) {
  ASSERT_EQ(MIXINIT(), 0);
  px::failures().arm("mm.aux.set", px::FailureRule::always());
  px::failures().arm("mm.aux.message", px::FailureRule::always());
  EXPECT_EQ(MIXSETVOLUME(MIXCH_WAVE, 0), 0);
  EXPECT_EQ(MIXSETMUTE(MIXCH_WAVE, 1), 1);
  // A failing driver message answers an error code, which is non-zero.
  EXPECT_EQ(MIXGETSTATUS(MIXCH_WAVE), MIXSTATUS_ACTIVE);
  EXPECT_EQ(px::hw::audioMixer().volume(MixerLine::Wave), LineVolume{});
  EXPECT_FALSE(px::hw::audioMixer().muted(MixerLine::Wave));
}

// A null output pointer is accepted for mapped and unmapped channels alike.
TEST_F(MixerTest, GetVolumeWithANullPointerWritesNothing) {
  ASSERT_EQ(MIXINIT(), 0);
  EXPECT_EQ(MIXGETVOLUME(MIXCH_WAVE, nullptr), 0);
  EXPECT_EQ(MIXGETVOLUME(1, nullptr), 0);
}

// The unused calls and WEP need no MIXINIT and make no aux call, and WEP answers 1 for any exit
// code.
TEST_F(MixerTest, CallsThatDoNothingAnswerTheirFixedValues) {
  EXPECT_EQ(MIXSETCONNECTION(1, 2), 0);
  EXPECT_EQ(MIXGETTONE(3, 4), 0);
  EXPECT_EQ(MIXSETTONE(5, 6), 0);
  EXPECT_EQ(MIXSETSPECIAL(7, 8), 0);
  for (WORD code : {0, 1, 0xFFFF}) EXPECT_EQ(faderlib::WEP(code), 1);
  EXPECT_EQ(auxCallCount(), 0u);
}

}  // namespace
