/*
 * Tests the emulated window-message layer, where cooperative tasks run on a scheduler and time
 * moves only on a manual clock. The tests cover the order of sent and posted messages between
 * tasks, the queue's retrieval priority, broadcasts, window and range filters, timers and early
 * replies. Each test registers the recorder, then starts plain tasks or message loops. It drives
 * them with runUntilIdle and advance, and reads what was captured through received(), only() and
 * messagesOf(). override() lets a test step into any window's message handling; the tests set
 * *result only in the branches that return true.
 */
#include "recorder.h"

#include "platform/user/input.h"

#include <algorithm>
#include <string>
#include <vector>

namespace px::testing {
namespace {

// Private message numbers above WM_USER, so a filter of message >= WM_USER keeps only the tests'
// own traffic apart from system messages.
constexpr UINT kPing = WM_USER + 1;
constexpr UINT kPost = WM_USER + 2;
constexpr UINT kSend = WM_USER + 3;

class MessagesTest : public UserTest {
 protected:
  // Inside a task: a visible window with the focus, the messages of its making taken and its
  // paint done, and timer 7 ticking every 10 ms.
  static HWND focusedWindowWithTimer() {
    const HWND w = makeWindow(WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
    SetFocus(w);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);  // settle creation's paint
    // Validating the whole window leaves no WM_PAINT pending, so a paint appears only where a test
    // invalidates the window again.
    ValidateRect(w, nullptr);
    // With a 10 ms period, a tick is already due when the tests later wait until the clock reads
    // 20.
    SetTimer(w, 7, 10, nullptr);
    return w;
  }
};

TEST_F(MessagesTest, TwoTasksExchangeSentAndPostedMessagesInOrder) {
  registerRecorder();
  HWND a = 0, b = 0;
  Task& ta = startLoop("A", [&] { a = makeWindow(WS_POPUP, 0, 0, 10, 10); });
  Task& tb = startLoop("B", [&] { b = makeWindow(WS_POPUP, 0, 0, 10, 10); });
  runUntilIdle();
  ASSERT_TRUE(a && b);
  // Drops the creation messages, so the order check below sees only the exchange.
  received().clear();

  // B posts twice, then sends: the send is served at once, inside B's call, with A current;
  // the posts arrive in order once A's loop runs.
  override() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    if (hwnd == b && msg == kPing) {
      PostMessage(a, kPost, 1, 0);
      PostMessage(a, kPost, 2, 0);
      *result = SendMessage(a, kSend, 0, 0);
      return true;
    }
    if (hwnd == a && msg == kSend) {
      *result = 42;
      return true;
    }
    return false;
  };
  PostMessage(b, kPing, 0, 0);
  runUntilIdle();

  std::vector<std::pair<HWND, UINT>> order;
  for (const auto& r : received())
    if (r.message >= WM_USER) order.push_back({r.hwnd, r.message});
  // The send overtakes the two posts, even though they were queued before it.
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{b, kPing}, {a, kSend}, {a, kPost}, {a, kPost}}));
  auto sends = only(kSend);
  ASSERT_EQ(sends.size(), 1u);
  // The send was handled on A's task, not on B's.
  EXPECT_EQ(sends[0].task, ta.handle);
  auto posts = only(kPost);
  EXPECT_EQ(posts[0].wParam, 1);
  EXPECT_EQ(posts[1].wParam, 2);
  EXPECT_EQ(tb.state, Task::State::Blocked);
}

TEST_F(MessagesTest, QueueOrderIsPostedThenQuitThenInputThenPaintThenTimer) {
  registerRecorder();
  HWND w = 0;
  std::vector<UINT> order;
  startTask("T", [&] {
    w = focusedWindowWithTimer();
    MSG m;
    // Wait without retrieving until the timer is due and input has arrived.
    scheduler().block([] { return px::clock().now() >= 20; });
    InvalidateRect(w, nullptr, FALSE);
    PostMessage(w, kPost, 0, 0);
    PostQuitMessage(3);
    while (order.size() < 5 && GetMessage(&m, 0, 0, 0)) {
      order.push_back(m.message);
      if (m.message == WM_PAINT) ValidateRect(w, nullptr);
      if (m.message == WM_TIMER) KillTimer(w, 7);
    }
    order.push_back(m.message);
    return 0;
  });
  runUntilIdle();
  // The task is already blocked by this point; advance(30) moves the clock past 20 and wakes it
  // with the key, paint and tick all waiting.
  user::injectKey('A', true);
  advance(30);
  // The posted message first, then WM_QUIT ahead of the waiting input, paint and timer.
  EXPECT_EQ(order, (std::vector<UINT>{kPost, WM_QUIT}));
}

