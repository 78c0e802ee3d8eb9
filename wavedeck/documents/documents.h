// The recorder's documents: the 32 document slots, the order in which they were opened, the
// current document, the File and transport commands, the save questions, the switch between
// documents (window list and "Switch Document"), the About box, and RunDialog, through which
// every modal dialog of the program runs so that a hosting program knows about it.
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/wave.h"
#include "platform/user/dialogs/dialogs.h"

namespace wavedeck {

inline constexpr int MAX_DOCUMENTS = 32;
inline constexpr int DOCUMENT_PATH_CHARS = 256;

// Document kinds.
inline constexpr WORD DOC_MIDI = 0;
inline constexpr WORD DOC_WAVE = 1;

// The OLE document record of an embedded object; the OLE server defines it.
struct OleDocument;

// One document slot. A selection start of -1 means no selection; the end is inclusive.
struct Document {
  WORD inUse;
  WORD modified;
  WORD kind;    // DOC_WAVE or DOC_MIDI
  WORD isNew;   // made by File New and never saved
  WORD buffer;  // wave buffer index; 0 for MIDI
  LONG position;
  LONG selStart;
  LONG selEnd;
  char path[DOCUMENT_PATH_CHARS];
  WORD isEmbedded;
  OleDocument* oleDoc;
  WORD detached;  // Save As ended the link to the embedding client
};

// The document indexes in the order they were opened, how many are open, and the current one.
// The current index keeps its value (naming a free slot) when no document is open.
struct OpenOrder {
  BYTE order[MAX_DOCUMENTS];
  WORD count;
  WORD current;
};

// --- The table ---
// Slot `index` (0..31) of the table. The table exists between AllocDocumentTable and
// FreeDocumentTable.
Document& document(int index);
OpenOrder& openOrder();
int currentDocumentIndex();
int openDocumentCount();
// The current document, or nullptr when none is open.
Document* currentDocument();
// The number the next untitled document gets (starts at 1, counts up for the whole run).
WORD nextUntitledNumber();

BOOL AllocDocumentTable();
void FreeDocumentTable();

// --- Documents ---
// A free slot after the current one (wrapping) becomes current; 2024 when 32 are open.
BOOL NewDocument(WORD kind, BOOL isNew, LPCSTR path);
void DropNewDocument();
void CloseDocument(int index);
void CloseAllDocuments();
int FindOrderIndex(int index);
void ActivateDocument(int orderPosition);
void SetCurrentDocument(int index);
BOOL SelectNextPlayable();
void RefreshDocumentView();
// The caption the main window shows for the current state ("PX-4100 Recorder - A.WAV").
void FormatMainCaption(LPSTR caption, int size);
// The title a document shows in lists and captions: the path of an embedded document,
// else the file title of its path.
void GetDocumentTitle(int index, LPSTR title, int size);

// --- Save questions ---
BOOL QuerySaveDocument(int index);
BOOL QuerySaveAll();

// --- Commands ---
void RestoreDocument();                        // 1077
void OnFileCommand(HWND window, UINT id);      // 1010, 1020, 1030, 1031, 1040, 1050
void OnTransportCommand(HWND window, UINT id);  // 101, 102, 103, 106, 107, 109
void OnWindowListCommand(HWND window, UINT id);  // 5101..5132
void OnSwitchDocument(HWND window);            // 1072 and "&More Files..."
void OnAbout(HWND window);                     // 1070

// --- Dialogs ---
// Runs a modal dialog with dialog-open set and the host told (15 before, 16 after); a close
// the host asked for meanwhile is carried out once the dialog has returned.
int RunDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure);
BOOL DOCDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Carries out a close the host asked for while a dialog ran (all documents closed without
// questions, main window destroyed). True when it did.
BOOL CarryOutPendingHostClose();

// --- Opening and saving files ---
// Opens a named file as a document (an already open one only becomes current). Without a
// path the Open dialog asks for the files (for embedding it offers wave files only).
BOOL OpenDocuments(HWND owner, LPCSTR path, BOOL forEmbedding);
// The New dialog ("Create Wave File"), then a new empty wave document in the format chosen
// there, which the next New offers again. 1 when a document was made.
BOOL FileNew(HWND owner);
BOOL NEWDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The format the next New offers.
const PCMWAVEFORMAT& NewFileFormat();
// Command 1076: the information dialog of the current document.
void OnFileInformation(HWND window);
// The information dialog: the file chosen in the Open dialog while that runs, else the
// current document.
BOOL FILEINFODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// A new, empty, untitled wave document in the given format (the work after the New dialog).
BOOL NewWaveDocument(const PCMWAVEFORMAT& format);
// The document index whose path names this file (compared upper-cased), -1 when none.
int FindOpenDocument(LPCSTR path);
// Save: an embedded object tells its client; a new document goes to Save As; others are
// written to their file. 1 when saved.
BOOL SaveDocument(HWND owner, int index);
// Save As: the Save As dialog names the file, which is written in the document's format (or
// as 4-bit ADPCM when the options ask for it; the document stays PCM). 1 when saved.
BOOL SaveDocumentAs(HWND owner, int index);
// The hooks of the common Open and Save As dialogs, and the Save As options dialog.
UINT FILEOPENHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
UINT FILESAVEHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SAVEOPTIONDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Browse: "filescan.dll" from the program's directory, its zfdFindFile called over `dialog`
// with the 256-byte `name`. The library's result (1 chosen, the path in `name`; 0 cancelled
// or failed; -1 no dialog), 0 when the library or its entry is missing.
int BrowseForFiles(HINSTANCE instance, HWND dialog, LPSTR name);

// --- Embedded documents ---
// The OLE server tells the documents how an embedded document's server document is revoked
// (waiting for the client's release when asked) and told that it was saved; the latter
// answers 1 when the library took the news (else it has shown why not). Until then no
// document is embedded.
struct EmbeddingCalls {
  void (*revokeServerDocument)(int index) = nullptr;
  BOOL (*savedServerDocument)(int index) = nullptr;
};
void SetEmbeddingCalls(const EmbeddingCalls& calls);

}  // namespace wavedeck
