// The ten classes: their descriptions, their use by every client program through CreateWindow
// and dialog templates, and the exports clients import by ordinal.
#include "zvui_fixture.h"

#include "zvui/library_state.h"

#include "platform/kernel/dialogtemplate.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/paint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zvui::testing {

namespace {

// One expected description of an own class: its name, the exported procedure it must use, its
// style, and its class and window extra byte counts.
struct OwnClassRow {
  const char* name;
  void* procedure;
  UINT style;
  int classBytes;
  int windowBytes;
};

// Turns a window procedure into a plain pointer, so rows can be compared by address with what
// GetClassInfo and GetProcAddress hand back.
void* asExport(LRESULT (*procedure)(HWND, UINT, WPARAM, LPARAM)) { return reinterpret_cast<void*>(procedure); }

using ClassesTest = LoadedZvuiTest;

// Looks up all seven own classes with instance 0 and checks each field against its row. Every row
// carries CS_GLOBALCLASS, and only ZVSlider adds CS_DBLCLKS. ZV_Radio and ZV_Check share
// BUTTON3DWNDPROC and the same byte counts, so the class name alone tells them apart.
TEST_F(ClassesTest, OwnClassesAreGlobalWithTheirBytesAndStyles) {
  const std::vector<OwnClassRow> rows = {
      {"ZV_Static", asExport(STATIC3DWNDPROC), CS_GLOBALCLASS, 0, 2},
      {"ZV_Group", asExport(GROUP3DWNDPROC), CS_GLOBALCLASS, 0, 2},
      {"ZV_Radio", asExport(BUTTON3DWNDPROC), CS_GLOBALCLASS, 2, 12},
      {"ZV_Check", asExport(BUTTON3DWNDPROC), CS_GLOBALCLASS, 2, 12},
      {"ZVIconButton", asExport(ICONBUTTONWNDPROC), CS_GLOBALCLASS, 2, 16},
      {"ZVSlider", asExport(SLIDERWNDPROC), CS_GLOBALCLASS | CS_DBLCLKS, 2, 26},
      {"ZVSpinButton", asExport(SPINBUTTONWNDPROC), CS_GLOBALCLASS, 2, 12},
  };
  runInTask([&] {
    for (const OwnClassRow& row : rows) {
      WNDCLASS wc;
      // ASSERT inside the lambda returns from the lambda, so one missing class also skips the
      // checks of every later row.
      ASSERT_TRUE(GetClassInfo(0, row.name, &wc)) << row.name;
      EXPECT_EQ(reinterpret_cast<void*>(wc.lpfnWndProc), row.procedure) << row.name;
      EXPECT_EQ(wc.style, row.style) << row.name;
      EXPECT_EQ(wc.cbClsExtra, row.classBytes) << row.name;
      EXPECT_EQ(wc.cbWndExtra, row.windowBytes) << row.name;
      // The owner is the fixture's library handle, not the instance of the task that asks.
      EXPECT_EQ(wc.hInstance, library_) << row.name;
      // Each class has the stock arrow cursor and no icon, background brush or menu.
      EXPECT_EQ(wc.hCursor, LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW))) << row.name;
      EXPECT_EQ(wc.hIcon, 0) << row.name;
      EXPECT_EQ(wc.hbrBackground, 0) << row.name;
      EXPECT_EQ(wc.lpszMenuName, nullptr) << row.name;
    }
  });
}

// Each ZV_ superclass copies the system class's style (with CS_GLOBALCLASS added), extra bytes and
// cursor, and replaces only the procedure. The system procedure it replaced must be kept in a
// LibraryState field.
TEST_F(ClassesTest, SuperclassesTakeTheSystemClassesDescription) {
  struct Row {
    const char* name;
    const char* system;
    void* procedure;
    // Pointer to a WNDPROC field of LibraryState, so one loop can check three different fields
    // through library().*row.base.
    WNDPROC LibraryState::*base;
  };
  const std::vector<Row> rows = {
      {"ZV_ListBox", "ListBox", asExport(LIST3DWNDPROC), &LibraryState::listBoxProc},
      {"ZV_ComboBox", "ComboBox", asExport(COMBO3DWNDPROC), &LibraryState::comboBoxProc},
      {"ZV_Edit", "Edit", asExport(EDIT3DWNDPROC), &LibraryState::editProc},
  };
  runInTask([&] {
    for (const Row& row : rows) {
      WNDCLASS system;
      WNDCLASS super;
      ASSERT_TRUE(GetClassInfo(0, row.system, &system));
      ASSERT_TRUE(GetClassInfo(0, row.name, &super)) << row.name;
      EXPECT_EQ(super.style, system.style | CS_GLOBALCLASS) << row.name;
      EXPECT_EQ(super.cbClsExtra, system.cbClsExtra) << row.name;
      EXPECT_EQ(super.cbWndExtra, system.cbWndExtra) << row.name;
      EXPECT_EQ(super.hCursor, system.hCursor) << row.name;
      EXPECT_EQ(super.hInstance, library_) << row.name;
      EXPECT_EQ(reinterpret_cast<void*>(super.lpfnWndProc), row.procedure) << row.name;
      // The saved base procedure must be exactly the system class's procedure that GetClassInfo
      // reports.
      EXPECT_EQ(library().*row.base, system.lpfnWndProc) << row.name;
    }
  });
}

