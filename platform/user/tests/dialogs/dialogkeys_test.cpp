// The dialog keyboard interface and the item helpers, as tables of cases.
#include "dialogtest.h"

#include "platform/user/dialogs/dialogstate.h"
#include "platform/user/window.h"

namespace px::testing {
namespace {

using namespace px::user;

// Fixture whose helpers run inside the task that inTask starts. makeDialog builds a modeless
// dialog from a description. key feeds one keyboard message straight to IsDialogMessage.
// commandIds lists the WM_COMMAND ids that the dialog's procedure recorded.
class DialogKeysTest : public DialogTest {
 protected:
  // A modeless standard dialog made inside the running task.
  static HWND makeDialog(DialogDescription d = standardDialog()) {
    // The template bytes live until return, so they last through the whole CreateDialogIndirect
    // call that reads them.
    const auto bytes = buildDialogTemplate(d);
    return CreateDialogIndirect(0x21, bytes.data(), 0, recordingProc);
  }

  static void key(HWND dialog, UINT message, WPARAM vk, bool shift = false) {
    // The high bit 0x80 marks Shift as down for the dialog manager. It is put back to 0
    // afterwards, so later keys are unshifted.
    px::user::state().keyState[VK_SHIFT] = shift ? 0x80 : 0;
    MSG msg;
    // The message goes to the focused control, or to the dialog itself when nothing has the focus.
    msg.hwnd = GetFocus() ? GetFocus() : dialog;
    msg.message = message;
    msg.wParam = vk;
    // Bit 29 of lParam is the Alt context bit, so a WM_SYSCHAR reads as Alt plus the letter.
    msg.lParam = message == WM_SYSCHAR ? (1 << 29) : 0;
    // Every key these tests send must be taken by the dialog manager.
    EXPECT_TRUE(IsDialogMessage(dialog, &msg));
    px::user::state().keyState[VK_SHIFT] = 0;
  }

