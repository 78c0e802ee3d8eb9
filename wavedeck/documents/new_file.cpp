// File New: the "Create Wave File" dialog chooses the format, and a new empty wave document
// in that format becomes current.
#include "wavedeck/documents/documents.h"
#include "wavedeck/documents/file_dialogs.h"

#include "wavedeck/format_dialog.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"

namespace wavedeck {

using namespace documents_detail;

namespace documents_detail {

FileDialogState& fileDialogs() { return perCopy<FileDialogState>(); }

}  // namespace documents_detail

BOOL NEWDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  FileDialogState& s = fileDialogs();
  if (message == WM_INITDIALOG) s.newFormatChoice = s.newFileFormat;
  return WaveFormatDialogMessage(dialog, message, wParam, lParam, s.newFormatChoice);
}

BOOL FileNew(HWND owner) {
  if (RunDialog(program().instance, kNewDialogName, owner, NEWDLGPROC) == 0) return FALSE;
  FileDialogState& s = fileDialogs();
  s.newFileFormat = s.newFormatChoice;
  return NewWaveDocument(s.newFileFormat);
}

const PCMWAVEFORMAT& NewFileFormat() { return fileDialogs().newFileFormat; }

}  // namespace wavedeck
