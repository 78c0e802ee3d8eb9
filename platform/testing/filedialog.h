// A file dialog (GetOpenFileName / GetSaveFileName) in a test, driven the way a person drives
// it, from ModalScript::onDialog with the caller's template name ("FILEOPEN" / "FILESAVE"
// for the built-in templates):
//
//   script.onDialog("WDFILEOPEN", [](HWND dlg) {
//     FileDialog files(dlg);
//     EXPECT_TRUE(files.openDirectory("takes"));      // double click "[takes]"
//     EXPECT_TRUE(files.chooseType("All Files (*.*)"));
//     EXPECT_TRUE(files.select({"a.wav", "b.wav"}));  // the names go into the name field
//     files.ok();
//   });
//
// Every action goes through the dialog's own messages, so the hook sees them as it would.
#pragma once

#include "platform/user/winuser.h"

#include <string>
#include <vector>

namespace px::testing {

class FileDialog {
 public:
  explicit FileDialog(HWND dialog) : dialog_(dialog) {}

  // Sets the name field's text (EN_CHANGE reaches the hook).
  void type(const std::string& name);
  // Presses a button of the dialog (OK, Cancel, a hook's own): BN_CLICKED as from the mouse.
  void press(int id);
  void ok();
  void cancel();
  // Chooses a file type of the type combo by its text ("Wave Files (*.wav)").
  bool chooseType(const std::string& text);
  // Chooses a drive of the drive combo ('c').
  bool chooseDrive(char letter);
  // Double-clicks a directory of the directory list: "takes" or "..".
  bool openDirectory(const std::string& name);
  // Selects files of the file list (several only in a multiple-selection list).
  bool select(const std::vector<std::string>& names);
  // Double-clicks a file of the file list (as OK with that file).
  bool openFile(const std::string& name);

  std::vector<std::string> files() const;
  std::vector<std::string> directories() const;
  std::vector<std::string> types() const;
  std::vector<std::string> drives() const;
  std::string name() const;              // the name field
  std::string directoryShown() const;    // the current directory as shown (stc1)

  HWND window() const { return dialog_; }

 private:
  HWND dialog_;
};

}  // namespace px::testing
