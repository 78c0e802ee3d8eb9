// Script lines that drive modal UI: a program opens a dialog or a popup menu when told by
// `command`, and `dialog-set`, `dialog-click` and `menu` answer it the way a person would.
#include "platform/frontend/programs.h"
#include "platform/frontend/script_runner.h"
#include "platform/frontend/session.h"

#include "platform/core/machine.h"
#include "platform/kernel/dialogtemplate.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/menus/menus.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

namespace px::frontend {
namespace {

namespace fs = std::filesystem;

// These are the wParam values AsksProc acts on, so "command ASKS 1" opens the dialog, 2 the popup
// menu and 3 the message box.
constexpr WPARAM kOpenDialog = 1;
constexpr WPARAM kOpenMenu = 2;
constexpr WPARAM kOpenBox = 3;
// This is the control id that "dialog-set 100" and NameDialogProc both use.
constexpr int kNameField = 100;
// The popup's item ids. Any WM_COMMAND wParam other than the three above is stored as menuChoice,
// so choosing 202 leaves kMenuSecond there.
constexpr WORD kMenuFirst = 201;
constexpr WORD kMenuSecond = 202;

// Holds what each modal step returned. dialogResult stays -1 until a dialog has ended.
struct Asked {
  int dialogResult = -1;
  std::string dialogText;
  int menuChoice = 0;
  int boxAnswer = 0;
};
// Kept in the machine's state so that the window procedures and the test bodies read the same
// values.
Asked& asked() { return machine().state<Asked>(); }

// On OK or Cancel the field's text is copied before EndDialog, and the button's id becomes the
// dialog's result. Every other message returns FALSE, which leaves it to the default handling.
BOOL NameDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg != WM_COMMAND || (wParam != IDOK && wParam != IDCANCEL)) return FALSE;
  // GetDlgItemText is given sizeof text, so it cuts longer text off at 63 characters plus the
  // terminator.
  char text[64] = {};
  GetDlgItemText(dialog, kNameField, text, sizeof text);
  asked().dialogText = text;
  EndDialog(dialog, static_cast<int>(wParam));
  return TRUE;
}

// The template is built into a movable global block because DialogBoxIndirect takes an HGLOBAL.
// The caller frees the block once the dialog has returned.
HGLOBAL nameDialogTemplate() {
  DialogDescription d;
  d.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  d.x = 20;
  d.y = 20;
  d.cx = 160;
  d.cy = 80;
  d.caption = "Name";
  // The 1 in OK's style is BS_DEFPUSHBUTTON, which is why "expect-button 1 default" holds while
  // Cancel is plain.
  d.items = {
      {10, 10, 140, 12, kNameField, WS_CHILD | WS_VISIBLE, "Static", "nobody"},
      {10, 50, 50, 14, IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | 1, "Button", "OK"},
      {90, 50, 50, 14, IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "Button", "Cancel"},
  };
  const std::vector<BYTE> bytes = buildDialogTemplate(d);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

// TrackPopupMenu has no TPM_RETURNCMD here, so the chosen item reaches hwnd as a WM_COMMAND with
// the item's id. The menu is destroyed once the call returns.
void openMenu(HWND hwnd) {
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, kMenuFirst, "First");
  AppendMenu(menu, MF_STRING, kMenuSecond, "Second");
  TrackPopupMenu(menu, TPM_LEFTALIGN, 100, 100, 0, hwnd, nullptr);
  DestroyMenu(menu);
}

LRESULT AsksProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // PostQuitMessage makes GetMessage in AsksMain return 0, which ends the program.
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  if (msg != WM_COMMAND) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (wParam == kOpenDialog) {
    HGLOBAL block = nameDialogTemplate();
    // The instance handle is read from the window's GWW_HINSTANCE word. The result is stored only
    // after the modal dialog has ended.
    asked().dialogResult = DialogBoxIndirect(static_cast<HINSTANCE>(GetWindowWord(hwnd, GWW_HINSTANCE)), block, hwnd,
                                             NameDialogProc);
    GlobalFree(block);
  } else if (wParam == kOpenBox) {
    asked().boxAnswer = MessageBox(hwnd, "Save the changes to ONE.WAV?", "Asks", MB_YESNOCANCEL | MB_ICONQUESTION);
  } else if (wParam == kOpenMenu) {
    openMenu(hwnd);
  } else {
    // This is reached with the item id that TrackPopupMenu sends back.
    asked().menuChoice = static_cast<int>(wParam);
  }
  return 0;
}

int AsksMain(HINSTANCE instance, HINSTANCE prev, LPSTR, int show) {
  WNDCLASS wc;
  wc.lpfnWndProc = AsksProc;
  wc.hInstance = instance;
  wc.lpszClassName = "ASKS";
  // The class is registered only by the first instance, when prev is null.
  if (!prev) RegisterClass(&wc);
  HWND hwnd = CreateWindow("ASKS", "Asks", WS_OVERLAPPED | WS_CAPTION, 0, 0, 300, 200, 0, 0, instance, nullptr);
  ShowWindow(hwnd, show);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 0;
}

