/*
 * Shows the documents' message boxes through ShowMessageById with IDS_APP_NAME as caption; the two
 * questions pass the document path to the box and hand the pressed button back to the caller to
 * act on.
 */
#include "wavedeck/documents/messages.h"

#include "platform/common/common.h"
#include "wavedeck/documents/command_ids.h"
#include "wavedeck/program.h"

namespace wavedeck::documents_detail {

void ShowTooManyDocuments(HWND owner) {
  ShowMessageById(program().instance, owner, IDS_APP_NAME, AREA_NONE, 0, 0, IDS_TOO_MANY_FILES, 0, 0, BOX_ERROR);
}

int AskSaveQuestion(HWND owner, LPCSTR path) {
  return ShowMessageById(program().instance, owner, IDS_APP_NAME, AREA_NONE, 0, 0, IDS_SAVE_QUESTION, 0, 0,
                         BOX_YES_NO_CANCEL, path);
}

int AskEndEmbeddingConnection(HWND owner, LPCSTR path) {
  // IDS_UPDATE_EMBEDDED is given as a second message id next to IDS_ENDS_CONNECTION.
  return ShowMessageById(program().instance, owner, IDS_APP_NAME, AREA_NONE, 0, 0, IDS_ENDS_CONNECTION,
                         IDS_UPDATE_EMBEDDED, 0, BOX_YES_NO_CANCEL, path);
}

}  // namespace wavedeck::documents_detail