  static std::vector<WPARAM> commandIds() {
    std::vector<WPARAM> ids;
    for (const auto& m : dialogMessagesOf(WM_COMMAND)) ids.push_back(m.wParam);
    return ids;
  }
};

TEST_F(DialogKeysTest, FocusMovesAsWindowsMovesIt) {
  struct Case {
    const char* what;
    WORD from;
    UINT message;
    WPARAM key;
    bool shift;
    WORD to;
  };
  // The order the cases imply is: the edit; three radios, of which only the first is a tab stop; a
  // check box in a group of its own; then OK and Cancel in one group. Tab from Cancel wraps back
  // to the edit.
  const Case cases[] = {
      {"Tab goes to the next tab stop", kEditId, WM_KEYDOWN, VK_TAB, false, kRadio1Id},
      {"Tab skips controls without WS_TABSTOP", kRadio1Id, WM_KEYDOWN, VK_TAB, false, kCheckId},
      {"Tab wraps from the last to the first", IDCANCEL, WM_KEYDOWN, VK_TAB, false, kEditId},
      {"Shift+Tab goes back and wraps", kEditId, WM_KEYDOWN, VK_TAB, true, IDCANCEL},
      {"Down moves within the group", kRadio1Id, WM_KEYDOWN, VK_DOWN, false, kRadio2Id},
      {"Right moves within the group", kRadio2Id, WM_KEYDOWN, VK_RIGHT, false, kRadio3Id},
      {"Down wraps inside the group", kRadio3Id, WM_KEYDOWN, VK_DOWN, false, kRadio1Id},
      {"Up wraps backwards inside the group", kRadio1Id, WM_KEYDOWN, VK_UP, false, kRadio3Id},
      {"an edit that wants arrows keeps them", kEditId, WM_KEYDOWN, VK_DOWN, false, kEditId},
      {"a one-control group keeps the focus", kCheckId, WM_KEYDOWN, VK_DOWN, false, kCheckId},
      {"Down from OK reaches Cancel in its group", IDOK, WM_KEYDOWN, VK_DOWN, false, IDCANCEL},
      {"a label's mnemonic focuses the control after it", IDOK, WM_SYSCHAR, 'n', false, kEditId},
      {"a radio's mnemonic focuses it", IDOK, WM_CHAR, 'h', false, kRadio3Id},
      {"an edit takes plain characters", kEditId, WM_CHAR, 'h', false, kEditId},
  };
  for (const Case& c : cases) {
    inTask([&] {
      // A fresh dialog per case keeps focus and checks from one case out of the next. An ASSERT
      // inside the lambda leaves only the lambda.
      const HWND dialog = makeDialog();
      ASSERT_NE(dialog, 0);
      SetFocus(GetDlgItem(dialog, c.from));
      key(dialog, c.message, c.key, c.shift);
      EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.to) << c.what;
      DestroyWindow(dialog);
    });
  }
}

// Every radio of the group marked as a tab stop, as many templates mark them: Tab still
// treats the group as one stop and enters it at its checked button.
TEST_F(DialogKeysTest, ARadioGroupIsOneTabStopEnteredAtItsCheckedButton) {
  struct Case {
    const char* what;
    WORD checked;  // 0: none
    WORD from;
    bool shift;
    WORD to;
  };
  const Case cases[] = {
      {"Tab enters the group at its checked button", kRadio2Id, kEditId, false, kRadio2Id},
      {"Tab from the group leaves it", kRadio2Id, kRadio2Id, false, kCheckId},
      {"Tab from the first button leaves the group too", kRadio2Id, kRadio1Id, false, kCheckId},
      {"Shift+Tab enters it at its checked button", kRadio3Id, kCheckId, true, kRadio3Id},
      {"Shift+Tab from the group leaves it", kRadio3Id, kRadio3Id, true, kEditId},
      {"without a checked button Tab stops at the first", 0, kEditId, false, kRadio1Id},
  };
  DialogDescription d = standardDialog();
  // The description is changed once, before the loop, and makeDialog copies it for each case. All
  // three radios are now tab stops.
  for (auto& item : d.items)
    if (item.id == kRadio2Id || item.id == kRadio3Id) item.style |= WS_TABSTOP;
  for (const Case& c : cases) {
    inTask([&] {
      const HWND dialog = makeDialog(d);
      // With checked 0 no call is made, so the radios stay as the template sets them.
      if (c.checked) CheckRadioButton(dialog, kRadio1Id, kRadio3Id, c.checked);
      SetFocus(GetDlgItem(dialog, c.from));
      key(dialog, WM_KEYDOWN, VK_TAB, c.shift);
      EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.to) << c.what;
      DestroyWindow(dialog);
    });
  }
}

// "&Ok" and "&Options..." share O: Alt+O moves the focus between them and presses neither; a
// letter only one button holds presses it.
TEST_F(DialogKeysTest, AMnemonicSharedByButtonsMovesTheFocusAndPressesNothing) {
  DialogDescription d = standardDialog();
  for (auto& item : d.items) {
    // OK and Cancel now share the mnemonic O, while the added button 401 is the only one with B.
    if (item.id == IDOK) item.text = "&Ok";
    if (item.id == IDCANCEL) item.text = "&Options...";
  }
  d.items.push_back({140, 60, 50, 14, 401, WS_VISIBLE | WS_TABSTOP, "TestButton", "&Browse"});
  // The log is cleared before the task so commandIds sees only this test's commands.
  dialogMessages().clear();
  inTask([&] {
    const HWND dialog = makeDialog(d);
    SetFocus(GetDlgItem(dialog, kEditId));
    key(dialog, WM_SYSCHAR, 'o');
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
    // Each further Alt+O moves the focus on to the next button with that letter, cycling round.
    key(dialog, WM_SYSCHAR, 'o');
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
    key(dialog, WM_SYSCHAR, 'o');
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK) << "round again";
    EXPECT_EQ(commandIds(), std::vector<WPARAM>{}) << "nothing pressed";
    key(dialog, WM_SYSCHAR, 'b');
    EXPECT_EQ(commandIds(), std::vector<WPARAM>{401}) << "a letter of one button presses it";
    DestroyWindow(dialog);
  });
}