// SetUp registers the built-in programs plus ASKS and opens a session on a fresh folder. TearDown
// destroys the session before it removes the folder, so the session has let go of its files first.
class ModalScript : public ::testing::Test {
 protected:
  void SetUp() override {
    registerPrograms();
    ModuleDescription d;
    d.name = "ASKS";
    d.fileName = "ASKS.EXE";
    d.winMain = AsksMain;
    registerModule(std::move(d));
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("pxmodal-" + std::to_string(rd()));
    SessionConfig config;
    config.machineDir = dir_;
    session_ = std::make_unique<Session>(config);
  }
  void TearDown() override {
    session_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Each call makes a new runner on the same session, so a dialog, popup or box left open by one
  // run is still there for the next, whose line numbers start at 1 again.
  RunResult run(const char* script) {
    ScriptRunner runner(*session_);
    return runner.run(parseScript(script));
  }

  fs::path dir_;
  std::unique_ptr<Session> session_;
};

TEST_F(ModalScript, DialogSetAndDialogClickAnswerTheDialogOnTop) {
  const RunResult r = run(
      "start ASKS\n"
      "command ASKS 1\n"
      "expect-window #32770 Name\n"
      "dialog-set 100 Ada\n"
      "dialog-click 1\n"
      "expect-no-window #32770\n");
  EXPECT_TRUE(r.ok) << r.failure;
  EXPECT_EQ(asked().dialogResult, IDOK);
  EXPECT_EQ(asked().dialogText, "Ada");
}

TEST_F(ModalScript, DialogLinesNameAControlTheDialogDoesNotHave) {
  const RunResult r = run(
      "start ASKS\n"
      "command ASKS 1\n"
      "dialog-click 999\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, "line 3: dialog-click 999: the dialog on top has no control 999");
  EXPECT_EQ(asked().dialogResult, -1) << "the dialog is still open";
}

// The focus and the buttons' states of the dialog on top: OK has the focus and the default
// frame at the start; what differs is named.
TEST_F(ModalScript, FocusAndButtonLinesSayWhatTheDialogShows) {
  // Each case runs start, command, the line and then "dialog-click 2", which is Cancel.
  const struct {
    const char* line;
    const char* failure;  // "" when the line holds
  } cases[] = {
      {"expect-focus 1", ""},
      {"expect-focus 2", "control 1 has the focus"},
      {"expect-focus 999", "the dialog on top has no control 999"},
      {"expect-button 1 default", ""},
      {"expect-button 2 plain", ""},
      {"expect-button 2 default", "button 2 is plain"},
      {"expect-button 1 unchecked", ""},
      {"expect-button 1 checked", "button 1 is unchecked"},
      {"expect-button 1 pressed", "expect-button takes checked, unchecked, default or plain, not \"pressed\""},
  };
  for (const auto& c : cases) {
    const std::string script = std::string("start ASKS\ncommand ASKS 1\n") + c.line + "\ndialog-click 2\n";
    const RunResult r = run(script.c_str());
    if (*c.failure) {
      EXPECT_EQ(r.failure, std::string("line 3: ") + c.line + ": " + c.failure);
      ScriptRunner(*session_).run(parseScript("dialog-click 2\n"));
    } else {
      EXPECT_TRUE(r.ok) << c.line << ": " << r.failure;
    }
  }
}

TEST_F(ModalScript, MenuChoosesAnItemOfTheOpenPopup) {
  const RunResult r = run(
      "start ASKS\n"
      "command ASKS 2\n"
      "menu 202\n");
  EXPECT_TRUE(r.ok) << r.failure;
  EXPECT_EQ(asked().menuChoice, kMenuSecond);
}

TEST_F(ModalScript, MenuZeroCancelsAndAnUnknownItemIsNamed) {
  EXPECT_EQ(run("start ASKS\ncommand ASKS 2\nmenu 7\n").failure, "line 3: menu 7: the open popup menu has no item 7");
  const RunResult r = run("menu 0\n");
  EXPECT_TRUE(r.ok) << r.failure;
  EXPECT_EQ(asked().menuChoice, 0);
  EXPECT_EQ(run("menu 201\n").failure, "line 1: menu 201: no popup menu is open");
}

TEST_F(ModalScript, AnswerPressesAButtonOfTheMessageBoxOnTop) {
  const RunResult r = run(
      "start ASKS\n"
      "command ASKS 3\n"
      "expect-box Save the changes\n"
      "answer no\n"
      "expect-log \"kind\":\"msgbox\"\n");
  EXPECT_TRUE(r.ok) << r.failure;
  EXPECT_EQ(asked().boxAnswer, IDNO);
}

TEST_F(ModalScript, BoxLinesSayWhatTheBoxOnTopShowsAndLacks) {
  // The failed expect-box leaves the box open. "retry" is refused because MB_YESNOCANCEL has no
  // Retry button, and "cancel" closes the box with IDCANCEL.
  EXPECT_EQ(run("start ASKS\ncommand ASKS 3\nexpect-box Delete\n").failure,
            "line 3: expect-box Delete: the message box on top shows \"Save the changes to ONE.WAV?\"");
  EXPECT_EQ(run("answer retry\n").failure, "line 1: answer retry: the message box on top has no retry button");
  EXPECT_TRUE(run("answer cancel\n").ok);
  EXPECT_EQ(asked().boxAnswer, IDCANCEL);
}

}  // namespace
}  // namespace px::frontend
