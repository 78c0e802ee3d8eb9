// The dialog manager: creation from templates, modal loops, WM_INITDIALOG focus, failures.
#include "dialogtest.h"

#include "platform/core/eventlog.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"
#include "platform/user/dialogs/dialogstate.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace px::testing {
namespace {

using namespace px::user;

// Copies the template bytes into a newly allocated global block and unlocks it before returning
// it, because the Indirect calls that take an HGLOBAL want a handle rather than a pointer.
HGLOBAL blockOf(const std::vector<BYTE>& bytes) {
  const HGLOBAL block = GlobalAlloc(0, static_cast<DWORD>(bytes.size()));
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

class DialogsTest : public DialogTest {};

// The script callback runs while the modal loop is live. It samples the owner's enabled state from
// inside the loop and then ends the dialog with 42. Everything after DialogBoxIndirectParam sees
// the state once the loop has finished, so the owner should be enabled again.
TEST_F(DialogsTest, ModalDialogDisablesOwnerSendsIdleAndReturnsEndDialogValue) {
  ModalScript script;
  bool ownerEnabledInside = true;
  script.onDialog("", [&](HWND dialog) {
    ownerEnabledInside = IsWindowEnabled(GetWindow(dialog, GW_OWNER)) != FALSE;
    EndDialog(dialog, 42);
  });
  inTask([&] {
    const HWND owner = makeWindow(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200);
    const HGLOBAL block = blockOf(bytesOf(standardDialog()));
    EXPECT_EQ(DialogBoxIndirectParam(0x21, block, owner, recordingProc, 777), 42);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // WM_ENTERIDLE goes to the owner with MSGF_DIALOGBOX. Its lParam names the dialog, and that
    // handle is checked against the hwnd that WM_INITDIALOG arrived with.
    const auto idle = only(WM_ENTERIDLE);
    ASSERT_FALSE(idle.empty());
    EXPECT_EQ(idle.front().hwnd, owner);
    EXPECT_EQ(idle.front().wParam, MSGF_DIALOGBOX);
    const auto init = dialogMessagesOf(WM_INITDIALOG);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(idle.front().lParam, static_cast<LPARAM>(init.front().hwnd));
    // The 777 passed as the creation parameter reaches the procedure as WM_INITDIALOG's lParam.
    EXPECT_EQ(init.front().lParam, 777);
    // By the time DialogBoxIndirectParam returns, the dialog window has already been destroyed.
    EXPECT_FALSE(IsWindow(init.front().hwnd));
  });
  EXPECT_FALSE(ownerEnabledInside);
  // The event log's last "dialog" entry carries the end value 42 as its numeric "result".
  const auto logged = log().last("dialog");
  ASSERT_TRUE(logged);
  EXPECT_EQ(logged->number("result"), 42);
}

// The label has no WS_TABSTOP, so the first tab stop in standardDialog is the edit. Its handle
// arrives as WM_INITDIALOG's wParam, and because recordingProc returns TRUE, the dialog manager
// focuses that edit.
TEST_F(DialogsTest, InitDialogGetsFirstTabStopAndTrueGivesItTheFocus) {
  inTask([&] {
    const auto bytes = bytesOf(standardDialog());
    const HWND dialog = CreateDialogIndirectParam(0x21, bytes.data(), 0, recordingProc, 5);
    ASSERT_NE(dialog, 0);
    const auto init = dialogMessagesOf(WM_INITDIALOG);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init.front().wParam, GetDlgItem(dialog, kEditId));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kEditId));
    // The edit's text is selected as the focus arrives.
    bool selected = false;
    for (const auto& m : controlMessages())
      if (m.hwnd == GetDlgItem(dialog, kEditId) && m.message == EM_SETSEL && m.lParam == MAKELONG(0, 0xFFFF))
        selected = true;
    EXPECT_TRUE(selected);
    DestroyWindow(dialog);
  });
}

