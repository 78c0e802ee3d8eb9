// MessageBox: buttons per type, the default button, Escape, scripting and the log; and nested
// modal loops (a box inside a dialog inside a popup menu) that come back to the outer loop.
#include "platform/core/eventlog.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/screen.h"
#include "platform/kernel/dialogtemplate.h"
#include "platform/kernel/memory.h"
#include "platform/testing/modal.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/input.h"
#include "platform/user/menus/menus.h"
#include "platform/user/tests/recorder.h"
#include "platform/user/window.h"

#include <algorithm>

namespace px::testing {
namespace {

using namespace px::user;

// The fixture adds look(), which takes a snapshot of an open box for the handlers to compare.
class MessageBoxTest : public UserTest {
 protected:
  // The ids of the box's buttons, left to right, and the one with the focus.
  struct Seen {
    std::vector<int> buttons;
    int focus = 0;
    std::string caption;
    bool ownerEnabled = true;
  };

  // Only children of class "Button" are collected; the static and the icon are skipped.
  static Seen look(HWND box) {
    Seen seen;
    std::vector<std::pair<int, int>> byX;
    for (HWND h = GetWindow(box, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
      char cls[32];
      GetClassName(h, cls, sizeof cls);
      if (std::string(cls) != "Button") continue;
      RECT r;
      GetWindowRect(h, &r);
      byX.emplace_back(r.left, GetDlgCtrlID(h));
    }
    // Pairs sort by their screen left edge first, so the ids come out in left-to-right order.
    std::sort(byX.begin(), byX.end());
    for (const auto& [x, id] : byX) seen.buttons.push_back(id);
    seen.focus = GetDlgCtrlID(GetFocus());
    char caption[64];
    GetWindowText(box, caption, sizeof caption);
    seen.caption = caption;
    // ownerEnabled stays true for a box without an owner.
    if (const HWND owner = GetWindow(box, GW_OWNER)) seen.ownerEnabled = IsWindowEnabled(owner) != FALSE;
    return seen;
  }
};

TEST_F(MessageBoxTest, EachTypeShowsItsButtonsWithTheChosenDefault) {
  struct Case {
    UINT style;
    std::vector<int> buttons;
    int focus;
  };
  const Case cases[] = {
      {MB_OK, {IDOK}, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONHAND, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
      {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDYES},
      {MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION, {IDYES, IDNO}, IDNO},
      {MB_RETRYCANCEL | MB_ICONINFORMATION | MB_SYSTEMMODAL, {IDRETRY, IDCANCEL}, IDRETRY},
  };
  for (const Case& c : cases) {
    ModalScript script;
    Seen seen;
    scripting::ModalHandler handler;
    handler.kind = scripting::ModalKind::MessageBox;
    // onIdle runs the first time the box's loop is idle, when the box is fully built; it answers
    // with the rightmost button, so each case's answer is known.
    handler.onIdle = [&](const scripting::ModalUi& ui) {
      seen = look(ui.window);
      scripting::answer(c.buttons.back());
    };
    scripting::addModalHandler(handler);
    int answer = 0;
    runInTask([&] {
      registerRecorder();
      const HWND owner = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
      answer = MessageBox(owner, "Line one\nLine two", "Recorder", c.style);
      // The owner is disabled while the box is open (seen.ownerEnabled is false) and enabled again
      // once MessageBox returns.
      EXPECT_TRUE(IsWindowEnabled(owner));
    });
    EXPECT_EQ(seen.buttons, c.buttons) << c.style;
    EXPECT_EQ(seen.focus, c.focus) << c.style;
    EXPECT_EQ(seen.caption, "Recorder");
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_EQ(answer, c.buttons.back()) << c.style;
    // Every box writes a "msgbox" log entry with its text, its style and the button that ended it.
    const auto logged = log().last("msgbox");
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->get("text"), "Line one\nLine two");
    EXPECT_EQ(logged->number("style"), c.style);
    EXPECT_EQ(logged->number("answer"), c.buttons.back());
  }
}

TEST_F(MessageBoxTest, TheTextGetsEveryLineItBreaksIntoAndTheBoxStaysOnTheScreen) {
  // A question after a long path: the static breaks it into lines at words; the box is as
  // tall as they need (the question is not cut off), up to the screen.
  const std::string path = "C:\\SOUNDS\\RECORDINGS\\SESSIONS\\" + std::string(60, 'A') + "\\TAKE.WAV";
  const struct {
    std::string text;
    UINT style;
  } cases[] = {
      {"Short.", MB_OK},
      {"The file " + path + " could not be read completely.\nDo you want to open what could be read?", MB_YESNO | MB_ICONQUESTION},
      {std::string(40, 'x') + " " + std::string(300, ' ') + "the end of a text with many words " + std::string(2000, 'w'), MB_OK},
  };
  for (const auto& c : cases) {
    ModalScript script;
    RECT staticRect{}, boxRect{}, buttonRect{};
    int needed = 0;
    scripting::ModalHandler handler;
    handler.kind = scripting::ModalKind::MessageBox;
    handler.onIdle = [&](const scripting::ModalUi& ui) {
      GetWindowRect(ui.window, &boxRect);
      for (HWND h = GetWindow(ui.window, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char cls[32];
        GetClassName(h, cls, sizeof cls);
        if (std::string(cls) == "Static") {
          GetWindowRect(h, &staticRect);
          // The height the text needs is measured with DrawText and DT_CALCRECT at the static's
          // own width, using the system font.
          const HDC dc = CreateCompatibleDC(0);
          const HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
          RECT r{0, 0, staticRect.right - staticRect.left, 0};
          needed = DrawText(dc, c.text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
          SelectObject(dc, old);
          DeleteDC(dc);
        } else {
          GetWindowRect(h, &buttonRect);
        }
      }
      // A Yes/No box is answered No and any other box OK, which are buttons that each of these
      // styles has.
      scripting::answer((c.style & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK);
    };
    scripting::addModalHandler(handler);
    runInTask([&] { MessageBox(0, c.text.c_str(), "Browse", c.style); });
    const int shown = staticRect.bottom - staticRect.top;
    EXPECT_GE(boxRect.top, 0);
    EXPECT_LE(boxRect.bottom, 480);
    EXPECT_GE(buttonRect.top, staticRect.bottom) << "the buttons lie below the text";
    // Only a box that is not close to the 480-pixel screen height has to show every line; a taller
    // one may be cut off to stay on the screen.
    if (boxRect.bottom - boxRect.top < 470) {
      EXPECT_GE(shown, needed) << "every line shows: " << c.text.substr(0, 30);
    }
  }
}

TEST_F(MessageBoxTest, KeysAnswerAsInWindows) {
  struct Case {
    const char* what;
    UINT style;
    std::vector<int> keys;
    int answer;
  };
  // Escape ends a box that has a Cancel button with IDCANCEL, ends a plain OK box with IDOK, and
  // does nothing on Yes/No, so the following 'Y' decides.
  const Case cases[] = {
      {"Enter presses the default", MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {"Escape cancels", MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
      {"Escape on an OK box is OK", MB_OK, {VK_ESCAPE}, IDOK},
      {"Escape does nothing without Cancel", MB_YESNO, {VK_ESCAPE, 'Y'}, IDYES},
      {"a mnemonic presses its button", MB_ABORTRETRYIGNORE, {'I'}, IDIGNORE},
  };
  for (const Case& c : cases) {
    ModalScript script;
    scripting::ModalHandler handler;
    handler.kind = scripting::ModalKind::MessageBox;
    handler.onIdle = [&](const scripting::ModalUi&) {
      // The keys are pressed from inside the box's own loop, when it first goes idle.
      for (int k : c.keys) pressKey(k);
    };
    scripting::addModalHandler(handler);
    int answer = 0;
    runInTask([&] { answer = MessageBox(0, "Sure?", "Question", c.style); });
    EXPECT_EQ(answer, c.answer) << c.what;
  }
}

TEST_F(MessageBoxTest, ScriptAnswersByCaptionOrTextAndUnscriptedBoxesFail) {
  ModalScript script;
  // The first rule matches the box's text and the second its caption; each answers one box.
  script.answerBox("disk is full", IDRETRY).answerBox("Player", IDNO);
  int first = 0;
  int second = 0;
  runInTask([&] {
    first = MessageBox(0, "The disk is full.", "Recorder", MB_RETRYCANCEL);
    second = MessageBox(0, "Stop playing?", "Player", MB_YESNO);
  });
  EXPECT_EQ(first, IDRETRY);
  EXPECT_EQ(second, IDNO);

  // From here on the run expects an unscripted box: it is counted and ended with its cancel
  // result, which is IDNO for a Yes/No box.
  script.allowUnscripted();
  int unexpected = 0;
  runInTask([&] { unexpected = MessageBox(0, "Nobody expects this", nullptr, MB_YESNO); });
  EXPECT_EQ(script.unscripted(), 1);
  EXPECT_EQ(unexpected, IDNO);
  // A null caption is shown and logged as "Error".
  EXPECT_EQ(log().last("msgbox")->get("caption"), "Error");
  // Once the task has ended no box is open, so answer has nothing to press.
  EXPECT_FALSE(scripting::answer(IDOK));  // no box open
}

TEST_F(MessageBoxTest, TaskModalBoxDisablesTheTasksWindowsMeanwhile) {
  ModalScript script;
  bool enabledInside = true;
  scripting::ModalHandler handler;
  handler.kind = scripting::ModalKind::MessageBox;
  HWND main = 0;
  handler.onIdle = [&](const scripting::ModalUi&) {
    enabledInside = IsWindowEnabled(main) != FALSE;
    scripting::answer(IDOK);
  };
  scripting::addModalHandler(handler);
  runInTask([&] {
    registerRecorder();
    main = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    // With MB_TASKMODAL and no owner, the task's other windows are disabled for as long as the box
    // is open.
    EXPECT_EQ(MessageBox(0, "Wait", "Task", MB_OK | MB_TASKMODAL), IDOK);
    EXPECT_TRUE(IsWindowEnabled(main));
  });
  EXPECT_FALSE(enabledInside);
}

TEST_F(MessageBoxTest, BoxWorksWhileGlobalMemoryFails) {
  ModalScript script;
  script.answerBox("Out of memory", IDOK);
  int answer = 0;
  runInTask([&] {
    // Every global and local allocation fails while the box is up, and the box must still show,
    // answer and beep.
    px::failures().arm("kernel.global", FailureRule::always());
    px::failures().arm("kernel.local", FailureRule::always());
    answer = MessageBox(0, "Out of memory.", "Recorder", MB_OK | MB_ICONEXCLAMATION);
    px::failures().clear();
  });
  EXPECT_EQ(answer, IDOK);
  // The exclamation style beeps exactly once.
  EXPECT_EQ(log().count("beep"), 1u);
}

// A popup menu's owner opens a dialog while the menu waits; inside the dialog a message box
// asks; each loop ends and the one outside it carries on: the menu then takes its choice.
TEST_F(MessageBoxTest, NestedModalLoopsComeBackToTheOuterLoop) {
  ModalScript script;
  std::vector<std::string> order;
  // These are statics because the DLGPROC and the override are lambdas without captures, which can
  // only reach statics.
  static std::vector<std::string>* trace = nullptr;
  trace = &order;
  static int boxAnswer = 0;
  // The dialog: its procedure asks a question as soon as it is idle (through a posted message).
  const DLGPROC dialogProc = [](HWND dialog, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
    if (msg == WM_INITDIALOG) {
      // The question is posted rather than asked at once, so the message box opens from inside the
      // dialog's running loop.
      PostMessage(dialog, WM_USER + 50, 0, 0);
      return TRUE;
    }
    if (msg == WM_USER + 50) {
      trace->push_back("box opens");
      boxAnswer = MessageBox(dialog, "Keep the take?", "Recorder", MB_YESNO);
      trace->push_back("box closed");
      // 77 is returned through DialogBoxIndirect and checked as dialogResult.
      EndDialog(dialog, 77);
      return TRUE;
    }
    (void)wParam;
    return FALSE;
  };
  static int dialogResult = 0;
  static DLGPROC theProc = nullptr;
  theProc = dialogProc;
  script.answerBox("Keep the take", IDYES);
  script.chooseMenuItem(501);
  // The owner opens a modal dialog from inside the menu's idle message.
  override() = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
    // WM_ENTERIDLE keeps arriving while the menu is open; setting -2 before the dialog runs keeps
    // a second dialog from opening inside the first.
    if (msg == WM_ENTERIDLE && wParam == MSGF_MENU && dialogResult == 0) {
      dialogResult = -2;
      trace->push_back("dialog opens");
      DialogDescription d;
      d.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
      d.cx = 100;
      d.cy = 50;
      d.caption = "Inner";
      d.items = {{10, 10, 40, 14, IDOK, WS_VISIBLE | WS_TABSTOP | 1, "Button", "OK"}};
      const auto bytes = buildDialogTemplate(d);
      // DialogBoxIndirect reads the template from a global memory block, so the built bytes are
      // copied into one.
      const HGLOBAL block = GlobalAlloc(0, static_cast<DWORD>(bytes.size()));
      std::copy(bytes.begin(), bytes.end(), static_cast<BYTE*>(GlobalLock(block)));
      GlobalUnlock(block);
      dialogResult = DialogBoxIndirect(0, block, hwnd, theProc);
      GlobalFree(block);
      trace->push_back("dialog closed");
    }
    return false;
  };
  script.onDialog("", {}, {}, 1);
  runInTask([&] {
    registerRecorder();
    const HWND owner = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    const HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 501, "&Keep");
    order.push_back("menu opens");
    TrackPopupMenu(popup, TPM_LEFTBUTTON, 20, 20, 0, owner, nullptr);
    order.push_back("menu closed");
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&msg);
  });
  const std::vector<std::string> expected = {"menu opens", "dialog opens", "box opens",
                                             "box closed", "dialog closed", "menu closed"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(boxAnswer, IDYES);
  EXPECT_EQ(dialogResult, 77);
  // The menu's choice arrives exactly once, as WM_COMMAND with its item id 501.
  const auto commands = only(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, 501);
  EXPECT_EQ(script.unscripted(), 0);
  // The statics are reset so that a later run of this test starts from 0.
  trace = nullptr;
  dialogResult = 0;
  boxAnswer = 0;
}


// The four message-box icons, read from the screen while each box is up: each has its own
// look, covers the box only inside its shape, and carries its colour.
TEST_F(MessageBoxTest, EachIconStyleShowsItsOwnIcon) {
  using Image = std::vector<COLORREF>;
  struct Case {
    UINT style;
    COLORREF colour;  // of its face or its mark
  };
  const Case cases[] = {
      {MB_ICONSTOP, RGB(255, 0, 0)},
      {MB_ICONQUESTION, RGB(0, 128, 0)},
      {MB_ICONEXCLAMATION, RGB(255, 255, 0)},
      {MB_ICONINFORMATION, RGB(0, 0, 255)},
  };
  std::vector<Image> images;
  for (const Case& c : cases) {
    ModalScript script;
    Image image;
    COLORREF face = 0;
    scripting::ModalHandler handler;
    handler.kind = scripting::ModalKind::MessageBox;
    handler.onIdle = [&](const scripting::ModalUi& ui) {
      POINT origin{16, 16};  // where the box draws its icon
      ClientToScreen(ui.window, &origin);
      // The pixel 4 pixels up and left of the icon lies outside it and gives the box's face
      // colour.
      face = gdi::screenPixel(origin.x - 4, origin.y - 4);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) image.push_back(gdi::screenPixel(origin.x + x, origin.y + y));
      scripting::answer(IDOK);
    };
    scripting::addModalHandler(handler);
    runInTask([&] { MessageBox(0, "Text beside the icon", "Icons", MB_OK | c.style); });
    ASSERT_EQ(image.size(), 32u * 32u) << c.style;
    // The corners of the 32 x 32 area lie outside every shape, so the mask leaves them with the
    // face colour.
    EXPECT_EQ(image[0], face) << c.style;            // the corners keep the box's face
    EXPECT_EQ(image[32 * 32 - 1], face) << c.style;
    // At least 20 pixels of the style's colour, which is the face of the stop and exclamation
    // icons and the mark of the others.
    EXPECT_GE(std::count(image.begin(), image.end(), c.colour), 20) << c.style;
    EXPECT_GE(std::count(image.begin(), image.end(), RGB(0, 0, 0)), 40) << c.style;  // the outline
    images.push_back(image);
  }
  // Every pair of icons must differ somewhere.
  for (std::size_t a = 0; a < images.size(); ++a)
    for (std::size_t b = a + 1; b < images.size(); ++b) EXPECT_NE(images[a], images[b]) << a << " and " << b;
  // The stop sign says STOP in white on red: white pixels with red on both sides in its middle row.
  const Image& stop = images[0];
  int whiteInRed = 0;
  // Row 16 is the middle row; a white pixel whose left neighbour is not black is lettering on the
  // red, not the sign's rim.
  for (int x = 1; x < 31; ++x)
    if (stop[16 * 32 + x] == RGB(255, 255, 255) && stop[16 * 32 + x - 1] != RGB(0, 0, 0)) ++whiteInRed;
  EXPECT_GE(whiteInRed, 6);
}

}  // namespace
}  // namespace px::testing

namespace px::testing {
namespace {

TEST_F(MessageBoxTest, TheOwnerColoursTheBoxThroughCtlColorMsgBox) {
  ModalScript script;
  scripting::ModalHandler handler;
  handler.kind = scripting::ModalKind::MessageBox;
  COLORREF inside = 0;
  handler.onIdle = [&](const scripting::ModalUi& ui) {
    RECT r;
    GetWindowRect(ui.window, &r);
    inside = gdi::screenPixel(r.left + 12, r.bottom - 12);  // a corner of the box's face
    scripting::answer(IDOK);
  };
  scripting::addModalHandler(handler);
  static HBRUSH grey = 0;
  runInTask([&] {
    registerRecorder();
    grey = CreateSolidBrush(RGB(192, 192, 192));
    override() = [](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
      // Only a box's colour request is answered, which is WM_CTLCOLOR with a zero high word; other
      // controls keep their default colours.
      if (msg != WM_CTLCOLOR || HIWORD(lParam) != 0) return false;  // CTLCOLOR_MSGBOX only
      *result = grey;
      return true;
    };
    HWND main = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    EXPECT_EQ(MessageBox(main, "Grey", "Colour", MB_OK), IDOK);
    // The override is cleared and the brush deleted inside the task, after the box has closed and
    // no longer uses them.
    override() = nullptr;
    DeleteObject(grey);
  });
  EXPECT_EQ(inside, RGB(192, 192, 192));
  bool asked = false;
  // The received messages must include the box's colour request to its owner, as well as the grey
  // read from the screen.
  for (const auto& r : received())
    if (r.message == WM_CTLCOLOR && HIWORD(r.lParam) == 0) asked = true;
  EXPECT_TRUE(asked);
}

}  // namespace
}  // namespace px::testing
