// The host's sub-commands as the recorder answers them, and what the recorder tells the host.
#include "app_fixture.h"

#include "platform/common/common.h"
#include "platform/gdi/gdi.h"
#include "platform/outside/outside.h"
#include "platform/user/paint.h"
#include "platform/user/scripting.h"
#include "zvui/library_state.h"

namespace wavedeck::testing {
namespace {

class HostTest : public RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    host = startHost();
    startRecorder();
    window = mainWindow();
    ASSERT_NE(host, 0);
    ASSERT_NE(window, 0);
  }

  struct Look {
    RECT rect{};
    bool visible = false;
    bool enabled = false;
    std::string caption;
    bool operator==(const Look& o) const {
      return EqualRect(&rect, &o.rect) && visible == o.visible && enabled == o.enabled && caption == o.caption;
    }
  };
  Look look() const {
    Look l;
    GetWindowRect(window, &l.rect);
    l.visible = IsWindowVisible(window);
    l.enabled = IsWindowEnabled(window);
    char text[64] = {};
    GetWindowText(window, text, sizeof text);
    l.caption = text;
    return l;
  }

  HWND host = 0;
  HWND window = 0;
};

TEST_F(HostTest, AdoptionAnswersWithTheProgramCodeAndWindowThenHostedRemovesTheCaption) {
  EXPECT_EQ(hostSends(window, 0, MAKELONG(0, host)), 0);
  const auto received = hostReceived();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.front(), (HostReceived{1, static_cast<long long>(MAKELONG(3, window))}));
  // The host double then sends 22 and places the window at its first slot.
  char caption[64] = {};
  GetWindowText(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "");
  RECT r{};
  GetWindowRect(window, &r);
  const POINT slot = px::outside::hostSlot(0);
  EXPECT_EQ(r.left, slot.x);
  EXPECT_EQ(r.top, slot.y);
  EXPECT_EQ(r.right - r.left, 577);
  EXPECT_EQ(r.bottom - r.top, 183);
}

TEST_F(HostTest, EachSubCommandDoesItsOneThingAndTheRestAreIgnored) {
  struct Case {
    WPARAM command;
    LPARAM lParam;
    std::function<void(Look&)> expected;  // how the window's look changes
  };
  const std::vector<Case> cases = {
      {3, MAKELONG(50, 100), [](Look& l) { SetRect(&l.rect, 100, 50, 677, 233); }},
      {7, 0, [](Look& l) { l.visible = false; }},
      {9, 0, [](Look& l) { l.visible = true; }},
      {14, 0, [](Look& l) { l.enabled = false; }},
      {13, 0, [](Look& l) { l.enabled = true; }},
      {22, 0, [](Look& l) { l.caption = ""; }},
      {12, 0, [](Look&) {}},
  };
  for (const Case& c : cases) {
    Look expected = look();
    c.expected(expected);
    EXPECT_EQ(hostSends(window, c.command, c.lParam), 0) << c.command;
    EXPECT_TRUE(look() == expected) << "sub-command " << c.command;
  }
  const std::size_t before = hostReceived().size();
  const Look unchanged = look();
  for (WPARAM ignored : {1, 4, 5, 6, 8, 10, 11, 15, 16, 18, 19, 20, 21, 23, 200}) {
    EXPECT_EQ(hostSends(window, ignored, MAKELONG(7, 9)), 0) << ignored;
    EXPECT_TRUE(look() == unchanged) << "sub-command " << ignored;
  }
  EXPECT_EQ(hostReceived().size(), before);
  EXPECT_EQ(recorderExitCodes().size(), 0u);
}

TEST_F(HostTest, AQueryWithNothingToSaveIsAnsweredYesAndTheHostsCloseEndsTheProgram) {
  hostSends(window, 17);
  EXPECT_EQ(hostReceived(), (std::vector<HostReceived>{{18, 1}}));
  EXPECT_TRUE(IsWindow(window));
  hostSends(window, 2);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});
  EXPECT_EQ(zvui::library().clientCount, 0);
  EXPECT_EQ(px::common::clientCount(), 0);
}

TEST_F(HostTest, ConnectWhileADialogRunsIsBusyAndTheDialogIsReported) {
  hostSends(window, 0, MAKELONG(0, host));  // adopted and hosted
  log().clear();
  std::vector<HostReceived> duringDialog;
  px::testing::ModalScript script;
  script.onDialog("ABOUTBOX", [&](HWND) {
    px::outside::hostSend(window, px::outside::Iac::Connect, MAKELONG(0, host));
    px::user::scripting::dialogClick(IDOK);
  });
  post(window, WM_COMMAND, 1070, 0);
  std::vector<HostReceived> received = hostReceived();
  std::erase(received, HostReceived{11, 3});  // the focus coming back to the panel
  EXPECT_EQ(received, (std::vector<HostReceived>{{15, 3}, {21, 0}, {16, 3}}));
  // After the dialog the next connect is answered ready again.
  log().clear();
  hostSends(window, 0, MAKELONG(0, host));
  ASSERT_FALSE(hostReceived().empty());
  EXPECT_EQ(hostReceived().front(), (HostReceived{1, static_cast<long long>(MAKELONG(3, window))}));
}

