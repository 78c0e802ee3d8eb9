// Dialog-manager tests: stand-ins for the standard controls with just what the dialog manager
// asks of them (WM_GETDLGCODE, BM_GETCHECK/BM_SETCHECK/BM_SETSTYLE, BN_CLICKED on a click),
// registered as global classes "TestButton", "TestEdit" and "TestStatic" (templates name them
// as custom classes, the path ZVUI's classes take),
// and a dialog procedure that records what it gets.
#pragma once

#include "platform/kernel/dialogtemplate.h"
#include "platform/testing/modal.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/tests/recorder.h"

#include <functional>
#include <vector>

namespace px::testing {

struct DialogMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class DialogTest : public UserTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `body` in a task that has the stand-in controls and the recorder class.
  void inTask(std::function<void()> body);
  // Registers the stand-in controls and the recorder for the current task.
  static void registerStandIns();

  static std::vector<BYTE> bytesOf(const DialogDescription& description);
  // The procedure tests pass to DialogBox/CreateDialog: records, then asks `dialogHook`.
  static BOOL recordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static std::vector<DialogMessage>& dialogMessages();
  static std::vector<DialogMessage> dialogMessagesOf(UINT message);
  static std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>& dialogHook();
  // Messages the stand-in controls got (BM_SETCHECK and the like).
  static std::vector<DialogMessage>& controlMessages();
};

// The standard test dialog: a label, an edit, three radio buttons in a group, a check box,
// OK (default) and Cancel.
constexpr WORD kLabelId = 100;
constexpr WORD kEditId = 101;
constexpr WORD kRadio1Id = 201;
constexpr WORD kRadio2Id = 202;
constexpr WORD kRadio3Id = 203;
constexpr WORD kCheckId = 301;
DialogDescription standardDialog();

}  // namespace px::testing