TEST_F(MessagesTest, InputPaintAndTimerComeAfterPostedInThatOrder) {
  registerRecorder();
  HWND w = 0;
  std::vector<UINT> order;
  startTask("T", [&] {
    w = focusedWindowWithTimer();
    MSG m;
    scheduler().block([] { return px::clock().now() >= 20; });
    InvalidateRect(w, nullptr, FALSE);
    PostMessage(w, kPost, 0, 0);
    // Four reads with no quit posted show the ranking below the posted message.
    for (int i = 0; i < 4 && GetMessage(&m, 0, 0, 0); ++i) {
      order.push_back(m.message);
      if (m.message == WM_PAINT) ValidateRect(w, nullptr);
      if (m.message == WM_TIMER) KillTimer(w, 7);
    }
    return 0;
  });
  runUntilIdle();
  user::injectKey('A', true);
  advance(30);
  EXPECT_EQ(order, (std::vector<UINT>{kPost, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
}

// What arrives while a task works without reading its queue - a posted message, a key, a
// repaint, a timer tick, a message sent to it - in every order and every combination: the
// sent one is served at once, a key check in the style of a long job takes the key alone,
// and the rest comes out in the queue's order, after which the queue answers empty.
TEST_F(MessagesTest, PeekMessageTakesWhatArrivedInTheQueuesOrderWhateverOrderItCameIn) {
  registerRecorder();
  enum Event { Post, Key, Paint, Tick, Send, kEvents };
  const char* const names[] = {"post", "key", "paint", "tick", "send"};
  int cases = 0;
  // Walks every subset of the five events and every permutation of each, since next_permutation
  // starts from the sorted list. That is 1+5+20+60+120+120 = 326 orders, the count checked at the
  // end.
  for (unsigned subset = 0; subset < (1u << kEvents); ++subset) {
    std::vector<int> order;
    for (int e = 0; e < kEvents; ++e)
      if (subset & (1u << e)) order.push_back(e);
    do {
      ++cases;
      std::string what;
      for (int e : order) what += std::string(names[e]) + " ";
      bool go = false;
      HWND w = 0;
      std::vector<UINT> keyCheck, taken;
      startTask("T", [&] {
        w = focusedWindowWithTimer();
        MSG m;
        // Keeps the task busy and off its queue until go is set, so every event arrives while
        // nothing reads.
        scheduler().block([&] { return go; });
        // A key-only check on w runs before the general drain, so a pending key goes here and
        // never into taken.
        if (PeekMessage(&m, w, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE | PM_NOYIELD)) keyCheck.push_back(m.message);
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
          taken.push_back(m.message);
          if (m.message == WM_PAINT) ValidateRect(w, nullptr);
          if (m.message == WM_TIMER) KillTimer(w, 7);
        }
        return 0;
      });
      runUntilIdle();
      received().clear();
      for (int e : order) {
        switch (e) {
          case Post: PostMessage(w, kPost, 0, 0); break;
          case Key: user::injectKey('A', true); break;
          case Paint: InvalidateRect(w, nullptr, FALSE); break;
          // Ten manual milliseconds make timer 7 due exactly once.
          case Tick: advance(10); break;
          case Send: SendMessage(w, kSend, 0, 0); break;
        }
      }
      // The send is served while the task is still blocked, before go is set.
      EXPECT_EQ(only(kSend).size(), (subset & (1u << Send)) ? 1u : 0u) << what;
      go = true;
      runUntilIdle();
      user::injectKey('A', false);
      runUntilIdle();

      // The expected drain is post, then paint, then tick, whatever their arrival order. The key
      // went to the check, and the send was never queued.
      std::vector<UINT> expectedTaken;
      if (subset & (1u << Post)) expectedTaken.push_back(kPost);
      if (subset & (1u << Paint)) expectedTaken.push_back(WM_PAINT);
      if (subset & (1u << Tick)) expectedTaken.push_back(WM_TIMER);
      EXPECT_EQ(keyCheck, (subset & (1u << Key)) ? std::vector<UINT>{WM_KEYDOWN} : std::vector<UINT>{}) << what;
      EXPECT_EQ(taken, expectedTaken) << what;
    } while (std::next_permutation(order.begin(), order.end()));
  }
  EXPECT_EQ(cases, 326);
}

// Broadcasts must reach a hidden window, a disabled window of another task and the sender's own
// window, with one copy of each message apiece.
TEST_F(MessagesTest, BroadcastReachesHiddenWindowsOfEveryTask) {
  registerRecorder();
  HWND hidden = 0, shown = 0, sender = 0;
  startLoop("other", [&] {
    hidden = makeWindow(WS_POPUP, 0, 0, 10, 10);
    shown = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    EnableWindow(shown, FALSE);
  });
  startLoop("sender", [&] { sender = makeWindow(WS_POPUP, 0, 0, 10, 10); });
  runUntilIdle();
  received().clear();
  override() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (hwnd == sender && msg == kPing) {
      SendMessage(HWND_BROADCAST, kSend, 5, 0);
      PostMessage(HWND_BROADCAST, kPost, 6, 0);
    }
    return false;
  };
  PostMessage(sender, kPing, 0, 0);
  runUntilIdle();
  for (HWND h : {hidden, shown, sender}) {
    auto got = messagesOf(h);
    EXPECT_EQ(std::count(got.begin(), got.end(), kSend), 1) << h;
    EXPECT_EQ(std::count(got.begin(), got.end(), kPost), 1) << h;
  }
}

TEST_F(MessagesTest, PostQuitInsideAnInterTaskSendQuitsTheReceiver) {
  registerRecorder();
  HWND a = 0, b = 0;
  Task& ta = startLoop("A", [&] { a = makeWindow(WS_POPUP, 0, 0, 10, 10); });
  Task& tb = startLoop("B", [&] { b = makeWindow(WS_POPUP, 0, 0, 10, 10); });
  runUntilIdle();
  override() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (hwnd == b && msg == kPing) SendMessage(a, kSend, 0, 0);
    // The quit is posted to A from inside A's handling of B's send.
    if (hwnd == a && msg == kSend) PostQuitMessage(9);
    return false;
  };
  PostMessage(b, kPing, 0, 0);
  runUntilIdle();
  // A's loop ended with the quit's code, while B stays blocked.
  EXPECT_EQ(ta.state, Task::State::Ended);
  EXPECT_EQ(ta.exitCode, 9);
  EXPECT_EQ(tb.state, Task::State::Blocked);
  EXPECT_FALSE(IsWindow(a));  // the ended task took its window with it
  EXPECT_TRUE(IsWindow(b));
  // Posting to the destroyed window fails.
  EXPECT_FALSE(PostMessage(a, kPost, 0, 0));
}

