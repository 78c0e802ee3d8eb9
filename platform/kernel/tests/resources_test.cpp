/*
 * Tests the resource layer: accelerator tables packed to bytes and parsed back, and name or id
 * lookups in a ResourceTable whose bitmaps may be made on demand. The same table is then put
 * inside a registered program module and read through the module API: LoadString, the
 * FindResource, LoadResource, LockResource and FreeResource sequence, LoadAccelerators and
 * menuTemplate. The ResourcesTest fixture registers the module, starts it and runs the machine
 * until idle, so each body runs inside the program's winMain with its instance handle. Injected
 * failures, armed through failures(), show which calls can be made to fail for one id or for all.
 */
#include "platform/kernel/resources.h"

#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"
#include "platform/testing/fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace px {
namespace {

DialogDescription errorDialog() {
  DialogDescription d;
  d.caption = "Hi";  // at byte 15
  d.items.push_back({.className = "Static", .text = "Text"});
  return d;
}

MenuDescription fileMenu() { return {{menuPopup("&File", {menuItem("&Open...\tCtrl+O", 101), menuSeparator()})}}; }

TEST(AcceleratorTable, BinaryFormRoundTrips) {
  const std::vector<AcceleratorEntry> entries = {{FVIRTKEY | FCONTROL, 'O', 101}, {FVIRTKEY | FALT | FSHIFT, 0x70, 0x1234}};
  const std::vector<BYTE> bytes = buildAcceleratorTable(entries);
  // Each entry takes five bytes: a flag byte, then the key and the command as little-endian words,
  // so 0x1234 is stored as 0x34, 0x12; the flag byte of the final entry differs from the first.
  EXPECT_EQ(bytes, (std::vector<BYTE>{0x09, 'O', 0x00, 101, 0x00, 0x95, 0x70, 0x00, 0x34, 0x12}));
  EXPECT_EQ(parseAcceleratorTable(bytes), entries);
  // Seven bytes end partway through the second entry, so the parse yields nothing rather than a
  // partial list.
  EXPECT_FALSE(parseAcceleratorTable(std::span(bytes).first(7)).has_value());
  EXPECT_FALSE(parseAcceleratorTable(std::span(bytes).first(5)).has_value());  // no last mark
}

TEST(ResourceTableLookup, NamesIgnoreCaseAndIdsStayIds) {
  ResourceTable table;
  table.addBitmap(1000, {1, 2, 3}).addBitmap("OLEBitmap", {4}).addResource("PXDATA", "Info", {5, 6});
  EXPECT_EQ(*table.find(RT_BITMAP, MAKEINTRESOURCE(1000)), (std::vector<BYTE>{1, 2, 3}));
  // A "#" name followed by digits is read as the numeric id, so it reaches the same bytes as
  // MAKEINTRESOURCE(1000).
  EXPECT_EQ(*table.find(RT_BITMAP, "#1000"), (std::vector<BYTE>{1, 2, 3}));
  EXPECT_EQ(*table.find(RT_BITMAP, "olebitmap"), (std::vector<BYTE>{4}));
  EXPECT_EQ(*table.find("pxdata", "INFO"), (std::vector<BYTE>{5, 6}));
  EXPECT_EQ(table.find(RT_BITMAP, "1000"), nullptr);  // a name, not the id
  EXPECT_EQ(table.find(RT_ICON, MAKEINTRESOURCE(1000)), nullptr);
  // A null name matches no entry, neither an id nor a string.
  EXPECT_EQ(table.find(RT_BITMAP, nullptr), nullptr);
}

TEST(ResourceTableLookup, BitmapsDrawnByCodeAreMadeAtTheirFirstLookupOnly) {
  ResourceTable table;
  int made = 0;
  table.addBitmap("PANEL", [&] {
    ++made;
    return std::vector<BYTE>{7, 8};
  });
  table.addBitmap("UNSEEN", [&] {
    ++made;
    return std::vector<BYTE>{9};
  });
  // Adding a maker does not run it; it runs only when a lookup reaches it.
  EXPECT_EQ(made, 0);
  const std::vector<BYTE>* first = table.find(RT_BITMAP, "panel");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, (std::vector<BYTE>{7, 8}));
  // The second lookup returns the same pointer, so the made bytes live in the table after the
  // first call.
  EXPECT_EQ(table.find(RT_BITMAP, "PANEL"), first);  // kept, not made again
  EXPECT_EQ(made, 1);
  // A lookup under another resource type does not reach the bitmap maker, so the count stays at
  // one.
  EXPECT_EQ(table.find(RT_ICON, "UNSEEN"), nullptr);
  EXPECT_EQ(made, 1);
  // Bytes given later replace a maker not yet used.
  table.addBitmap("UNSEEN", {1});
  EXPECT_EQ(*table.find(RT_BITMAP, "unseen"), (std::vector<BYTE>{1}));
  EXPECT_EQ(made, 1);
}