// The hook focuses Cancel itself and returns FALSE, so the dialog manager must not move the focus
// to the edit afterwards.
TEST_F(DialogsTest, InitDialogFalseLeavesTheFocusTheProcedureChose) {
  dialogHook() = [](HWND dialog, UINT msg, WPARAM, LPARAM) -> BOOL {
    if (msg != WM_INITDIALOG) return FALSE;
    SetFocus(GetDlgItem(dialog, IDCANCEL));
    return FALSE;
  };
  inTask([&] {
    const auto bytes = bytesOf(standardDialog());
    const HWND dialog = CreateDialogIndirect(0x21, bytes.data(), 0, recordingProc);
    ASSERT_NE(dialog, 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
    DestroyWindow(dialog);
  });
}

// With base units of 8 x 16, pixels across are units * 8 / 4 and pixels down are units * 16 / 8.
// OK at (140, 80) sized 50 x 14 therefore lands at (280, 160) sized 100 x 28.
TEST_F(DialogsTest, ControlsArePlacedInDialogUnitsOfTheSystemFont) {
  inTask([&] {
    const auto bytes = bytesOf(standardDialog());
    const HWND dialog = CreateDialogIndirect(0x21, bytes.data(), 0, recordingProc);
    ASSERT_NE(dialog, 0);
    EXPECT_EQ(GetDialogBaseUnits(), static_cast<DWORD>(MAKELONG(8, 16)));
    RECT r;
    GetClientRect(dialog, &r);
    EXPECT_EQ(r.right, 400);   // 200 units * 8 / 4
    EXPECT_EQ(r.bottom, 240);  // 120 units * 16 / 8
    GetWindowRect(GetDlgItem(dialog, IDOK), &r);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    EXPECT_EQ(r.left - origin.x, 280);
    EXPECT_EQ(r.top - origin.y, 160);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 28);
    // MapDialogRect uses the same scale, so {4, 8, 8, 16} becomes {8, 16, 16, 32}.
    RECT units{4, 8, 8, 16};
    MapDialogRect(dialog, &units);
    EXPECT_EQ(units.left, 8);
    EXPECT_EQ(units.top, 16);
    EXPECT_EQ(units.right, 16);
    EXPECT_EQ(units.bottom, 32);
    DestroyWindow(dialog);
  });
}

// A dialog whose template puts it past an edge of the 640 x 480 screen is moved in just far
// enough; one that fits stays exactly where its template and owner put it.
TEST_F(DialogsTest, ATopLevelDialogIsKeptWhollyOnTheScreen) {
  inTask([&] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "EdgeOwner";
    RegisterClass(&wc);
    const DialogDescription d = standardDialog();  // at (10, 10) dialog units: 20 x 20 pixels
    const auto bytes = bytesOf(d);
    // The dialog's size and frame, from one without an owner (at (20, 20) on the screen).
    const HWND probe = CreateDialogIndirect(0x21, bytes.data(), 0, recordingProc);
    ASSERT_NE(probe, 0);
    RECT frame;
    GetWindowRect(probe, &frame);
    POINT client{0, 0};
    ClientToScreen(probe, &client);
    DestroyWindow(probe);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // The inset is the distance from the frame's top left corner to the client origin. It turns
    // the template's client position into the frame position that GetWindowRect reports.
    const POINT inset{client.x - frame.left, client.y - frame.top};
    ASSERT_LT(width, 640);
    ASSERT_LT(height, 480);

    struct Case {
      const char* name;
      POINT owner;     // the owner's client origin (a popup without frame)
      POINT expected;  // the dialog's top left corner
    };
    // The template's own place over an owner at `o`.
    auto own = [&](POINT o) { return POINT{o.x + 20 - inset.x, o.y + 20 - inset.y}; };
    // This is the furthest down and right that the frame's top left corner can sit with the whole
    // frame still on the 640 x 480 screen.
    const POINT corner{640 - width, 480 - height};
    // This owner origin makes the template's own place equal the corner exactly, so a dialog
    // placed there must not be moved.
    const POINT touching{corner.x + inset.x - 20, corner.y + inset.y - 20};
    // In "past the bottom" only y is pulled up to corner.y, while x keeps the template's place.
    // The negative owner clamps both coordinates to (0, 0).
    const std::vector<Case> cases = {
        {"fits", {30, 40}, own({30, 40})},
        {"touches the bottom right corner", touching, corner},
        {"past the bottom", {30, 291}, {own({30, 291}).x, corner.y}},
        {"past the right and the bottom", {600, 400}, corner},
        {"past the left and the top", {-300, -200}, {0, 0}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // The owner is a frameless popup, so its window origin is its client origin, which is what
      // the template's 20-pixel offset is measured from.
      const HWND owner = CreateWindow("EdgeOwner", "", WS_POPUP, c.owner.x, c.owner.y, 100, 50, 0, 0, 0, nullptr);
      const HWND dialog = CreateDialogIndirect(0x21, bytes.data(), owner, recordingProc);
      ASSERT_NE(dialog, 0);
      RECT r;
      GetWindowRect(dialog, &r);
      EXPECT_EQ(r.left, c.expected.x);
      EXPECT_EQ(r.top, c.expected.y);
      EXPECT_EQ(r.right - r.left, width);
      EXPECT_EQ(r.bottom - r.top, height);
      DestroyWindow(dialog);
      DestroyWindow(owner);
    }

    // Wider than the screen: no place shows it whole, so across it stays where it was put;
    // down it still comes onto the screen.
    DialogDescription wide = d;
    // 330 units * 8 / 4 gives 660 pixels, wider than 640. x = -2 units puts the client at -4, so
    // the frame's left edge stays at -4 - inset.x. y = 200 units is 400 pixels, and with a client
    // 240 pixels high the dialog is pulled up until its bottom sits on 480.
    wide.cx = 330;  // 660 pixels of client
    wide.x = -2;
    wide.y = 200;
    const auto wideBytes = bytesOf(wide);
    const HWND dialog = CreateDialogIndirect(0x21, wideBytes.data(), 0, recordingProc);
    ASSERT_NE(dialog, 0);
    RECT r;
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.left, -4 - inset.x);
    EXPECT_EQ(r.bottom, 480);
    DestroyWindow(dialog);
  });
}

