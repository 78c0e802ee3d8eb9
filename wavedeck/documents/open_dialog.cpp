// Open with the common Open dialog: its record (filter, type, a movable file buffer the hook
// may grow, the working directory, the recorder's template and hook), then the chosen files
// opened one by one.
#include "wavedeck/documents/documents.h"
#include "wavedeck/documents/file_dialogs.h"

#include "platform/commdlg/commdlg.h"
#include "platform/kernel/memory.h"
#include "wavedeck/program.h"
#include "wavedeck/store/work_block.h"
#include "wavedeck/transport/midi.h"

#include <string>

namespace wavedeck {

namespace documents_detail {

namespace {

constexpr DWORD kOpenFileBufferBytes = 256;
constexpr DWORD kOpenFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_ENABLETEMPLATE |
                             OFN_ENABLEHOOK | OFN_HIDEREADONLY;
// With the full filter, "All Files" (3) and beyond start again on "Wave Files".
constexpr DWORD kFirstIndexNotKept = 3;

// Opens each chosen file; a file that does not load (a MIDI file the sequencer cannot read
// among them, as when it is chosen alone) is left out. 1 when one was opened or was open
// already and no slot ran out.
BOOL OpenChosenFiles(HWND owner, const std::vector<std::string>& paths) {
  bool opened = false;
  for (const std::string& path : paths) {
    const OpenOutcome outcome = OpenDocumentFile(owner, path.c_str(), TRUE);
    if (outcome == OpenOutcome::NoSlot) return FALSE;
    if (outcome == OpenOutcome::Opened || outcome == OpenOutcome::AlreadyOpen) opened = true;
  }
  return opened ? TRUE : FALSE;
}

}  // namespace

BOOL OpenWithDialog(HWND owner, BOOL forEmbedding) {
  // The movable block behind the record's file buffer, locked while the dialog runs (the hook
  // that grows it locks it again and names the new address in the record).
  WorkBlock buffer(kOpenFileBufferBytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!buffer.data()) return FALSE;
  FileDialogState& s = fileDialogs();
  const std::string filter = LoadFilter(forEmbedding ? IDS_EMBED_OPEN_FILTER : IDS_OPEN_FILTER);
  if (filter.empty()) return FALSE;
  DWORD index = s.openFilterIndex;
  if (!forEmbedding && index >= kFirstIndexNotKept) index = 1;
  const std::string directory = WorkingDirectory();

  OPENFILENAME record{};
  record.lStructSize = sizeof record;
  record.hwndOwner = owner;
  record.hInstance = program().instance;
  record.lpstrFilter = filter.c_str();
  record.nFilterIndex = index;
  record.lpstrFile = buffer.chars();
  record.nMaxFile = kOpenFileBufferBytes;
  record.lpstrInitialDir = directory.c_str();
  // An embedding takes one file.
  record.Flags = forEmbedding ? kOpenFlags & ~OFN_ALLOWMULTISELECT : kOpenFlags;
  record.lpfnHook = FILEOPENHOOKPROC;
  record.lpTemplateName = kOpenTemplateName;
  s.openFileBlock = buffer.handle();

  const BOOL chosen = RunFileDialog([&] { return GetOpenFileName(&record); });
  s.openFileBlock = 0;
  if (!chosen) {
    CommDlgExtendedError();  // a failure counts as Cancel
    return FALSE;
  }
  const BOOL result = OpenChosenFiles(owner, OpenedPaths(record.lpstrFile, record.nMaxFile));
  if (const Document* doc = currentDocument(); doc && doc->kind == DOC_MIDI)
    OpenMidiDocument(owner, doc->path, midi());
  RefreshDocumentView();
  return result;
}

}  // namespace documents_detail

}  // namespace wavedeck
