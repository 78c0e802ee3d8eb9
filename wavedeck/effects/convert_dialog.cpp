// The Convert To dialog (CONVERTTO): the target rate (a preset or a user rate in kilohertz),
// channel count and sample size, starting from the document's format.
#include "wavedeck/effects/edits.h"

#include "platform/user/winuser.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/format_dialog.h"
#include "wavedeck/store/wave_store.h"

namespace wavedeck {

BOOL CONVERTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  PCMWAVEFORMAT& target = ConvertTarget();
  if (message == WM_INITDIALOG) {
    const Document* doc = currentDocument();
    target = doc ? WaveBufferFormat(doc->buffer) : PCMWAVEFORMAT{};
  }
  return WaveFormatDialogMessage(dialog, message, wParam, lParam, target);
}

}  // namespace wavedeck
