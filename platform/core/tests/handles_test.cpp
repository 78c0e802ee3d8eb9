/*
 * Exercises the handle table. Allocation stays between kFirst and kLast, with window handles above
 * 0x200, and a freed value is not handed out again at once. Lookups of zero, freed, never-issued
 * or wrong-type values return nullptr and log badhandle only as the cases below lay out. Per-type
 * live counts and lists follow allocation and release, clear forgets everything, and a full table
 * answers zero.
 */
#include "platform/core/handles.h"
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"

#include <gtest/gtest.h>

#include <set>

namespace px {
namespace {

struct Thing : HandleObject {
  int value = 0;
};

class HandleTableTest : public ::testing::Test {
 protected:
  // The reset gives each test an empty event log, and the badhandle counts below rely on that.
  void SetUp() override { machine().reset({}); }
  void TearDown() override { machine().shutdown(); }
  // Each test gets its own fixture, so each test starts with a fresh table.
  HandleTable table;
};

TEST_F(HandleTableTest, HandlesAreSixteenBitNonZeroAndWindowsStartAbove0x200) {
  for (int i = 0; i < 50; ++i) {
    WORD g = table.allocate(HandleType::Global, std::make_unique<Thing>());
    WORD w = table.allocate(HandleType::Window, std::make_unique<Thing>());
    EXPECT_GE(g, HandleTable::kFirst);
    EXPECT_LE(g, HandleTable::kLast);
    EXPECT_GT(w, 0x200);
  }
}

TEST_F(HandleTableTest, FreedHandleIsNotHandedOutAgainAtOnce) {
  WORD first = table.allocate(HandleType::Brush, std::make_unique<Thing>());
  ASSERT_TRUE(table.release(first, HandleType::Brush));
  std::set<WORD> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(table.allocate(HandleType::Brush, std::make_unique<Thing>()));
  EXPECT_EQ(seen.count(first), 0u);
}

TEST_F(HandleTableTest, DeadZeroAndWrongTypeHandlesFailQuietly) {
  WORD h = table.allocate(HandleType::Menu, std::make_unique<Thing>());
  EXPECT_NE(table.find(h, HandleType::Menu), nullptr);
  // Two lookups here name a call, use a non-zero value and miss: this wrong-type one and the one
  // after the double release. They give the two badhandle entries, and release itself logs
  // nothing.
  EXPECT_EQ(table.find(h, HandleType::Window, "GetMenu"), nullptr);
  EXPECT_EQ(table.find(0, HandleType::Menu), nullptr);
  EXPECT_TRUE(table.release(h, HandleType::Menu));
  EXPECT_FALSE(table.release(h, HandleType::Menu));  // double free harms nothing
  EXPECT_EQ(table.find(h, HandleType::Menu, "DestroyMenu"), nullptr);
  EXPECT_EQ(eventLog().count("badhandle"), 2u);
}

// Every kind of lookup: what it finds, and whether it logs `badhandle` (only a miss by a
// call that names itself, on a non-zero value). A free value asked for as no type is no
// miss; a live one is.
TEST_F(HandleTableTest, EachLookupFindsOrMissesAndLogsAsBefore) {
  auto menu = std::make_unique<Thing>();
  Thing* menuObject = menu.get();
  const WORD live = table.allocate(HandleType::Menu, std::move(menu));
  const WORD freed = table.allocate(HandleType::Brush, std::make_unique<Thing>());
  ASSERT_TRUE(table.release(freed, HandleType::Brush));
  // A live handle with a null object: find returns nullptr without logging, and isLive is false.
  const WORD empty = table.allocate(HandleType::Other, nullptr);  // live, holding no object
  // The value forty above live must still be unallocated, which the assertion below checks.
  const WORD neverInMadePage = static_cast<WORD>(live + 40);
  const WORD neverInUnmadePage = 0xF123;
  ASSERT_EQ(table.typeOf(neverInMadePage), HandleType::None);

  struct Case {
    const char* what;
    WORD handle;
    HandleType type;
    std::string_view api;
    HandleObject* found;
    bool logged;
  };
  const Case cases[] = {
      {"live, right type", live, HandleType::Menu, "GetMenu", menuObject, false},
      {"live, wrong type", live, HandleType::Window, "GetMenu", nullptr, true},
      {"live, wrong type, no call named", live, HandleType::Window, {}, nullptr, false},
      {"live, asked as no type", live, HandleType::None, "Any", nullptr, true},
      {"live, no object", empty, HandleType::Other, "Get", nullptr, false},
      {"freed", freed, HandleType::Brush, "DeleteObject", nullptr, true},
      {"freed, no call named", freed, HandleType::Brush, {}, nullptr, false},
      {"freed, asked as no type", freed, HandleType::None, "Any", nullptr, false},
      {"never handed out, page made", neverInMadePage, HandleType::Pen, "SelectObject", nullptr, true},
      {"never handed out, page not made", neverInUnmadePage, HandleType::Pen, "SelectObject", nullptr, true},
      {"never handed out, asked as no type", neverInUnmadePage, HandleType::None, "Any", nullptr, false},
      {"zero", 0, HandleType::Menu, "GetMenu", nullptr, false},
      {"below the first value", 0x0010, HandleType::Menu, "GetMenu", nullptr, true},
      {"below the first value, asked as no type", 0x0010, HandleType::None, "Any", nullptr, true},
      {"broadcast value", 0xFFFF, HandleType::Window, "SendMessage", nullptr, true},
  };
  for (const Case& c : cases) {
    const std::size_t before = eventLog().count("badhandle");
    EXPECT_EQ(table.find(c.handle, c.type, c.api), c.found) << c.what;
    // isLive must match find in every case, and the count grows by one exactly when the case says
    // logged. A logged entry names the call, the handle and the type that was asked for.
    EXPECT_EQ(table.isLive(c.handle, c.type), c.found != nullptr) << c.what;
    ASSERT_EQ(eventLog().count("badhandle"), before + (c.logged ? 1 : 0)) << c.what;
    if (!c.logged) continue;
    const LogEntry entry = *eventLog().last("badhandle");
    EXPECT_EQ(entry["api"], c.api) << c.what;
    EXPECT_EQ(entry.number("handle"), c.handle) << c.what;
    EXPECT_EQ(entry["type"], handleTypeName(c.type)) << c.what;
  }
}

TEST_F(HandleTableTest, LiveCountersFollowAllocationAndRelease) {
  WORD a = table.allocate(HandleType::Pen, std::make_unique<Thing>());
  table.allocate(HandleType::Pen, std::make_unique<Thing>());
  EXPECT_EQ(table.liveCount(HandleType::Pen), 2u);
  table.release(a, HandleType::Pen);
  EXPECT_EQ(table.liveCount(HandleType::Pen), 1u);
}

TEST_F(HandleTableTest, LiveHandlesListEachTypeInOrderAcrossThePagesAndClearForgetsThem) {
  // Enough handles to span several of the table's 256-value pages, with some released.
  std::vector<WORD> pens, brushes;
  // Every third allocation is a pen and every seventh is released at once. That leaves 200 pens
  // and 400 brushes: 234 pens less the 34 at multiples of 21, and 466 brushes less 66.
  for (int i = 0; i < 700; ++i) {
    const HandleType type = i % 3 == 0 ? HandleType::Pen : HandleType::Brush;
    const WORD h = table.allocate(type, std::make_unique<Thing>());
    ASSERT_NE(h, 0);
    if (i % 7 == 0) {
      ASSERT_TRUE(table.release(h, type));
      continue;
    }
    (type == HandleType::Pen ? pens : brushes).push_back(h);
  }
  // The lists must come back in allocation order, page after page.
  EXPECT_EQ(table.liveHandles(HandleType::Pen), pens);
  EXPECT_EQ(table.liveHandles(HandleType::Brush), brushes);
  EXPECT_TRUE(table.liveHandles(HandleType::Window).empty());
  EXPECT_EQ(table.typeOf(brushes.back()), HandleType::Brush);
  EXPECT_EQ(table.typeOf(HandleTable::kLast), HandleType::None);
  EXPECT_EQ(table.find(0xFFFF, HandleType::None), nullptr);

  table.clear();
  EXPECT_TRUE(table.liveHandles(HandleType::Pen).empty());
  EXPECT_EQ(table.liveCount(HandleType::Brush), 0u);
  EXPECT_EQ(table.find(pens.front(), HandleType::Pen), nullptr);
  // After clear the next window allocation gets kFirstWindow again, so clear also resets where
  // allocation resumes.
  EXPECT_EQ(table.allocate(HandleType::Window, std::make_unique<Thing>()), HandleTable::kFirstWindow);
}

TEST_F(HandleTableTest, FullTableAnswersZero) {
  std::size_t n = 0;
  while (table.allocate(HandleType::Other, nullptr) != 0) ++n;
  EXPECT_EQ(n, std::size_t(HandleTable::kLast - HandleTable::kFirst + 1));
}

}  // namespace
}  // namespace px
