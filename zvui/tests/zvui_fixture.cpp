#include "zvui_fixture.h"

#include "zvui/resources.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

namespace zvui::testing {

namespace {

LRESULT standInComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The platform's "ComboBox" system class is still being built; until it exists these tests
// stand a plain global class in for it, so the superclassing path is exercised either way.
void ensureComboBoxClass() {
  WNDCLASS existing;
  if (GetClassInfo(0, "ComboBox", &existing)) return;
  WNDCLASS wc;
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.lpfnWndProc = standInComboBoxProc;
  wc.cbWndExtra = 4;
  wc.hInstance = 0x21;
  wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
  wc.lpszClassName = "ComboBox";
  RegisterClass(&wc);
}

}  // namespace

GdiCounts liveGdiCounts() {
  // Stock objects are made on first use; make them all so they never count as a change.
  for (int stock = WHITE_BRUSH; stock <= SYSTEM_FIXED_FONT; ++stock) GetStockObject(stock);
  const auto& table = px::handles();
  return {table.liveCount(px::HandleType::Bitmap), table.liveCount(px::HandleType::Brush),
          table.liveCount(px::HandleType::Pen), table.liveCount(px::HandleType::Font)};
}

int classesFound() {
  int found = 0;
  WNDCLASS wc;
  for (const char* name : kClassNames) found += GetClassInfo(0, name, &wc) ? 1 : 0;
  return found;
}

void ZvuiTest::SetUp() {
  MachineTest::SetUp();
  registerModule();
  px::installModuleFiles();
  ensureComboBoxClass();
}

void ZvuiTest::TearDown() { MachineTest::TearDown(); }

void LoadedZvuiTest::SetUp() {
  ZvuiTest::SetUp();
  runInTask([this] { library_ = LoadLibrary(kLibraryPath); });
  ASSERT_GE(library_, 32);
}

void LoadedZvuiTest::TearDown() {
  runInTask([this] { FreeLibrary(library_); });
  ZvuiTest::TearDown();
}

}  // namespace zvui::testing