// Two tasks run in turn. Each one registers, creates and names a window of every class, drives the
// edit superclass, and then unregisters. The final count of 0 needs each UIREGISTER to be matched
// by its UIUNREGISTER.
TEST_F(ClassesTest, EachClientCreatesTheClassesWithCreateWindow) {
  // runUntilIdle at the end of each pass lets FIRST finish before SECOND starts, so SECOND has to
  // register again after the count has fallen back to zero.
  for (const char* task : {"FIRST", "SECOND"}) {
    startTask(task, [] {
      EXPECT_TRUE(UIREGISTER(0));
      for (const char* name : kClassNames) {
        // An icon button's text names its bitmap piece; an empty one would be refused with a box.
        const char* text = std::string(name) == "ZVIconButton" ? "1 0 0 8 8" : "";
        const HWND window = CreateWindow(name, text, WS_POPUP, 0, 0, 60, 20, 0, 0, 0x21, nullptr);
        EXPECT_NE(window, 0) << name;
        // The buffer is larger than any class name here, so a truncated name cannot pass the
        // STREQ.
        char className[32] = {};
        GetClassName(window, className, sizeof className);
        EXPECT_STREQ(className, name);
        DestroyWindow(window);
      }
      // The edit superclass behaves as an edit control.
      const HWND edit = CreateWindow("ZV_Edit", "", WS_POPUP, 0, 0, 80, 20, 0, 0, 0x21, nullptr);
      SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("tarvo"));
      char text[16] = {};
      // WM_GETTEXT returns the number of characters copied without the terminator, so "tarvo"
      // gives 5.
      EXPECT_EQ(SendMessage(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 5);
      EXPECT_STREQ(text, "tarvo");
      DestroyWindow(edit);
      UIUNREGISTER(0);
      return 0;
    });
    runUntilIdle();
  }
  // Read after both tasks have ended, so it shows both registrations have been undone.
  EXPECT_EQ(library().clientCount, 0);
}

// Answers FALSE to every message, which leaves all handling to the dialog manager's defaults.
BOOL keepDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The template names the classes only as strings, so CreateDialogIndirect can build the items only
// if UIREGISTER has made the classes findable as global classes.
TEST_F(ClassesTest, ADialogTemplateNamesTheClasses) {
  px::DialogDescription dialog;
  dialog.style = WS_POPUP;
  dialog.cx = 200;
  dialog.cy = 120;
  dialog.caption = "PX-4100";
  dialog.items = {
      {4, 4, 100, 40, 101, WS_CHILD | WS_VISIBLE | WS_BORDER, "ZV_ListBox", ""},
      {4, 50, 100, 12, 102, WS_CHILD | WS_VISIBLE | WS_BORDER, "ZV_Edit", "wave"},
      {4, 66, 100, 10, 103, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, "ZV_Check", "Loop"},
      {110, 4, 80, 60, 104, WS_CHILD | WS_VISIBLE, "ZV_Group", "Volume"},
      {110, 70, 80, 12, 105, WS_CHILD | WS_VISIBLE, "ZVSlider", ""},
  };
  const std::vector<BYTE> bytes = px::buildDialogTemplate(dialog);
  runInTask([&] {
    ASSERT_TRUE(UIREGISTER(0));
    const HWND box = CreateDialogIndirect(0x21, bytes.data(), 0, keepDialog);
    ASSERT_NE(box, 0);
    // The ids 101 to 105 are the five items in template order.
    for (int id = 101; id <= 105; ++id) EXPECT_NE(GetDlgItem(box, id), 0) << id;
    const HWND list = GetDlgItem(box, 101);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("MIDI"));
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Wave"));
    // A count of 2 needs ZV_ListBox to pass LB_ADDSTRING and LB_GETCOUNT through to list box
    // behaviour.
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 2);
    char text[16] = {};
    GetDlgItemText(box, 102, text, sizeof text);
    // The item text "wave" from the template must arrive in the ZV_Edit child.
    EXPECT_STREQ(text, "wave");
    DestroyWindow(box);
    UIUNREGISTER(0);
  });
}

