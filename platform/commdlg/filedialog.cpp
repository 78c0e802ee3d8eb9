// GetOpenFileName and GetSaveFileName: the record checked, the template found (the caller's,
// or the built-in one), the dialog run modally in the caller's task, the directories of the
// call restored under OFN_NOCHANGEDIR; CommDlgExtendedError.
#include "platform/commdlg/filedialog.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/user/dialogs/dialogcreate.h"
#include "platform/user/window.h"

#include <map>
#include <optional>

namespace px::commdlg {

namespace {

// The code CommDlgExtendedError returns, kept per machine; every call starts it at 0.
struct ExtendedError {
  DWORD code = 0;
};

// The template bytes of a call, or the error that stops it.
struct TemplateChoice {
  std::vector<BYTE> bytes;
  // The name serves both the modal scripting and the event log.
  std::string name;
  DWORD error = 0;
};

// Checked in order: template name, instance, then the resource; the first failure decides the
// error.
TemplateChoice callerTemplate(const OPENFILENAME& ofn) {
  TemplateChoice out;
  if (!ofn.lpTemplateName) {
    out.error = CDERR_NOTEMPLATE;
    return out;
  }
  if (!ofn.hInstance) {
    out.error = CDERR_NOHINSTANCE;
    return out;
  }
  out.name = px::user::templateLabel(ofn.lpTemplateName);
  px::user::TemplateBytes found = px::user::resourceTemplate(ofn.hInstance, ofn.lpTemplateName);
  if (found.found) {
    out.bytes = std::move(found.bytes);
  } else {
    out.error = CDERR_FINDRESFAILURE;
  }
  return out;
}

TemplateChoice chooseTemplate(const OPENFILENAME& ofn, bool save) {
  // Without OFN_ENABLETEMPLATE the built-in dialog is used, and its file list allows several
  // selections under OFN_ALLOWMULTISELECT.
  if (ofn.Flags & OFN_ENABLETEMPLATE) return callerTemplate(ofn);
  TemplateChoice out;
  out.name = defaultTemplateName(save);
  out.bytes = buildDialogTemplate(defaultFileTemplate(save, (ofn.Flags & OFN_ALLOWMULTISELECT) != 0));
  return out;
}

DWORD checkRecord(const OPENFILENAME* ofn) {
  // Checked in order: no record, wrong size, no buffer or zero size, hook flag without a hook.
  if (!ofn) return CDERR_INITIALIZATION;
  if (ofn->lStructSize != sizeof(OPENFILENAME)) return CDERR_STRUCTSIZE;
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) return CDERR_INITIALIZATION;
  if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) return CDERR_NOHOOK;
  return 0;
}

// The current drive and the current directory of every drive, put back when it goes.
class SavedDirectories {
 public:
  // Drives whose current directory comes back empty are neither recorded nor restored.
  SavedDirectories() : drive_(currentDriveLetter()) {
    for (char letter : mappedDrives()) {
      const std::string directory = currentDirectory(letter);
      if (!directory.empty()) directories_[letter] = directory;
    }
  }
  ~SavedDirectories() {
    // Every saved directory is put back first, then the drive that was current.
    for (const auto& [letter, directory] : directories_) changeDirectory(directory);
    setCurrentDrive(drive_);
  }
  // Not copyable, since a copy would restore a second time.
  SavedDirectories(const SavedDirectories&) = delete;
  SavedDirectories& operator=(const SavedDirectories&) = delete;

 private:
  char drive_;
  std::map<char, std::string> directories_;
};

// lpstrInitialDir: its drive and directory become current (a bad one is left alone).
void enterInitialDirectory(LPCSTR initial) {
  if (!initial || !*initial) return;
  const DosPath path = resolveDosPath(initial);
  if (path.error != 0 || !path.exists || !path.isDirectory) return;
  if (!setCurrentDrive(path.drive)) return;
  changeDirectory(path.dosPath);
}

BOOL runFileDialog(OPENFILENAME* ofn, bool save) {
  setExtendedError(0);
  if (const DWORD error = checkRecord(ofn)) {
    setExtendedError(error);
    return FALSE;
  }
  TemplateChoice chosen = chooseTemplate(*ofn, save);
  if (chosen.error) {
    setExtendedError(chosen.error);
    return FALSE;
  }
  std::optional<SavedDirectories> saved;
  // Saved before lpstrInitialDir is entered, so the caller's own directories come back when
  // runFileDialog returns, after the dialog has ended.
  if (ofn->Flags & OFN_NOCHANGEDIR) saved.emplace();
  enterInitialDirectory(ofn->lpstrInitialDir);

  // The state lives on this stack for the whole modal run; the procedure reaches it through the
  // param pointer and its registration.
  FileDialogState state;
  state.ofn = ofn;
  state.save = save;
  state.filters = parseFilters(ofn->lpstrFilter);

  px::user::DialogRequest request;
  request.instance = ofn->hInstance;
  request.bytes = std::span<const BYTE>(chosen.bytes);
  request.name = chosen.name;
  request.owner = ofn->hwndOwner;
  request.proc = fileDialogProc;
  request.param = reinterpret_cast<LPARAM>(&state);
  px::user::scripting::ModalUi ui;
  ui.kind = px::user::scripting::ModalKind::Dialog;
  ui.name = chosen.name;
  // The dialog's end value: 1 from OK, 0 from Cancel or a failure that ended the dialog, and -1
  // when the dialog could not run.
  const int result = px::user::runModalDialog(request, ui, 0);
  px::eventLog().add("dialog", {{"template", chosen.name},
                                {"owner", static_cast<int>(ofn->hwndOwner)},
                                {"result", result},
                                {"kind", save ? "save" : "open"}});
  // Only -1 sets an error here; Cancel leaves 0, and a too-small buffer keeps its own error.
  if (result == -1) setExtendedError(CDERR_DIALOGFAILURE);
  return result == 1 ? TRUE : FALSE;
}

}  // namespace

void setExtendedError(DWORD code) { px::machine().state<ExtendedError>().code = code; }

std::vector<FileFilter> parseFilters(LPCSTR filter) {
  std::vector<FileFilter> out;
  if (!filter) return out;
  // Walks the NUL-separated strings; the empty text at the final double NUL stops the loop.
  const char* p = filter;
  while (*p) {
    FileFilter entry;
    entry.text = p;
    p += entry.text.size() + 1;
    // A text with no patterns after it ends the list and is dropped.
    if (!*p) break;
    entry.patterns = p;
    p += entry.patterns.size() + 1;
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<std::string> splitPatterns(const std::string& patterns) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The loop runs once past the last ';', so the piece after it counts: "" gives no patterns, and
  // "a;;b" gives {"a","b"}.
  while (start <= patterns.size()) {
    std::size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string one = patterns.substr(start, end - start);
    const std::size_t first = one.find_first_not_of(' ');
    const std::size_t last = one.find_last_not_of(' ');
    // An empty or all-blank piece is skipped.
    if (first != std::string::npos) out.push_back(one.substr(first, last - first + 1));
    start = end + 1;
  }
  return out;
}

}  // namespace px::commdlg

// Both entry points share runFileDialog; only the save flag differs.
BOOL GetOpenFileName(OPENFILENAME* ofn) { return px::commdlg::runFileDialog(ofn, false); }

BOOL GetSaveFileName(OPENFILENAME* ofn) { return px::commdlg::runFileDialog(ofn, true); }

DWORD CommDlgExtendedError() { return px::machine().state<px::commdlg::ExtendedError>().code; }