TEST_F(MessagesTest, WindowFilterTakesChildrenAndRangeFilterIsHonoured) {
  registerRecorder();
  std::vector<std::pair<HWND, UINT>> got;
  HWND parent = 0, child = 0, other = 0;
  runInTask([&] {
    parent = makeWindow(WS_POPUP, 0, 0, 100, 100);
    child = makeWindow(WS_CHILD, 0, 0, 10, 10, parent, 5);
    other = makeWindow(WS_POPUP, 0, 0, 10, 10);
    PostMessage(other, kPost, 0, 0);
    PostMessage(child, kPost, 0, 0);
    PostMessage(parent, kSend, 0, 0);
    MSG m;
    while (PeekMessage(&m, parent, kPost, kSend, PM_REMOVE)) got.push_back({m.hwnd, m.message});
    // PM_NOREMOVE only looks, so other's post is still queued afterwards.
    EXPECT_TRUE(PeekMessage(&m, 0, kPost, kPost, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, other);
    // The parent's kSend was already taken by the loop above.
    EXPECT_FALSE(PeekMessage(&m, 0, kSend, kSend, PM_REMOVE | PM_NOYIELD));
  });
  EXPECT_EQ(got, (std::vector<std::pair<HWND, UINT>>{{child, kPost}, {parent, kSend}}));
}

TEST_F(MessagesTest, TimersFireOnTheManualClockInOrderAndRestartWhenSetAgain) {
  registerRecorder();
  HWND w = 0;
  startLoop("T", [&] {
    w = makeWindow(WS_POPUP, 0, 0, 10, 10);
    // Over 1000 ms, timer 1 fires 10 times and timer 2 four times, at 250, 500, 750 and 1000. The
    // first four are 100→1, 200→1, 250→2, 300→1.
    SetTimer(w, 1, 100, nullptr);
    SetTimer(w, 2, 250, nullptr);
  });
  runUntilIdle();
  received().clear();
  advance(1000);
  std::vector<std::pair<WPARAM, DWORD>> fired;
  for (const auto& r : only(WM_TIMER)) fired.push_back({r.wParam, 0});
  EXPECT_EQ(std::count_if(fired.begin(), fired.end(), [](auto& f) { return f.first == 1; }), 10);
  EXPECT_EQ(std::count_if(fired.begin(), fired.end(), [](auto& f) { return f.first == 2; }), 4);
  // At 200 ms timer 1 fires before timer 2 fires at 250 ms.
  std::vector<WPARAM> firstFour;
  for (std::size_t i = 0; i < 4; ++i) firstFour.push_back(fired[i].first);
  EXPECT_EQ(firstFour, (std::vector<WPARAM>{1, 1, 2, 1}));

  // Setting timer 1 again restarts its countdown.
  received().clear();
  // Timer 1 last fired at 1000 and would next fire at 1100. Setting it again at 1050 moves its
  // next tick to 1150, so nothing comes by 1149 and it fires at 1150.
  advance(50);  // t = 1050
  override() = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == kPing) SetTimer(w, 1, 100, nullptr);
    return false;
  };
  PostMessage(w, kPing, 0, 0);
  runUntilIdle();
  advance(99);
  EXPECT_TRUE(only(WM_TIMER).empty() || only(WM_TIMER).back().wParam != 1);
  advance(1);
  ASSERT_FALSE(only(WM_TIMER).empty());
  EXPECT_EQ(only(WM_TIMER).back().wParam, 1);
}

