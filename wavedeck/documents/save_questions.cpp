// The questions asked before a modified document goes away.
#include "wavedeck/documents/documents.h"
#include "wavedeck/documents/messages.h"

#include "platform/user/dialogs/dialogs.h"
#include "wavedeck/program.h"

namespace wavedeck {

BOOL QuerySaveDocument(int index) {
  const Document& doc = document(index);
  if (!doc.inUse || !doc.modified) return TRUE;
  switch (documents_detail::AskSaveQuestion(program().mainWindow, doc.path)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      return SaveDocument(program().mainWindow, index);
    default:
      return TRUE;
  }
}

BOOL QuerySaveAll() {
  const OpenOrder order = openOrder();  // a save may change the table; walk what was open
  for (int position = 0; position < order.count; ++position) {
    const int index = order.order[position];
    const Document& doc = document(index);
    if (!doc.inUse || doc.kind != DOC_WAVE || !doc.modified) continue;
    if (!QuerySaveDocument(index)) return FALSE;
  }
  return TRUE;
}

}  // namespace wavedeck
