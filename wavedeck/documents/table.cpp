// The document table: 32 slots in one global block, the open order and the current document.
#include "wavedeck/documents/documents.h"
#include "wavedeck/undo/undo.h"
#include "wavedeck/documents/state.h"

#include "platform/kernel/memory.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/strings.h"
#include "wavedeck/documents/command_ids.h"
#include "wavedeck/documents/messages.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"

#include <cstring>

namespace wavedeck {

namespace documents_detail {

DocumentState& state() { return perCopy<DocumentState>(); }

}  // namespace documents_detail

using documents_detail::state;

namespace {

bool tableReady() { return state().table != nullptr; }

// Takes `index` out of the open order, moving the later entries one place forward. When
// documents remain and it was current, the nearest slot in use below it becomes current,
// wrapping from slot 0 to slot 31.
void removeFromOpenOrder(int index) {
  auto& s = state();
  OpenOrder& order = s.order;
  int position = FindOrderIndex(index);
  if (position >= order.count) return;
  for (int i = position; i + 1 < order.count; ++i) order.order[i] = order.order[i + 1];
  order.order[order.count - 1] = 0;
  --order.count;
  if (order.count == 0 || order.current != index) return;
  for (int step = 1; step < MAX_DOCUMENTS; ++step) {
    int below = (index - step + MAX_DOCUMENTS) % MAX_DOCUMENTS;
    if (s.table[below].inUse) {
      order.current = static_cast<WORD>(below);
      return;
    }
  }
}

// Gives the slot back: the whole record is cleared, so nothing of the old document (its
// buffer index, path, OLE link or selection) can be reached through a reused slot.
void releaseSlot(int index) {
  std::memset(&state().table[index], 0, sizeof(Document));
  removeFromOpenOrder(index);
}

void fillUntitledName(LPSTR path) {
  char untitled[64] = {};
  LoadString(program().instance, documents_detail::IDS_UNTITLED, untitled, sizeof untitled);
  wsprintf(path, "%s - %d", untitled, static_cast<int>(state().untitledCounter));
  ++state().untitledCounter;
}

}  // namespace

BOOL AllocDocumentTable() {
  auto& s = state();
  if (s.table) return TRUE;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Document) * MAX_DOCUMENTS);
  if (!block) return FALSE;
  auto* table = static_cast<Document*>(GlobalLock(block));
  if (!table) {
    GlobalFree(block);
    return FALSE;
  }
  // A new run of the program: empty table, no document current, untitled numbers from 1.
  s.tableBlock = block;
  s.table = table;
  s.order = OpenOrder{};
  s.untitledCounter = 1;
  return TRUE;
}

void FreeDocumentTable() {
  auto& s = state();
  if (!s.tableBlock) return;
  GlobalUnlock(s.tableBlock);
  GlobalFree(s.tableBlock);
  s.tableBlock = 0;
  s.table = nullptr;
  s.order = OpenOrder{};
}

Document& document(int index) {
  auto& s = state();
  if (!s.table || index < 0 || index >= MAX_DOCUMENTS) {
    s.none = Document{};
    return s.none;
  }
  return s.table[index];
}

OpenOrder& openOrder() { return state().order; }

int currentDocumentIndex() { return state().order.current; }

int openDocumentCount() { return state().order.count; }

Document* currentDocument() {
  auto& s = state();
  if (!s.table || s.order.count == 0) return nullptr;
  return &s.table[s.order.current];
}

WORD nextUntitledNumber() { return state().untitledCounter; }

int FindOrderIndex(int index) {
  const OpenOrder& order = state().order;
  for (int position = 0; position < order.count; ++position) {
    if (order.order[position] == index) return position;
  }
  return order.count;
}

BOOL NewDocument(WORD kind, BOOL isNew, LPCSTR path) {
  auto& s = state();
  if (!tableReady()) return FALSE;
  const int current = s.order.current;
  int slot = -1;
  for (int step = 1; step < MAX_DOCUMENTS; ++step) {
    int candidate = (current + step) % MAX_DOCUMENTS;
    if (!s.table[candidate].inUse) {
      slot = candidate;
      break;
    }
  }
  if (slot < 0) {
    documents_detail::ShowTooManyDocuments(program().mainWindow);
    return FALSE;
  }

  Document& doc = s.table[slot];
  std::memset(&doc, 0, sizeof doc);
  doc.inUse = 1;
  doc.kind = kind;
  doc.isNew = isNew ? 1 : 0;
  doc.selStart = -1;
  doc.selEnd = 0;
  if (path) {
    lstrcpyn(doc.path, path, DOCUMENT_PATH_CHARS);
  } else {
    fillUntitledName(doc.path);
  }
  s.currentBeforeNew = s.order.count > 0 ? s.order.current : -1;
  s.order.current = static_cast<WORD>(slot);
  s.order.order[s.order.count++] = static_cast<BYTE>(slot);
  panel().shownMinutes = 0;
  panel().shownSeconds = 0;
  return TRUE;
}

// The document that was current before the failed one took its slot is current again.
void DropNewDocument() {
  auto& s = state();
  if (!tableReady() || s.order.count == 0) return;
  const int dropped = s.order.current;
  releaseSlot(dropped);
  const int before = s.currentBeforeNew;
  s.currentBeforeNew = -1;
  if (before >= 0 && before != dropped && s.table[before].inUse) s.order.current = static_cast<WORD>(before);
}

void CloseDocument(int index) {
  auto& s = state();
  if (!tableReady() || index < 0 || index >= MAX_DOCUMENTS || !s.table[index].inUse) return;
  Document& doc = s.table[index];
  if (doc.kind == DOC_WAVE && doc.buffer) FreeWaveBuffer(doc.buffer);
  DropUndoStateOf(index);
  releaseSlot(index);
}

void CloseAllDocuments() {
  auto& s = state();
  if (!tableReady()) return;
  // Revoking an embedded document may let its release close it meanwhile: walk a copy.
  const OpenOrder before = s.order;
  for (int position = 0; position < before.count; ++position) {
    const int index = before.order[position];
    Document& doc = s.table[index];
    if (!doc.inUse) continue;
    if (doc.isEmbedded && s.embedding.revokeServerDocument) s.embedding.revokeServerDocument(index);
  }
  if (!tableReady()) return;
  for (int index = 0; index < MAX_DOCUMENTS; ++index) {
    Document& doc = s.table[index];
    if (doc.inUse && doc.kind == DOC_WAVE && doc.buffer) FreeWaveBuffer(doc.buffer);
  }
  SetUndoState(0);
  std::memset(s.table, 0, sizeof(Document) * MAX_DOCUMENTS);
  std::memset(s.order.order, 0, sizeof s.order.order);
  s.order.count = 0;
}

}  // namespace wavedeck