// Runs `body` inside a program whose module holds `table`.
class ResourcesTest : public testing::MachineTest {
 protected:
  // ASSERT_NE returns early from this void helper if the program fails to start, and the body
  // never runs.
  void runProgram(std::shared_ptr<ResourceTable> table, std::function<void(HINSTANCE)> body) {
    ModuleDescription program;
    program.name = "RESTEST";
    program.fileName = "RESTEST.EXE";
    program.resources = std::move(table);
    program.winMain = [body](HINSTANCE instance, HINSTANCE, LPSTR, int) {
      body(instance);
      return 0;
    };
    registerModule(std::move(program));
    ASSERT_NE(startProgram("RESTEST"), 0);
    runUntilIdle();
  }

  // Names differ in case on purpose ("Wavedeck" menu, "WAVEDECK" accelerators) so that lookups can
  // show case is ignored; string 7 is present but empty.
  static std::shared_ptr<ResourceTable> sampleTable() {
    auto table = std::make_shared<ResourceTable>();
    table->addStrings({{1001, "PX-4100 Recorder"}, {1018, "."}, {1034, "a  b"}, {7, ""}});
    table->addDialog("ZKERRMSGDLG", errorDialog());
    table->addMenu("Wavedeck", fileMenu());
    table->addAccelerators("WAVEDECK", {{FVIRTKEY | FCONTROL, 'O', 101}});
    return table;
  }
};

TEST_F(ResourcesTest, LoadStringCopiesAtMostMaxMinusOneCharacters) {
  runProgram(sampleTable(), [](HINSTANCE h) {
    struct Case {
      UINT id;
      int max;
      int result;
      const char* text;
    };
    // The result is the count of characters copied, at most max - 1, so a max of 17 fits all 16
    // characters of id 1001 and a max of 16 keeps 15.
    const Case cases[] = {
        {1001, 64, 16, "PX-4100 Recorder"},
        {1001, 17, 16, "PX-4100 Recorder"},  // exactly long enough
        {1001, 16, 15, "PX-4100 Recorde"},
        {1001, 1, 0, ""},
        {1018, 5, 1, "."},
        {1034, 20, 4, "a  b"},
        {7, 10, 0, ""},                      // present but empty
        {4242, 10, 0, ""},                   // missing
    };
    for (const Case& c : cases) {
      char buffer[80];
      // Filling with '#' first shows that the terminator is really written, even when nothing is
      // copied.
      std::memset(buffer, '#', sizeof buffer);
      EXPECT_EQ(LoadString(h, c.id, buffer, c.max), c.result) << c.id << " " << c.max;
      EXPECT_STREQ(buffer, c.text) << c.id << " " << c.max;
    }
    char untouched[4] = "abc";
    // A max of 0 leaves the buffer as it was, not even an empty string.
    EXPECT_EQ(LoadString(h, 1001, untouched, 0), 0);
    EXPECT_STREQ(untouched, "abc");
    EXPECT_EQ(LoadString(h, 1001, nullptr, 10), 0);
    char buffer[8] = "xyz";
    // Even with no module behind the handle, the buffer is set to an empty string, unlike the max
    // 0 case above.
    EXPECT_EQ(LoadString(0, 1001, buffer, 8), 0);  // no module behind the handle
    EXPECT_STREQ(buffer, "");
  });
}

