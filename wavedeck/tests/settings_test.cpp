// The recorder's settings in PX-4100.INI and its volume steps through FADERLIB.
#include "wavedeck/settings.h"
#include "wavedeck/strings.h"

#include "faderlib/faderlib.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"
#include "platform/testing/fixture.h"
#include "platform/user/winuser.h"

#include <fstream>
#include <sstream>

namespace wavedeck {
namespace {

// Registers a module named WDSET whose resources are the recorder's string table, so the settings
// code can load section and key names by id through that module's instance. Its winMain returns at
// once; inRecorder swaps in one that runs a test body.
class SettingsTest : public px::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    px::ModuleDescription d;
    d.name = "WDSET";
    d.fileName = "WDSET.EXE";
    auto table = std::make_shared<px::ResourceTable>();
    addRecorderStrings(*table);
    d.resources = table;
    d.winMain = [](HINSTANCE, HINSTANCE, LPSTR, int) { return 0; };
    px::registerModule(d);
  }

  // Runs `body` in a task of the recorder's module, with its instance.
  void inRecorder(std::function<void(HINSTANCE)> body) {
    // Copies the description registered in SetUp so the resources stay, replaces only winMain and
    // registers it again under the same name. runUntilIdle returns after the task has run the
    // body.
    px::ModuleDescription d = *px::findModuleDescription("WDSET");
    d.winMain = [body](HINSTANCE instance, HINSTANCE, LPSTR, int) {
      body(instance);
      return 0;
    };
    px::registerModule(d);
    px::startProgram("WDSET");
    runUntilIdle();
  }

  // Binary mode keeps the \r\n endings exactly as written. The host path is the file that
  // BuildIniPath names as C:\WINDOWS on the emulated drive.
  void writeIni(const std::string& text) { std::ofstream(hostPath("C/WINDOWS/PX-4100.INI"), std::ios::binary) << text; }
};

