// Objects made and deleted by the hundred in one repaint: what DeleteObject and the object
// lookups answer for every kind of handle, the handle values a run of creates and deletes hands
// out, and the kept blocks brushes and pens are made in.
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/gdi/tests/gdi_fixture.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <functional>
#include <string>
#include <vector>

namespace px::gdi::testing {
namespace {

using ObjectChurn = GdiTest;

// A handle of some kind, made for one case, and whether DeleteObject takes it.
struct DeleteCase {
  std::string what;
  std::function<HGDIOBJ(HDC)> make;
  BOOL deleted;     // what DeleteObject answers
  bool logged;      // a `badhandle` entry under DeleteObject
  bool liveAfter;   // the handle still answers GetObjectType-style lookups afterwards
};

HBITMAP patternBitmap() {
  static const WORD bits[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  return CreateBitmap(8, 8, 1, 1, bits);
}

TEST_F(ObjectChurn, DeleteObjectAnswersEveryKindOfHandleByTheObjectRules) {
  const std::vector<DeleteCase> cases = {
      {"solid brush", [](HDC) -> HGDIOBJ { return CreateSolidBrush(RGB(1, 2, 3)); }, TRUE, false, false},
      {"hatched brush", [](HDC) -> HGDIOBJ { return CreateHatchBrush(HS_CROSS, RGB(9, 8, 7)); }, TRUE, false, false},
      {"pattern brush",
       [](HDC) -> HGDIOBJ {
         const HBITMAP bitmap = patternBitmap();
         const HBRUSH brush = CreatePatternBrush(bitmap);
         DeleteObject(bitmap);
         return brush;
       },
       TRUE, false, false},
      {"hollow brush",
       [](HDC) -> HGDIOBJ {
         const LOGBRUSH hollow{BS_NULL, 0, 0};
         return CreateBrushIndirect(&hollow);
       },
       TRUE, false, false},
      {"pen", [](HDC) -> HGDIOBJ { return CreatePen(PS_DOT, 1, RGB(4, 5, 6)); }, TRUE, false, false},
      {"bitmap", [](HDC) -> HGDIOBJ { return patternBitmap(); }, TRUE, false, false},
      {"font", [](HDC) -> HGDIOBJ { return CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"); }, TRUE,
       false, false},
      {"region", [](HDC) -> HGDIOBJ { return CreateRectRgn(1, 2, 3, 4); }, TRUE, false, false},
      {"stock brush", [](HDC) -> HGDIOBJ { return GetStockObject(GRAY_BRUSH); }, TRUE, false, true},
      {"stock pen", [](HDC) -> HGDIOBJ { return GetStockObject(WHITE_PEN); }, TRUE, false, true},
      {"stock font", [](HDC) -> HGDIOBJ { return GetStockObject(ANSI_FIXED_FONT); }, TRUE, false, true},
      {"selected brush",
       [](HDC dc) -> HGDIOBJ {
         const HBRUSH brush = CreateSolidBrush(RGB(7, 7, 7));
         SelectObject(dc, brush);
         return brush;
       },
       FALSE, false, true},
      {"selected pen",
       [](HDC dc) -> HGDIOBJ {
         const HPEN pen = CreatePen(PS_SOLID, 2, RGB(7, 7, 7));
         SelectObject(dc, pen);
         return pen;
       },
       FALSE, false, true},
      {"deleted brush",
       [](HDC) -> HGDIOBJ {
         const HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
         DeleteObject(brush);
         return brush;
       },
       FALSE, true, false},
      {"device context", [](HDC) -> HGDIOBJ { return CreateCompatibleDC(0); }, FALSE, true, true},
      {"zero", [](HDC) -> HGDIOBJ { return 0; }, FALSE, false, false},
      {"never handed out", [](HDC) -> HGDIOBJ { return 0xF123; }, FALSE, true, false},
      {"broadcast value", [](HDC) -> HGDIOBJ { return 0xFFFF; }, FALSE, true, false},
  };
  for (const DeleteCase& c : cases) {
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ brushBefore = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    const HGDIOBJ penBefore = SelectObject(dc, GetStockObject(BLACK_PEN));
    const HGDIOBJ object = c.make(dc);
    const HandleType type = handles().typeOf(object);
    const std::size_t before = eventLog().count("badhandle");
    EXPECT_EQ(DeleteObject(object), c.deleted) << c.what;
    ASSERT_EQ(eventLog().count("badhandle"), before + (c.logged ? 1 : 0)) << c.what;
    if (c.logged) {
      const LogEntry entry = *eventLog().last("badhandle");
      EXPECT_EQ(entry["api"], "DeleteObject") << c.what;
      EXPECT_EQ(entry.number("handle"), object) << c.what;
    }
    EXPECT_EQ(type != HandleType::None && handles().typeOf(object) == type, c.liveAfter) << c.what;
    SelectObject(dc, brushBefore);
    SelectObject(dc, penBefore);
    if (type == HandleType::Dc) DeleteDC(object);
    if (c.liveAfter) DeleteObject(object);
    DeleteDC(dc);
  }
}

TEST_F(ObjectChurn, AnObjectOfAnyDrawingKindIsFoundAndAnythingElseIsAMiss) {
  const HRGN region = CreateRectRgn(0, 0, 2, 2);
  const HBRUSH brush = CreateSolidBrush(RGB(3, 3, 3));
  const HPEN pen = CreatePen(PS_SOLID, 1, 0);
  const HBITMAP bitmap = patternBitmap();
  const HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  struct Case {
    std::string what;
    HANDLE handle;
    bool found;
  };
  const std::vector<Case> cases = {{"brush", brush, true},      {"pen", pen, true},          {"bitmap", bitmap, true},
                                   {"font", font, true},        {"region", region, false},   {"dc", canvasDc, false},
                                   {"zero", 0, false},          {"free", 0xF0F0, false},     {"low", 0x0005, false}};
  for (const Case& c : cases) {
    for (const bool named : {false, true}) {
      const std::size_t before = eventLog().count("badhandle");
      GdiObject* object = findGdiObject(c.handle, named ? "Lookup" : "");
      EXPECT_EQ(object != nullptr, c.found) << c.what;
      if (c.found) {
        EXPECT_EQ(object, handles().find(c.handle, handles().typeOf(c.handle))) << c.what;
      }
      const bool logged = !c.found && named && c.handle != 0;
      EXPECT_EQ(eventLog().count("badhandle"), before + (logged ? 1 : 0)) << c.what << (named ? " named" : "");
    }
  }
  DeleteObject(region);
  DeleteObject(brush);
  DeleteObject(pen);
  DeleteObject(bitmap);
}

// One step of a run: make an object of some kind, or delete the one made `back` steps ago.
struct Step {
  char kind;  // 'b' solid brush, 'h' hatched brush, 'p' pen, 'm' bitmap, 'r' region, 'f' font, 'd' delete
  int back = 0;
};

HGDIOBJ make(char kind, int n) {
  switch (kind) {
    case 'b': return CreateSolidBrush(RGB(n, 2 * n, 3 * n));
    case 'h': return CreateHatchBrush(HS_HORIZONTAL + n % 6, RGB(n, 0, 0));
    case 'p': return CreatePen(n % 5, 1 + n % 3, RGB(0, n, 0));
    case 'm': return patternBitmap();
    case 'r': return CreateRectRgn(0, 0, n, n);
    default: return CreateFont(10 + n % 5, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  }
}

// The handle values a run hands out follow the table's cursor whatever the kind: each new
// object takes the next value never used since the cursor last passed, a freed value waits
// its turn, and a brush or pen made in a kept block is the object asked for.
TEST_F(ObjectChurn, ARunOfCreatesAndDeletesHandsOutTheTableCursorsValues) {
  const std::string kinds = "bhpmrfbbpphbpbmr";
  std::vector<HGDIOBJ> made;
  std::vector<HGDIOBJ> live;
  HGDIOBJ previous = 0;
  for (int round = 0; round < 40; ++round) {
    const char kind = kinds[static_cast<std::size_t>(round) % kinds.size()];
    const HGDIOBJ object = make(kind, round);
    ASSERT_NE(object, 0) << round;
    if (previous != 0) {
      EXPECT_EQ(object, static_cast<HGDIOBJ>(previous + 1)) << "round " << round << " kind " << kind;
    }
    previous = object;
    made.push_back(object);
    // What the object is: its own fields, not those of the block's last tenant.
    if (kind == 'b' || kind == 'h') {
      LOGBRUSH lb{};
      ASSERT_EQ(GetObject(object, sizeof lb, &lb), static_cast<int>(sizeof lb));
      EXPECT_EQ(lb.lbStyle, kind == 'b' ? UINT{BS_SOLID} : UINT{BS_HATCHED}) << round;
      EXPECT_EQ(lb.lbColor, kind == 'b' ? RGB(round, 2 * round, 3 * round) : RGB(round, 0, 0)) << round;
      EXPECT_EQ(lb.lbHatch, kind == 'b' ? 0 : HS_HORIZONTAL + round % 6) << round;
    } else if (kind == 'p') {
      LOGPEN lp{};
      ASSERT_EQ(GetObject(object, sizeof lp, &lp), static_cast<int>(sizeof lp));
      EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(round % 5)) << round;
      EXPECT_EQ(lp.lopnWidth.x, 1 + round % 3) << round;
      EXPECT_EQ(lp.lopnColor, RGB(0, round, 0)) << round;
    }
    // Every other round deletes an object made a few rounds back, so freed values lie behind
    // the cursor and kept blocks are taken again.
    if (round % 2 == 1) {
      const HGDIOBJ old = made[made.size() - 2];
      EXPECT_TRUE(DeleteObject(old)) << round;
      EXPECT_EQ(handles().typeOf(old), HandleType::None) << round;
      live.push_back(object);
    }
  }
  for (const HGDIOBJ object : live) EXPECT_TRUE(DeleteObject(object));
}

TEST(BlockPoolTest, AFreedBlockOfTheKindIsTakenAgainAndOthersGoToTheHeap) {
  BlockPool pool;
  constexpr std::size_t kBytes = 48;
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < BlockPool::kKept + 3; ++i) blocks.push_back(pool.take(kBytes));
  for (void* block : blocks) pool.give(block, kBytes);
  EXPECT_EQ(pool.kept(), BlockPool::kKept);  // the rest went back to the heap
  // Taken again newest first: the last kept block comes out first.
  void* again = pool.take(kBytes);
  EXPECT_EQ(again, blocks[BlockPool::kKept - 1]);
  EXPECT_EQ(pool.kept(), BlockPool::kKept - 1);
  // A block of another size is neither taken from the kept ones nor kept.
  void* other = pool.take(kBytes * 2);
  EXPECT_EQ(pool.kept(), BlockPool::kKept - 1);
  pool.give(other, kBytes * 2);
  EXPECT_EQ(pool.kept(), BlockPool::kKept - 1);
  pool.give(again, kBytes);
  // Emptied, the pool gives every block back to the heap (the sanitizer build sees a leak otherwise).
  while (pool.kept() > 0) ::operator delete(pool.take(kBytes), kBytes);
}

// A deleted brush's block waits in the pool, but to the sanitizer build it is freed memory
// until a new brush is made in it: a read through a stale pointer is still caught.
TEST(BlockPoolTest, AKeptBlockIsOutOfBoundsToTheSanitizerUntilTakenAgain) {
#if defined(__SANITIZE_ADDRESS__)
  BlockPool pool;
  constexpr std::size_t kBytes = 40;
  void* block = pool.take(kBytes);
  pool.give(block, kBytes);
  ASSERT_EQ(pool.kept(), 1U);
  EXPECT_NE(__asan_address_is_poisoned(block), 0);
  EXPECT_NE(__asan_address_is_poisoned(static_cast<char*>(block) + kBytes - 1), 0);
  void* again = pool.take(kBytes);
  ASSERT_EQ(again, block);
  EXPECT_EQ(__asan_region_is_poisoned(again, kBytes), nullptr);
  ::operator delete(again, kBytes);
#else
  GTEST_SKIP() << "only the sanitizer build marks memory";
#endif
}

TEST_F(ObjectChurn, BrushesAndPensAreMadeInTheBlocksTheirKindLastFreed) {
  const HBRUSH first = CreateSolidBrush(RGB(1, 2, 3));
  const void* block = findBrush(first);
  DeleteObject(first);
  const HBRUSH second = CreateHatchBrush(HS_BDIAGONAL, RGB(4, 5, 6));
  EXPECT_EQ(static_cast<const void*>(findBrush(second)), block);
  EXPECT_NE(second, first);
  DeleteObject(second);

  const HPEN pen = CreatePen(PS_SOLID, 1, 0);
  const void* penBlock = findPen(pen);
  DeleteObject(pen);
  const HPEN next = CreatePen(PS_DASH, 1, RGB(9, 9, 9));
  EXPECT_EQ(static_cast<const void*>(findPen(next)), penBlock);
  DeleteObject(next);
}

}  // namespace
}  // namespace px::gdi::testing