// Down from Cancel passes over a label in the buttons' group (no tab stop) to OK.
TEST_F(DialogKeysTest, ArrowsPassOverLabelsAndPicturesThatAreNoTabStops) {
  DialogDescription d = standardDialog();
  d.items.push_back({140, 60, 50, 14, 402, WS_VISIBLE, "TestStatic", "picture"});
  inTask([&] {
    const HWND dialog = makeDialog(d);
    SetFocus(GetDlgItem(dialog, IDCANCEL));
    key(dialog, WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
    // Up goes back from OK to Cancel, again passing over the added picture.
    key(dialog, WM_KEYDOWN, VK_UP);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
    DestroyWindow(dialog);
  });
}

// Tab from Cancel to another push button and on to the edit: the default frame follows the
// focus among the push buttons and goes back to OK, so only one button is framed at a time.
TEST_F(DialogKeysTest, OnlyOneButtonShowsTheDefaultFrameAsTheFocusMoves) {
  DialogDescription d = standardDialog();
  d.items.push_back({140, 60, 50, 14, 401, WS_VISIBLE | WS_TABSTOP, "TestButton", "&Browse"});
  // Collects the buttons whose type bits, the low 4 bits of the style, equal BS_DEFPUSHBUTTON.
  const auto framed = [](HWND dialog) {
    std::vector<int> ids;
    for (int id : {IDOK, IDCANCEL, 401})
      if ((GetWindowLong(GetDlgItem(dialog, id), GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON) ids.push_back(id);
    return ids;
  };
  inTask([&] {
    const HWND dialog = makeDialog(d);
    SetFocus(GetDlgItem(dialog, IDOK));
    // Tab from OK onto Cancel moves the default frame to Cancel as well.
    key(dialog, WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
    EXPECT_EQ(framed(dialog), std::vector<int>{IDCANCEL});
    key(dialog, WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 401);
    EXPECT_EQ(framed(dialog), std::vector<int>{401}) << "Cancel gave its frame up";
    key(dialog, WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kEditId);
    EXPECT_EQ(framed(dialog), std::vector<int>{IDOK}) << "the default is OK again";
    DestroyWindow(dialog);
  });
}

// A button disabled while it has the focus (Previous at the first track) hands the focus on
// to the next tab stop, so no control keeps a focus mark it no longer has.
TEST_F(DialogKeysTest, AControlDisabledWithTheFocusHandsItOn) {
  inTask([&] {
    const HWND dialog = makeDialog();
    SetFocus(GetDlgItem(dialog, kCheckId));
    // Disabling the focused check box moves the focus on to OK, the next tab stop.
    EnableWindow(GetDlgItem(dialog, kCheckId), FALSE);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
    SetFocus(GetDlgItem(dialog, IDCANCEL));
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kEditId) << "on past the end, to the first tab stop";
    DestroyWindow(dialog);
  });
}

TEST_F(DialogKeysTest, HiddenAndDisabledControlsAreSkipped) {
  inTask([&] {
    const HWND dialog = makeDialog();
    EnableWindow(GetDlgItem(dialog, kRadio1Id), FALSE);
    ShowWindow(GetDlgItem(dialog, kCheckId), SW_HIDE);
    SetFocus(GetDlgItem(dialog, kEditId));
    // From the edit, radio 1 (the group's only tab stop) is disabled and the check box is hidden,
    // so the next tab item is OK.
    EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(dialog, GetFocus(), FALSE)), IDOK);
    // Going forward from radio 3, the group wraps to radio 1, which is disabled, so radio 2 comes
    // next.
    EXPECT_EQ(GetDlgCtrlID(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, kRadio3Id), FALSE)), kRadio2Id);
    // With no start control, forward gives the first tab item and backward (TRUE) gives the last.
    EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(dialog, 0, FALSE)), kEditId);
    EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(dialog, 0, TRUE)), IDCANCEL);
    EXPECT_EQ(GetNextDlgTabItem(0x4444, 0, FALSE), 0);
    DestroyWindow(dialog);
  });
}

TEST_F(DialogKeysTest, ArrowsIntoAnAutoRadioButtonCheckIt) {
  inTask([&] {
    const HWND dialog = makeDialog();
    // Radio 1 is checked first so the Down key's effect on both buttons can be seen.
    CheckRadioButton(dialog, kRadio1Id, kRadio3Id, kRadio1Id);
    SetFocus(GetDlgItem(dialog, kRadio1Id));
    key(dialog, WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kRadio1Id), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kRadio2Id), 1u);
    // Moving onto an auto radio button clicks it, which gives one WM_COMMAND from radio 2.
    EXPECT_EQ(commandIds(), std::vector<WPARAM>{kRadio2Id});
    DestroyWindow(dialog);
  });
}