TEST_F(HostTest, ACloseWhileADialogRunsWaitsForTheDialog) {
  hostSends(window, 0, MAKELONG(0, host));
  bool aliveAfterClose = false;
  px::testing::ModalScript script;
  script.onDialog("ABOUTBOX", [&](HWND) {
    px::outside::hostSend(window, px::outside::Iac::Close, 0);
    aliveAfterClose = IsWindow(window);
    px::user::scripting::dialogClick(IDOK);
  });
  post(window, WM_COMMAND, 1070, 0);
  EXPECT_TRUE(aliveAfterClose);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});
}

TEST_F(HostTest, HostedFocusExitAndCloseGoToTheHost) {
  hostSends(window, 0, MAKELONG(0, host));
  log().clear();
  runInTask([&] { SetFocus(host); });
  runUntilIdle();
  log().clear();
  runInTask([&] { SetFocus(window); });
  runUntilIdle();
  EXPECT_EQ(hostReceived(), (std::vector<HostReceived>{{11, 3}}));

  // Exit while hosted asks the host to close the program (the double asks 17 back and,
  // told yes, sends 2): the recorder ends through the host.
  log().clear();
  post(window, WM_COMMAND, 1060, 0);
  const auto received = hostReceived();
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received[0], (HostReceived{2, 0}));
  EXPECT_EQ(received[1], (HostReceived{18, 1}));
  EXPECT_FALSE(IsWindow(window));
}

// However hosted mode came about, once no host is there any more Exit closes the recorder
// itself, with its save questions; a host that names the recorder's own window is refused.
TEST_F(HostTest, ExitWithoutAHostClosesTheRecorderWithItsSaveQuestion) {
  struct Case {
    const char* name;
    std::function<void()> loseHost;
  };
  const std::vector<Case> cases = {
      {"the host has gone",
       [this] {
         hostSends(window, 0, MAKELONG(0, host));
         post(host, WM_CLOSE, 0, 0);
       }},
      {"a stray hosted message with no host",
       [this] {
         post(host, WM_CLOSE, 0, 0);
         hostSends(window, 22);
       }},
      {"a host naming the recorder's own window",
       [this] {
         post(host, WM_CLOSE, 0, 0);
         hostSends(window, 0, MAKELONG(0, window));
         hostSends(window, 22);
       }},
      // Another copy of the host is not the one that adopted the recorder.
      {"the host has gone while another copy of it runs",
       [this] {
         hostSends(window, 0, MAKELONG(0, host));
         ASSERT_NE(startHost(), 0);
         post(host, WM_CLOSE, 0, 0);
       }},
  };
  post(window, WM_COMMAND, 1060, 0);  // the recorder of the fixture, with nothing open, goes
  ASSERT_FALSE(IsWindow(window));
  writeWave("C:\\A.WAV");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!IsWindow(host)) host = startHost();
    startRecorder("C:\\A.WAV");
    window = mainWindow();
    // A take leaves the document modified.
    post(window, WM_COMMAND, 106, 0);
    advance(200);
    post(window, WM_COMMAND, 107, 0);
    runUntilIdle();
    c.loseHost();
    ASSERT_FALSE(IsWindow(host));
    log().clear();
    px::testing::ModalScript script;
    script.answerBox("Save current editing", IDNO);
    post(window, WM_COMMAND, 1060, 0);
    EXPECT_EQ(log().count("common.box"), 1u);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});
    if (IsWindow(window)) hostSends(window, 2);  // the next case starts afresh
  }
}

// Hosted, the plain panel surface below the system button is drawn over it.
TEST_F(HostTest, HostedPanelCoversTheSystemButton) {
  hostSends(window, 22);
  std::vector<COLORREF> button, surface;
  runInTask([&] {
    const HDC dc = GetDC(window);
    for (int y = 8; y <= 48; y += 4)
      for (int x = 13; x <= 62; x += 7) {
        button.push_back(GetPixel(dc, x, y));
        surface.push_back(GetPixel(dc, x, y + 42));
      }
    ReleaseDC(window, dc);
  });
  EXPECT_EQ(button, surface);
}

}  // namespace
}  // namespace wavedeck::testing
