// Bodies still being written (each answers failure or does nothing for now).
#include "wavedeck/documents/documents.h"
#include "wavedeck/documents/state.h"

namespace wavedeck {

// Each body here returns FALSE, -1 or 0, or does nothing, so callers always take their failure or
// no-op path.
BOOL NewDocument(WORD, BOOL, LPCSTR) { return FALSE; }
void DropNewDocument() {}
void CloseDocument(int) {}
void CloseAllDocuments() {}
void ActivateDocument(int) {}
void SetCurrentDocument(int) {}
BOOL SelectNextPlayable() { return FALSE; }
void RefreshDocumentView() {}
// An empty string is written only when size > 0, so a zero-size buffer is never touched.
void FormatMainCaption(LPSTR caption, int size) {
  if (size > 0) caption[0] = 0;
}
void GetDocumentTitle(int, LPSTR title, int size) {
  if (size > 0) title[0] = 0;
}
BOOL QuerySaveDocument(int) { return FALSE; }
BOOL QuerySaveAll() { return FALSE; }
void RestoreDocument() {}
void OnFileCommand(HWND, UINT) {}
void OnTransportCommand(HWND, UINT) {}
void OnWindowListCommand(HWND, UINT) {}
void OnSwitchDocument(HWND) {}
void OnAbout(HWND) {}
int RunDialog(HINSTANCE, LPCSTR, HWND, DLGPROC) { return 0; }
BOOL DOCDLGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
BOOL ABOUTDLGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
BOOL CarryOutPendingHostClose() { return FALSE; }
BOOL OpenDocuments(HWND, LPCSTR, BOOL) { return FALSE; }
BOOL FileNew(HWND) { return FALSE; }
BOOL NewWaveDocument(const PCMWAVEFORMAT&) { return FALSE; }
// -1 stands for "not open"; real slot indices run from 0 upward.
int FindOpenDocument(LPCSTR) { return -1; }
BOOL SaveDocument(HWND, int) { return FALSE; }
BOOL SaveDocumentAs(HWND, int) { return FALSE; }
// The only body with an effect: it copies the given calls into the shared documents state, where
// they stay until the next call.
void SetEmbeddingCalls(const EmbeddingCalls& calls) { documents_detail::state().embedding = calls; }

}  // namespace wavedeck
