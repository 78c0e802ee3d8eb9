// FADERLIB as a loaded library: exports by ordinal and one channel map for every client task.
#include "faderlib/faderlib.h"

#include "platform/hw/audiomixer.h"
#include "platform/kernel/modules.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kLibraryPath = "C:\\PX4100\\FADERLIB.DLL";

using InitProc = WORD (*)();
using ChannelProc = WORD (*)(WORD);
using SetVolumeProc = WORD (*)(WORD, DWORD);
using GetVolumeProc = WORD (*)(WORD, DWORD*);

template <typename Proc>
Proc byOrdinal(HINSTANCE library, WORD ordinal) {
  return reinterpret_cast<Proc>(GetProcAddress(library, MAKEINTRESOURCE(ordinal)));
}

class FaderLibModuleTest : public px::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    faderlib::registerModule();
    px::installModuleFiles();
  }
};

// Each ordinal must resolve to the same address as the function linked into the test, so a
// renumbered or swapped export fails here.
TEST_F(FaderLibModuleTest, ExportsAnswerByOrdinal) {
  runInTask([] {
    const HINSTANCE library = LoadLibrary(kLibraryPath);
    // Handles below 32 are load error codes in this API, so anything smaller means the library
    // never loaded.
    ASSERT_GE(library, 32);
    const std::vector<std::pair<WORD, void*>> exports = {
        {faderlib::kOrdWep, reinterpret_cast<void*>(&faderlib::WEP)},
        {faderlib::kOrdMixInit, reinterpret_cast<void*>(&MIXINIT)},
        {faderlib::kOrdMixSetVolume, reinterpret_cast<void*>(&MIXSETVOLUME)},
        {faderlib::kOrdMixGetVolume, reinterpret_cast<void*>(&MIXGETVOLUME)},
        {faderlib::kOrdMixSetConnection, reinterpret_cast<void*>(&MIXSETCONNECTION)},
        {faderlib::kOrdMixLineInfo, reinterpret_cast<void*>(&MIXLINEINFO)},
        {faderlib::kOrdMixGetStatus, reinterpret_cast<void*>(&MIXGETSTATUS)},
        {faderlib::kOrdMixGetTone, reinterpret_cast<void*>(&MIXGETTONE)},
        {faderlib::kOrdMixSetTone, reinterpret_cast<void*>(&MIXSETTONE)},
        {faderlib::kOrdMixSetSpecial, reinterpret_cast<void*>(&MIXSETSPECIAL)},
        {faderlib::kOrdMixChannelExist, reinterpret_cast<void*>(&MIXCHANNELEXIST)},
        {faderlib::kOrdMixSetMute, reinterpret_cast<void*>(&MIXSETMUTE)},
    };
    for (const auto& [ordinal, function] : exports) {
      // Streaming the ordinal puts the export's number into the failure message.
      EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCE(ordinal)), function) << ordinal;
    }
    // One name lookup as well, so exports can be found by name as well as by number.
    EXPECT_EQ(GetProcAddress(library, "MIXSETVOLUME"), reinterpret_cast<void*>(&MIXSETVOLUME));
    FreeLibrary(library);
  });
}

// FIRST loads the library and sets a volume. SECOND loads it again and must see FIRST's channel
// and volume, which shows both tasks share one copy of the library's data.
TEST_F(FaderLibModuleTest, TwoClientTasksShareOneChannelMap) {
  HINSTANCE first = 0;
  WORD seenBySecond = 0;
  DWORD volumeSeenBySecond = 0;
  // FIRST returns without FreeLibrary, so its reference keeps the module and its channel map alive
  // while SECOND runs.
  startTask("FIRST", [&] {
    first = LoadLibrary(kLibraryPath);
    byOrdinal<InitProc>(first, faderlib::kOrdMixInit)();
    byOrdinal<SetVolumeProc>(first, faderlib::kOrdMixSetVolume)(MIXCH_WAVE, MAKELONG(300, 100));
    return 0;  // keeps the library loaded
  });
  // FIRST must finish before SECOND starts, so the set comes before both reads.
  runUntilIdle();
  startTask("SECOND", [&] {
    const HINSTANCE second = LoadLibrary(kLibraryPath);
    // A second load of a loaded library gives back the same instance handle.
    EXPECT_EQ(second, first);
    // SECOND never called MIXINIT, so a 1 here can only come from the map FIRST set up.
    seenBySecond = byOrdinal<ChannelProc>(second, faderlib::kOrdMixChannelExist)(MIXCH_WAVE);
    byOrdinal<GetVolumeProc>(second, faderlib::kOrdMixGetVolume)(MIXCH_WAVE, &volumeSeenBySecond);
    FreeLibrary(second);
    return 0;
  });
  runUntilIdle();
  EXPECT_EQ(seenBySecond, 1);
  EXPECT_EQ(volumeSeenBySecond, static_cast<DWORD>(MAKELONG(300, 100)));
  EXPECT_EQ(px::hw::audioMixer().volume(px::hw::MixerLine::Wave), (px::hw::LineVolume{100, 300}));
  // This drops the reference FIRST kept, which is the last one.
  runInTask([&] { FreeLibrary(first); });
}

// Once the last reference is freed, the next load must not keep the old map.
TEST_F(FaderLibModuleTest, ALoadAfterTheLastClientLeftStartsWithAFreshMap) {
  runInTask([] {
    const HINSTANCE library = LoadLibrary(kLibraryPath);
    // MIXINIT is called directly, and it sets up the CD channel.
    ASSERT_EQ(MIXINIT(), 0);
    EXPECT_EQ(MIXCHANNELEXIST(MIXCH_CD), 1);
    FreeLibrary(library);
    const HINSTANCE again = LoadLibrary(kLibraryPath);
    ASSERT_GE(again, 32);
    // No MIXINIT has run since the reload, so the fresh map knows no channel and CD reads 0.
    EXPECT_EQ(MIXCHANNELEXIST(MIXCH_CD), 0);
    FreeLibrary(again);
  });
}

}  // namespace
