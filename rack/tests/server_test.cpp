// The server as a client meets it: started on a skin directory, found by its hidden window,
// counting joins and leaves, ending with every skin object gone.
#include "rack/tests/rack_fixture.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/files.h"
#include "platform/kernel/modules.h"
#include "platform/user/paint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace rack::testing {
namespace {

// The twelve class names the server registers when it starts.
constexpr const char* kClassNames[] = {
    "XRK_CDIGITAL", "XRK_CDELAYDIGITAL", "XRK_CPOWER", "XRK_DALPHANUM", "XRK_DALPHANUMSM", "XRK_DANALOG",
    "XRK_DDELAYANALOG", "XRK_DDELZLANALOG", "XRK_FRAME", "XRK_STEXT", "XRK_CANALOG", "XRK_TRAY"};

using ServerTest = RackTest;

// A 4 x 4 skin picture of one colour with another at (1, 1), made by ImageMagick.
std::string pictureWithPixel(const std::string& file, const std::string& at11, const std::string& size = "4x4") {
  // Fills the picture with rgb(9,9,9) and draws one point at (1, 1) in `at11`; the BMP3: prefix
  // picks the version-3 BMP format.
  return "convert -size " + size + " xc:'rgb(9,9,9)' -fill '" + at11 + "' -draw 'point 1,1' BMP3:" + file;
}

TEST_F(ServerTest, TextColoursAreThePixelsOneOneInTheirOrder) {
  // The test is skipped where ImageMagick's convert is not installed.
  if (!px::testing::requireTool("convert")) return;
  std::filesystem::create_directories(hostPath("C/SKINS"));
  // Each file gets its own colour at (1, 1), so each skin field can be traced back to one file.
  ASSERT_EQ(shell("cd SKINS && " + pictureWithPixel("label.bmp", "rgb(10,20,30)") + " && " +
                  pictureWithPixel("dispon.bmp", "rgb(40,50,60)") + " && " + pictureWithPixel("sigon.bmp", "rgb(70,80,90)") +
                  " && " + pictureWithPixel("dispalrt.bmp", "rgb(100,110,120)") + " && " +
                  pictureWithPixel("logo.bmp", "rgb(130,140,150)")),
            0);
  ASSERT_NE(startRack("C:\\SKINS"), 0);
  const Skin& s = skin();
  // The directory gains a trailing backslash.
  EXPECT_EQ(s.StylePath, "C:\\SKINS\\");
  EXPECT_EQ(s.PAT_LABEL, RGB(10, 20, 30));
  EXPECT_EQ(s.PAT_DISPLABEL, RGB(40, 50, 60));
  // dispon.bmp's colour gives both PAT_DISPLABEL and entry 0; sigon, dispalrt and logo give
  // entries 1 to 3.
  EXPECT_EQ(s.PAT_TEXTCOLOR[0], RGB(40, 50, 60));
  EXPECT_EQ(s.PAT_TEXTCOLOR[1], RGB(70, 80, 90));
  EXPECT_EQ(s.PAT_TEXTCOLOR[2], RGB(100, 110, 120));
  EXPECT_EQ(s.PAT_TEXTCOLOR[3], RGB(130, 140, 150));
  EXPECT_NE(s.PAT_DISPON, 0);
  EXPECT_NE(s.PAT_LOGO, 0);
  EXPECT_EQ(s.PAT_BACKGND, 0) << "no backgnd.bmp: empty";
}

TEST_F(ServerTest, WithoutSkinFilesItStartsWhiteWithTwelveGlobalClasses) {
  std::filesystem::create_directories(hostPath("C/EMPTY"));
  const HWND hidden = startRack("C:\\EMPTY");
  ASSERT_NE(hidden, 0);
  EXPECT_EQ(FindWindow(kRackClass, nullptr), hidden);
  EXPECT_EQ(FindWindow(nullptr, kRackTitle), hidden);
  EXPECT_FALSE(IsWindowVisible(hidden));
  const Skin& s = skin();
  // With no skin files every text colour defaults to white, while the label font is still made.
  EXPECT_EQ(s.PAT_LABEL, 0xFFFFFFu);
  EXPECT_EQ(s.PAT_DISPLABEL, 0xFFFFFFu);
  for (COLORREF c : s.PAT_TEXTCOLOR) EXPECT_EQ(c, 0xFFFFFFu);
  EXPECT_EQ(s.PAT_DISPON, 0);
  EXPECT_NE(s.FON_LABEL, 0);
  WNDCLASS wc;
  for (const char* name : kClassNames) EXPECT_TRUE(GetClassInfo(0, name, &wc)) << name;
}

// One step of a client's conversation with the hidden window.
enum class Step { Join, Leave, Close };

TEST_F(ServerTest, ClientsAreCountedUntilTheLastLeaves) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<bool> runningAfter;
  };
  // runningAfter[i] says whether the server must still be running after step i.
  const std::vector<Case> cases = {
      {"two joins, two leaves", {Step::Join, Step::Join, Step::Leave, Step::Leave}, {true, true, true, false}},
      {"a leave without a join", {Step::Leave}, {false}},
      {"closed with a client counted", {Step::Join, Step::Close}, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(startRack(), 0);
    // A client with a loop of its own: the server's quit must not land in its queue.
    bool clientQuit = false;
    startTask("LISTENER", [&] {
      MSG msg;
      while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
      clientQuit = true;
      return 0;
    });
    runUntilIdle();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      runInTask([&] {
        const HWND hidden = FindWindow(kRackClass, nullptr);
        ASSERT_NE(hidden, 0);
        // Join and Leave become RKM_CLIENTJOIN and RKM_CLIENTLEAVE, and Close becomes WM_CLOSE;
        // each must return 0.
        const UINT msg = c.steps[i] == Step::Join ? RKM_CLIENTJOIN : c.steps[i] == Step::Leave ? RKM_CLIENTLEAVE : static_cast<UINT>(WM_CLOSE);
        EXPECT_EQ(SendMessage(hidden, msg, 0, 0), 0);
      });
      EXPECT_EQ(!rackEnded(), c.runningAfter[i]) << "after step " << i;
    }
    ASSERT_TRUE(rackEnded());
    // Every case ends with exit code 1 and no hidden window left.
    EXPECT_EQ(rackTask()->exitCode, 1);
    EXPECT_FALSE(clientQuit);
    EXPECT_EQ(FindWindow(kRackClass, nullptr), 0);
    WNDCLASS wc;
    EXPECT_FALSE(GetClassInfo(0, "XRK_CDIGITAL", &wc)) << "classes unregistered at the end";
  }
}