TEST_F(DialogKeysTest, EnterAndEscapeFollowTheDefaultButtonRules) {
  struct Case {
    const char* what;
    WORD focus;
    WORD setDefault;  // 0: keep the template's
    bool disableDefault;
    WPARAM key;
    std::vector<WPARAM> commands;
  };
  const Case cases[] = {
      {"Enter in an edit presses the template's default", kEditId, 0, false, VK_RETURN, {IDOK}},
      {"Enter after DM_SETDEFID presses the new default", kEditId, IDCANCEL, false, VK_RETURN, {IDCANCEL}},
      {"Enter on a push button presses that button", IDCANCEL, 0, false, VK_RETURN, {IDCANCEL}},
      {"Enter with a disabled default does nothing", kEditId, 0, true, VK_RETURN, {}},
      {"Escape is IDCANCEL", kEditId, 0, false, VK_ESCAPE, {IDCANCEL}},
      {"Escape is IDCANCEL also on OK", IDOK, 0, false, VK_ESCAPE, {IDCANCEL}},
  };
  for (const Case& c : cases) {
    dialogMessages().clear();
    // For each case the hook is reset to answer TRUE only for WM_INITDIALOG and FALSE for every
    // other message.
    dialogHook() = [](HWND, UINT msg, WPARAM, LPARAM) -> BOOL { return msg == WM_INITDIALOG; };
    inTask([&] {
      const HWND dialog = makeDialog();
      if (c.setDefault) SendMessage(dialog, DM_SETDEFID, c.setDefault, 0);
      // Disabling OK, the template's default, makes Enter in the edit send nothing.
      if (c.disableDefault) EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
      SetFocus(GetDlgItem(dialog, c.focus));
      key(dialog, WM_KEYDOWN, c.key);
      EXPECT_EQ(commandIds(), c.commands) << c.what;
      for (const auto& m : dialogMessagesOf(WM_COMMAND)) {
        // A button's WM_COMMAND carries the button's handle in the low word of lParam and
        // notification 0 in the high word.
        EXPECT_EQ(LOWORD(m.lParam), GetDlgItem(dialog, m.wParam)) << c.what;
        EXPECT_EQ(HIWORD(m.lParam), 0) << c.what;
      }
      DestroyWindow(dialog);
    });
  }
}

TEST_F(DialogKeysTest, DefaultIdAnswersWithItsMarkAndMovesTheButtonStyles) {
  inTask([&] {
    const HWND dialog = makeDialog();
    // The default id is in the low word, and DC_HASDEFID in the high word marks that there is one.
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    SendMessage(dialog, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));
    // Setting the default moves the button type: OK drops from BS_DEFPUSHBUTTON (1) to 0, and
    // Cancel takes the 1.
    EXPECT_EQ(GetWindowLong(GetDlgItem(dialog, IDOK), GWL_STYLE) & 0xF, 0);
    EXPECT_EQ(GetWindowLong(GetDlgItem(dialog, IDCANCEL), GWL_STYLE) & 0xF, 1);
    DestroyWindow(dialog);

    DialogDescription noDefault = standardDialog();
    // Clearing the type bits of items[6] leaves the dialog with no default, so DM_GETDEFID answers
    // 0 without DC_HASDEFID.
    noDefault.items[6].style &= ~0xFu;
    const HWND plain = makeDialog(noDefault);
    EXPECT_EQ(SendMessage(plain, DM_GETDEFID, 0, 0), 0);
    DestroyWindow(plain);
  });
}

