/*
 * Registers the library's window classes and removes them again. For each of the three
 * superclasses, it copies the system class's description from GetClassInfo and keeps the system
 * procedure in the shared LibraryState through a member pointer, so the ZV procedure can pass
 * messages on to it. It then registers the copy as a global class under the library's own instance
 * and name. The seven own classes are built field by field from their table.
 */
#include "zvui/window_classes.h"

#include "zvui/zvui.h"

#include "platform/user/paint.h"

#include <array>

namespace zvui {

namespace {

const std::array<Superclass, 3> kSuperclasses = {{
    {"ZV_ListBox", "ListBox", LIST3DWNDPROC, &LibraryState::listBoxProc},
    {"ZV_ComboBox", "ComboBox", COMBO3DWNDPROC, &LibraryState::comboBoxProc},
    {"ZV_Edit", "Edit", EDIT3DWNDPROC, &LibraryState::editProc},
}};

const std::array<OwnClass, 7> kOwnClasses = {{
    // name            procedure           extra style  class bytes  window bytes
    {"ZV_Static", STATIC3DWNDPROC, 0, 0, 2},
    {"ZV_Group", GROUP3DWNDPROC, 0, 0, 2},
    {"ZV_Radio", BUTTON3DWNDPROC, 0, 2, 12},
    {"ZV_Check", BUTTON3DWNDPROC, 0, 2, 12},
    {"ZVIconButton", ICONBUTTONWNDPROC, 0, 2, 16},
    {"ZVSlider", SLIDERWNDPROC, CS_DBLCLKS, 2, 26},
    {"ZVSpinButton", SPINBUTTONWNDPROC, 0, 2, 12},
}};

}  // namespace

BOOL registerSuperclasses(HINSTANCE library) {
  for (const Superclass& c : kSuperclasses) {
    WNDCLASS wc;
    if (!GetClassInfo(0, c.systemClass, &wc)) return FALSE;
    zvui::library().*c.baseProcedure = wc.lpfnWndProc;
    wc.style |= CS_GLOBALCLASS;
    wc.hInstance = library;
    wc.lpszClassName = c.name;
    wc.lpfnWndProc = c.procedure;
    if (!RegisterClass(&wc)) return FALSE;
  }
  return TRUE;
}

BOOL registerOwnClasses(HINSTANCE library) {
  for (const OwnClass& c : kOwnClasses) {
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS | c.extraStyle;
    wc.lpfnWndProc = c.procedure;
    wc.cbClsExtra = c.classBytes;
    wc.cbWndExtra = c.windowBytes;
    wc.hInstance = library;
    wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    wc.lpszClassName = c.name;
    if (!RegisterClass(&wc)) return FALSE;
  }
  return TRUE;
}

void unregisterWindowClasses(HINSTANCE library) {
  for (const char* name : kClassNames) UnregisterClass(name, library);
}

}  // namespace zvui