TEST_F(ServerTest, ASecondStartEndsAtOnceAndLoadsNothing) {
  px::setFileLogging(true);
  ASSERT_NE(startRack(), 0);
  ASSERT_GT(log().count("file"), 0u) << "the first start reads its skin";
  const std::string firstPath = skin().StylePath;
  const HTASK first = rackHandle;
  const std::size_t callsBefore = log().count("file");
  // A different current directory, so a second skin load would change StylePath.
  px::changeDirectory("C:\\WINDOWS");
  px::startProgram(kModuleName);
  runUntilIdle();
  EXPECT_EQ(skin().StylePath, firstPath);
  EXPECT_EQ(log().count("file"), callsBefore) << "no skin file opened";
  // The hidden window and its task still belong to the first start.
  EXPECT_EQ(FindWindow(kRackClass, nullptr), server);
  EXPECT_EQ(GetWindowTask(server), first);
}

TEST_F(ServerTest, LongDirectoriesAndADriveRootLoadTheirSkins) {
  if (!px::testing::requireTool("convert")) return;
  std::string dos = "C:";
  std::string host = "";
  // Twelve parts of eight letters each: "C:" plus 12 × 9 characters gives 110, past 100.
  for (int i = 0; i < 12; ++i) {
    const std::string part = std::string(8, static_cast<char>('A' + i));
    dos += "\\" + part;
    host += (host.empty() ? "" : "/") + part;
  }
  ASSERT_GT(dos.size(), 100u);
  std::filesystem::create_directories(hostPath("C/" + host));
  ASSERT_EQ(shell("cd " + host + " && " + pictureWithPixel("label.bmp", "rgb(1,2,3)")), 0);
  // A second label.bmp at the root of C:, with its own colour at (1, 1).
  ASSERT_EQ(shell(pictureWithPixel("label.bmp", "rgb(4,5,6)")), 0);
  struct Case {
    std::string directory;
    std::string stylePath;
    COLORREF label;
  };
  // The root keeps its single backslash in StylePath, while the long path gains one.
  for (const Case& c : {Case{dos, dos + "\\", RGB(1, 2, 3)}, Case{"C:\\", "C:\\", RGB(4, 5, 6)}}) {
    SCOPED_TRACE(c.directory);
    ASSERT_NE(startRack(c.directory), 0);
    EXPECT_EQ(skin().StylePath, c.stylePath);
    EXPECT_EQ(skin().PAT_LABEL, c.label);
    // Closed before the next case, so startRack starts a new server.
    runInTask([] { SendMessage(FindWindow(kRackClass, nullptr), WM_CLOSE, 0, 0); });
    ASSERT_TRUE(rackEnded());
  }
}

