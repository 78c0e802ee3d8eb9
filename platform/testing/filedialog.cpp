/*
 * Drives a running file dialog through its standard control ids: edt1 is the name field, cmb1 and
 * cmb2 are the type and drive combos, lst1 and lst2 are the file and directory lists, and stc1 is
 * the directory label. Each call looks up its control by id again and passes it to the scripting
 * helpers or to the Win32 text calls. Nothing is cached, so the object stays usable while the
 * dialog rebuilds its lists.
 */
#include "platform/testing/filedialog.h"

#include "platform/commdlg/commdlg.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/scripting.h"

#include <cctype>

namespace px::testing {

namespace {

using px::user::scripting::listItems;

std::string controlText(HWND dialog, int id) {
  // The 4100-char buffer bounds the read, and GetDlgItemText truncates longer text. The zero fill
  // gives an empty string if nothing is written.
  char text[4100] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

}  // namespace

void FileDialog::type(const std::string& name) { SetDlgItemText(dialog_, edt1, name.c_str()); }

void FileDialog::press(int id) {
  // A button id the dialog lacks is ignored, so no click goes to a null window.
  if (const HWND button = GetDlgItem(dialog_, id)) px::user::clickControl(button);
}

void FileDialog::ok() { press(IDOK); }

void FileDialog::cancel() { press(IDCANCEL); }

bool FileDialog::chooseType(const std::string& text) {
  return px::user::scripting::selectListItems(GetDlgItem(dialog_, cmb1), {text});
}

bool FileDialog::chooseDrive(char letter) {
  // Drive items are matched as a lowercase letter plus a colon, so 'C' becomes "c:".
  const std::string item{static_cast<char>(std::tolower(static_cast<unsigned char>(letter))), ':'};
  return px::user::scripting::selectListItems(GetDlgItem(dialog_, cmb2), {item});
}

bool FileDialog::openDirectory(const std::string& name) {
  // The directory list shows names in brackets. A name that already starts with '[' is kept as it
  // is, so "takes" and "[takes]" both look for "[takes]".
  const std::string item = name.front() == '[' ? name : "[" + name + "]";
  return px::user::scripting::doubleClickListItem(GetDlgItem(dialog_, lst2), item);
}

bool FileDialog::select(const std::vector<std::string>& names) {
  return px::user::scripting::selectListItems(GetDlgItem(dialog_, lst1), names);
}

bool FileDialog::openFile(const std::string& name) {
  return px::user::scripting::doubleClickListItem(GetDlgItem(dialog_, lst1), name);
}

std::vector<std::string> FileDialog::files() const { return listItems(GetDlgItem(dialog_, lst1)); }

std::vector<std::string> FileDialog::directories() const { return listItems(GetDlgItem(dialog_, lst2)); }

std::vector<std::string> FileDialog::types() const { return listItems(GetDlgItem(dialog_, cmb1)); }

std::vector<std::string> FileDialog::drives() const { return listItems(GetDlgItem(dialog_, cmb2)); }

std::string FileDialog::name() const { return controlText(dialog_, edt1); }

std::string FileDialog::directoryShown() const { return controlText(dialog_, stc1); }

}  // namespace px::testing