// Each named ordinal must resolve to its function, each listed gap must resolve to nothing, and
// UIREGISTER must also be found by name.
TEST_F(ClassesTest, ExportsAnswerByOrdinal) {
  const std::vector<std::pair<WORD, void*>> exports = {
      {kOrdWep, reinterpret_cast<void*>(&WEP)},
      {kOrdList3DWndProc, asExport(LIST3DWNDPROC)},
      {kOrdCombo3DWndProc, asExport(COMBO3DWNDPROC)},
      {kOrdEdit3DWndProc, asExport(EDIT3DWNDPROC)},
      {kOrdStatic3DWndProc, asExport(STATIC3DWNDPROC)},
      {kOrdGroup3DWndProc, asExport(GROUP3DWNDPROC)},
      {kOrdButton3DWndProc, asExport(BUTTON3DWNDPROC)},
      {kOrdIconButtonWndProc, asExport(ICONBUTTONWNDPROC)},
      {kOrdSliderWndProc, asExport(SLIDERWNDPROC)},
      {kOrdSpinButtonWndProc, asExport(SPINBUTTONWNDPROC)},
      {kOrdUiRegister, reinterpret_cast<void*>(&UIREGISTER)},
      {kOrdUiUnregister, reinterpret_cast<void*>(&UIUNREGISTER)},
      {kOrdComboEnumChild, reinterpret_cast<void*>(&COMBOENUMCHILD)},
      {kOrdSetSliderRange, reinterpret_cast<void*>(&SETSLIDERRANGE)},
      {kOrdGetSliderPos, reinterpret_cast<void*>(&GETSLIDERPOS)},
      {kOrdSetSliderPos, reinterpret_cast<void*>(&SETSLIDERPOS)},
      {kOrdGetSliderRange, reinterpret_cast<void*>(&GETSLIDERRANGE)},
      {kOrdSliderDrawHandle, reinterpret_cast<void*>(&SLIDERDRAWHANDLE)},
      {kOrdGetSliderHandleSize, reinterpret_cast<void*>(&GETSLIDERHANDLESIZE)},
      {kOrdGetSliderHandleRect, reinterpret_cast<void*>(&GETSLIDERHANDLERECT)},
      {kOrdSetSpinButtonAttr, reinterpret_cast<void*>(&SETSPINBUTTONATTR)},
      {kOrdExpandDialogBox, reinterpret_cast<void*>(&EXPANDDIALOGBOX)},
      {kOrdMoveExpandedDialogBox, reinterpret_cast<void*>(&MOVEEXPANDEDDIALOGBOX)},
      {kOrdEnableChildrenInOptionArea, reinterpret_cast<void*>(&ENABLECHILDRENINOPTIONAREA)},
      {kOrdErrMsgDlgProc, reinterpret_cast<void*>(&ERRMSGDLGPROC)},
      {kOrdZvShowMessage, reinterpret_cast<void*>(&ZV_SHOWMESSAGE)},
      {kOrdSaveWindowSizeToStaticText, reinterpret_cast<void*>(&SAVEWINDOWSIZETOSTATICTEXT)},
      {kOrdDrawIconButton, reinterpret_cast<void*>(&DRAWICONBUTTON)},
      {kOrdGetSpinButtonAttr, reinterpret_cast<void*>(&GETSPINBUTTONATTR)},
  };
  runInTask([&] {
    // The failing ordinal is streamed so a mismatch names it.
    for (const auto& [ordinal, function] : exports)
      EXPECT_EQ(GetProcAddress(library_, MAKEINTRESOURCE(ordinal)), function) << ordinal;
    // These ordinals lie between the exported ones and must stay empty.
    for (WORD unused : {1, 2, 3, 5, 17, 18, 19, 24, 33, 34})
      EXPECT_EQ(GetProcAddress(library_, MAKEINTRESOURCE(unused)), nullptr) << unused;
    // A lookup by name must reach the same function as the lookup by ordinal.
    EXPECT_EQ(GetProcAddress(library_, "UIREGISTER"), reinterpret_cast<void*>(&UIREGISTER));
  });
}

}  // namespace

}  // namespace zvui::testing
