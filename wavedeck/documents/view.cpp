// Which document is current, and what the main window shows of it.
#include "wavedeck/documents/documents.h"
#include "wavedeck/documents/command_ids.h"
#include "wavedeck/documents/state.h"

#include "platform/common/common.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/strings.h"
#include "platform/user/winuser.h"
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/midi.h"

namespace wavedeck {

using documents_detail::state;

namespace {

// A MIDI document that becomes current has its file read for its length and tempo.
void prepareMidiDocument(const Document& doc) {
  if (doc.kind == DOC_MIDI) OpenMidiDocument(program().mainWindow, doc.path, midi());
}

// The panel's minutes and seconds for the current document (0 for MIDI or no document).
long currentDocumentSeconds() {
  const Document* doc = currentDocument();
  if (!doc || doc->kind != DOC_WAVE) return 0;
  const DWORD rate = WaveBufferFormat(doc->buffer).wf.nSamplesPerSec;
  if (rate == 0 || doc->position <= 0) return 0;
  return static_cast<long>(doc->position / static_cast<LONG>(rate));
}

// The display fields (title, information, kind, lamp, meters, MIDI progress and the four
// time digits) are painted again from the current document.
void redrawPanelFields(HWND window) {
  const long seconds = currentDocumentSeconds();
  panel().shownMinutes = static_cast<int>(seconds / 60);
  panel().shownSeconds = static_cast<int>(seconds % 60);
  for (const RECT& field : kPanelFieldRects) {
    RECT area = field;
    ++area.right;  // the field rectangles hold their right and bottom edges
    ++area.bottom;
    InvalidateRect(window, &area, FALSE);
  }
}

}  // namespace

void GetDocumentTitle(int index, LPSTR title, int size) {
  if (size <= 0) return;
  title[0] = 0;
  const Document& doc = document(index);
  if (!doc.inUse) return;
  if (doc.isEmbedded) {
    lstrcpyn(title, doc.path, size);
    return;
  }
  char fileTitle[DOCUMENT_PATH_CHARS] = {};
  GetPathParts(doc.path, fileTitle, nullptr);
  lstrcpyn(title, fileTitle, size);
}

void FormatMainCaption(LPSTR caption, int size) {
  char appName[32] = {};
  LoadString(program().instance, IDS_APP_NAME, appName, sizeof appName);
  if (!currentDocument()) {
    lstrcpyn(caption, appName, size);
    return;
  }
  char format[32] = {};
  LoadString(program().instance, documents_detail::IDS_CAPTION_FORMAT, format, sizeof format);
  char title[DOCUMENT_PATH_CHARS] = {};
  GetDocumentTitle(currentDocumentIndex(), title, sizeof title);
  char text[32 + DOCUMENT_PATH_CHARS + 8] = {};
  wsprintf(text, format, appName, title);
  lstrcpyn(caption, text, size);
}

void RefreshDocumentView() {
  const HWND window = program().mainWindow;
  if (!window) return;
  if (!program().hosted) {
    char caption[32 + DOCUMENT_PATH_CHARS + 8] = {};
    FormatMainCaption(caption, sizeof caption);
    SetWindowText(window, caption);
  }
  redrawPanelFields(window);
  EditViewFollowDocument();
}

void ActivateDocument(int orderPosition) {
  const OpenOrder& order = openOrder();
  if (orderPosition < 0 || orderPosition >= order.count) return;
  openOrder().current = order.order[orderPosition];
  prepareMidiDocument(document(order.current));
  RefreshDocumentView();
}

void SetCurrentDocument(int index) {
  if (index < 0 || index >= MAX_DOCUMENTS || !document(index).inUse) return;
  openOrder().current = static_cast<WORD>(index);
  RefreshDocumentView();
}

BOOL SelectNextPlayable() {
  const OpenOrder& order = openOrder();
  if (order.count <= 1) return FALSE;
  const int start = FindOrderIndex(order.current);
  for (int step = 1; step < order.count; ++step) {
    const int position = (start + step) % order.count;
    const Document& doc = document(order.order[position]);
    const bool playable = doc.kind == DOC_MIDI || WaveBufferFrames(doc.buffer) > 0;
    if (playable) {
      ActivateDocument(position);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace wavedeck