TEST_F(MessagesTest, ABusyTaskGetsOneCoalescedTimerMessage) {
  registerRecorder();
  bool busy = true;
  int timers = 0;
  startTask("T", [&] {
    HWND w = makeWindow(WS_POPUP, 0, 0, 10, 10);
    SetTimer(w, 1, 10, nullptr);
    // The task reads nothing for 1000 ms, about 100 periods, but only one WM_TIMER may be waiting
    // when it finally drains.
    scheduler().block([&] { return !busy; });  // working, not reading its queue
    MSG m;
    while (PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD)) ++timers;
    KillTimer(w, 1);
    return 0;
  });
  runUntilIdle();
  advance(1000);
  busy = false;
  runUntilIdle();
  EXPECT_EQ(timers, 1);
}

TEST_F(MessagesTest, KillTimerDropsThePendingMessage) {
  registerRecorder();
  // Starts at -1, so a task that never reaches the PeekMessage still fails the check.
  int timers = -1;
  runInTask([&] {
    HWND w = makeWindow(WS_POPUP, 0, 0, 10, 10);
    SetTimer(w, 1, 10, nullptr);
    // By 15 ms the tick due at 10 is pending; KillTimer must remove it along with the timer.
    scheduler().block([] { return px::clock().now() >= 15; });
    KillTimer(w, 1);
    MSG m;
    timers = PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
  });
  advance(20);
  EXPECT_EQ(timers, 0);
}

TEST_F(MessagesTest, BusyWaitOnTickCountEnds) {
  DWORD waited = 0;
  runInTask([&] {
    const DWORD start = GetTickCount();
    // The spin never yields, so the test expects reading GetTickCount to move the clock itself,
    // landing between 500 and 502.
    while (GetTickCount() - start < 500) {
    }
    waited = GetTickCount() - start;
  });
  EXPECT_GE(waited, 500u);
  EXPECT_LE(waited, 502u);
  EXPECT_GE(px::clock().now(), 500u);
}

TEST_F(MessagesTest, PeekMessagePollLoopEndsWhenTimePasses) {
  registerRecorder();
  int polls = 0;
  runInTask([&] {
    const DWORD start = GetTickCount();
    MSG m;
    // The loop ends only if polling with PeekMessage lets time pass.
    while (GetTickCount() - start < 100) {
      PeekMessage(&m, 0, 0, 0, PM_REMOVE);
      ++polls;
    }
  });
  EXPECT_GT(polls, 0);
}

TEST_F(MessagesTest, InSendMessageAndReplyMessageLetTheSenderGoOn) {
  registerRecorder();
  HWND a = 0, b = 0;
  std::vector<std::string> trace;
  startLoop("A", [&] { a = makeWindow(WS_POPUP, 0, 0, 10, 10); });
  startLoop("B", [&] { b = makeWindow(WS_POPUP, 0, 0, 10, 10); });
  runUntilIdle();
  override() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    if (hwnd == b && msg == kPing) {
      EXPECT_FALSE(InSendMessage());
      LRESULT r = SendMessage(a, kSend, 0, 0);
      trace.push_back("B got " + std::to_string(r));
      return true;
    }
    if (hwnd == a && msg == kSend) {
      EXPECT_TRUE(InSendMessage());
      // ReplyMessage(7) hands B its answer at once; from then on A no longer counts as serving a
      // send.
      ReplyMessage(7);
      EXPECT_FALSE(InSendMessage());
      trace.push_back("A after reply");
      *result = 99;  // too late: the sender has its answer
      return true;
    }
    return false;
  };
  PostMessage(b, kPing, 0, 0);
  runUntilIdle();
  // B resumes with 7 before A goes on, which shows the reply released the sender early.
  EXPECT_EQ(trace, (std::vector<std::string>{"B got 7", "A after reply"}));
}

}  // namespace
}  // namespace px::testing
