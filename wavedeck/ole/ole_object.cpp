// The object callbacks: showing, the Play and Edit verbs, and the data exchanged with the
// client.
#include "wavedeck/ole/ole_internal.h"
#include "wavedeck/ole/ole_server.h"

#include "wavedeck/app/iac.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/ole/ole_start.h"
#include "wavedeck/ole/presentation.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/undo/undo.h"

#include "platform/common/common.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard/clipboard.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

namespace wavedeck {

using namespace ole_detail;

namespace {

// These numbers match the order RegisterOleClass writes under verb\0 and verb\1.
constexpr UINT VERB_PLAY = 0;
constexpr UINT VERB_EDIT = 1;
constexpr UINT kPlaceGetData = 20;

OleObjectRecord* recordOf(LPOLEOBJECT object) { return static_cast<OleObjectRecord*>(object); }

// An iconic host is restored and asked to come to the front.
bool bringHostToFront() {
  // Answers true only when a host window exists and is minimized. OBJDOVERB shows the recorder's
  // own window when this is false.
  const HWND host = HostWindow();
  if (!host || !IsIconic(host)) return false;
  ShowWindow(host, SW_RESTORE);
  SendToHost(IAC_BRINGTOFRONT, 0);
  return true;
}

// The frames of Native data into a buffer of their own. 0 when it cannot be made.
UINT bufferFromNative(const PCMWAVEFORMAT& format, DWORD frames, const char* samples) {
  // Every failure frees what was made, so the caller owns only a nonzero buffer.
  const UINT buffer = CreateWaveBuffer(format, frames, FALSE);
  if (!buffer) return 0;
  if (!OpenWaveBuffer(buffer)) {
    FreeWaveBuffer(buffer);
    return 0;
  }
  // Zero frames count as success without appending, which gives an empty buffer.
  const BOOL ok = frames == 0 || AppendFrames(buffer, frames, samples);
  CloseWaveBuffer(buffer);
  if (!ok) {
    FreeWaveBuffer(buffer);
    return 0;
  }
  return buffer;
}

// The object's document takes the buffer: a second SetData replaces the sound of the
// document the first one made.
OLESTATUS takeBuffer(OleObjectRecord* object, UINT buffer) {
  // There are two cases. If the record still owns a live document (a Create, or a second SetData),
  // that document's undo state and old buffer go, and position and selStart are reset. Otherwise a
  // new wave document is made current and tied to the record.
  OleDocument* record = object->document;
  if (Document* doc = DocumentOf(record)) {
    const int index = record->documentIndex;
    DropUndoStateOf(index);
    FreeWaveBuffer(doc->buffer);
    doc->buffer = static_cast<WORD>(buffer);
    doc->position = 0;
    doc->selStart = -1;
    RefreshDocumentView();
    return OLE_OK;
  }
  // If no document can be made, the buffer is freed here, since nothing else holds it.
  if (!NewDocument(DOC_WAVE, TRUE, nullptr)) {
    FreeWaveBuffer(buffer);
    return OLE_ERROR_GENERIC;
  }
  Document* doc = currentDocument();
  doc->buffer = static_cast<WORD>(buffer);
  doc->isEmbedded = 1;
  doc->oleDoc = record;
  record->documentIndex = currentDocumentIndex();
  // The object's index is kept in step with the record's.
  object->documentIndex = record->documentIndex;
  RefreshDocumentView();
  return OLE_OK;
}

// Native is built from the document's buffer and is 0 without a live document or buffer. The
// picture formats need no document. Any other format gives 0, which OBJGETDATA reports as an
// error.
HANDLE dataOf(const OleObjectRecord* object, OLECLIPFORMAT format) {
  const OleFormats& formats = oleFormats();
  if (format == formats.native) {
    const Document* doc = DocumentOf(object->document);
    return doc && doc->buffer ? BuildNativeData(doc->buffer) : 0;
  }
  if (format == CF_METAFILEPICT) return BuildMetafilePict();
  if (format == CF_BITMAP) return LoadBitmap(program().instance, kOleBitmapName);
  if (format == formats.objectLink || format == formats.ownerLink) return BuildLinkData("", "");
  return 0;
}

}  // namespace

void* OBJQUERYPROTOCOL(LPOLEOBJECT, LPCSTR) { return nullptr; }

OLESTATUS OBJRELEASE(LPOLEOBJECT object) {
  // The record is not freed here. It lives until DOCGETOBJECT replaces it or DOCRELEASE frees it.
  OleObjectRecord* record = recordOf(object);
  record->released = 1;
  record->client = nullptr;
  return OLE_OK;
}

OLESTATUS OBJSHOW(LPOLEOBJECT object, BOOL takeFocus) {
  const HWND window = program().mainWindow;
  if (IsIconic(window)) ShowWindow(window, SW_SHOWNORMAL);
  const OleObjectRecord* record = recordOf(object);
  // The document becomes current before takeFocus is checked, so even a show without focus
  // switches the view.
  if (DocumentOf(record->document)) SetCurrentDocument(record->document->documentIndex);
  if (!takeFocus) return OLE_OK;
  bringHostToFront();
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  SetFocus(window);
  // Brings the main window's last active popup to the top.
  BringWindowToTop(GetLastActivePopup(window));
  if (EditViewIsOpen()) RefreshEditView();
  return OLE_OK;
}

OLESTATUS OBJDOVERB(LPOLEOBJECT object, UINT verb, BOOL show, BOOL takeFocus) {
  OleObjectRecord* record = recordOf(object);
  if (verb == VERB_EDIT) {
    // Marked as editing, a later Play neither revokes the document when busy nor at playback's
    // end. Show is reached through the object's own table.
    record->editing = 1;
    return show ? object->lpvtbl->Show(object, takeFocus) : OLE_OK;
  }
  // Unknown verbs fail; only verb 0 goes on to play.
  if (verb != VERB_PLAY) return OLE_ERROR_DOVERB;
  const Document* doc = DocumentOf(record->document);
  if (!doc) return OLE_OK;
  const int index = record->document->documentIndex;
  // A running transport is never restarted. A Play of the document being played stops it;
  // otherwise, unless the object is editing, the document is revoked.
  if (program().playing || program().recording) {
    if (program().playing && playback().oleDocument == index)
      SendMessage(program().mainWindow, WM_COMMAND, CMD_STOP, 0);
    else if (!record->editing)
      RevokeServerDocument(index);
    return OLE_OK;
  }
  const HWND window = program().mainWindow;
  // silentPlay skips raising any window. Otherwise a minimized host is restored, or else the
  // recorder's window is shown.
  if (!program().settings.silentPlay && !bringHostToFront()) {
    ShowWindow(window, SW_SHOWNORMAL);
    SetFocus(window);
  }
  if (EditViewIsOpen()) DestroyEditPanel();
  SetCurrentDocument(index);
  // playing holds StartPlayback's answer. When playback ends, olePlayEnded revokes the document
  // unless its object is editing.
  program().playing = StartPlayback(window, doc->buffer, index);
  return OLE_OK;
}

OLESTATUS OBJGETDATA(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE* out) {
  const HANDLE data = dataOf(recordOf(object), format);
  // Any format dataOf cannot build, Native without a sound included, shows the box and answers
  // OLE_ERROR_MEMORY.
  if (!data) {
    ShowMessageById(program().instance, program().mainWindow, IDS_APP_NAME, AREA_OLE_SERVER, kPlaceGetData, 1,
                    IDS_CANNOT_UPDATE_CLIENT, IDS_CLIENT_DATA_TOO_BIG, 0, BOX_ERROR);
    return OLE_ERROR_MEMORY;
  }
  *out = data;
  return OLE_OK;
}

OLESTATUS OBJSETDATA(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE data) {
  // The transport stops first because takeBuffer can free the current document's buffer.
  StopTransport();
  // The callback frees data on every path, including this one.
  if (format != oleFormats().native) {
    GlobalFree(data);
    return OLE_ERROR_FORMAT;
  }
  auto* bytes = static_cast<char*>(GlobalLock(data));
  if (!bytes) {
    GlobalFree(data);
    return OLE_ERROR_MEMORY;
  }
  PCMWAVEFORMAT wave{};
  DWORD frames = 0;
  // offset is where the samples start in the block. At 0 the block was not parsed and the answer
  // stays OLE_ERROR_FORMAT.
  const DWORD offset = ParseNativeData(bytes, GlobalSize(data), &wave, &frames);
  OLESTATUS status = OLE_ERROR_FORMAT;
  if (offset != 0) {
    const UINT buffer = bufferFromNative(wave, frames, bytes + offset);
    status = buffer ? takeBuffer(recordOf(object), buffer) : OLE_ERROR_GENERIC;
  }
  GlobalUnlock(data);
  GlobalFree(data);
  return status;
}

OLESTATUS OBJSETTARGETDEVICE(LPOLEOBJECT, HGLOBAL) { return OLE_OK; }
OLESTATUS OBJSETBOUNDS(LPOLEOBJECT, const RECT*) { return OLE_OK; }
OLESTATUS OBJSETCOLORSCHEME(LPOLEOBJECT, const LOGPALETTE*) { return OLE_ERROR_PALETTE; }

// Formats are offered as a chain: 0 gives native, then ownerLink, then metafile picture, then
// bitmap; any other previous value gives 0, ending the list.
OLECLIPFORMAT OBJENUMFORMATS(LPOLEOBJECT, OLECLIPFORMAT previous) {
  const OleFormats& formats = oleFormats();
  UINT next = 0;
  if (previous == 0)
    next = formats.native;
  else if (previous == formats.native)
    next = formats.ownerLink;
  else if (previous == formats.ownerLink)
    next = CF_METAFILEPICT;
  else if (previous == CF_METAFILEPICT)
    next = CF_BITMAP;
  return static_cast<OLECLIPFORMAT>(next);
}

}  // namespace wavedeck