TEST_F(DialogKeysTest, GetDlgItemIntFollowsWindowsRules) {
  struct Case {
    const char* text;
    bool isSigned;
    bool ok;
    UINT value;
  };
  // The table pins these rules. Leading spaces and tabs are skipped, anything after the digits
  // fails, and + is refused. Unsigned reads accept 0..65535 and signed reads -32768..32767. A
  // signed result comes back as its 16-bit two's complement: -5 gives 0xFFFB and -32768 gives
  // 0x8000. Every failure returns 0.
  const Case cases[] = {
      {"123", false, true, 123},
      {"   42", false, true, 42},
      {"\t7", false, true, 7},
      {"0", false, true, 0},
      {"65535", false, true, 65535},
      {"65536", false, false, 0},
      {"-5", false, false, 0},
      {"-5", true, true, static_cast<UINT>(static_cast<WORD>(-5))},
      {"-32768", true, true, 0x8000},
      {"-32769", true, false, 0},
      {"32767", true, true, 32767},
      {"32768", true, false, 0},
      {"", false, false, 0},
      {"   ", false, false, 0},
      {"-", true, false, 0},
      {"+5", true, false, 0},
      {"12a", false, false, 0},
      {"12 ", false, false, 0},
      {"1 2", false, false, 0},
      {"abc", false, false, 0},
      {"99999999999999999999", false, false, 0},
  };
  inTask([&] {
    const HWND dialog = makeDialog();
    for (const Case& c : cases) {
      SetDlgItemText(dialog, kEditId, c.text);
      // The flag starts at 2, neither TRUE nor FALSE, so the check proves that the call stored it.
      BOOL ok = 2;
      EXPECT_EQ(GetDlgItemInt(dialog, kEditId, &ok, c.isSigned), c.value) << '"' << c.text << '"';
      EXPECT_EQ(ok, c.ok ? TRUE : FALSE) << '"' << c.text << '"';
    }
    BOOL ok = TRUE;
    // An id that no control has also fails, with 0 and FALSE.
    EXPECT_EQ(GetDlgItemInt(dialog, 4242, &ok, FALSE), 0u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetDlgItemInt(dialog, kEditId, nullptr, FALSE), 0u);  // null flag pointer is allowed
    DestroyWindow(dialog);
  });
}

TEST_F(DialogKeysTest, ItemHelpersReachControlsByIdThroughTheirMessages) {
  inTask([&] {
    const HWND dialog = makeDialog();
    // -12 is passed as the 16-bit word 0xFFF4, and the signed flag makes it print as "-12".
    SetDlgItemInt(dialog, kEditId, static_cast<UINT>(static_cast<WORD>(-12)), TRUE);
    char text[16];
    // The return value is the text length without the terminator: 3.
    EXPECT_EQ(GetDlgItemText(dialog, kEditId, text, sizeof text), 3);
    EXPECT_STREQ(text, "-12");
    SetDlgItemInt(dialog, kEditId, 65535, FALSE);
    GetDlgItemText(dialog, kEditId, text, sizeof text);
    EXPECT_STREQ(text, "65535");
    // A missing control still leaves an empty string in the buffer.
    EXPECT_EQ(GetDlgItemText(dialog, 4242, text, sizeof text), 0);
    EXPECT_STREQ(text, "");

    controlMessages().clear();
    CheckRadioButton(dialog, kRadio1Id, kRadio3Id, kRadio2Id);
    std::vector<std::pair<HWND, WPARAM>> checks;
    // CheckRadioButton sends BM_SETCHECK to every radio from the first id to the last, in order: 1
    // to the chosen one and 0 to the rest.
    for (const auto& m : controlMessages())
      if (m.message == BM_SETCHECK) checks.emplace_back(m.hwnd, m.wParam);
    const std::vector<std::pair<HWND, WPARAM>> expected = {
        {GetDlgItem(dialog, kRadio1Id), 0}, {GetDlgItem(dialog, kRadio2Id), 1}, {GetDlgItem(dialog, kRadio3Id), 0}};
    EXPECT_EQ(checks, expected);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kRadio2Id), 1u);
    // State 2 round-trips through both IsDlgButtonChecked and BM_GETCHECK.
    CheckDlgButton(dialog, kCheckId, 2);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kCheckId), 2u);
    EXPECT_EQ(SendDlgItemMessage(dialog, kCheckId, BM_GETCHECK, 0, 0), 2);
    // A message sent to an id that no control has returns 0.
    EXPECT_EQ(SendDlgItemMessage(dialog, 4242, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(GetDlgItem(dialog, 4242), 0);
    EXPECT_EQ(GetDlgItem(0x4444, IDOK), 0);
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, kRadio3Id)), kRadio3Id);
    DestroyWindow(dialog);
  });
}

}  // namespace
}  // namespace px::testing
