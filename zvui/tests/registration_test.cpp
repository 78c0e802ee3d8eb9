// The library's start, the client count shared by every program and the shared objects.
#include "zvui_fixture.h"

#include "zvui/bitmap_art.h"
#include "zvui/library_state.h"
#include "zvui/resources.h"
#include "zvui/shared_objects.h"

#include "platform/core/failures.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace zvui::testing {

namespace {

// What the thirteen shared objects add to the live GDI counts.
GdiCounts plusSharedObjects(GdiCounts base) {
  // Each entry of kSharedBitmaps adds one bitmap; the halftone brush, grey pen and bold font add
  // one each.
  base.bitmaps += kSharedBitmaps.size();
  base.brushes += 1;
  base.pens += 1;
  base.fonts += 1;
  return base;
}

bool noSharedHandle() {
  const SharedObjects& o = library().objects;
  // Each SharedBitmap's handle is a pointer to a member of SharedObjects, read with .*, so the
  // result is true only when every bitmap handle, the pen, the font and the brush are 0.
  for (const SharedBitmap& bitmap : kSharedBitmaps)
    if (o.*bitmap.handle) return false;
  return o.greyPen == 0 && o.boldFont == 0 && o.halftoneBrush == 0;
}

using RegisterProc = BOOL (*)(HINSTANCE);
using UnregisterProc = void (*)(HINSTANCE);

// Based on ZvuiTest rather than LoadedZvuiTest, so each test loads and frees the library itself
// and sees its start and its WEP.
class RegistrationTest : public ZvuiTest {};

TEST_F(RegistrationTest, StartMakesTheObjectsAndReadsTheDisplay) {
  runInTask([] {
    const GdiCounts before = liveGdiCounts();
    const HINSTANCE zvuiLibrary = LoadLibrary(kLibraryPath);
    // A handle below 32 means the load failed.
    ASSERT_GE(zvuiLibrary, 32);
    const LibraryState& state = library();
    EXPECT_EQ(state.hInstance, zvuiLibrary);
    // Loading alone makes the shared objects: objectsLoaded is true and the GDI counts grow while
    // clientCount is still 0.
    EXPECT_TRUE(state.objectsLoaded);
    EXPECT_EQ(state.clientCount, 0);
    EXPECT_EQ(liveGdiCounts(), plusSharedObjects(before));
    // The display values are read at the start; the test screen is 640 x 480 at 96 dots per inch.
    EXPECT_EQ(state.screenWidth_pixels, 640);
    EXPECT_EQ(state.screenHeight_pixels, 480);
    EXPECT_EQ(state.logPixelsY, 96);
    EXPECT_EQ(state.captionHeight_pixels, GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(state.dialogBaseUnits, GetDialogBaseUnits());
    EXPECT_EQ(state.stock.lightGreyBrush, GetStockObject(LTGRAY_BRUSH));
    EXPECT_EQ(state.stock.whitePen, GetStockObject(WHITE_PEN));
    const char* captions[] = {"&Abort", "&Retry", "&Ignore", "OK", "Cancel", "&Yes", "&No"};
    // The seven button captions are loaded at the start, in this order.
    for (int i = 0; i < kButtonCaptionCount; ++i) EXPECT_STREQ(state.buttonCaptions[i].data(), captions[i]);
    FreeLibrary(zvuiLibrary);
  });
}

TEST_F(RegistrationTest, TwoProgramsShareOneCountAndTheLastOneOutDeletesTheObjects) {
  GdiCounts baseline;
  HINSTANCE first = 0;
  HINSTANCE second = 0;
  runInTask([&] {
    baseline = liveGdiCounts();
    first = LoadLibrary(kLibraryPath);
  });
  startTask("FIRST", [&] {
    // Each program calls the register export by ordinal through GetProcAddress, under its own id.
    EXPECT_TRUE(reinterpret_cast<RegisterProc>(GetProcAddress(first, MAKEINTRESOURCE(kOrdUiRegister)))(0x100));
    return 0;
  });
  runUntilIdle();
  startTask("SECOND", [&] {
    second = LoadLibrary(kLibraryPath);
    // A second load returns the same instance, so both programs share one LibraryState and one
    // count.
    EXPECT_EQ(second, first);
    EXPECT_TRUE(reinterpret_cast<RegisterProc>(GetProcAddress(second, MAKEINTRESOURCE(kOrdUiRegister)))(0x200));
    return 0;
  });
  runUntilIdle();
  EXPECT_EQ(library().clientCount, 2);
  EXPECT_EQ(liveGdiCounts(), plusSharedObjects(baseline));  // made once, by the start

  runInTask([] { UIUNREGISTER(0x100); });
  // The first program leaving drops the count to 1 and keeps the objects.
  EXPECT_EQ(library().clientCount, 1);
  EXPECT_TRUE(library().objectsLoaded);
  EXPECT_EQ(liveGdiCounts(), plusSharedObjects(baseline));

  runInTask([] { UIUNREGISTER(0x200); });
  EXPECT_EQ(library().clientCount, 0);
  // The last program leaving deletes every shared object and zeroes its handle, restoring the
  // baseline GDI counts.
  EXPECT_FALSE(library().objectsLoaded);
  EXPECT_TRUE(noSharedHandle());
  EXPECT_EQ(liveGdiCounts(), baseline);

  runInTask([] { UIUNREGISTER(0x200); });  // below zero: nothing happens
  EXPECT_EQ(library().clientCount, 0);
  EXPECT_EQ(liveGdiCounts(), baseline);

  // Registering from a count of zero creates the objects again.
  runInTask([] { EXPECT_TRUE(UIREGISTER(0x300)); });
  EXPECT_EQ(library().clientCount, 1);
  EXPECT_TRUE(library().objectsLoaded);
  EXPECT_EQ(liveGdiCounts(), plusSharedObjects(baseline));
  runInTask([&] {
    UIUNREGISTER(0x300);
    // Freed twice because it was loaded twice.
    FreeLibrary(first);
    FreeLibrary(second);
  });
  EXPECT_EQ(liveGdiCounts(), baseline);
}

TEST_F(RegistrationTest, ClassesAreRegisteredOnceForTheLibrarysLife) {
  runInTask([] {
    const HINSTANCE first = LoadLibrary(kLibraryPath);
    ASSERT_GE(first, 32);
    EXPECT_EQ(classesFound(), 10);
    // Counts RegisterClass calls so far; a second load must not add any.
    const auto registrations = px::failures().calls("user.registerclass");
    const HINSTANCE second = LoadLibrary(kLibraryPath);
    EXPECT_EQ(px::failures().calls("user.registerclass"), registrations);  // no second start
    UIREGISTER(0);
    UIUNREGISTER(0);
    EXPECT_EQ(classesFound(), 10);  // the count does not touch the classes
    FreeLibrary(second);
    EXPECT_EQ(classesFound(), 10);
    FreeLibrary(first);  // WEP
    // Only the WEP of the last FreeLibrary removes the ten classes.
    EXPECT_EQ(classesFound(), 0);
  });
}

TEST_F(RegistrationTest, FailingRegisterDeletesWhatItMadeAndLeavesTheCount) {
  runInTask([] {
    const HINSTANCE zvuiLibrary = LoadLibrary(kLibraryPath);
    ASSERT_TRUE(UIREGISTER(0));
    // The library stays loaded with no objects, so the next UIREGISTER has to create them all.
    UIUNREGISTER(0);  // objects deleted
    const GdiCounts emptied = liveGdiCounts();
    // The fourth resource load fails; the unchanged counts below show that the bitmaps made before
    // it are deleted again.
    px::failures().arm("user.resource", px::FailureRule::nth(4));
    EXPECT_FALSE(UIREGISTER(0));  // the fourth bitmap is missing
    EXPECT_EQ(library().clientCount, 0);
    EXPECT_FALSE(library().objectsLoaded);
    EXPECT_TRUE(noSharedHandle());
    EXPECT_EQ(liveGdiCounts(), emptied);
    EXPECT_TRUE(UIREGISTER(0));  // the next call tries the whole creation again
    EXPECT_EQ(library().clientCount, 1);
    EXPECT_EQ(liveGdiCounts(), plusSharedObjects(emptied));
    UIUNREGISTER(0);
    FreeLibrary(zvuiLibrary);
  });
}

TEST_F(RegistrationTest, WepKeepsTheObjectsOfProgramsStillRegistered) {
  runInTask([] {
    const GdiCounts before = liveGdiCounts();
    const HINSTANCE zvuiLibrary = LoadLibrary(kLibraryPath);
    ASSERT_TRUE(UIREGISTER(0));
    // WEP runs here and removes the classes, but the objects stay because a client is still
    // registered.
    FreeLibrary(zvuiLibrary);
    EXPECT_EQ(classesFound(), 0);
    EXPECT_EQ(liveGdiCounts(), plusSharedObjects(before));
    // WEP answers 1 for either argument.
    EXPECT_EQ(WEP(0), 1);
    EXPECT_EQ(WEP(0x1234), 1);
  });
}

TEST_F(RegistrationTest, WepLeavesAClassWhoseWindowStillExists) {
  runInTask([] {
    const HINSTANCE zvuiLibrary = LoadLibrary(kLibraryPath);
    const HWND edit = CreateWindow("ZV_Edit", "", WS_POPUP, 0, 0, 80, 20, 0, 0, 0x21, nullptr);
    ASSERT_NE(edit, 0);
    FreeLibrary(zvuiLibrary);
    WNDCLASS wc;
    // The class that still has a window stays registered after WEP, while ZV_ListBox, with no
    // window, is gone.
    EXPECT_TRUE(GetClassInfo(0, "ZV_Edit", &wc));
    EXPECT_FALSE(GetClassInfo(0, "ZV_ListBox", &wc));
    DestroyWindow(edit);
  });
}

// A label for failure messages and a step that arms one failure before the load.
struct StartFailure {
  const char* what;
  std::function<void()> arm;
};

TEST_F(RegistrationTest, AFailedStartLeavesNoClassAndNoObject) {
  const std::vector<StartFailure> failures = {
      {"second superclass", [] { px::failures().arm("user.registerclass", px::FailureRule::nth(2)); }},
      {"fifth class", [] { px::failures().arm("user.registerclass", px::FailureRule::nth(5)); }},
      {"last class", [] { px::failures().arm("user.registerclass", px::FailureRule::nth(10)); }},
      // Resource loads: seven arrow cursors for the own classes, then the ten bitmaps.
      {"a bitmap", [] { px::failures().arm("user.resource", px::FailureRule::nth(7 + 7)); }},
      {"a button caption", [] { px::failures().arm("kernel.loadstring.7005", px::FailureRule::always()); }},
  };
  for (const StartFailure& failure : failures) {
    runInTask([&] {
      // Clears failures left from the previous case before the baseline is taken, and again at the
      // end so the next case starts clean.
      px::failures().clear();
      const GdiCounts before = liveGdiCounts();
      failure.arm();
      const HINSTANCE zvuiLibrary = LoadLibrary(kLibraryPath);
      // Each failure fails the whole load and undoes every class and object made before it.
      EXPECT_LT(zvuiLibrary, 32) << failure.what;
      EXPECT_EQ(classesFound(), 0) << failure.what;
      EXPECT_EQ(liveGdiCounts(), before) << failure.what;
      EXPECT_TRUE(noSharedHandle()) << failure.what;
      px::failures().clear();
    });
  }
}

TEST_F(RegistrationTest, AMissingSpinBitmapFailsTheStart) {
  // Copies ZVUI's module description and gives the copy a resource table with the strings and
  // every shared bitmap except SPINU.
  const px::ModuleDescription original = *px::findModuleDescription("ZVUI");
  px::ModuleDescription withoutSpinUp = original;
  auto table = std::make_shared<px::ResourceTable>();
  addStrings(*table);
  for (const SharedBitmap& bitmap : kSharedBitmaps)
    if (std::strcmp(bitmap.name, "SPINU") != 0) table->addBitmap(bitmap.name, bitmapResource(bitmap.name));
  withoutSpinUp.resources = table;
  // Registering the changed description makes the next load use it; the original is registered
  // again afterwards, so later tests see the full module.
  px::registerModule(withoutSpinUp);
  runInTask([] {
    const GdiCounts before = liveGdiCounts();
    EXPECT_LT(LoadLibrary(kLibraryPath), 32);
    EXPECT_EQ(classesFound(), 0);
    EXPECT_EQ(liveGdiCounts(), before);
  });
  px::registerModule(original);
}

}  // namespace

}  // namespace zvui::testing