TEST_F(DialogsTest, SetFontDialogMeasuresItsFontAndSendsItToEveryControl) {
  inTask([&] {
    DialogDescription d = standardDialog();
    d.style |= DS_SETFONT;
    d.pointSize = 8;
    d.faceName = "MS Sans Serif";
    const auto bytes = bytesOf(d);
    const HWND dialog = CreateDialogIndirect(0x21, bytes.data(), 0, recordingProc);
    ASSERT_NE(dialog, 0);
    const HFONT font = static_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
    EXPECT_NE(font, 0);
    // The 8-point face measures 6 x 13 base units, so 200 units across give (200 * 6 + 2) / 4 =
    // 1202 / 4 = 300 pixels of client width.
    const SIZE units = dialogBaseUnits(dialog);
    EXPECT_EQ(units.cx, 6);  // an 8-point face: 6 x 13, as Windows 3.1 measured it
    EXPECT_EQ(units.cy, 13);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, (200 * units.cx + 2) / 4);
    int fontsToEdit = 0;
    for (const auto& m : controlMessages())
      if (m.message == WM_SETFONT && m.wParam == font) ++fontsToEdit;
    EXPECT_EQ(fontsToEdit, 1);  // the one edit of the template
    DestroyWindow(dialog);
  });
}

// Each failing path must return -1, leave the owner enabled and leave the live window count
// unchanged.
TEST_F(DialogsTest, CreationFailuresReturnMinusOneAndLeaveNothingBehind) {
  ModalScript script;
  inTask([&] {
    const HWND owner = makeWindow(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200);
    const std::size_t windowsBefore = px::handles().liveCount(HandleType::Window);

    DialogDescription missingClass = standardDialog();
    // The extra item names a class that is never registered.
    missingClass.items.push_back({0, 0, 10, 10, 999, WS_VISIBLE, "NoSuchClass", ""});
    const HGLOBAL a = blockOf(bytesOf(missingClass));
    EXPECT_EQ(DialogBoxIndirect(0x21, a, owner, recordingProc), -1);

    std::vector<BYTE> truncated = bytesOf(standardDialog());
    // Halving the byte count cuts the template off partway through.
    truncated.resize(truncated.size() / 2);
    const HGLOBAL b = blockOf(truncated);
    EXPECT_EQ(DialogBoxIndirect(0x21, b, owner, recordingProc), -1);

    DialogDescription badDialogClass = standardDialog();
    badDialogClass.className = "NoSuchDialogClass";
    const HGLOBAL c = blockOf(bytesOf(badDialogClass));
    EXPECT_EQ(DialogBoxIndirect(0x21, c, owner, recordingProc), -1);

    // This makes the "user.dialog" failure point fail on every hit. It is disarmed before the
    // cases that follow.
    px::failures().arm("user.dialog", FailureRule::always());
    const HGLOBAL d = blockOf(bytesOf(standardDialog()));
    EXPECT_EQ(DialogBoxIndirect(0x21, d, owner, recordingProc), -1);
    px::failures().disarm("user.dialog");

    EXPECT_EQ(DialogBox(0x21, "NOSUCHTEMPLATE", owner, recordingProc), -1);
    // These cases use a template name the task does not provide and a null block handle.
    EXPECT_EQ(DialogBoxIndirect(0x21, 0, owner, recordingProc), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(px::handles().liveCount(HandleType::Window), windowsBefore);
  });
  // None of the failing calls ever reached the script as an unscripted dialog.
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(DialogsTest, UnscriptedModalDialogIsReportedAndCancelled) {
  ModalScript script;
  // allowUnscripted lets a dialog with no script run. It is counted, logged once as "unscripted"
  // and ended with IDCANCEL.
  script.allowUnscripted();
  int result = 0;
  inTask([&] {
    const HGLOBAL block = blockOf(bytesOf(standardDialog()));
    result = DialogBoxIndirect(0x21, block, 0, recordingProc);
  });
  EXPECT_EQ(script.unscripted(), 1);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(log().count("unscripted"), 1u);
}

TEST_F(DialogsTest, ScriptSetsTextAndClicksOkThroughTheButton) {
  ModalScript script;
  std::string seen;
  // The hook reads the edit at the moment OK is pressed, so seen holds whatever the script typed.
  // It also checks that lParam carries the OK button and BN_CLICKED.
  dialogHook() = [&](HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) -> BOOL {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && wParam == IDOK) {
      char text[40];
      GetDlgItemText(dialog, kEditId, text, sizeof text);
      seen = text;
      EXPECT_EQ(LOWORD(lParam), GetDlgItem(dialog, IDOK));
      EXPECT_EQ(HIWORD(lParam), 0);  // BN_CLICKED
      EndDialog(dialog, IDOK);
      return TRUE;
    }
    return FALSE;
  };
  // The script is keyed "PXTEST" while the resource is named "PxTest". The result only comes back
  // as IDOK if this match ignores case, and the log keeps the name as it was passed to DialogBox.
  script.onDialog("PXTEST", [](HWND) {
    EXPECT_TRUE(scripting::dialogSet(kEditId, "Take 2"));
    EXPECT_TRUE(scripting::dialogClick(IDOK));
  });
  ModuleDescription program;
  program.name = "DLGTEST";
  program.fileName = "DLGTEST.EXE";
  auto table = std::make_shared<ResourceTable>();
  table->addDialog("PxTest", standardDialog());
  program.resources = table;
  int result = 0;
  program.winMain = [&](HINSTANCE instance, HINSTANCE, LPSTR, int) {
    registerStandIns();
    result = DialogBox(instance, "PxTest", 0, recordingProc);
    return 0;
  };
  registerModule(std::move(program));
  ASSERT_NE(startProgram("DLGTEST"), 0);
  // The program's task has to run until idle before result and seen are read.
  runUntilIdle();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(seen, "Take 2");
  EXPECT_EQ(log().last("dialog")->get("template"), "PxTest");
}

TEST_F(DialogsTest, DialogProcAnswersThroughMsgResultAndDefaultsOtherwise) {
  dialogHook() = [](HWND dialog, UINT msg, WPARAM, LPARAM) -> BOOL {
    if (msg == WM_USER + 77) {
      // The procedure answers through DWL_MSGRESULT and returns TRUE, so SendMessage yields 1234
      // rather than the BOOL.
      SetWindowLong(dialog, DWL_MSGRESULT, 1234);
      return TRUE;
    }
    return msg == WM_INITDIALOG;
  };
  inTask([&] {
    const auto bytes = bytesOf(standardDialog());
    const HWND dialog = CreateDialogIndirect(0x21, bytes.data(), 0, recordingProc);
    ASSERT_NE(dialog, 0);
    EXPECT_EQ(SendMessage(dialog, WM_USER + 77, 0, 0), 1234);
    // DWL_DLGPROC holds a token rather than the function itself, and dialogProcFromToken maps it
    // back.
    EXPECT_EQ(dialogProcFromToken(GetWindowLong(dialog, DWL_DLGPROC)), &DialogTest::recordingProc);
    SetWindowLong(dialog, DWL_USER, 99);
    EXPECT_EQ(GetWindowLong(dialog, DWL_USER), 99);
    // Unhandled WM_CTLCOLOR: the dialog's default colours and a brush.
    EXPECT_NE(SendMessage(dialog, WM_CTLCOLOR, 0, MAKELONG(dialog, CTLCOLOR_DLG)), 0);
    // WM_CLOSE becomes IDCANCEL from the Cancel button.
    SendMessage(dialog, WM_CLOSE, 0, 0);
    // This drains the queue without yielding, so anything the close left queued is dispatched
    // before the WM_COMMAND records are counted.
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&msg);
    const auto commands = dialogMessagesOf(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands.front().wParam, IDCANCEL);
    EXPECT_EQ(LOWORD(commands.front().lParam), GetDlgItem(dialog, IDCANCEL));
    DestroyWindow(dialog);
    // Destroying the dialog releases its dialog-manager data, so none is found for the old handle.
    EXPECT_EQ(dialogData(dialog), nullptr);
  });
}

}  // namespace
}  // namespace px::testing