TEST_F(ResourcesTest, LoadStringFailsOnDemandForAllOrOneId) {
  runProgram(sampleTable(), [](HINSTANCE h) {
    char buffer[40];
    // A failure name ending in an id fails only that string, and id 1001 still loads.
    failures().arm("kernel.loadstring.1018", FailureRule::always());
    EXPECT_EQ(LoadString(h, 1018, buffer, 40), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LoadString(h, 1001, buffer, 40), 16);
    // Without an id the rule covers every LoadString; nth(2) lets the first call through and fails
    // the second.
    failures().arm("kernel.loadstring", FailureRule::nth(2));
    EXPECT_EQ(LoadString(h, 1001, buffer, 40), 16);
    EXPECT_EQ(LoadString(h, 1001, buffer, 40), 0);
  });
}

TEST_F(ResourcesTest, LoadedTemplatesAreSharedWritableCopiesOfTheModuleBytes) {
  auto table = sampleTable();
  const std::vector<BYTE> original = *table->find(RT_DIALOG, "ZKERRMSGDLG");
  runProgram(table, [&](HINSTANCE h) {
    // The name is matched regardless of case and yields the same HRSRC as the upper-case spelling,
    // but only under the matching type.
    const HRSRC found = FindResource(h, "zkErrMsgDlg", RT_DIALOG);
    ASSERT_NE(found, 0);
    EXPECT_EQ(FindResource(h, "ZKERRMSGDLG", RT_DIALOG), found);
    EXPECT_EQ(FindResource(h, "zkErrMsgDlg", RT_MENU), 0);
    EXPECT_EQ(SizeofResource(h, found), original.size());

    const HGLOBAL loaded = LoadResource(h, found);
    auto* bytes = static_cast<BYTE*>(LockResource(loaded));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + original.size()), original);
    bytes[15] = 'Y';  // rewrite the caption "Hi" -> "Yi"
    // A second load while the first is held returns the same handle, so the changed caption is
    // seen through it.
    EXPECT_EQ(LoadResource(h, found), loaded);  // shared while held
    EXPECT_EQ(parseDialogTemplate({static_cast<BYTE*>(LockResource(loaded)), original.size()})->caption, "Yi");
    EXPECT_EQ(GlobalCompact(0), machine().config().memoryCapBytes);  // outside the cap

    // Two loads mean two holds: each FreeResource returns FALSE, the memory stays lockable until
    // the second, and a third free on the released handle returns TRUE.
    EXPECT_EQ(FreeResource(loaded), FALSE);
    EXPECT_NE(GlobalLock(loaded), nullptr);  // one hold left
    EXPECT_EQ(FreeResource(loaded), FALSE);
    EXPECT_EQ(GlobalLock(loaded), nullptr);  // gone
    EXPECT_EQ(FreeResource(loaded), TRUE);

    // The module's table still holds the original bytes, so writes to a loaded copy never reach
    // it.
    const HGLOBAL again = LoadResource(h, found);  // a fresh load starts from the module's bytes
    EXPECT_EQ(static_cast<BYTE*>(LockResource(again))[15], 'H');
    EXPECT_EQ(*table->find(RT_DIALOG, "ZKERRMSGDLG"), original);
    EXPECT_EQ(LoadResource(h, 0), 0);
    EXPECT_EQ(SizeofResource(h, 0x4444), 0u);
  });
}

TEST_F(ResourcesTest, AcceleratorsAndMenusByName) {
  runProgram(sampleTable(), [](HINSTANCE h) {
    const HACCEL accel = LoadAccelerators(h, "Wavedeck");
    ASSERT_NE(accel, 0);
    // A name differing only in case returns the same handle as the first load.
    EXPECT_EQ(LoadAccelerators(h, "wavedeck"), accel);
    ASSERT_NE(acceleratorEntries(accel), nullptr);
    EXPECT_EQ(*acceleratorEntries(accel), (std::vector<AcceleratorEntry>{{FVIRTKEY | FCONTROL, 'O', 101}}));
    EXPECT_EQ(acceleratorEntries(0x5555), nullptr);
    EXPECT_EQ(LoadAccelerators(h, "Missing"), 0);
    // With this failure armed, even a table that loaded before now fails to load.
    failures().arm("user.resource", FailureRule::always());
    EXPECT_EQ(LoadAccelerators(h, "Wavedeck"), 0);

    const auto menu = menuTemplate(h, "WAVEDECK");
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(parseMenuTemplate(*menu), fileMenu());
    // A dialog name gives no menu template, so the lookup is limited to the menu type.
    EXPECT_FALSE(menuTemplate(h, "ZKERRMSGDLG").has_value());
  });
}

}  // namespace
}  // namespace px
