// Two client programs that import ZVUI, as the suite's programs do: each registers at start
// and unregisters when its window closes; the library goes when the last program ends.
#include "zvui_fixture.h"

#include "zvui/library_state.h"

#include "platform/kernel/modules.h"

#include <gtest/gtest.h>

#include <string>

namespace zvui::testing {

namespace {

LRESULT clientWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// A program's start: UIREGISTER, a window with a ZVUI edit inside, a message loop, then
// UIUNREGISTER.
int clientMain(HINSTANCE instance, const char* className) {
  if (!UIREGISTER(instance)) return 1;
  WNDCLASS wc;
  wc.lpfnWndProc = clientWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = className;
  RegisterClass(&wc);
  const HWND main = CreateWindow(className, className, WS_POPUP, 0, 0, 200, 100, 0, 0, instance, nullptr);
  CreateWindow("ZV_Edit", "", WS_CHILD, 4, 4, 100, 20, main, 0, instance, nullptr);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
  UIUNREGISTER(instance);
  return 0;
}

void registerClientProgram(const std::string& name) {
  px::ModuleDescription program;
  program.name = name;
  program.fileName = name + ".EXE";
  program.imports = {std::string(kModuleName)};
  program.winMain = [name](HINSTANCE instance, HINSTANCE, LPSTR, int) { return clientMain(instance, name.c_str()); };
  px::registerModule(std::move(program));
}

class ClientProgramsTest : public ZvuiTest {
 protected:
  void SetUp() override {
    ZvuiTest::SetUp();
    registerClientProgram("ZVCLIENTA");
    registerClientProgram("ZVCLIENTB");
  }
  void closeProgram(const char* className) {
    runInTask([className] { PostMessage(FindWindow(className, nullptr), WM_CLOSE, 0, 0); });
    runUntilIdle();
  }
};

TEST_F(ClientProgramsTest, TheLastProgramToEndTakesTheObjectsAndTheLibraryWithIt) {
  GdiCounts baseline;
  runInTask([&] { baseline = liveGdiCounts(); });
  runInTask([] { px::startProgram("ZVCLIENTA"); });
  runUntilIdle();
  runInTask([] { px::startProgram("ZVCLIENTB"); });
  runUntilIdle();
  EXPECT_EQ(library().clientCount, 2);
  EXPECT_EQ(GetModuleUsage(library().hInstance), 2);

  closeProgram("ZVCLIENTA");
  EXPECT_EQ(library().clientCount, 1);
  EXPECT_TRUE(library().objectsLoaded);
  EXPECT_EQ(classesFound(), 10);

  closeProgram("ZVCLIENTB");
  EXPECT_EQ(library().clientCount, 0);
  EXPECT_FALSE(library().objectsLoaded);
  EXPECT_EQ(GetModuleHandle("ZVUI"), 0);  // freed: WEP ran
  EXPECT_EQ(classesFound(), 0);
  runInTask([&] { EXPECT_EQ(liveGdiCounts(), baseline); });
}

}  // namespace

}  // namespace zvui::testing