TEST_F(SettingsTest, FileValuesAreTakenOnlyInTheirRanges) {
  struct Case {
    std::string ini;
    RecorderSettings expected;
  };
  // Defaults are {1, 0, 301, 203, 30, 0} for silentPlay, disableAnimation, timeFormat, smpteType,
  // smpteFrame and playList. An out-of-range or non-numeric value keeps the default:
  // TimeFormat=-1, 999 or abc gives 301, SMPTEType=7 gives 203, and SMPTEFrame=0 or -5 gives 30.
  // Lowercase section and key names still match, and DisableAnimation=2 reads as 1.
  const Case cases[] = {
      {"", RecorderSettings{}},
      {"[Recorder]\r\nTimeFormat=-1\r\nSMPTEFrame=25\r\n", RecorderSettings{1, 0, 301, 203, 25, 0}},
      {"[recorder]\r\nTimeFormat=999\r\nSMPTEType=7\r\nSMPTEFrame=0\r\nSilentPlay=5\r\n", RecorderSettings{1, 0, 301, 203, 30, 0}},
      {"[Recorder]\r\nsilentplay=0\r\nDisableAnimation=2\r\nTimeFormat=303\r\nSMPTEType=204\r\nSMPTEFrame=99\r\nPlayList=1\r\n",
       RecorderSettings{0, 1, 303, 204, 99, 1}},
      {"[Recorder]\r\nSMPTEFrame=-5\r\nTimeFormat=abc\r\n", RecorderSettings{1, 0, 301, 203, 30, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    writeIni(c.ini);
    // Drops the cached profile so the next read sees the file just written, not the previous
    // case's.
    px::flushProfileCache();
    RecorderSettings got;
    inRecorder([&](HINSTANCE instance) { ReadIniSettings(instance, IDS_SECTION_RECORDER, kRecorderSettingsTable, got); });
    EXPECT_EQ(got.silentPlay, c.expected.silentPlay);
    EXPECT_EQ(got.disableAnimation, c.expected.disableAnimation);
    EXPECT_EQ(got.timeFormat, c.expected.timeFormat);
    EXPECT_EQ(got.smpteType, c.expected.smpteType);
    EXPECT_EQ(got.smpteFrame, c.expected.smpteFrame);
    EXPECT_EQ(got.playList, c.expected.playList);
  }
}

TEST_F(SettingsTest, ExitWritesAllSixKeysAndKeepsThePlayersSection) {
  // The CD Player section stands before the recorder's and must come through the write intact.
  writeIni("[CD Player]\r\nStopFrame=5\r\nStartFrame=0\r\n[Recorder]\r\nPlayList=1\r\n");
  RecorderSettings settings;
  settings.timeFormat = TIME_FORMAT_SAMPLES;
  inRecorder([&](HINSTANCE instance) {
    EXPECT_EQ(BuildIniPath(instance), "C:\\WINDOWS\\PX-4100.INI");
    // Only timeFormat differs from the defaults passed last, yet all six keys are expected in the
    // file.
    WriteIniSettings(instance, IDS_SECTION_RECORDER, kRecorderSettingsTable, settings, RecorderSettings{});
  });
  std::ifstream in(hostPath("C/WINDOWS/PX-4100.INI"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  for (const char* line : {"SilentPlay=1", "DisableAnimation=0", "TimeFormat=303", "SMPTEType=203", "SMPTEFrame=30",
                           "PlayList=0", "StopFrame=5", "StartFrame=0"})
    EXPECT_NE(text.str().find(line), std::string::npos) << line;
  // The configparser check needs python3; without it the test ends after the text search.
  // optionxform=str keeps the key case, and len==6 needs six distinct recorder keys.
  if (!px::testing::requireTool("python3")) return;
  const std::string check = "python3 -c \"import configparser,sys; c=configparser.ConfigParser(interpolation=None, "
                            "strict=False); c.optionxform=str; c.read(sys.argv[1], encoding='cp1252'); "
                            "assert len(c['Recorder'])==6 and c['CD Player']['StopFrame']=='5'\" '" +
                            hostPath("C/WINDOWS/PX-4100.INI").string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
}

class VolumeTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    faderlib::registerModule();
  }
};

TEST_F(VolumeTest, StepsApplyToBothHalvesOrNotAtAllAndTheMixerRepaints) {
  static int mixerPaints = 0;
  mixerPaints = 0;
  struct Step {
    WORD left, right;
    bool up;
    WORD expectLeft, expectRight;
  };
  // Each accepted step moves both halves by 4681. For example, 60000/30000 up gives 64681/34681,
  // and 10000/50000 down gives 5319/45319. A step that would take either half past 65535, or that
  // starts with a half at 4681 or less, leaves both halves unchanged.
  const Step steps[] = {
      {60000, 30000, true, 64681, 34681},
      {64681, 34681, true, 64681, 34681},  // 64681 + 4681 would pass the top: refused
      {4000, 50000, false, 4000, 50000},   // one side at 4681 or less: refused
      {10000, 50000, false, 5319, 45319},
  };
  inRecorder([&](HINSTANCE instance) {
    MIXINIT();
    WNDCLASS wc;
    // Counts WM_PAINT at the zvMixerWClass window, which the volume steps repaint when such a
    // window exists.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_PAINT) ++mixerPaints;
      return DefWindowProc(h, m, w, l);
    };
    wc.hInstance = instance;
    wc.lpszClassName = "zvMixerWClass";
    RegisterClass(&wc);
    bool mixerThere = false;
    for (const auto& s : steps) {
      MIXSETVOLUME(MIXCH_WAVE, static_cast<DWORD>(MAKELONG(s.right, s.left)));  // left in the high half
      if (s.up)
        VolumeUp(0, MIXCH_WAVE);
      else
        VolumeDown(0, MIXCH_WAVE);
      DWORD v = 0;
      MIXGETVOLUME(MIXCH_WAVE, &v);
      EXPECT_EQ(HIWORD(static_cast<LPARAM>(v)), s.expectLeft);
      EXPECT_EQ(LOWORD(static_cast<LPARAM>(v)), s.expectRight);
      if (!mixerThere) {
        // No mixer window for the first step: nothing to repaint. It is there for the rest.
        CreateWindow("zvMixerWClass", "Mixer", WS_POPUP, 0, 0, 10, 10, 0, 0, instance, nullptr);
        mixerThere = true;
      }
    }
    // Dispatching the queued messages delivers the paints the steps caused before the count is
    // read.
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&msg);
  });
  EXPECT_EQ(mixerPaints, 1);  // only the last step moved the volume with the mixer there
}

}  // namespace
}  // namespace wavedeck