TEST_F(ServerTest, AOnePixelLabelGivesWhite) {
  if (!px::testing::requireTool("convert")) return;
  std::filesystem::create_directories(hostPath("C/TINY"));
  // A 1 x 1 picture has no pixel at (1, 1), and the label colour stays white.
  ASSERT_EQ(shell("convert -size 1x1 xc:'rgb(20,30,40)' BMP3:TINY/label.bmp"), 0);
  ASSERT_NE(startRack("C:\\TINY"), 0);
  EXPECT_EQ(skin().PAT_LABEL, 0xFFFFFFu);
}

TEST_F(ServerTest, AtTheEndEverySkinObjectIsGoneAndASurvivingControlStillPaints) {
  // Counted before the server starts, to compare with what its end leaves behind.
  const LiveCounts before = liveCounts();
  ASSERT_NE(startRack(), 0);
  EXPECT_NE(skin().PAT_BACKGND, 0) << "the sample skin is there";
  HWND meter = 0;
  openPanel([&] { meter = control("XRK_DANALOG", "LEVEL", RKS_LABEL, 10, 10, 100, 30, 7); });
  ASSERT_NE(meter, 0);
  // Counted with the panel open, for the font comparison below.
  const LiveCounts withPanel = liveCounts();
  runInTask([] { SendMessage(FindWindow(kRackClass, nullptr), WM_CLOSE, 0, 0); });
  ASSERT_TRUE(rackEnded());
  const Skin& s = skin();
  EXPECT_EQ(s.PAT_BACKGND, 0);
  EXPECT_EQ(s.PAT_DISPON, 0);
  EXPECT_EQ(s.FON_LABEL, 0);
  LiveCounts after = liveCounts();
  EXPECT_EQ(after.bitmaps, before.bitmaps);
  EXPECT_EQ(after.brushes, before.brushes);
  EXPECT_EQ(after.fonts, before.fonts);
  // Fewer fonts than while the server ran shows that its fonts were deleted.
  EXPECT_LT(after.fonts, withPanel.fonts);
  // Repainting the surviving meter must log no bad handle, so it draws without the deleted skin
  // objects.
  const std::size_t badBefore = log().count("badhandle");
  InvalidateRect(meter, nullptr, TRUE);
  runUntilIdle();
  EXPECT_EQ(log().count("badhandle"), badBefore);
  EXPECT_TRUE(IsWindow(meter));
  // A class with a live window stays registered; the others are gone.
  WNDCLASS wc;
  // XRK_DANALOG still has the live meter, so it stays registered; XRK_CDIGITAL has no window and
  // is gone.
  EXPECT_TRUE(GetClassInfo(0, "XRK_DANALOG", &wc));
  EXPECT_FALSE(GetClassInfo(0, "XRK_CDIGITAL", &wc));
}

}  // namespace
}  // namespace rack::testing
