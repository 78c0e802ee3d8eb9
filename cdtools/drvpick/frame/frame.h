// A thin application-class layer for a 32-bit dialog program: one application object whose
// InitInstance runs at program start, and modal dialogs whose message maps route messages to
// member functions. Commands reach the maps in Win32 packing (wParam: the control id in the
// low half, the notification code in the high half; lParam: the control), which the layer
// builds from the platform's Win16 packing. Dialog-initialisation data fills list and combo
// controls from their strings when the dialog starts.
#pragma once

#include "platform/core/types.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace drvpick::frame {

// Win32's wParam: 32 bits.
using WParam32 = std::uint32_t;

constexpr WParam32 makeWParam32(WORD low, WORD high) { return static_cast<WParam32>(low) | (static_cast<WParam32>(high) << 16); }

// A message as a Win32 program sees it.
struct Message32 {
  UINT message = 0;
  WParam32 wParam = 0;
  LPARAM lParam = 0;
};

// Repacks a Win16 message: WM_COMMAND's id, code and control move to their Win32 places.
Message32 toWin32(UINT message, WPARAM wParam, LPARAM lParam);

class Dialog;

// One message-map line: a message (for WM_COMMAND with its control id and notification
// code) and the member that handles it.
struct MessageMapEntry {
  UINT message = 0;
  WORD code = 0;
  WORD id = 0;
  LRESULT (*handler)(Dialog& dialog, const Message32& message) = nullptr;
};

// A member handler `void D::F()` as a message-map line's handler.
template <typename D, void (D::*F)()>
LRESULT memberHandler(Dialog& dialog, const Message32&) {
  (static_cast<D&>(dialog).*F)();
  return 0;
}
// A member handler `LRESULT D::F()`.
template <typename D, LRESULT (D::*F)()>
LRESULT memberResult(Dialog& dialog, const Message32&) {
  return (static_cast<D&>(dialog).*F)();
}

// Strings added to a list or combo control when the dialog starts (CB_ADDSTRING or
// LB_ADDSTRING, in order).
struct DialogInitEntry {
  int controlId = 0;
  UINT addMessage = 0;
  std::string text;
};

class Dialog {
 public:
  Dialog(int templateId, HWND parent);
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Runs the dialog modally; IDOK, IDCANCEL or -1 when it could not be made.
  int DoModal();
  HWND GetSafeHwnd() const { return hwnd_; }

 protected:
  virtual std::span<const MessageMapEntry> messageMap() const { return {}; }
  virtual std::span<const DialogInitEntry> initData() const { return {}; }
  virtual void DoDataExchange() {}
  // Fills the controls from the initialisation data and exchanges the data; TRUE puts the
  // focus on the first control.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  // The dialog manager's own handling of the message being handled.
  LRESULT Default();

 private:
  static BOOL dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // TRUE when the map or the layer handled the message.
  BOOL dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  const MessageMapEntry* findEntry(const Message32& message) const;

  int templateId_;
  HWND parent_;
  HWND hwnd_ = 0;
  struct Current {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  Current current_{};
  UINT defaulting_ = 0;   // the message Default() hands to the dialog manager now
};

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  virtual BOOL InitInstance() { return FALSE; }

  HINSTANCE instance() const { return instance_; }
  Dialog* m_pMainWnd = nullptr;

  // Turns on the three-dimensional control look for the program's dialogs: dialogs and their
  // controls on light grey.
  void Enable3dControls();
  bool threeDimensional() const { return threeDimensional_; }

  // The program's run: InitInstance; the program ends when it answers FALSE.
  int run(HINSTANCE instance);

 private:
  HINSTANCE instance_ = 0;
  bool threeDimensional_ = false;
};

// The program's application object (the one made last).
Application* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();

}  // namespace drvpick::frame
