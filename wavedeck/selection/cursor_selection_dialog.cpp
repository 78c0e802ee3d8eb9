// The Cursor & Selection dialog (GETSEL): the position and the selection by number.
#include "wavedeck/selection/selection.h"

#include "platform/common/common.h"
#include "platform/kernel/strings.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/dialog_colors.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/undo/undo.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace wavedeck {

namespace {

constexpr int IDC_BUFFER_LENGTH = 101;
constexpr int IDC_POSITION = 103;
constexpr int IDC_SEL_START = 106;
constexpr int IDC_SEL_END = 108;
constexpr int kFieldChars = 256;

void showNumber(HWND dialog, int id, LONG value) {
  char text[32] = {};
  wsprintf(text, "%ld", value);
  SetDlgItemText(dialog, id, text);
}

// A field read as a signed 32-bit number: blanks skipped, an optional sign and the digits up
// to the first other character; no digits give 0.
LONG readNumber(HWND dialog, int id) {
  char text[kFieldChars + 1] = {};
  GetDlgItemText(dialog, id, text, kFieldChars);
  const long long value = std::strtoll(text, nullptr, 10);
  return static_cast<LONG>(std::clamp<long long>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

void onInitDialog(HWND dialog) {
  PrepareDialog(dialog, 1);
  const Document* doc = currentDocument();
  if (!doc) return;
  char text[64] = {};
  wsprintf(text, "Buffer length: %ld", static_cast<LONG>(WaveBufferFrames(doc->buffer)));
  SetDlgItemText(dialog, IDC_BUFFER_LENGTH, text);
  showNumber(dialog, IDC_POSITION, doc->position);
  showNumber(dialog, IDC_SEL_START, doc->selStart);
  showNumber(dialog, IDC_SEL_END, doc->selStart == kNoSelection ? kNoSelection : doc->selEnd);
}

// The typed values, kept inside the buffer: the position on a frame of it, a negative start
// meaning no selection, the end from the start to the last frame.
void onOk(HWND dialog) {
  const LONG position = readNumber(dialog, IDC_POSITION);
  const LONG start = readNumber(dialog, IDC_SEL_START);
  const LONG end = readNumber(dialog, IDC_SEL_END);
  const int index = currentDocumentIndex();
  Document& doc = document(index);
  const auto last = static_cast<LONG>(WaveBufferFrames(doc.buffer)) - 1;
  doc.position = last < 0 ? 0 : std::clamp<LONG>(position, 0, last);
  if (start < 0 || last < 0) {
    SetDocumentSelection(index, kNoSelection, doc.selEnd);
  } else {
    const LONG s = std::min(start, last);
    SetDocumentSelection(index, s, std::clamp<LONG>(end, s, last));
  }
  EndDialog(dialog, 1);
}

}  // namespace

BOOL CURSELDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      onInitDialog(dialog);
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_COMMAND:
      if (wParam == IDOK) {
        onOk(dialog);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

int RunCursorSelectionDialog() {
  const ProgramState& p = program();
  if (!currentDocument()) return 1;
  if (RunDialog(p.instance, "GETSEL", p.mainWindow, CURSELDLGPROC) == 1) SetUndoState(0);
  return 1;
}

}  // namespace wavedeck
