// A rectangle invalidated through InvalidateRect or invalidateWindow marks every window exactly
// as the same area given as a region does: update regions, erase and frame flags, the children
// drawn over, whatever each window already waited to paint.
#include "recorder.h"

#include "platform/user/paint.h"
#include "platform/user/window.h"

#include <optional>
#include <string>
#include <vector>

namespace px::testing {
namespace {

// The paint state of one window, as the test compares it: update region plus the three pending
// flags. The defaulted == compares all four fields.
struct Marks {
  gdi::Region update;
  bool updatePending = false;
  bool erasePending = false;
  bool framePending = false;
  bool operator==(const Marks&) const = default;
};

// Text form used in failure messages, for example "pending [0,0,8,6] erase frame".
std::string describe(const Marks& m) {
  std::string text = m.updatePending ? "pending" : "none";
  for (const RECT& r : m.update.rects())
    text += " [" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
            std::to_string(r.bottom) + "]";
  if (m.erasePending) text += " erase";
  if (m.framePending) text += " frame";
  return text;
}

// What a window waited to paint before the call.
enum class Before { Nothing, WholeClient, Corner, TwoRectangles };

// Starting paint state for a window whose client rectangle is client. The Corner and TwoRectangles
// shapes are in client coordinates.
Marks marksBefore(Before before, const RECT& client) {
  switch (before) {
    case Before::Nothing: return {};
    // WholeClient marks the entire client area for update, with no erase or frame pending.
    case Before::WholeClient: return {gdi::Region(client), true, false, false};
    case Before::Corner: return {gdi::Region(RECT{0, 0, 8, 6}), true, true, false};
    case Before::TwoRectangles:
      // The union of two separate rectangles, with both erase and frame pending.
      return {gdi::Region(RECT{0, 0, 8, 6}).united(gdi::Region(RECT{30, 20, 60, 40})), true, true, true};
  }
  // Reached only for a value outside the enum.
  return {};
}

class InvalidateRectTest : public UserTest {
 protected:
  // Two top-level windows, one of them WS_CLIPCHILDREN. Under the first: a bordered child with its
  // own grandchild, a hidden child, and a zero-size child. Under the clipping one: a single child.
  void SetUp() override {
    UserTest::SetUp();
    registerRecorder();
    startLoop("T", [&] {
      top_ = makeWindow(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 10, 10, 300, 200);
      clipping_ = makeWindow(WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN | WS_VISIBLE, 320, 10, 200, 150);
      child_ = makeWindow(WS_CHILD | WS_BORDER | WS_VISIBLE, 40, 20, 120, 80, top_, 1);
      grandchild_ = makeWindow(WS_CHILD | WS_VISIBLE, 10, 10, 40, 30, child_, 2);
      hidden_ = makeWindow(WS_CHILD, 0, 0, 100, 100, top_, 3);
      clipped_ = makeWindow(WS_CHILD | WS_VISIBLE, 5, 5, 50, 50, clipping_, 4);
      flat_ = makeWindow(WS_CHILD | WS_VISIBLE, 200, 120, 0, 0, top_, 5);
    });
    runUntilIdle();
  }

  std::vector<HWND> all() const { return {top_, clipping_, child_, grandchild_, hidden_, clipped_, flat_}; }

  // Writes the same starting marks straight into each window's fields, without going through
  // invalidation, so both calls in a case start from equal state.
  void setAll(Before before) {
    for (HWND h : all()) {
      user::Window* w = user::window(h);
      RECT client;
      GetClientRect(h, &client);
      const Marks m = marksBefore(before, client);
      w->update = m.update;
      w->updatePending = m.updatePending;
      w->erasePending = m.erasePending;
      w->framePending = m.framePending;
    }
  }

  // The snapshot follows the order of all(), so index i names the same window in both snapshots.
  std::vector<Marks> marks() const {
    std::vector<Marks> out;
    for (HWND h : all()) {
      const user::Window* w = user::window(h);
      out.push_back({w->update, w->updatePending, w->erasePending, w->framePending});
    }
    return out;
  }

  HWND top_ = 0, clipping_ = 0, child_ = 0, grandchild_ = 0, hidden_ = 0, clipped_ = 0, flat_ = 0;
};

TEST_F(InvalidateRectTest, ARectangleMarksEveryWindowAsTheSameAreaGivenAsARegion) {
  // The list covers the whole client (null), rectangles partly or fully off the client, negative
  // coordinates, a zero-width rectangle (5,5,5,20), and an inverted one (20,10,10,20).
  const std::vector<std::optional<RECT>> rects = {
      std::nullopt,           RECT{0, 0, 10, 10},      RECT{-5, -5, 500, 500}, RECT{50, 30, 120, 90},
      RECT{2, 3, 7, 5},       RECT{5, 5, 5, 20},       RECT{20, 10, 10, 20},   RECT{1000, 1000, 1010, 1010},
      RECT{-40, -40, -1, -1}, RECT{100, 60, 290, 180},
  };
  int cases = 0;
  for (HWND target : all())
    for (Before before : {Before::Nothing, Before::WholeClient, Before::Corner, Before::TwoRectangles})
      for (const std::optional<RECT>& rect : rects)
        for (bool erase : {false, true})
          for (bool programs : {true, false}) {
            RECT whole;
            GetClientRect(target, &whole);
            // A null rect stands for the whole client area, so the region call is given the client
            // rectangle.
            const gdi::Region area(rect ? *rect : whole);
            const RECT* given = rect ? &*rect : nullptr;
            user::Window* w = user::window(target);

            setAll(before);
            // programs picks the pair being compared: InvalidateRect against invalidateClientArea,
            // or invalidateWindow against invalidateRegion.
            if (programs)
              InvalidateRect(target, given, erase ? TRUE : FALSE);
            else
              user::invalidateWindow(w, given, erase);
            const std::vector<Marks> fast = marks();

            // Resets before the second call so that both calls start from the same marks.
            setAll(before);
            if (programs)
              user::invalidateClientArea(w, area, erase);
            else
              user::invalidateRegion(w, area, erase);
            const std::vector<Marks> general = marks();

            for (std::size_t i = 0; i < fast.size(); ++i)
              EXPECT_EQ(fast[i], general[i])
                  << "window " << i << " target " << target << " before " << static_cast<int>(before) << " rect "
                  << (rect ? describe({gdi::Region(*rect), true}) : "null") << " erase " << erase << " programs "
                  << programs << ": " << describe(fast[i]) << " against " << describe(general[i]);
            ++cases;
          }
  // 7 windows × 4 starting states × 10 rectangles × 2 erase values × 2 pairs = 1120 cases.
  EXPECT_EQ(cases, 7 * 4 * 10 * 2 * 2);
}

}  // namespace
}  // namespace px::testing
